/*
 * Writes a page file into a temporary folder, names it page 1 in a fresh settings file and starts
 * the program on a manual clock with recorded message boxes. The window must show page 1's carts,
 * switch captions with its page buttons, and save the page back byte for byte.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/Program.h"
#include "components/TvynParButton.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

using namespace pages;
using namespace mainwindow;

// The main window shows the page files named in the settings, switches pages by its page buttons
// and saves a page back as it was read.
TEST(MainFormPages, StartUpShowsPageOneSwitchesAndSavesBack)
{
    zvtest::TempDir dir;
    zvtest::writeFile(dir.file("a.mp3"), "x");
    PageTable t;
    // Every one of the 24 rows gets its own colour (row 2: 0x202020) and length 0, so a save that
    // writes any row back differently fails the byte comparison at the end.
    for (int n = 1; n <= 24; ++n) {
        t.setCell(n, PageTable::ColColour, QString::number(0x101010 * n));
        t.setCell(n, PageTable::ColLength, "0");
    }
    for (int n = 1; n <= 12; ++n) {
        // Rows 1 to 12 fill the first nine columns in order; column 5 is the cart colour, so row
        // 12 gets 0xAA000C, the border checked below.
        const QStringList cells = {
            QString::number(n), "M",          "a.mp3", "00:02", "", QString::number(0xAA0000 + n), "",
            "2000.0",           dir.slashed()};
        for (int c = 0; c < 9; ++c)
            t.setCell(n, c, cells[c]);
    }
    t.writeFooter();
    const QByteArray original = writePageFile(t);
    zvtest::writeFile(dir.file("Dozen.rot"), original);

    ASSERT_TRUE(platform::ensureDataFolder());
    const QString ini = platform::dataFolder() + "zorvant2.ini";
    // Removed first so the settings hold only the two keys written here.
    QFile::remove(ini);
    platform::IniFile settings(ini);
    ASSERT_TRUE(settings.writeString("Config", "pri_vez", "0"));
    ASSERT_TRUE(settings.writeString("Config", "page1", dir.file("Dozen.rot")));

    Pgglobal g;
    g.libera_inicio = true;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &f = program.form();
    f.show();

    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(program.pages().page(), 1);
    EXPECT_EQ(f.ui().bt_page[1]->text(), "Dozen");
    auto *cart12 = f.findChild<TvynParButton *>("bt_cart12");
    ASSERT_NE(cart12, nullptr);
    EXPECT_EQ(cart12->text(), "a.mp3");
    EXPECT_EQ(cart12->FlatBorderColor(), 0xAA0000 + 12);
    EXPECT_EQ(f.findChild<QLabel *>("lbl_duracao_12")->text(), "00:02");
    // Twelve carts of 00:02 each make 24 seconds.
    EXPECT_EQ(f.ui().lbl_total->text(), "00:00:24");

    QTest::mouseClick(f.ui().bt_page[2], Qt::LeftButton);
    EXPECT_EQ(program.pages().page(), 2);
    EXPECT_EQ(cart12->text(), "");
    QTest::mouseClick(f.ui().bt_page[1], Qt::LeftButton);
    EXPECT_EQ(cart12->text(), "a.mp3");

    // Removed so the save has to write the file anew.
    ASSERT_TRUE(QFile::remove(dir.file("Dozen.rot")));
    f.ui().bt_save->click();
    EXPECT_EQ(zvtest::readFile(dir.file("Dozen.rot")), original);
    EXPECT_TRUE(msgs.shown.isEmpty());
}
