// Any bytes as a page file: the reader never allocates past a page, never crashes, and what it
// loaded survives a write and a second read when no cell carries a line break.
#include <QByteArray>
#include <cstdlib>

#include "pages/PageFile.h"

using namespace pages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    PageTable t;
    if (!readPageFile(bytes, t))
        return 0;
    if (t.colCount() > 12 || t.rowCount() > PageTable::kRows)
        std::abort();
    bool breaks = false;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c)
            breaks = breaks || t.cell(r, c).contains(QLatin1Char('\n')) ||
                     t.cell(r, c).contains(QLatin1Char('\r'));
    PageTable back(1, 1);
    if (!readPageFile(writePageFile(t), back))
        std::abort();
    if (!breaks && !(back == t))
        std::abort();
    return 0;
}
