#pragma once
// The browser list's selection as the Copy action walks it. The selected entries are taken when
// the walk starts, so a refresh that empties the list meanwhile cannot shift them; deselecting
// finds an entry by its path.
#include "browser/FileSelection.h"

namespace browser
{

class FileListView;

class FileListSelection : public browser::FileSelection
{
public:
    explicit FileListSelection(FileListView &view);

    QList<int> selectedIds() const override;
    TFileListData entry(int id) const override;
    void deselect(int id) override;
    bool hasSelection() const override;

private:
    FileListView &view_;
    QList<TFileListData> taken_;
};

} // namespace browser
