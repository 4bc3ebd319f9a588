/*
 * Each call builds a dialog on the stack and runs it modally. It returns the first selected path,
 * or an empty string when the user cancels or selects nothing.
 */
#include "platformgui/QtFileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace platform
{

QString QtFileChooser::openFile(const QString &title, const QString &folder, const QString &filter)
{
    QFileDialog dlg(parent_, title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

QString QtFileChooser::saveFile(const QString &title, const QString &folder, const QString &fileName,
                                const QString &filter, const QString &defaultExt)
{
    QFileDialog dlg(parent_, title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dlg.selectFile(QDir(folder).filePath(fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

} // namespace platform
