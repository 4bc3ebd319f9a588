#include "pages/PageFile.h"

#include "platform/MessageService.h"
#include "platform/SafeOpen.h"
#include "platform/TextCodec.h"

namespace pages
{

namespace
{

// More than a page can hold is never allocated: 26 rows, and 12 columns for the old layout.
constexpr int kMaxRows = PageTable::kRows;
constexpr int kMaxCols = 12;

// Line 1's counts: leading blanks and a sign, digits up to the first other character, 0 when
// nothing is readable.
int leadingInt(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    bool neg = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        neg = s.at(i++) == QLatin1Char('-');
    qint64 v = 0;
    for (; i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128; ++i)
        v = qMin<qint64>(v * 10 + (s.at(i).unicode() - '0'), 1'000'000'000);
    return static_cast<int>(neg ? -v : v);
}

// Takes the number before the next comma off the front of s; without a comma the number is 0 and
// s stays as it is. nullopt when the text before the comma is not a whole number.
std::optional<int> takeNumber(QString &s)
{
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma < 0)
        return 0;
    bool ok = false;
    const int v = s.left(comma).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    s.remove(0, comma + 1);
    return v;
}

QString encodeCell(QString text)
{
    // The grid's escape for a text with line breaks; other control characters go as they are.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    text.replace(QLatin1Char('\r'), QLatin1Char('\t'));
    text.replace(QLatin1Char('\n'), QLatin1Char('\b'));
    text.replace(QChar(0), QChar(1));
    return text;
}

QString decodeCell(QString text)
{
    // Only the escape holds a BS together with a TAB (its CR): any other text, a file name with a
    // BS among them, is taken as it stands.
    if (!text.contains(QLatin1Char('\b')) || !text.contains(QLatin1Char('\t')))
        return text;
    text.replace(QLatin1Char('\t'), QLatin1Char('\r'));
    text.replace(QLatin1Char('\b'), QLatin1Char('\n'));
    text.replace(QChar(1), QChar(0));
    // Cells hold one line.
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const qsizetype end = cr < 0 ? lf : (lf < 0 ? cr : qMin(cr, lf));
    return end < 0 ? text : text.left(end);
}

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20;
}

// A cell line's "column,row," in front of its text; the length of that prefix, or 0 when the line
// does not start with two whole numbers.
qsizetype cellPrefix(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
    if (second < 0)
        return 0;
    bool colOk = false, rowOk = false;
    line.left(first).trimmed().toInt(&colOk);
    line.mid(first + 1, second - first - 1).trimmed().toInt(&rowOk);
    return colOk && rowOk ? second + 1 : 0;
}

} // namespace

QByteArray writePageFile(const PageTable &table)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    out += QString::number(table.colCount()) + QLatin1Char(',') + QString::number(table.rowCount()) + crlf;
    for (int c = 0; c < table.colCount(); ++c)
        out += QStringLiteral("cw %1,%2").arg(c).arg(table.colWidth(c)) + crlf;
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.colCount(); ++c) {
            const QString text = table.cell(r, c);
            if (!text.isEmpty())
                out += QString::number(c) + QLatin1Char(',') + QString::number(r) + QLatin1Char(',') +
                       encodeCell(text) + crlf;
        }
    QByteArray bytes = platform::encodeLegacyOrUtf8Bom(out);
    // Windows-1252 text whose bytes happen to form UTF-8 would be read back as UTF-8: mark it.
    if (platform::decodeText(bytes).text != out)
        bytes = platform::encodeText(out, platform::TextEncoding::Utf8Bom);
    return bytes;
}

PageFileResult readPageFile(const QByteArray &bytes, PageTable &table)
{
    const QString text = platform::decodeText(bytes).text;
    const QStringList lines = platform::splitLines(text);
    if (lines.isEmpty())
        return {false, QStringLiteral("The page file is empty.")};

    // A page table states its size first; anything else (another file, random bytes) is refused
    // before it touches the table, so a stray file never replaces a page by an empty one.
    const QString &first = lines.first();
    const qsizetype comma = first.indexOf(QLatin1Char(','));
    bool colsOk = false, rowsOk = false;
    const int cols = comma < 0 ? 0 : first.left(comma).trimmed().toInt(&colsOk);
    const int rows = comma < 0 ? 0 : first.mid(comma + 1).trimmed().toInt(&rowsOk);
    if (!colsOk || !rowsOk || rows < 1)
        return {false,
                QStringLiteral("This is not a page file: its first line does not give the table's size.")};
    if (cols != PageTable::kColumns && cols != kMaxCols)
        return {false,
                QStringLiteral("This is not a page file: it has %1 columns (a page has %2, an old page %3).")
                    .arg(cols)
                    .arg(PageTable::kColumns)
                    .arg(kMaxCols)};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A cell's text may hold any character but a line break, as names and tags do; control
        // characters anywhere else are nothing the writer makes: binary data.
        const QString &line = lines.at(i);
        const qsizetype textStart = line.startsWith(QLatin1String("cw")) ? line.size() : cellPrefix(line);
        const qsizetype end = textStart > 0 ? textStart : line.size();
        for (qsizetype k = 0; k < end; ++k)
            if (isControl(line.at(k)) && line.at(k) != QLatin1Char('\t'))
                return {false,
                        QStringLiteral("This is not a page file: line %1 holds binary data.").arg(i + 1)};
    }
    table.setColCount(cols);
    table.setRowCount(qBound(1, rows, kMaxRows));

    // The writer ends every line, writes a width for every column and always has cells in the last
    // row: a file short of any of these was cut off on its way to the disk.
    PageFileResult result{true, {}};
    result.cutShort = !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r'));
    QList<bool> widthSeen(cols, false);
    bool lastRowSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.startsWith(QLatin1String("cw"))) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            if (comma < 0)
                continue;
            bool ok = false;
            const int col = line.mid(3, comma - 3).trimmed().toInt(&ok);
            if (ok) {
                table.setColWidth(col, leadingInt(line.mid(comma + 1, 255)));
                if (col >= 0 && col < cols)
                    widthSeen[col] = true;
            }
            continue;
        }
        const std::optional<int> col = takeNumber(line);
        if (!col)
            continue;
        const std::optional<int> row = takeNumber(line);
        if (!row)
            continue;
        lastRowSeen = lastRowSeen || *row == rows - 1;
        if (table.inside(*row, *col))
            table.setCell(*row, *col, decodeCell(line));
    }
    result.cutShort = result.cutShort || widthSeen.contains(false) || !lastRowSeen;
    return result;
}

void Converte_grid1(PageTable &table)
{
    static const QStringList oldHeaders = {QStringLiteral("  Nº"),
                                           QStringLiteral("TIPO"),
                                           QStringLiteral("                       A R Q U I V O S"),
                                           QStringLiteral("TEMPO"),
                                           QStringLiteral("Titulo"),
                                           QStringLiteral("Autor"),
                                           QStringLiteral("Interprete"),
                                           QStringLiteral("Duração(seg)"),
                                           QStringLiteral("Diretório")};
    if (table.colCount() < PageTable::kColumns)
        table.setColCount(PageTable::kColumns);
    for (int c = 0; c < oldHeaders.size(); ++c)
        table.setCell(0, c, oldHeaders.at(c));
    for (int r = 1; r <= PageTable::kCarts; ++r) {
        const QString name = table.cell(r, 11);
        table.setCell(r, PageTable::ColFile, name);
        table.setCell(r, PageTable::ColKind, name.isEmpty() ? QString() : QStringLiteral("M"));
    }
    table.setColCount(PageTable::kColumns);
}

PageLoad loadPageFile(const QString &path, PageTable &table, platform::MessageService &messages,
                      const QString &what)
{
    const platform::ReadFileResult file = platform::readSmallFile(path, platform::kSmallFileCap);
    if (!file) {
        messages.error(QStringLiteral("Cannot open %1 \"%2\": %3")
                           .arg(what, path, platform::openStatusText(file.status)));
        return {};
    }
    const PageFileResult r = readPageFile(file.bytes, table);
    if (!r) {
        messages.error(QStringLiteral("Cannot load %1 \"%2\": %3").arg(what, path, r.error));
        return {};
    }
    if (r.cutShort)
        messages.show(QStringLiteral("The %1 \"%2\" was cut short: it holds less than its first line "
                                     "announces. What it holds is loaded; Save asks before it replaces "
                                     "the file.")
                          .arg(what, path),
                      QStringLiteral("Page file cut short"), platform::MsgIcon::Warning);
    return {true, r.cutShort, file.bytes};
}

} // namespace pages
