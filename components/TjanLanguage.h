#pragma once
// Language files: the [TRANSLATIONS] lines "Window.Component.Property=text" of an INI-shaped
// file replace the texts of a window's controls. Only texts the operator cannot edit change
// (captions, titles, tab texts, tool tips, read-only fields): a language file never reaches
// stored paths, layout or behaviour.
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/SafeOpen.h"

namespace components
{

// One language file's translations, read again only when the file's size or modification time
// changed: windows apply it at every activation.
class LanguageFile
{
public:
    struct Entry {
        QString key;  // "Window.Component.Property"
        QString text; // "~~" already turned into a line break
    };
    struct Read {
        platform::OpenStatus status = platform::OpenStatus::NotFound;
        std::shared_ptr<const QList<Entry>> entries; // the first [TRANSLATIONS] section, first of each key
    };
    // The file's translations, from the last read while the file is unchanged.
    Read load(const QString &path);
    // How many times a file was read and parsed.
    int reads() const { return reads_; }

private:
    QString path_;
    qint64 size_ = -1;
    qint64 mtimeNs_ = -1;
    Read last_;
    int reads_ = 0;
};

class TjanLanguage : public QObject
{
    Q_OBJECT
public:
    explicit TjanLanguage(QObject *parent = nullptr);

    // Applies Afile to AForm. Missing files, sections, windows, components and properties
    // change nothing and report nothing; a file that is no regular file reads as missing, one
    // past the size cap is refused unread. Returns how the file was read. The file is read
    // again only once it changed.
    platform::OpenStatus LoadLanguage(QWidget *AForm, const QString &Afile);
    const LanguageFile &file() const { return file_; }

    // One line applied; false when it resolves to nothing on AForm.
    static bool applyTranslation(QWidget *AForm, const QString &key, const QString &text);
    // The component of that name (case-insensitive) among AForm's own children, not those of
    // other windows parented to it.
    static QObject *findComponent(QWidget *AForm, const QString &name);

private:
    LanguageFile file_;
};

} // namespace components
