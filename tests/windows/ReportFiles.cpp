/*
 * Test helpers that read back the exported report files. unzip copies each readable zip entry into
 * memory by name through libzip. readXlsx and readDocx walk XML parts from that map with
 * QXmlStreamReader into plain rows. playLine builds one finished play line at a fixed time.
 * Problems become non-fatal gtest failures with empty or partial results, so a caller's later size
 * assertions are what stop the test.
 */
#include "ReportFiles.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

#include "playout/PlayLog.h"

namespace zvtest
{

QMap<QString, QByteArray> unzip(const QString &path)
{
    QMap<QString, QByteArray> out;
    int err = 0;
    // ZIP_CHECKCONS adds consistency checks on open, so a damaged file fails here, with libzip's
    // error code left in err for the message.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        ADD_FAILURE() << "not a zip file: " << path.toStdString() << " (" << err << ")";
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose stat or open fails is skipped without a failure and only shows later as a
        // missing key.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        QByteArray bytes(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        // An entry read short is left out of the map rather than stored cut off.
        if (got == zip_int64_t(st.size))
            out.insert(QString::fromUtf8(st.name), bytes);
    }
    zip_close(z);
    return out;
}

namespace
{

// "B12" -> row 11, column 1
std::pair<int, int> cellRef(const QString &r)
{
    int col = 0;
    int i = 0;
    // Letters are a base-26 column with A as 1. For "AB7", A gives 1 and B gives 1*26+2 = 28, so
    // after the -1 below the column is 27 and the row is 6.
    while (i < r.size() && r[i].isLetter())
        col = col * 26 + (r[i++].unicode() - 'A' + 1);
    return {r.mid(i).toInt() - 1, col - 1};
}

} // namespace

QVector<QVector<SheetCell>> readXlsx(const QString &path)
{
    const auto files = unzip(path);
    QStringList shared;
    {
        // A missing part reads as empty, which leaves shared empty. Strings are numbered by <si>
        // order, which is the index a type "s" cell stores, and the <t> runs of a rich-text item
        // are joined.
        QXmlStreamReader x(files.value("xl/sharedStrings.xml"));
        QString cur;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared.append(cur);
                inSi = false;
            }
        }
    }
    // Which cell styles are bold: cellXfs -> fontId -> a font holding <b/>.
    QVector<bool> boldFont, boldStyle;
    {
        // Fonts and cellXfs entries are appended in document order, so a list index equals the
        // fontId or style index that refers to it. Only xf elements inside cellXfs count as
        // styles.
        QXmlStreamReader x(files.value("xl/styles.xml"));
        QVector<int> xfFont;
        bool inFonts = false, inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("fonts"))
                    inFonts = true;
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inFonts && x.name() == QLatin1String("font"))
                    boldFont.append(false);
                else if (inFonts && x.name() == QLatin1String("b") && !boldFont.isEmpty())
                    boldFont.last() = true;
                else if (inXfs && x.name() == QLatin1String("xf"))
                    xfFont.append(x.attributes().value("fontId").toInt());
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("fonts"))
                    inFonts = false;
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = false;
            }
        }
        for (int f : xfFont)
            boldStyle.append(boldFont.value(f));
    }
    QVector<QVector<SheetCell>> rows;
    QXmlStreamReader x(files.value("xl/worksheets/sheet1.xml"));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        const auto [r, c] = cellRef(x.attributes().value("r").toString());
        const QString type = x.attributes().value("t").toString();
        SheetCell cell;
        cell.bold = boldStyle.value(x.attributes().value("s").toInt());
        // Reads the cell's children up to its </c>. A <v> holds a number or, for type "s", an
        // index into shared, and a <t> is the text of an inline string.
        while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                const QString v = x.readElementText();
                if (type == QLatin1String("s"))
                    cell.text = shared.value(v.toInt());
                else
                    cell.text = v;
                // A cell with neither <v> nor <t> keeps empty text and number false.
                cell.number = type.isEmpty() || type == QLatin1String("n");
            }
        }
        // Rows and cells grow on demand, so gaps stay default SheetCells.
        if (rows.size() <= r)
            rows.resize(r + 1);
        if (rows[r].size() <= c)
            rows[r].resize(c + 1);
        rows[r][c] = cell;
    }
    return rows;
}

QVector<DocRow> readDocx(const QString &path)
{
    const auto files = unzip(path);
    QVector<DocRow> rows;
    QXmlStreamReader x(files.value("word/document.xml"));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // name() is the local name, so the w: prefix does not matter. A <tblHeader> or any <b>
        // inside a row flags the whole row, and the texts of all <t> in a cell are joined.
        // Elements before the first row are dropped.
        if (x.name() == QLatin1String("tr"))
            rows.append(DocRow{});
        else if (x.name() == QLatin1String("tblHeader") && !rows.isEmpty())
            rows.last().header = true;
        else if (x.name() == QLatin1String("b") && !rows.isEmpty())
            rows.last().bold = true;
        else if (x.name() == QLatin1String("tc") && !rows.isEmpty())
            rows.last().cells.append(QString());
        else if (x.name() == QLatin1String("t") && !rows.isEmpty() && !rows.last().cells.isEmpty())
            rows.last().cells.last() += x.readElementText();
    }
    // The rows read before a parse error are still returned.
    if (x.hasError())
        ADD_FAILURE() << "document.xml: " << x.errorString().toStdString();
    return rows;
}

QString playLine(const QString &title, const QString &duration)
{
    // A fixed time keeps the line the same on every run. The 195 s below is 3*60+15, the default
    // duration 03:15.
    const QDateTime t(QDate(2024, 3, 15), QTime(10, 0, 0));
    const QString inicio = playout::playlog::withPlayTime(playout::playlog::openingPiece(t, 1), t, false);
    return playout::playlog::finish(inicio, t.addSecs(195), duration, title,
                                    playout::playlog::localPiece(QStringLiteral("/music/")));
}

} // namespace zvtest
