/*
 * Keeps a page as a flat row-major vector of strings plus a column count, a row count and a width
 * per column. Free helpers read a slot's folder, file, kind and length cells, compare slots
 * between two tables and name slot lists for messages. Cell (r, c) lives at r * cols + c, so every
 * index depends on the current column count, and a change of columns must move each cell. Reads
 * and writes outside the grid fall back quietly through inside().
 */
#include "pages/PageTable.h"

#include <QLocale>
#include <cmath>
#include <optional>

#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <sys/stat.h>

namespace pages
{

PageTable::PageTable() : PageTable(kColumns, kRows)
{
    writeHeaders();
    // The footer goes into every file, so a reader can tell a whole file from one cut short.
    writeFooter();
}

// Both sizes are clamped to at least 1, so cells_ is never empty.
PageTable::PageTable(int cols, int rows)
    : cols_(qMax(1, cols)), rows_(qMax(1, rows)), cells_(qsizetype(cols_) * rows_),
      widths_(cols_, kDefaultColWidth)
{
}

void PageTable::setColCount(int cols)
{
    cols = qMax(1, cols);
    if (cols == cols_)
        return;
    // A new column count changes the stride of every row, so a new vector is built and the
    // overlapping columns are copied row by row. Going from 9 to 12 columns, cell (2, 8) moves
    // from index 26 to 32.
    QVector<QString> cells(qsizetype(cols) * rows_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < qMin(cols, cols_); ++c)
            cells[qsizetype(r) * cols + c] = cells_[qsizetype(r) * cols_ + c];
    cells_ = std::move(cells);
    widths_.resize(cols, kDefaultColWidth);
    cols_ = cols;
}

void PageTable::setRowCount(int rows)
{
    rows = qMax(1, rows);
    // Rows lie one after another, so a resize keeps existing cells in place and adds or drops
    // whole rows at the end.
    cells_.resize(qsizetype(rows) * cols_);
    rows_ = rows;
}

QString PageTable::cell(int row, int col) const
{
    return inside(row, col) ? cells_[qsizetype(row) * cols_ + col] : QString();
}

void PageTable::setCell(int row, int col, const QString &text)
{
    if (inside(row, col))
        cells_[qsizetype(row) * cols_ + col] = text;
}

int PageTable::colWidth(int col) const
{
    return col >= 0 && col < cols_ ? widths_[col] : 0;
}

void PageTable::setColWidth(int col, int width)
{
    if (col >= 0 && col < cols_)
        widths_[col] = width;
}

void PageTable::clearCells()
{
    for (QString &s : cells_)
        s.clear();
}

const QStringList &PageTable::headerTexts()
{
    static const QStringList h = {"N.",    "TIPO",       "ARQUIVO",      "TEMPO",    "TITULO",
                                  "AUTOR", "INTERPRETE", "DURACAO(SEG)", "DIRETORIO"};
    return h;
}

void PageTable::writeHeaders()
{
    for (int c = 0; c < headerTexts().size(); ++c)
        setCell(0, c, headerTexts().at(c));
}

void PageTable::writeFooter()
{
    // Only existing columns are written: on a table narrower than 9 columns, the column-8 blank is
    // left out.
    for (int c = 0; c < cols_; ++c)
        setCell(kFooterRow, c, (c <= 3 || c == 8) ? QStringLiteral(" ") : QString());
}

QString Monta_Caption(bool usartag, const QString &Title, const QString &Artist, const QString &nomearquivo)
{
    QString caption;
    // Tags are used only when usartag is set and the title is non-empty; an artist without a title
    // is never shown.
    if (!usartag || Title.isEmpty())
        caption = nomearquivo;
    else if (!Artist.isEmpty())
        caption = Title + QLatin1Char('-') + Artist;
    else
        caption = Title;
    // Doubling after the caption is built covers ampersands from the file name, title and artist
    // alike: "R&B" becomes "R&&B".
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString cellText(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString cartFolder(const PageTable &t, int n)
{
    return platform::toNativeSeparators(t.cell(n, PageTable::ColFolder));
}

bool slotFilled(const PageTable &t, int n)
{
    // A time cart ("H") counts as filled without any file name.
    return !t.cell(n, PageTable::ColFile).isEmpty() || t.cell(n, PageTable::ColKind) == QLatin1String("H");
}

QString cartPath(const PageTable &t, int n)
{
    // A plain join, so the folder cell must already end in a separator: "/music/" + "a.mp3".
    return cartFolder(t, n) + t.cell(n, PageTable::ColFile);
}

bool cartFileExists(const QString &path, bool regularOnly)
{
    struct stat st {
    };
    // stat follows links, so a link to a regular file counts; a dangling link or a path that
    // cannot be examined counts as missing.
    if (path.isEmpty() || ::stat(platform::encodePath(path).constData(), &st) != 0)
        return false;
    return !regularOnly || S_ISREG(st.st_mode);
}

QString formatLengthCell(qint64 ms)
{
    // Zero is handled apart because QString::number(0) would give "0.0" rather than ".0".
    if (ms == 0)
        return QStringLiteral(".0");
    return QString::number(ms) + QStringLiteral(".0");
}

std::optional<double> parseLengthCell(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A comma is turned into a point so that the C locale parses "1234,5" as 1234.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // A hand-edited or damaged cell may say anything: what no cart can last counts as unknown,
    // so neither the page total nor a channel's integer length can overflow.
    if (!ok || !std::isfinite(v) || v < 0 || v > kMaxLengthMs)
        return std::nullopt;
    return v;
}

QList<int> changedSlots(const PageTable &now, const PageTable &saved, int count)
{
    QList<int> changed;
    // Slots are listed in ascending order, each at most once: the inner loop stops at the first
    // column that differs.
    for (int n = 1; n <= count; ++n)
        for (int c : {PageTable::ColKind, PageTable::ColFile, PageTable::ColTitle, PageTable::ColColour,
                      PageTable::ColArtist, PageTable::ColFolder})
            if (now.cell(n, c) != saved.cell(n, c)) {
                changed.append(n);
                break;
            }
    return changed;
}

QString slotList(const QList<int> &numbers)
{
    QStringList s;
    for (int n : numbers)
        s.append(QString::number(n));
    // With zero numbers or one number there is nothing to join, giving "" or "3".
    if (s.size() < 2)
        return s.join(QString());
    const QString last = s.takeLast();
    return s.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString slotsNamed(const QString &noun, const QList<int> &numbers)
{
    // Any count other than one takes the plural, so an empty list gives the plural noun followed
    // by a blank and nothing else.
    return (numbers.size() == 1 ? noun : noun + QLatin1Char('s')) + QLatin1Char(' ') + slotList(numbers);
}

} // namespace pages
