#pragma once
// One cart page (or the jingle page) as the program keeps it: a grid of strings with a header row,
// the carts in rows 1..24 and a footer row, plus a width per column that only travels in the file.
// Cells are addressed (row, col); reads outside the grid give "" and writes outside it are dropped.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace pages
{

class PageTable
{
public:
    // Columns of a cart row.
    enum Column : int {
        ColNumber = 0, // "N."          slot number once filled
        ColKind = 1,   // "TIPO"        "M" media, "H" time cart, "" empty
        ColFile = 2,   // "ARQUIVO"     file name with extension
        ColTime = 3,   // "TEMPO"       duration text as the label shows it
        ColTitle = 4,  // "TITULO"      title tag
        ColColour = 5, // "AUTOR"       cart colour, TColor as signed decimal
        ColArtist = 6, // "INTERPRETE"  artist tag
        ColLength = 7, // "DURACAO(SEG)" length in ms, one decimal digit
        ColFolder = 8, // "DIRETORIO"   folder ending in a separator
    };
    static constexpr int kColumns = 9;
    static constexpr int kRows = 26; // header, 24 carts, footer
    static constexpr int kCarts = 24;
    static constexpr int kFooterRow = 25;
    static constexpr int kDefaultColWidth = 64;

    // A page as the main window creates it: 9 x 26, header texts in row 0, the footer, widths 64.
    PageTable();
    PageTable(int cols, int rows);

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    // Resizing keeps the cells that still fit; new cells are empty. Never below 1.
    void setColCount(int cols);
    void setRowCount(int rows);

    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString &text);
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }

    int colWidth(int col) const;
    void setColWidth(int col, int width);

    // Every cell emptied, header and footer included; size and widths stay.
    void clearCells();
    // The header texts of row 0.
    void writeHeaders();
    // Footer after a load: " " in columns 0, 1, 2, 3 and 8, nothing in the others.
    void writeFooter();

    static const QStringList &headerTexts();

    bool operator==(const PageTable &other) const = default;

private:
    int cols_ = 0;
    int rows_ = 0;
    QVector<QString> cells_; // row-major
    QVector<int> widths_;
};

// Caption of a cart: the file name, or with tags on "Title-Artist" / "Title"; "&" doubled so the
// button shows it as one ampersand.
QString Monta_Caption(bool usartag, const QString &Title, const QString &Artist, const QString &nomearquivo);

// Text on its way into a cell from a file name or a tag: line breaks become blanks, since a cell
// holds one line of the page file.
QString cellText(QString text);

// The file of slot n: column 8 + column 2, with "\" in the folder read as "/" (a page written
// elsewhere); the cell itself stays as it was read.
QString cartFolder(const PageTable &t, int n);
QString cartPath(const PageTable &t, int n);
// Slot n holds a cart: a file, or a time cart. A cleared slot may keep old tag text; without a
// file name it is empty.
bool slotFilled(const PageTable &t, int n);
// Whether a cart's file is there, by its own bytes (a name that is no UTF-8 text included);
// regularOnly: a folder does not count.
bool cartFileExists(const QString &path, bool regularOnly = false);

// Column 7: whole milliseconds with one decimal digit and no leading zero ("183245.0", ".0").
QString formatLengthCell(qint64 ms);
// Slots 1..count whose content differs between two tables: file, folder, kind, tags or colour.
// Number, time and length cells are left out, since the program itself refreshes them when it
// learns a file's exact length.
QList<int> changedSlots(const PageTable &now, const PageTable &saved, int count);

// The slot numbers as a reader names them: "3", "3 and 5", "3, 5 and 7".
QString slotList(const QList<int> &numbers);
// The same after the noun, plural when there are several: "cart 3", "jingles 2 and 4".
QString slotsNamed(const QString &noun, const QList<int> &numbers);

// The longest length a cart may have: 100 hours.
inline constexpr double kMaxLengthMs = 100.0 * 3600 * 1000;
// Column 7 read back; accepts "." or "," as the separator. nullopt when it is not a number or
// lies outside 0 .. kMaxLengthMs.
std::optional<double> parseLengthCell(const QString &text);

} // namespace pages
