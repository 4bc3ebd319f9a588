// The studio clock's area of the main window: date, text clock, AM/PM labels, the clock switch
// and its setting, the Clock button, time carts by double click, and the browser's filter delay
// counted in the clock's seconds.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "browser/FileBrowser.h"
#include "components/TVrLedClock.h"
#include "mainwindow/TMainForm.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/MainFormPtr.h"
#include "support/PinnedLocale.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace
{

class MainFormClock : public ::testing::Test
{
protected:
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(15, 4, 5))};
    zvtest::PinnedLocale locale{QLocale(QLocale::English, QLocale::UnitedStates)};

    void SetUp() override
    {
        QFile::remove(iniPath());
        g.libera_inicio = true;
    }
    static QString iniPath() { return platform::dataFolder() + QStringLiteral("zorvant2.ini"); }
    zvtest::MainFormPtr make()
    {
        auto f = zvtest::MainFormPtr(g, msgs, clock);
        f.program().setWindows({});
        return f;
    }
    // One tick of the LED clock a second later.
    static void tick(TMainForm &f, platform::ManualClock &c)
    {
        c.advance(1000);
        f.ui().VrLedClock1->UpdateTime();
    }
};

TEST_F(MainFormClock, DateTextClockAndTheSwitchThatIsSavedAndRestored)
{
    zvtest::writeFile(iniPath(), "[Config]\r\nclock=1\r\nclock_fmt=0\r\n");
    auto f = make();
    f.program().clockArea().config_data();
    EXPECT_EQ(f->ui().lb_data->text(), "SATURDAY, DECEMBER 12, 2026");
    EXPECT_TRUE(f->ui().bt_change_clock->isEnabled());
    EXPECT_TRUE(f->ui().bt_clock->isEnabled());
    EXPECT_FALSE(f->ui().lb_ampm->isHidden());
    EXPECT_EQ(f->ui().lb_ampm->text(), "PM");

    f->ui().bt_change_clock->click();
    EXPECT_FALSE(g.cfg_clock);
    EXPECT_TRUE(f->ui().VrLedClock1->isHidden());
    EXPECT_FALSE(f->ui().lbl_clock->isHidden());
    EXPECT_EQ(f->ui().lbl_clock->text(), "3:04:05"); // at once, in 12-hour form
    EXPECT_TRUE(f->ui().lb_ampm->isHidden());
    EXPECT_FALSE(f->ui().lb_ampm2->isHidden());
    EXPECT_EQ(f->ui().lb_ampm2->text(), "PM");
    tick(*f, clock);
    EXPECT_EQ(f->ui().lbl_clock->text(), "3:04:06");
    f.reset(); // shutdown saves the clock shown
    EXPECT_EQ(platform::IniFile(iniPath()).readString("Config", "clock", ""), "0");

    // The next start shows the text clock again; the switch brings the LED clock back.
    g = Pgglobal{};
    g.libera_inicio = true;
    f = make();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    EXPECT_TRUE(f->ui().VrLedClock1->isHidden());
    EXPECT_FALSE(f->ui().lbl_clock->isHidden());
    f->ui().bt_change_clock->click();
    EXPECT_TRUE(g.cfg_clock);
    EXPECT_FALSE(f->ui().VrLedClock1->isHidden());
    EXPECT_TRUE(f->ui().lbl_clock->isHidden());
    EXPECT_TRUE(f->ui().lb_ampm2->isHidden());
    EXPECT_FALSE(f->ui().lb_ampm->isHidden());
    // once laid out, the label sits centred on the LED clock, below its middle
    QTest::qWait(50);
    const QRect led = f->ui().VrLedClock1->geometry(), ampm = f->ui().lb_ampm->geometry();
    EXPECT_GT(led.width(), 100);
    EXPECT_LE(std::abs(ampm.center().x() - led.center().x()), 1);
    EXPECT_GT(ampm.top(), led.center().y());
    f->hide();
    f.reset();
    EXPECT_EQ(platform::IniFile(iniPath()).readString("Config", "clock", ""), "1");
}

TEST_F(MainFormClock, TheHourTurnsTheDateAndAmPmAndTheFormatSetsBothLabels)
{
    clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)));
    zvtest::writeFile(iniPath(), "[Config]\r\nclock_fmt=0\r\n");
    auto f = make();
    f.program().clockArea().config_data();
    EXPECT_EQ(f->ui().lb_ampm->text(), "PM");
    tick(*f, clock); // midnight
    EXPECT_EQ(f->ui().lb_data->text(), "SUNDAY, DECEMBER 13, 2026");
    EXPECT_EQ(f->ui().lb_ampm->text(), "AM");
    EXPECT_EQ(f->ui().lb_ampm2->text(), "AM");

    // The Portuguese language file chooses the other form of the date.
    g.cfg_language = "/somewhere/portugues.lng";
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    f.program().clockArea().config_data();
    EXPECT_EQ(f->ui().lb_data->text(), "DOMINGO, 13 DE DEZEMBRO DE 2026");

    // Switching to 24 hours while the text clock shows hides both labels; back to 12 hours
    // shows the text clock's label, set to the hour now.
    f.program().clockArea().bt_change_clockClick();
    g.cfg_clock_fmt = true;
    f.program().clockArea().applyClockFormat();
    EXPECT_TRUE(f->ui().lb_ampm->isHidden());
    EXPECT_TRUE(f->ui().lb_ampm2->isHidden());
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(12, 30)));
    g.cfg_clock_fmt = false;
    f.program().clockArea().applyClockFormat();
    EXPECT_TRUE(f->ui().lb_ampm->isHidden());
    EXPECT_FALSE(f->ui().lb_ampm2->isHidden());
    EXPECT_EQ(f->ui().lb_ampm2->text(), "PM");
    EXPECT_EQ(f->ui().lb_ampm->text(), "PM");
}

TEST_F(MainFormClock, DoubleClickOnEitherClockMakesATimeCart)
{
    auto f = make();
    f->ui().bt_change_clock->click();
    QTest::mouseDClick(f->ui().lbl_clock, Qt::LeftButton);
    EXPECT_EQ(f.program().pages().currentTable().cell(1, pages::PageTable::ColKind), "H");
    f->ui().bt_change_clock->click();
    emit f->ui().VrLedClock1->OnDblClick();
    EXPECT_EQ(f.program().pages().currentTable().cell(2, pages::PageTable::ColKind), "H");
    EXPECT_EQ(g.cart_sel, 3);
}

TEST_F(MainFormClock, FilterDelayCountsTheClocksSeconds)
{
    auto f = make();
    f->ui().Filtro->setText("abc");
    EXPECT_NE(f.program().browser().oldfiltro, "abc");
    tick(*f, clock);
    EXPECT_EQ(f.program().browser().oldfiltro, "abc");
}

TEST_F(MainFormClock, ClockButtonWithoutATimeFolderAsksForOne)
{
    auto f = make();
    f->ui().bt_clock->click();
    EXPECT_EQ(msgs.texts(), QStringList{"Please configure folder to times"});
}

} // namespace
