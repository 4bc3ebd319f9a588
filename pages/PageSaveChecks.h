#pragma once
// What a page must be asked before its file is replaced: a file that was cut short when it was
// loaded, a file someone changed on disk since, and carts whose names the file cannot keep.
#include <QByteArray>
#include <QList>
#include <QString>

#include "pages/PageTable.h"

namespace platform
{
class MessageService;
}

namespace pages
{

// A page's file as the program last read or wrote it.
struct PageFileSeen {
    QByteArray bytes;
    bool cutShort = false;
};

// Whether two names lead to one file: the same absolute path, or the same file once links are
// followed.
bool samePageFile(const QString &a, const QString &b);

// Slots 1..count whose file, folder, tags, kind or colour the written bytes do not give back (a
// file name that is no UTF-8 text, for one).
QList<int> slotsLostInFile(const PageTable &table, const QByteArray &bytes, int count);

struct SaveTarget {
    QString path;                       // where the bytes go
    QString ownFile;                    // the page's own file ("" while it has none)
    const PageFileSeen *seen = nullptr; // what the page last read from or wrote to ownFile
    QString slotNoun;                   // "cart" or "jingle"
};

// Asks what must be asked before bytes replace target.path; true when the save may go on.
bool confirmPageSave(platform::MessageService &messages, const SaveTarget &target, const PageTable &table,
                     const QByteArray &bytes, int count);

} // namespace pages
