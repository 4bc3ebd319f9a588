#pragma once
// The file chooser on Qt's own dialogs, parented to a window when one is given.
#include "platform/FileChooser.h"

class QWidget;

namespace platform
{

class QtFileChooser final : public FileChooser
{
public:
    explicit QtFileChooser(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &fileName,
                     const QString &filter, const QString &defaultExt) override;

private:
    QWidget *parent_;
};

} // namespace platform
