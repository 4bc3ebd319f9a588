// The main window's jingle area: the pager with its tabs on the left, the 18 jingle buttons and
// their look, the panel that follows the pager's page, the font menu, a click that plays.
#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "pages/PageTable.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "playout/ClickGuard.h"
#include "support/BrowserFixtures.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QFile>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using pages::PageTable;

namespace
{

// Mean colour of a few rows of a button as painted.
QColor rowColour(const QImage &img, int y)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int x = img.width() / 4; x < 3 * img.width() / 4; ++x, ++n) {
        const QColor c = img.pixelColor(x, y);
        r += c.red();
        g += c.green();
        b += c.blue();
    }
    return QColor(r / n, g / n, b / n);
}

bool near(const QColor &a, const QColor &b, int tol = 40)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

TEST(MainFormJingles, PagerTabsOnTheLeftButtonsInTheirGridAndAClickPlaysTheJingle)
{
    zvtest::MainWindowRig<> window;
    window.noSettings();
    zvtest::writeFile(window.dir.file("ding.wav"), wav(3000));

    window.make();
    TMainForm &f = *window.f;
    app::Program &p = window.f.program();
    mainwindow::MainJingles &j = p.jingles();

    // The pager: " J" and " T" on the left, " J" showing.
    QTabWidget *pager = f.findChild<QTabWidget *>("C_AdvOfficePager1");
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->tabPosition(), QTabWidget::West);
    ASSERT_EQ(pager->count(), 2);
    EXPECT_EQ(pager->tabText(0), " J");
    EXPECT_EQ(pager->tabText(1), " T");
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_EQ(pager->widget(0)->objectName(), "tab_Jingle");
    EXPECT_EQ(pager->widget(1)->objectName(), "tab_text");

    // The 18 buttons, found by name and tagged, in three rows of six beside the file buttons.
    auto *grid = qobject_cast<QGridLayout *>(j.GridPanel3->layout());
    ASSERT_TRUE(grid);
    const auto cell = [&](QWidget *w) {
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
        return QPoint(col, row);
    };
    for (int n = 1; n <= 18; ++n) {
        ASSERT_TRUE(p.jingles().bt_jingle(n)) << n;
        EXPECT_EQ(p.jingles().bt_jingle(n)->objectName(), QStringLiteral("bt_jingle%1").arg(n));
        EXPECT_EQ(p.jingles().bt_jingle(n)->property("tag").toInt(), n);
        EXPECT_EQ(cell(p.jingles().bt_jingle(n)), QPoint(1 + (n - 1) % 6, (n - 1) / 6)) << n;
    }
    EXPECT_EQ(cell(j.bt_jinglenew), QPoint(0, 0));
    EXPECT_EQ(cell(j.bt_jingleopen), QPoint(0, 1));
    EXPECT_EQ(cell(j.bt_jinglesaveas), QPoint(0, 2));
    EXPECT_EQ(j.bt_jingleopen->toolTip(), "Open/Right click to resize font");

    // The panel follows the pager's page: fader and bar on " J", the pad's Clear on " T".
    EXPECT_FALSE(j.trackVolume3->isHidden());
    EXPECT_FALSE(j.pb_jingle->isHidden());
    EXPECT_TRUE(j.bt_clean->isHidden());
    pager->setCurrentIndex(1);
    EXPECT_TRUE(j.trackVolume3->isHidden());
    EXPECT_TRUE(j.pb_jingle->isHidden());
    EXPECT_FALSE(j.bt_clean->isHidden());
    j.Memo1->setPlainText("On air in 10");
    j.bt_clean->click();
    EXPECT_TRUE(j.Memo1->toPlainText().isEmpty());
    pager->setCurrentIndex(0);
    EXPECT_FALSE(j.trackVolume3->isHidden());
    EXPECT_TRUE(j.bt_clean->isHidden());

    // Font + and Font -: every button, kept in jinglesize, never beyond the readable range.
    const int start = p.jingles().bt_jingle(1)->font().pointSize();
    j.PopupMenu_jingle->findChild<QAction *>("Font_maior_jingle")->trigger();
    EXPECT_EQ(p.jingles().bt_jingle(18)->font().pointSize(), start + 2);
    EXPECT_EQ(f.settings().jinglesize, start + 2);
    for (int i = 0; i < 30; ++i)
        j.PopupMenu_jingle->findChild<QAction *>("Font_menor_jingle")->trigger();
    EXPECT_EQ(p.jingles().bt_jingle(7)->font().pointSize(), pages::kJingleFontMin);
    EXPECT_EQ(f.settings().jinglesize, pages::kJingleFontMin);

    // A page file: caption with one ampersand shown, the slot colour, the file name as the hint.
    PageTable t;
    t.setCell(1, PageTable::ColKind, "M");
    t.setCell(1, PageTable::ColFile, "ding.wav");
    t.setCell(1, PageTable::ColTime, "00:03");
    t.setCell(1, PageTable::ColColour, QString::number(0x00C000));
    t.setCell(1, PageTable::ColLength, "3000.0");
    t.setCell(1, PageTable::ColFolder, window.dir.slashed());
    zvtest::writeFile(window.dir.file("set.rot"), pages::writePageFile(t));
    ASSERT_TRUE(j.page().Carrega_Jingles(window.dir.file("set.rot")));
    EXPECT_EQ(pager->tabToolTip(0), "set.rot");
    mainwindow::JingleButton *b = j.bt_jingle(1);
    EXPECT_EQ(b->text(), "[00:03] ding.wav");

    // Its look: the slot colour at rest, red to yellow while on the air.
    b->resize(120, 40);
    const QImage rest = b->grab().toImage();
    EXPECT_TRUE(near(rowColour(rest, 10), QColor(0, 0xC0, 0))) << rowColour(rest, 10).name().toStdString();
    EXPECT_TRUE(near(rowColour(rest, rest.height() - 3), QColor(0, 0xC0, 0)));
    EXPECT_TRUE(near(rowColour(j.bt_jingle(2)->grab().toImage(), 10), QColor(0x40, 0x9F, 0xFF)));

    // Clicks apart, past the jingles' click guard.
    const auto click = [&window](QWidget *w, Qt::MouseButton button) {
        window.clock.advance(playout::ClickGuard::kWindowMs);
        QTest::mouseClick(w, button);
    };
    click(b, Qt::LeftButton);
    ASSERT_NE(window.g.stream3, 0u);
    EXPECT_EQ(window.g.jingle_ativo, 1);
    EXPECT_TRUE(b->isChecked());
    const QImage onAir = b->grab().toImage();
    EXPECT_TRUE(near(rowColour(onAir, 3), QColor(255, 0, 0), 60)) << rowColour(onAir, 3).name().toStdString();
    const int bottom = onAir.height() - 2;
    EXPECT_TRUE(near(rowColour(onAir, bottom), QColor(255, 255, 0), 60))
        << onAir.height() << rowColour(onAir, bottom).name().toStdString();

    // The fader sets channel 3's volume; a click on the same button stops the jingle.
    j.trackVolume3->setValue(40);
    EXPECT_NEAR(p.sound().volume(window.g.stream3).value_or(-1), 0.4f, 1e-6);
    click(b, Qt::LeftButton);
    EXPECT_EQ(window.g.stream3, 0u);
    EXPECT_FALSE(b->isChecked());
    // The clear pick mode marks every jingle but the playing one and clears the one clicked.
    click(b, Qt::LeftButton);
    ASSERT_EQ(window.g.jingle_ativo, 1);
    f.ui().bt_eject->click();
    EXPECT_EQ(j.bt_jingle(1)->border(), platform::clBlack);
    EXPECT_EQ(j.bt_jingle(2)->border(), 0x327EFA);
    EXPECT_EQ(j.bt_jingle(18)->border(), 0x327EFA);
    click(j.bt_jingle(1), Qt::LeftButton); // the playing one: stopped, not cleared
    EXPECT_EQ(window.g.stream3, 0u);
    click(j.bt_jingle(1), Qt::LeftButton);
    EXPECT_EQ(j.bt_jingle(1)->text(), "");
    EXPECT_EQ(j.page().table().cell(1, PageTable::ColFile), "");
    EXPECT_EQ(window.g.stream3, 0u);
    f.ui().bt_eject->click();
    EXPECT_EQ(j.bt_jingle(2)->border(), platform::clBlack);

    // An empty jingle: nothing plays and its button does not stay down.
    click(j.bt_jingle(5), Qt::LeftButton);
    EXPECT_EQ(window.g.stream3, 0u);
    EXPECT_FALSE(j.bt_jingle(5)->isChecked());
    EXPECT_TRUE(window.msgs.texts().isEmpty()) << window.msgs.texts().join(" / ").toStdString();
}
