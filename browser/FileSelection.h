#pragma once
// What the browser offers of its selection to whoever copies entries onto carts.
#include <QList>

#include "browser/TFileListData.h"

namespace browser
{

// The file list's selection, in the list's order.
class FileSelection
{
public:
    virtual ~FileSelection() = default;
    virtual QList<int> selectedIds() const = 0;
    virtual TFileListData entry(int id) const = 0;
    virtual void deselect(int id) = 0;
    virtual bool hasSelection() const = 0;
};

} // namespace browser
