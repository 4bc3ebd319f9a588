/*
 * Checks the page grid model and its text helpers. A new table has 26 rows by 9 columns, with
 * headers in row 0, and cells outside the grid are neither read nor written. Resizing keeps only
 * the cells that still fit, captions come from tags or from the file name, and the length column
 * is formatted and parsed within limits.
 */
#include <gtest/gtest.h>

#include "pages/PageTable.h"

using namespace pages;

TEST(PageTable, NewPageHasHeadersAnd26By9Cells)
{
    PageTable t;
    EXPECT_EQ(t.colCount(), 9);
    EXPECT_EQ(t.rowCount(), 26);
    EXPECT_EQ(t.cell(0, 0), "N.");
    EXPECT_EQ(t.cell(0, 7), "DURACAO(SEG)");
    EXPECT_EQ(t.cell(0, 8), "DIRETORIO");
    EXPECT_EQ(t.colWidth(3), 64);
    // Outside the grid nothing is read or written.
    t.setCell(26, 0, "x");
    t.setCell(1, 9, "x");
    EXPECT_EQ(t.cell(26, 0), "");
    EXPECT_EQ(t.cell(-1, 0), "");
}

TEST(PageTable, ResizeKeepsTheCellsThatFit)
{
    PageTable t;
    t.setCell(3, 2, "a.mp3");
    t.setCell(20, 1, "M");
    t.setColCount(12);
    t.setCell(3, 11, "old.mp3");
    EXPECT_EQ(t.cell(3, 2), "a.mp3");
    t.setColCount(9);
    EXPECT_EQ(t.cell(3, 11), "");
    t.setRowCount(5);
    t.setRowCount(26);
    EXPECT_EQ(t.cell(3, 2), "a.mp3");
    // Shrinking to 5 rows dropped row 20, so growing back brings it back empty, while row 3 keeps
    // its text.
    EXPECT_EQ(t.cell(20, 1), "");
    t.setColCount(0);
    // A column count of 0 becomes 1.
    EXPECT_EQ(t.colCount(), 1);
}

TEST(PageTable, CaptionFromTagsOrFileName)
{
    struct Case {
        bool usartag;
        const char *title, *artist, *file, *expected;
    };
    // With tags on, title and artist are joined by a hyphen. An empty artist leaves the title
    // alone, and an empty title falls back to the file name. Ampersands are doubled, so "R&B.mp3"
    // gives "R&&B.mp3".
    const Case cases[] = {
        {true, "Song", "Band", "a.mp3", "Song-Band"},
        {true, "Song", "", "a.mp3", "Song"},
        {true, "", "Band", "a.mp3", "a.mp3"},
        {false, "Song", "Band", "a.mp3", "a.mp3"},
        {false, "", "", "R&B.mp3", "R&&B.mp3"},
        {true, "Rock & Roll", "A&B", "x.mp3", "Rock && Roll-A&&B"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Monta_Caption(c.usartag, QString::fromUtf8(c.title), QString::fromUtf8(c.artist),
                                QString::fromUtf8(c.file)),
                  QString::fromUtf8(c.expected))
            << c.title << "/" << c.file;
}

TEST(PageTable, LengthColumnFormatAndParse)
{
    EXPECT_EQ(formatLengthCell(183245), "183245.0");
    // Zero prints as ".0", with no digit before the point.
    EXPECT_EQ(formatLengthCell(0), ".0");
    EXPECT_EQ(formatLengthCell(3000), "3000.0");

    // A comma counts as the decimal point and surrounding blanks are ignored. Parsing rejects
    // empty text, trailing junk, infinity, NaN, negatives and anything above 360000000, which is
    // 100 hours in milliseconds.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"183245.0", 183245.0},
        {".0", 0.0},
        {"8254,5", 8254.5},
        {"0", 0.0},
        {" 3000 ", 3000.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},
        {"inf", std::nullopt},
        // What no cart can last is unknown, not a number to add up.
        {"1e308", std::nullopt},
        {"-5000.0", std::nullopt},
        {"360000000.0", 360000000.0},
        {"360000001", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(parseLengthCell(QString::fromLatin1(text)), value) << text;
}

TEST(PageTable, CellTextHasNoLineBreaks)
{
    // A CR LF pair becomes two spaces and each lone break becomes one space.
    EXPECT_EQ(cellText("a\r\nb\nc\rd"), "a  b c d");
}
