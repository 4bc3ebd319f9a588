/*
 * Copies the list's selected entries at construction and serves them by position, so the ids run
 * from 0 to count - 1 in the list's row order.
 */
#include "browser/FileListSelection.h"

#include "browser/FileListView.h"

#include <QItemSelectionModel>

namespace browser
{

FileListSelection::FileListSelection(FileListView &view) : view_(view), taken_(view.selectedEntries()) {}

QList<int> FileListSelection::selectedIds() const
{
    QList<int> ids;
    for (int i = 0; i < taken_.size(); ++i)
        ids.append(i);
    return ids;
}

TFileListData FileListSelection::entry(int id) const
{
    return id >= 0 && id < taken_.size() ? taken_.at(id) : TFileListData();
}

void FileListSelection::deselect(int id)
{
    // Deselects by path, because the row may have moved since the copy; an entry no longer listed
    // is skipped.
    if (id >= 0 && id < taken_.size())
        view_.deselect(taken_.at(id).path());
}

bool FileListSelection::hasSelection() const
{
    return view_.selectionModel() && view_.selectionModel()->hasSelection();
}

} // namespace browser
