/*
 * Writes the spin report as an .xlsx workbook or a .docx document, and replaces the target file
 * only with a complete result. saveXlsx gives writeXlsx a temporary path through replaceWithMade,
 * which reads the finished file back and passes its bytes to replaceWith. saveDocx builds the zip
 * package in memory with writeDocx, from two fixed XML parts and one generated part, and passes
 * the bytes to replaceWith directly. Both layouts use footerCells and the header and label
 * constants, so the two files show the same four columns. Every failure comes back as a
 * WriteResult whose text names the target and the reason.
 */
#include "ReportExport.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <functional>
#include <list>
#include <xlsxwriter.h>
#include <zip.h>

namespace windows
{

namespace
{

// The footer row as the grid shows it.
QStringList footerCells(const SpinReport &r)
{
    // Four cells like every row, the last one empty. The single space in the third cell is kept as
    // written: the .docx preserves spaces, and the .xlsx writes it because it is not empty.
    return {kPeriodLabel, r.period, QStringLiteral(" "), QString()};
}

platform::WriteResult failedExport(const QString &target, const QString &why)
{
    // Wraps a reason in the message every export failure uses; e.g. target "a.xlsx" and why "disk
    // full" give "Unable to write to a.xlsx: disk full".
    return {false, QStringLiteral("Unable to write to %1: %2").arg(target, why)};
}

// An export replaces its file in one atomic step, and never through a link planted where
// reports are kept.
platform::WriteResult replaceWith(const QString &target, const QByteArray &bytes)
{
    return platform::writeFileAtomic(target, bytes, platform::SaveSystem::real(), platform::Links::Refuse);
}

// Lets produce() write a complete file by name (the library wants a path) into a temporary file
// beside target, then replaces target with it. produce() answers "" or why it failed.
platform::WriteResult replaceWithMade(const QString &target,
                                      const std::function<QString(const QByteArray &)> &produce)
{
    // Checked before anything is produced. Writing empty bytes with links refused fails at once,
    // so the caller gets the save helper's own reason and no temporary file is made.
    if (QFileInfo(target).isSymLink())
        return replaceWith(target, {}); // refused, with its reason
    const platform::TemporaryBeside made(target);
    // A temporary file that cannot be made ends the export with its error text, before produce()
    // runs.
    if (!made.isValid())
        return failedExport(target, made.errorString());
    // produce() writes the finished file under the temporary path. A non-empty answer is its
    // failure reason, and the target is left as it was.
    const QString why = produce(made.nativePath());
    if (!why.isEmpty())
        return failedExport(target, why);
    // The finished file is read back whole so the target is replaced through the same atomic save
    // as the in-memory export; the path is decoded from the native bytes produce() was given.
    QFile f(QFile::decodeName(made.nativePath()));
    if (!f.open(QIODevice::ReadOnly))
        return failedExport(target, f.errorString());
    const QByteArray bytes = f.readAll();
    // readAll alone cannot tell a short read from a short file, so the device's error is checked
    // before the bytes are used.
    if (f.error() != QFileDevice::NoError)
        return failedExport(target, f.errorString());
    return replaceWith(target, bytes);
}

// Fills one worksheet at path and closes it, answering "" on success or the library's text for the
// first error. Rows: the header is row 0, data starts at row 1, and the footer follows the last;
// e.g. three titles fill rows 1 to 3 and the footer goes in row 4.
QString writeXlsx(const QByteArray &path, const SpinReport &r)
{
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        return QStringLiteral("the workbook could not be created");
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    // The first refused cell (a text longer than a cell holds) fails the whole export.
    lxw_error first = LXW_NO_ERROR;
    // Keeps only the first error, so nothing that happens later can replace it.
    const auto check = [&first](lxw_error e) {
        if (first == LXW_NO_ERROR)
            first = e;
    };
    // Empty texts are skipped rather than written, so those cells stay blank; the footer's fourth
    // cell is one of them.
    const auto text = [&](lxw_row_t row, lxw_col_t col, const QString &s, lxw_format *f) {
        if (!s.isEmpty())
            check(worksheet_write_string(ws, row, col, s.toUtf8().constData(), f));
    };
    for (int c = 0; c < kReportHeader.size(); ++c)
        text(0, lxw_col_t(c), kReportHeader[c], bold);
    lxw_row_t row = 1;
    for (const ReportRow &d : r.rows) {
        // Seq and Qty are written as numbers, not text, so the sheet can sum or sort them.
        check(worksheet_write_number(ws, row, 0, d.seq, nullptr));
        text(row, 1, d.title, nullptr);
        text(row, 2, d.duration, nullptr);
        check(worksheet_write_number(ws, row, 3, d.qty, nullptr));
        ++row;
    }
    const QStringList footer = footerCells(r);
    for (int c = 0; c < footer.size(); ++c)
        text(row, lxw_col_t(c), footer[c], nullptr);
    // The grid's widths in pixels, in characters.
    worksheet_set_column(ws, 0, 0, 7, nullptr);
    worksheet_set_column(ws, 1, 1, 57, nullptr);
    worksheet_set_column(ws, 2, 2, 9, nullptr);
    worksheet_set_column(ws, 3, 3, 7, nullptr);
    // Closing writes the file. Its error counts only if no cell failed first, since check keeps
    // the earliest.
    const lxw_error closed = workbook_close(wb);
    check(closed);
    return first == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(first));
}

// The package's content-type list: defaults for .rels and .xml parts, and an override marking
// word/document.xml as the main Word document.
QByteArray contentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>");
}

// The package's root relationship, which points readers at word/document.xml as the office
// document.
QByteArray packageRelationships()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "</Relationships>");
}

// Builds word/document.xml: one table with a fixed four-column grid, a header row, one row per
// report row, the footer, then a closing paragraph. Widths: a pixel at 96 dpi is 0.75 pt, i.e. 15
// twentieths; e.g. the 400-pixel title column is 6000, which is 300 pt.
QByteArray documentXml(const SpinReport &r)
{
    // The grid's column widths (pixels at 96 dpi) in twentieths of a point.
    const int widths[4] = {50 * 15, 400 * 15, 60 * 15, 50 * 15};
    QByteArray out;
    QXmlStreamWriter w(&out);
    // true writes standalone="yes" in the declaration, as the two fixed parts do.
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the root element, so the w prefix is bound on document and used by every
    // element and attribute after it.
    w.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"),
                     QStringLiteral("w"));
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    // Each el() opens an element that a matching writeEndElement must close; the trailing comments
    // name which one.
    const auto el = [&](const char *name) { w.writeStartElement(ns, QLatin1String(name)); };
    const auto empty = [&](const char *name, std::initializer_list<std::pair<const char *, QString>> attrs) {
        w.writeEmptyElement(ns, QLatin1String(name));
        for (const auto &[k, v] : attrs)
            w.writeAttribute(ns, QLatin1String(k), v);
    };
    el("document");
    el("body");
    el("tbl");
    el("tblPr");
    // Width 0 of type auto lets the table size itself from its grid and cell widths.
    empty("tblW", {{"w", QStringLiteral("0")}, {"type", QStringLiteral("auto")}});
    el("tblBorders");
    // A single black line on every outer edge and between all cells. sz is in eighths of a point,
    // so 4 draws a half-point line.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        empty(side, {{"val", QStringLiteral("single")},
                     {"sz", QStringLiteral("4")},
                     {"space", QStringLiteral("0")},
                     {"color", QStringLiteral("000000")}});
    w.writeEndElement(); // tblBorders
    w.writeEndElement(); // tblPr
    el("tblGrid");
    for (int width : widths)
        empty("gridCol", {{"w", QString::number(width)}});
    w.writeEndElement();

    // Writes one table row. Header rows get tblHeader, so Word repeats them at the top of each
    // page, and their text is bold.
    const auto row = [&](const QStringList &cells, bool header) {
        el("tr");
        if (header) {
            el("trPr");
            empty("tblHeader", {});
            w.writeEndElement();
        }
        // Always four cells. value(c) gives an empty string for a list shorter than four, so every
        // row matches the grid.
        for (int c = 0; c < 4; ++c) {
            el("tc");
            el("tcPr");
            // dxa is twentieths of a point, the unit of the widths above.
            empty("tcW", {{"w", QString::number(widths[c])}, {"type", QStringLiteral("dxa")}});
            w.writeEndElement();
            el("p");
            el("r");
            if (header) {
                el("rPr");
                empty("b", {});
                w.writeEndElement();
            }
            el("t");
            // Keeps leading and trailing spaces, such as the footer's single-space cell, which a
            // reader would otherwise drop.
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(cells.value(c));
            w.writeEndElement(); // t
            w.writeEndElement(); // r
            w.writeEndElement(); // p
            w.writeEndElement(); // tc
        }
        w.writeEndElement(); // tr
    };
    row(kReportHeader, true);
    for (const ReportRow &d : r.rows)
        row({QString::number(d.seq), d.title, d.duration, QString::number(d.qty)}, false);
    row(footerCells(r), false);
    w.writeEndElement(); // tbl
    // A document body may not end with a table.
    empty("p", {});
    w.writeEndElement(); // body
    w.writeEndElement(); // document
    w.writeEndDocument();
    return out;
}

// The document is put together in memory: nothing of it ever lies in a folder.
QString writeDocx(QByteArray &out, const SpinReport &r)
{
    // One error record serves the whole build. why() turns it into text and finalizes it, so each
    // path calls it at most once and returns at once.
    zip_error_t ze;
    zip_error_init(&ze);
    const auto why = [&ze] {
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return text;
    };
    // An empty, growable in-memory source that receives the archive.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer)
        return why();
    // ZIP_TRUNCATE starts an empty archive on the buffer. If opening fails, the buffer is still
    // ours to free.
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!z) {
        zip_source_free(buffer);
        return why();
    }
    zip_source_keep(buffer); // it outlives zip_close, which fills it
    // libzip reads the parts' buffers only at zip_close: they live until then.
    std::list<QByteArray> parts;
    // Adds one part under name. The std::list keeps each buffer at a fixed address as more are
    // added, and freep 0 leaves freeing the bytes to the list.
    const auto add = [&](const char *name, QByteArray bytes) {
        const QByteArray &b = parts.emplace_back(std::move(bytes));
        zip_source_t *src = zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0);
        if (!src)
            return false;
        // libzip takes over the source only when the add succeeds; on failure it is freed here.
        if (zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return false;
        }
        return true;
    };
    // The parts are added in order, and the first failure stops the rest. zip_close then writes
    // the archive into the kept buffer.
    if (!add("[Content_Types].xml", contentTypes()) || !add("_rels/.rels", packageRelationships()) ||
        !add("word/document.xml", documentXml(r)) || zip_close(z) != 0) {
        // The archive's error is copied into ze before zip_discard frees the archive, and its
        // error with it.
        zip_error_set(&ze, zip_error_code_zip(zip_get_error(z)), zip_error_code_system(zip_get_error(z)));
        zip_discard(z);
        zip_source_free(buffer);
        return why();
    }
    // Reads the finished archive back: opens the buffer, gets its size from stat, then reads it
    // whole into out. A stat without a size, or a short read, counts as failure.
    bool ok = zip_source_open(buffer) == 0;
    zip_stat_t st;
    zip_stat_init(&st);
    ok = ok && zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (ok) {
        out.resize(qsizetype(st.size));
        ok = zip_source_read(buffer, out.data(), st.size) == zip_int64_t(st.size);
    }
    // On failure, the buffer's own error becomes the reason.
    if (!ok)
        zip_error_set(&ze, zip_error_code_zip(zip_source_error(buffer)),
                      zip_error_code_system(zip_source_error(buffer)));
    // Closed and freed on success and failure alike; this drops the reference kept above.
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (!ok)
        return why();
    zip_error_fini(&ze);
    return {};
}

} // namespace

// The workbook library writes to a path, so it goes through a temporary file. The target is
// replaced only after the workbook closed without error.
platform::WriteResult saveXlsx(const QString &path, const SpinReport &report)
{
    return replaceWithMade(path, [&report](const QByteArray &made) { return writeXlsx(made, report); });
}

platform::WriteResult saveDocx(const QString &path, const SpinReport &report)
{
    // The document is built in memory, and a failure returns before the target is touched.
    QByteArray bytes;
    const QString why = writeDocx(bytes, report);
    if (!why.isEmpty())
        return failedExport(path, why);
    return replaceWith(path, bytes);
}

} // namespace windows
