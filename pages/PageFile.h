#pragma once
// The ".rot" page file: the grid's own text format. Line 1 "cols,rows", one "cw c,width" line per
// column, then one "c,r,text" line per non-empty cell, every line ending in CR LF.
#include <QByteArray>
#include <QString>

#include "pages/PageTable.h"

namespace platform
{
class MessageService;
}

namespace pages
{

struct PageFileResult {
    bool ok = false;
    QString error; // readable reason when !ok
    // Loaded, but the file ends before what its first line announces: a cell cut off, width lines
    // missing or no cell in its last row.
    bool cutShort = false;
    explicit operator bool() const { return ok; }
};

// The bytes of a page file holding every row and column of the table. Windows-1252 when that
// keeps every character, else UTF-8 with a BOM (file names outside Windows-1252 stay intact).
QByteArray writePageFile(const PageTable &table);

// Reads a page file into the table as the grid does: the size comes from line 1, cells named by the
// file are set, all others keep what they held. A declared size is honoured only up to what a page
// can hold. A cell's text is taken as it stands, control characters included, unless it carries
// the grid's line-break escape (a BS and a TAB). A file that is no page table (no size line, a
// column count other than 9 or the old 12, control characters outside a cell's text) fails; the
// table is then untouched.
PageFileResult readPageFile(const QByteArray &bytes, PageTable &table);

struct PageLoad {
    bool ok = false;
    bool cutShort = false;
    QByteArray bytes; // the file as it was read
    explicit operator bool() const { return ok; }
};

// Opens the page file at path and reads it into the table. A page file holds a few kilobytes: a
// pipe, a device or a larger file is refused before any read. On failure the operator is told
// why, the file called `what` ("page file", "jingle page file"), and the table is untouched; a
// file cut short loads and the operator is told so.
PageLoad loadPageFile(const QString &path, PageTable &table, platform::MessageService &messages,
                      const QString &what);

// The page layout of old versions kept the file name in column 11: move it to column 2, set the
// type, take the old header texts and cut the table to 9 columns.
void Converte_grid1(PageTable &table);

} // namespace pages
