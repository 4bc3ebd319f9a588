/*
 * Tests for writing and reading page tables as comma-separated cell lines. writePageFile turns a
 * PageTable into bytes, and readPageFile parses bytes into an existing table and reports ok plus
 * an error text. A golden-byte test pins the writer's exact output for a sample page. Round trips
 * check encoding choice, control-character escaping and markup-like text. Reader cases cover size
 * parsing, line ends, bad coordinates and rejection, and a last test runs Converte_grid1 on a
 * twelve-column page after reading it.
 */
#include <gtest/gtest.h>

#include "pages/CartColours.h"
#include "pages/PageFile.h"
#include "platform/TextCodec.h"

using namespace pages;

namespace
{

// A page as the program leaves it after filling two carts on a fresh page.
PageTable samplePage()
{
    PageTable t;
    // Every data row 1..24 gets its grey colour and a length of "0". In the golden bytes these are
    // the "5,n,…" and "7,n,0" lines of rows without a cart.
    for (int n = 1; n <= 24; ++n) {
        t.setCell(n, PageTable::ColColour, QString::number(designGrey(n)));
        t.setCell(n, PageTable::ColLength, "0");
    }
    // One string per column 0..8. The empty strings in columns 4 and 6 produce no lines in the
    // golden bytes, so the writer leaves out empty cells.
    const QStringList row1 = {"1",        "M", "intro, short.mp3", "00:08",    "",
                              "15461355", "",  "8254.0",           "/jingles/"};
    for (int c = 0; c < 9; ++c)
        t.setCell(1, c, row1[c]);
    const QStringList row3 = {"3", "H", "=== TIME ===", "0:03", "=== TIME ===", "255", "", "3000.0", ""};
    for (int c = 0; c < 9; ++c)
        t.setCell(3, c, row3[c]);
    // The golden bytes show the footer as row 25 holding a single space in columns 0, 1, 2, 3 and
    // 8.
    t.writeFooter();
    return t;
}

QByteArray expectedBytes()
{
    // The layout is a "cols,rows" size line, then one "cw c,width" line per column, then
    // "col,row,text" lines in row order. Note that the column comes before the row, and every line
    // ends in CRLF.
    QByteArray b = "9,26\r\n";
    for (int c = 0; c < 9; ++c)
        b += "cw " + QByteArray::number(c) + ",64\r\n";
    // Row 0 holds the header titles. samplePage never sets them, so they come from the default
    // table.
    b += "0,0,N.\r\n1,0,TIPO\r\n2,0,ARQUIVO\r\n3,0,TEMPO\r\n4,0,TITULO\r\n5,0,AUTOR\r\n6,0,INTERPRETE\r\n"
         "7,0,DURACAO(SEG)\r\n8,0,DIRETORIO\r\n";
    // The comma in "intro, short.mp3" is written as it stands. The reader takes everything after
    // the second comma as text.
    b += "0,1,1\r\n1,1,M\r\n2,1,intro, "
         "short.mp3\r\n3,1,00:08\r\n5,1,15461355\r\n7,1,8254.0\r\n8,1,/jingles/\r\n";
    // Row 2 is spelt out literally instead of through designGrey, so this line also pins the value
    // designGrey(2) returns.
    b += "5,2,14408667\r\n7,2,0\r\n";
    b += "0,3,3\r\n1,3,H\r\n2,3,=== TIME ===\r\n3,3,0:03\r\n4,3,=== TIME ===\r\n5,3,255\r\n7,3,3000.0\r\n";
    for (int n = 4; n <= 24; ++n)
        b += "5," + QByteArray::number(n) + "," + QByteArray::number(designGrey(n)) + "\r\n7," +
             QByteArray::number(n) + ",0\r\n";
    // The footer row, as filled by writeFooter.
    b += "0,25, \r\n1,25, \r\n2,25, \r\n3,25, \r\n8,25, \r\n";
    return b;
}

QByteArray utf16(const QString &text, bool littleEndian)
{
    return platform::encodeText(text, littleEndian ? platform::TextEncoding::Utf16LE
                                                   : platform::TextEncoding::Utf16BE);
}

// Starts from a fresh 9x26 table, so an equal result shows that the bytes alone rebuild the page.
// EXPECT rather than ASSERT lets the caller still compare.
PageTable readBack(const QByteArray &bytes)
{
    PageTable t(9, 26);
    EXPECT_TRUE(readPageFile(bytes, t).ok);
    return t;
}

} // namespace

TEST(PageFile, WritesTheGoldenBytesAndReadsThemBack)
{
    const PageTable page = samplePage();
    const QByteArray bytes = writePageFile(page);
    EXPECT_EQ(bytes, expectedBytes());
    EXPECT_EQ(readBack(bytes), page);
}

// The writer uses Windows-1252 only when every character fits and the bytes cannot be mistaken for
// UTF-8. Otherwise it writes UTF-8 with a BOM.
TEST(PageFile, Windows1252WhenLosslessElseUtf8WithBom)
{
    PageTable page = samplePage();
    page.setCell(2, PageTable::ColFile, QStringLiteral("Canção.mp3"));
    QByteArray bytes = writePageFile(page);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("2,2,Can\xE7\xE3o.mp3\r\n"));
    EXPECT_EQ(readBack(bytes), page);

    // Windows-1252 bytes that would read back as UTF-8 go out with a BOM.
    page.setCell(2, PageTable::ColFile, QStringLiteral("Ã©t.mp3"));
    // "Ã©" in Windows-1252 is C3 A9, a valid UTF-8 pair, so without the BOM it would read back as
    // a different character.
    bytes = writePageFile(page);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readBack(bytes), page);

    // Characters outside Windows-1252 force UTF-8, and the BOM comes directly before the size
    // line.
    page.setCell(2, PageTable::ColFile, QStringLiteral("Łódź – 東京.mp3"));
    bytes = writePageFile(page);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "9,26\r\n"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("2,2,Łódź – 東京.mp3\r\n").toUtf8()));
    EXPECT_EQ(readBack(bytes), page);
}

TEST(PageFile, ControlCharactersAreEncodedOnlyWhenTheTextHoldsALineBreak)
{
    PageTable page(9, 26);
    page.setCell(1, 4, QStringLiteral("one\r\ntwo"));
    page.setCell(2, 4, QStringLiteral("tab\there"));
    const QByteArray bytes = writePageFile(page);
    // A CR LF inside the text goes out as TAB then BS, while the lone tab in the next cell is
    // written raw.
    EXPECT_TRUE(bytes.contains("4,1,one\t\btwo\r\n"));
    EXPECT_TRUE(bytes.contains("4,2,tab\there\r\n"));
    // Read back, a cell keeps its first line.
    const PageTable back = readBack(bytes);
    // Everything from the escaped line break onward is dropped on reading.
    EXPECT_EQ(back.cell(1, 4), "one");
    EXPECT_EQ(back.cell(2, 4), "tab\there");
}

TEST(PageFile, TextThatLooksLikeMarkupIsWrittenAsItStands)
{
    PageTable page(9, 26);
    // None of these is turned into formatting or line breaks on writing, so an equal read-back
    // shows the text survives unchanged.
    const QStringList texts = {"Song <Club Mix>", "a </b> b", "<BR>x<HR>", "{\\rtf1 plain}", "<Cello>"};
    for (int i = 0; i < texts.size(); ++i)
        page.setCell(i + 1, PageTable::ColTitle, texts[i]);
    const QByteArray bytes = writePageFile(page);
    EXPECT_TRUE(bytes.contains("4,1,Song <Club Mix>\r\n"));
    EXPECT_TRUE(bytes.contains("4,4,{\\rtf1 plain}\r\n"));
    EXPECT_EQ(readBack(bytes), page);
}

TEST(PageFile, ReaderCases)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int cols, rows;
        int row, col;
        QString expected;
    };
    // A case expecting "keep" checks that its line was ignored: the reader must leave the
    // pre-filled cell at (1,8) or (1,2) untouched.
    const Case cases[] = {
        {"utf-8 bom",
         "\xEF\xBB\xBF"
         "9,26\r\n2,1,Can\xC3\xA7\xC3\xA3o.mp3\r\n",
         9, 26, 1, 2, QStringLiteral("Canção.mp3")},
        {"utf-16le bom", utf16("9,26\n2,1,\u00e7\n", true), 9, 26, 1, 2, QStringLiteral("ç")},
        {"utf-16be bom", utf16("9,26\r2,1,x", false), 9, 26, 1, 2, "x"},
        {"windows-1252", "9,26\r\n2,1,Can\xE7\xE3o.mp3\r\n", 9, 26, 1, 2, QStringLiteral("Canção.mp3")},
        {"mixed line ends", "9,26\n2,1,a\r3,1,b\r\n4,1,c", 9, 26, 1, 4, "c"},
        {"commas stay in the text", "9,26\r\n2,4,a, b,,c\r\n", 9, 26, 4, 2, "a, b,,c"},
        {"later line wins", "9,26\r\n2,4,first\r\n2,4,second\r\n", 9, 26, 4, 2, "second"},
        {"one comma: row 0, text after it", "9,26\r\n5,7\r\n", 9, 26, 0, 5, "7"},
        {"no comma: cell 0,0", "9,26\r\nloose text\r\n", 9, 26, 0, 0, "loose text"},
        {"column outside", "9,26\r\n9,1,x\r\n", 9, 26, 1, 8, "keep"},
        {"negative row", "9,26\r\n2,-1,x\r\n", 9, 26, 1, 8, "keep"},
        {"bad coordinates", "9,26\r\nx,1,x\r\n2,y,x\r\n", 9, 26, 1, 2, "keep"},
        {"BS with TAB: the escape", "9,26\r\n4,1,one\t\btwo\r\n", 9, 26, 1, 4, "one"},
        {"BS without TAB stays", "9,26\r\n4,1,one\btwo\r\n", 9, 26, 1, 4, "one\btwo"},
        {"TAB without BS stays", "9,26\r\n4,1,a\tb\x01\r\n", 9, 26, 1, 4, "a\tb\x01"},
        {"escaped character 1 becomes NUL",
         "9,26\r\n4,1,\x01"
         "a\tb\bc\r\n",
         9, 26, 1, 4, QChar(0) + QString("a")},
        {"escaped LF ends the cell", "9,26\r\n4,1,a\bb\tc\r\n", 9, 26, 1, 4, "a"},
        {"width line", "9,26\r\ncw 3,120\r\n", 9, 26, 1, 8, "keep"},
        {"blanks and a sign in the size", " +9 , 3\r\n4,2,x\r\n", 9, 3, 2, 4, "x"},
        {"huge row count is clamped", "12,99999999\r\n11,25,x\r\n2,30,y\r\n", 12, 26, 25, 11, "x"},
    };
    for (const Case &c : cases) {
        PageTable t(9, 26);
        // These marker cells survive only where no line in the case addresses them.
        t.setCell(1, 8, "keep");
        t.setCell(1, 2, "keep");
        // ASSERT stops at a case that fails to parse, since its size and cell checks would mean
        // nothing.
        ASSERT_TRUE(readPageFile(c.bytes, t).ok) << c.name;
        EXPECT_EQ(t.colCount(), c.cols) << c.name;
        EXPECT_EQ(t.rowCount(), c.rows) << c.name;
        EXPECT_EQ(t.cell(c.row, c.col), c.expected) << c.name;
    }
}

TEST(PageFile, ReadingDoesNotEmptyTheTableAndAppliesWidths)
{
    PageTable t;
    t.setCell(5, PageTable::ColColour, "12345");
    // The "cw 20,5" line names a column outside the table; it is ignored rather than failing the
    // read.
    ASSERT_TRUE(readPageFile("9,26\r\ncw 3,120\r\ncw 20,5\r\n2,1,a.mp3\r\n", t).ok);
    // Reading overwrites only the cells named in the file. The rest, including row 0's default
    // header, stay as they were.
    EXPECT_EQ(t.cell(5, PageTable::ColColour), "12345");
    EXPECT_EQ(t.cell(0, 0), "N.");
    EXPECT_EQ(t.colWidth(3), 120);
}

TEST(PageFile, WhatIsNoPageTableFailsAndLeavesTheTable)
{
    QByteArray random(8192, 0);
    // A xorshift generator with a fixed seed, so the 8192 "random" bytes are the same on every
    // run.
    quint32 x = 2463534242u;
    for (char &b : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", random},
        {"no size line", "2,1,a.mp3\r\n3,1,00:10\r\n"},
        {"empty first line", "\r\n2,1,a.mp3\r\n"},
        {"text", "Dear listener,\r\nthanks for the call.\r\n"},
        {"garbage size", " +5x, 3\r\n4,2,x\r\n"},
        {"five columns", "5,26\r\n2,1,a.mp3\r\n"},
        {"huge column count", "99999999,26\r\n2,1,a.mp3\r\n"},
        {"no rows", "9,0\r\n"},
        {"binary after a good size", "9,26\r\n2,1,a.mp3\r\n\x02\x03,\x1B\x7F\r\n"},
        {"control byte in a cell's number", "9,26\r\n2\x0B,1,a.mp3\r\n"},
        {"control byte in a width line", "9,26\r\ncw 3,6\x1B"
                                         "4\r\n"},
    };
    for (const auto &c : cases) {
        PageTable t;
        t.setCell(1, 2, "a.mp3");
        // Each case must fail with a non-empty error and leave the table equal to this copy, so no
        // partial read may leak into it.
        const PageTable before = t;
        const PageFileResult r = readPageFile(c.bytes, t);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_EQ(t, before) << c.name;
    }
}

TEST(PageFile, OldTwelveColumnPageIsConverted)
{
    PageTable t(9, 26);
    const QByteArray old = "12,26\r\n0,0,x\r\n11,1,old one.mp3\r\n3,1,00:10\r\n7,1,10000.0\r\n8,1,C:\\x\\\r\n"
                           "11,3,third.mp3\r\n10,3,junk\r\n";
    // Twelve columns are accepted as a size, and reading keeps them; conversion is a separate
    // step.
    ASSERT_TRUE(readPageFile(old, t).ok);
    ASSERT_EQ(t.colCount(), 12);
    // The old file name in column 11 moves to column 2, and the header row is rewritten with fixed
    // titles. Row 1, which had a file, gets type "M", while the empty row 2 stays blank.
    Converte_grid1(t);
    EXPECT_EQ(t.colCount(), 9);
    EXPECT_EQ(t.cell(0, 0), QStringLiteral("  Nº"));
    EXPECT_EQ(t.cell(0, 2), QStringLiteral("                       A R Q U I V O S"));
    EXPECT_EQ(t.cell(0, 7), QStringLiteral("Duração(seg)"));
    EXPECT_EQ(t.cell(0, 8), QStringLiteral("Diretório"));
    EXPECT_EQ(t.cell(1, 2), "old one.mp3");
    EXPECT_EQ(t.cell(1, 1), "M");
    EXPECT_EQ(t.cell(1, 3), "00:10");
    EXPECT_EQ(t.cell(1, 8), "C:\\x\\");
    EXPECT_EQ(t.cell(2, 1), "");
    EXPECT_EQ(t.cell(3, 2), "third.mp3");
    // Column 10 lies outside the nine columns after conversion, and asking for it gives an empty
    // string.
    EXPECT_EQ(t.cell(3, 10), "");
}
