#include "browser/FileListActions.h"

#include "browser/FileBrowser.h"
#include "platform/FileNames.h"
#include "platform/MessageService.h"

#include <QFile>

#include <unistd.h>

namespace browser
{

FileListActions::FileListActions(FileBrowser &browser, Services services)
    : browser_(browser), services_(std::move(services))
{
    if (!services_.removeFile)
        services_.removeFile = [](const QString &path) {
            return ::unlink(platform::encodePath(path).constData()) == 0;
        };
    if (!services_.renameSystem)
        services_.renameSystem = &platform::RenameSystem::real();
}

bool FileListActions::isEditable(const TFileListData &d, int column)
{
    return FileListModel::isEditable(d, column);
}

bool FileListActions::vst_filelistboxEditing(int row, int column)
{
    if (row < 0 || row >= browser_.model().rowCount() || !isEditable(browser_.model().entry(row), column))
        return false;
    browser_.renaming = true;
    return true;
}

bool FileListActions::EndEdit(int row, const QString &typed)
{
    if (row < 0 || row >= browser_.model().rowCount())
        return true;
    const QString wanted = typed.left(kMaxNameLength);
    const TFileListData d = browser_.model().entry(row);
    if (wanted == d.nome_sempath)
        return true;
    // A cart that plays the file would fail only when played: the operator may keep the name.
    const QString users = services_.usedBy
                              ? services_.usedBy({d.isFolder() ? d.path() + QLatin1Char('/') : d.path()})
                              : QString();
    if (!users.isEmpty() && services_.messages &&
        !services_.messages->askYesNo(
            QStringLiteral("%1 is used on %2.\nRenamed, those carts cannot play it. Rename it?")
                .arg(d.path(), users),
            QStringLiteral("Confirm")))
        return true;
    const platform::RenameResult r =
        platform::renameThroughX(d.dir, d.nome_sempath, wanted, *services_.renameSystem);
    if (!r) {
        // The reason goes below the usual text: a name refused or taken can then be corrected.
        if (services_.messages)
            services_.messages->error(QStringLiteral("Unable to rename file.\n") + r.error);
        return false;
    }
    // Kind and icon stay as they were until the next refresh.
    browser_.model().setName(row, wanted);
    return true;
}

bool FileListActions::delete_listboxClick(const QList<int> &selectedRows,
                                          const std::function<void(int)> &deselect)
{
    QString question = services_.msgText ? services_.msgText(QStringLiteral("msg11")) : QString();
    // The question names what goes: the one file, or how many and the first of them.
    QStringList files, paths;
    for (int row : selectedRows)
        if (row >= 0 && row < browser_.model().rowCount() && !browser_.model().entry(row).isFolder()) {
            files << browser_.model().entry(row).nome_sempath;
            paths << browser_.model().entry(row).path();
        }
    constexpr int kNamed = 3;
    if (files.size() == 1)
        question += QStringLiteral("\n\n") + files.first();
    else if (files.size() > 1)
        question += QStringLiteral("\n\n%1: ").arg(files.size()) +
                    QStringList(files.mid(0, kNamed)).join(u", ") +
                    (files.size() > kNamed ? QStringLiteral(", \u2026") : QString());
    // Carts that play a file would fail only when played: the operator may answer No.
    if (const QString users = services_.usedBy && !paths.isEmpty() ? services_.usedBy(paths) : QString();
        !users.isEmpty())
        question += QStringLiteral("\n\nUsed on %1: deleted, those carts cannot play.").arg(users);
    if (!services_.messages || !services_.messages->askYesNo(question, QStringLiteral("Confirm")))
        return false;
    for (int row : selectedRows) {
        if (row < 0 || row >= browser_.model().rowCount())
            continue;
        const TFileListData d = browser_.model().entry(row);
        if (!d.isFolder() && !services_.removeFile(d.path())) {
            services_.messages->error(QStringLiteral("Unable to delete file: ") + d.path());
            return false;
        }
        if (deselect)
            deselect(row);
    }
    browser_.atualiza_lista();
    return true;
}

} // namespace browser
