#pragma once
// Renaming an entry of the browser list in place and deleting the selected files, without
// widgets: the list's editor and the popup call these and show what they decide.
#include "platform/FileRename.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform
{
class MessageService;
}

namespace browser
{

class FileBrowser;
struct TFileListData;

class FileListActions
{
public:
    struct Services {
        platform::MessageService *messages = nullptr;
        std::function<QString(const QString &label)> msgText; // the message window's texts
        std::function<bool(const QString &path)> removeFile;  // deletes one file; default unlink
        platform::RenameSystem *renameSystem = nullptr;       // default: the real one
        // The carts and jingles of the open pages that play one of paths (a folder ends in "/"),
        // "" for none: a rename or a deletion asks first when there are any.
        std::function<QString(const QStringList &paths)> usedBy;
    };
    // The longest name the editor hands over.
    static constexpr int kMaxNameLength = 1023;

    FileListActions(FileBrowser &browser, Services services);

    // Only the name column of a real entry ("." and ".." are not) can be edited.
    static bool isEditable(const TFileListData &d, int column);
    // The list's permission to start an edit; marks the rename so the Enter ending it copies nothing.
    bool vst_filelistboxEditing(int row, int column);
    // Applies the typed name to the entry of row; false keeps the editor open (the operator was told).
    bool EndEdit(int row, const QString &typed);
    // Deletes the files among the selected rows (list order), deselecting each row walked; stops at
    // the first file that cannot be deleted. True when the walk ended and the list was refreshed.
    bool delete_listboxClick(const QList<int> &selectedRows, const std::function<void(int row)> &deselect);

private:
    FileBrowser &browser_;
    Services services_;
};

} // namespace browser
