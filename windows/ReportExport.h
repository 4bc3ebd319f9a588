#pragma once
// The spin report's grid written as an Excel workbook (.xlsx, through libxlsxwriter) and as a
// Word document (.docx, our own small writer over libzip: no library writes .docx in C). Both are
// made whole (the workbook in a temporary file beside the target, the document in memory) and
// replace the target only once complete; a link in the target's place is refused.
#include <QString>

#include "platform/AtomicFile.h"
#include "windows/SpinReport.h"

namespace windows
{

// One sheet: the bold header, one row per title (Seq and Qty as numbers), the footer row.
platform::WriteResult saveXlsx(const QString &path, const SpinReport &report);
// One document holding one table: the header row (repeated on each page), the rows, the footer.
platform::WriteResult saveDocx(const QString &path, const SpinReport &report);

} // namespace windows
