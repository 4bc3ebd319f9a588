#pragma once
// Language files: the [TRANSLATIONS] lines "Window.Component.Property=text" of an INI-shaped
// file replace the texts of a window's controls. Only texts the operator cannot edit change
// (captions, titles, tab texts, tool tips, read-only fields): a language file never reaches
// stored paths, layout or behaviour.
#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/SafeOpen.h"

namespace components
{

class TjanLanguage : public QObject
{
    Q_OBJECT
public:
    explicit TjanLanguage(QObject *parent = nullptr);

    // Applies Afile to AForm. Missing files, sections, windows, components and properties
    // change nothing and report nothing; a file that is no regular file reads as missing, one
    // past the size cap is refused unread. Returns how the file was read.
    platform::OpenStatus LoadLanguage(QWidget *AForm, const QString &Afile) const;

    // One line applied; false when it resolves to nothing on AForm.
    static bool applyTranslation(QWidget *AForm, const QString &key, const QString &text);
    // The component of that name (case-insensitive) among AForm's own children, not those of
    // other windows parented to it.
    static QObject *findComponent(QWidget *AForm, const QString &name);
};

} // namespace components
