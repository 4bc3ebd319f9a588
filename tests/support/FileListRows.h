#pragma once
// The real window's file list: a folder shown once the browser's worker has read it, and the row
// an entry stands on.
#include <QSignalSpy>

#include "app/Program.h"
#include "browser/FileBrowser.h"
#include "browser/FileListView.h"

namespace zvtest
{

// Whether the file list came to show `folder` within ten seconds.
inline bool showInFileList(app::Program &p, const QString &folder)
{
    QSignalSpy done(&p.browser(), &browser::FileBrowser::refreshFinished);
    p.browser().changedir(folder);
    return done.wait(10000);
}

// The row whose first column starts with `name` (the last such, should there be two); -1 if none.
inline int fileListRow(const browser::FileListView &list, const QString &name)
{
    int row = -1;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        if (list.model()->index(r, 0).data().toString().startsWith(name))
            row = r;
    return row;
}

} // namespace zvtest
