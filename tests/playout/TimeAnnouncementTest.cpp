#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include "playout/StudioClock.h"
#include "playout/TimeAnnouncement.h"
#include "support/AnnouncementRig.h"
#include "support/ToneAnalysis.h"

using namespace chtest;
using zvtest::Tone;

namespace
{

constexpr double kHourTone = 300.0;
constexpr double kMinuteTone = 900.0;

struct TimeRig : AnnouncementRig {
    TimeRig()
    {
        g.timefadeout = 100; // the short carts here start when AUTO goes on, not only cued
    }
    void at(int h, int m, int s) { clock.setNow(QDateTime(QDate(2024, 3, 15), QTime(h, m, s))); }
    void hourFile(const QString &name, int ms) { writeSine(timeDir + name, ms, 0.5, kHourTone); }
    void minuteFile(const QString &name, int ms) { writeSine(timeDir + name, ms, 0.5, kMinuteTone); }
};

// The tones of a capture on the manual clock: every stretch counts, from three 25 ms windows on.
std::vector<Tone> tones(const std::vector<float> &capture)
{
    return zvtest::tonesHeard(capture, {.bridged = 0, .shortest = 0.06});
}

} // namespace

TEST(StudioClock, AnnouncementFileNamesIn24And12HourMode)
{
    struct Case {
        QTime t;
        const char *hour24, *minute24, *hour12, *minute12;
    } cases[] = {
        {QTime(13, 5), "HRS13.mp3", "MIN05.mp3", "HRS01.mp3", "MIN05.mp3"},
        {QTime(14, 0), "HRS14_O.mp3", "", "HRS02_O.mp3", ""},
        {QTime(0, 20), "HRS00.mp3", "MIN20.mp3", "HRS12.mp3", "MIN20.mp3"}, // 12-hour: 0 is 12
        {QTime(12, 0), "HRS12_O.mp3", "", "HRS12_O.mp3", ""},
        {QTime(0, 0), "HRS00_O.mp3", "", "HRS12_O.mp3", ""},
        {QTime(23, 59, 59), "HRS23.mp3", "MIN59.mp3", "HRS11.mp3", "MIN59.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t.toString().toStdString());
        const AnnouncementFiles f24 = announcementFiles(c.t, true), f12 = announcementFiles(c.t, false);
        EXPECT_EQ(f24.hour, c.hour24);
        EXPECT_EQ(f24.minute, c.minute24);
        EXPECT_EQ(f12.hour, c.hour12);
        EXPECT_EQ(f12.minute, c.minute12);
    }
}

TEST(StudioClock, TimeFilesAreFoundWhateverTheirLetterCase)
{
    zvtest::TempDir d;
    zvtest::writeFile(d.file("hrs13.mp3"), "x");
    zvtest::writeFile(d.file("Min05.MP3"), "x");
    zvtest::writeFile(d.file("HRS14_O.mp3"), "x");
    QDir().mkpath(d.file("HRS15.mp3")); // a folder is no file
    EXPECT_EQ(findTimeFile(d.slashed(), "HRS13.mp3"), d.slashed() + "hrs13.mp3");
    EXPECT_EQ(findTimeFile(d.slashed(), "MIN05.mp3"), d.slashed() + "Min05.MP3");
    EXPECT_EQ(findTimeFile(d.slashed(), "HRS14_O.mp3"), d.slashed() + "HRS14_O.mp3");
    EXPECT_EQ(findTimeFile(d.slashed(), "HRS15.mp3"), "");
    EXPECT_EQ(findTimeFile(d.slashed(), "MIN06.mp3"), "");
    EXPECT_EQ(findTimeFile(d.slashed() + "gone/", "HRS13.mp3"), "");
}

TEST(StudioClock, TextClockAmPmAndDateWithAnInjectedLocale)
{
    EXPECT_EQ(textClock(QTime(9, 5, 3), true), "9:05:03");
    EXPECT_EQ(textClock(QTime(13, 0, 0), false), "1:00:00");
    EXPECT_EQ(textClock(QTime(13, 0, 0), true), "13:00:00");
    EXPECT_EQ(textClock(QTime(0, 15, 0), true), "0:15:00");
    EXPECT_EQ(textClock(QTime(0, 15, 0), false), "12:15:00"); // as the 12-hour LED clock shows it
    EXPECT_EQ(textClock(QTime(12, 30, 59), false), "12:30:59");
    EXPECT_EQ(amPm(QTime(11, 59, 59)), "AM");
    EXPECT_EQ(amPm(QTime(12, 0)), "PM");
    EXPECT_EQ(amPm(QTime(0, 0)), "AM");

    const QLocale us(QLocale::English, QLocale::UnitedStates), br(QLocale::Portuguese, QLocale::Brazil);
    const QDate wednesday(2022, 8, 17), tuesday(2022, 8, 16);
    EXPECT_EQ(dateLabel(wednesday, us, false), "WEDNESDAY, AUGUST 17, 2022");
    EXPECT_EQ(dateLabel(wednesday, br, true), "QUARTA-FEIRA, 17 DE AGOSTO DE 2022");
    // only a to z change case: the cedilla stays lower case
    EXPECT_EQ(dateLabel(tuesday, br, true), QString::fromUtf8("TERçA-FEIRA, 16 DE AGOSTO DE 2022"));
    // the English form with Portuguese names (a Portuguese system, another language file)
    EXPECT_EQ(dateLabel(QDate(2024, 3, 5), br, false), QString::fromUtf8("TERçA-FEIRA, MARçO 5, 2024"));
    EXPECT_EQ(dateLabel(QDate(2024, 3, 5), us, true), "TUESDAY, 5 DE MARCH DE 2024");

    EXPECT_TRUE(portugueseDate("/opt/zv/portugues.lng"));
    EXPECT_FALSE(portugueseDate("/opt/zv/Portugues.lng"));
    EXPECT_FALSE(portugueseDate("/opt/portugues.lng/english.lng"));
    EXPECT_FALSE(portugueseDate(""));
}

TEST(TimeAnnouncement, HourThenMinuteOnChannelOnesDeviceLeavingTheChannelsAlone)
{
    TimeRig r;
    r.at(13, 5, 0);
    r.hourFile("HRS13.mp3", 600);
    r.minuteFile("min05.mp3", 400); // found whatever its case
    r.ta.bt_clockClick();
    EXPECT_NE(r.g.stream_hc, 0u);
    EXPECT_TRUE(r.ta.timerOn(1));
    r.go(2000);
    EXPECT_FALSE(r.ta.running());
    EXPECT_EQ(r.g.stream_hc, 0u);

    const std::vector<Tone> heard = tones(r.audio->takeCaptured(1));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].hz, kHourTone, 10);
    EXPECT_NEAR(heard[0].seconds, 0.6, 0.06);
    EXPECT_NEAR(heard[1].hz, kMinuteTone, 20);
    EXPECT_NEAR(heard[1].seconds, 0.4, 0.06);
    EXPECT_TRUE(tones(r.audio->takeCaptured(2)).empty());
    // no channel, display or log line took part
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(r.s1.title_, " ");
    EXPECT_TRUE(r.logLines().isEmpty());
    EXPECT_TRUE(r.messages.texts().isEmpty());
}

TEST(TimeAnnouncement, MinuteIsTakenAtTheStartAndNeverFollowsAFullHour)
{
    // 13:59:58 with a three-second hour file: the minute told is the one of the start
    TimeRig a;
    a.at(13, 59, 58);
    a.hourFile("HRS13.mp3", 3000);
    a.minuteFile("MIN59.mp3", 400);
    a.minuteFile("HRS14_O.mp3", 400);
    a.ta.bt_clockClick();
    a.go(4500);
    std::vector<Tone> heard = tones(a.audio->takeCaptured(1));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].seconds, 3.0, 0.06);
    EXPECT_NEAR(heard[1].hz, kMinuteTone, 20);

    // 14:00:00 with a full-hour file that lasts into 14:01: no minute file after it
    TimeRig b;
    b.at(14, 0, 0);
    b.hourFile("HRS14_O.mp3", 61000);
    b.minuteFile("MIN01.mp3", 400);
    b.ta.bt_clockClick();
    b.go(62500);
    heard = tones(b.audio->takeCaptured(1));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].hz, kHourTone, 10);
    EXPECT_FALSE(b.ta.running());
}

TEST(TimeAnnouncement, ASecondPressWhileItRunsIsIgnored)
{
    TimeRig r;
    r.at(13, 5, 0);
    r.hourFile("HRS13.mp3", 600);
    r.minuteFile("MIN05.mp3", 400);
    r.ta.bt_clockClick();
    const HSTREAM first = r.g.stream_hc;
    r.go(300);
    r.ta.bt_clockClick();
    EXPECT_EQ(r.g.stream_hc, first);
    r.go(500); // now the minute file plays
    r.ta.bt_clockClick();
    r.go(1500);
    const std::vector<Tone> heard = tones(r.audio->takeCaptured(1));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].seconds, 0.6, 0.06);
    EXPECT_NEAR(heard[1].seconds, 0.4, 0.06);
    // afterwards a press is heard again
    r.ta.bt_clockClick();
    EXPECT_NE(r.g.stream_hc, 0u);
}

TEST(TimeAnnouncement, WithoutATimeFolderThePressOnlyAsksForOne)
{
    TimeRig r;
    r.g.pasta_time.clear();
    r.e->setAuto(true);
    r.cart(3, 500);
    r.ta.bt_clockClick();
    EXPECT_EQ(r.messages.texts(), QStringList{"Please configure folder to times"});
    EXPECT_EQ(r.g.stream_hc, 0u);
    EXPECT_EQ(r.g.stream1, 0u);
}

TEST(TimeAnnouncement, AutoGoesOnOnceAfterTheAnnouncementOnlyWithBothChannelsFree)
{
    // A clicked time cart: the cart after it starts on channel 1 when the time has been told.
    TimeRig r;
    r.at(13, 5, 0);
    r.hourFile("HRS13.mp3", 500);
    r.minuteFile("MIN05.mp3", 500);
    r.deck.putTimeCart(1, 2);
    r.cart(3, 800);
    r.e->setAuto(true);
    r.e->bt_cart1Click(2);
    EXPECT_EQ(r.g.cart_canal2, 2);
    r.go(900);
    EXPECT_EQ(r.g.stream1, 0u); // not while the time is told
    r.go(300);
    EXPECT_EQ(r.e->state(1).cart, 3);
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_EQ(r.e->state(2).cart, 0); // started once, on channel 1 alone
    r.go(3000);
    // cart 3 played once, then AUTO went on as usual (cart 3 again on channel 2, the only cart)
    const QStringList lines = r.logLines();
    ASSERT_GE(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("[CH1]") && lines[0].contains("cart3.wav")) << lines[0].toStdString();

    // With channel 2 playing at the announcement's end nothing is started.
    TimeRig b;
    b.at(13, 5, 0);
    b.hourFile("HRS13.mp3", 500);
    b.minuteFile("MIN05.mp3", 500);
    b.cart(1, 5000);
    b.deck.putTimeCart(1, 2);
    b.cart(3, 800);
    b.e->setAuto(true);
    b.e->bt_cart1Click(1); // channel 1 plays cart 1
    b.go(300);
    b.e->bt_cart1Click(2); // the time while cart 1 plays
    b.go(1500);
    EXPECT_FALSE(b.ta.running());
    EXPECT_EQ(b.e->state(1).cart, 1);
    EXPECT_EQ(b.e->state(2).cart, 0);
    EXPECT_EQ(b.g.stream2, 0u);
}

TEST(TimeAnnouncement, TimeCartInTheAutoWalkPlaysTheTimeThenTheNextCartNotTogether)
{
    TimeRig r;
    r.at(13, 5, 0);
    r.hourFile("HRS13.mp3", 500);
    r.minuteFile("MIN05.mp3", 500);
    r.cart(1, 500);
    r.deck.putTimeCart(1, 2);
    r.cart(3, 500);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.go(600); // cart 1 ended: the walk stopped at the time cart
    EXPECT_TRUE(r.ta.running());
    EXPECT_EQ(r.g.stream2, 0u);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.g.cart_canal2, 2);
    r.go(1100);
    EXPECT_FALSE(r.ta.running());
    EXPECT_EQ(r.e->state(1).cart, 3);
    // nothing on channel 2 while the time was told
    EXPECT_TRUE(tones(r.audio->takeCaptured(2)).empty());
    r.go(400);

    // channel 1's device: cart 1, hour, minute, cart 3, one after the other
    const std::vector<Tone> heard = tones(r.audio->takeCaptured(1));
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_NEAR(heard[0].hz, 440, 10);
    EXPECT_NEAR(heard[1].hz, kHourTone, 10);
    EXPECT_NEAR(heard[2].hz, kMinuteTone, 20);
    EXPECT_NEAR(heard[3].hz, 440, 10);
}

TEST(TimeAnnouncement, AMissingOrUnplayableFileGoesOnWithAutoWithoutAMessage)
{
    // No hour file: AUTO goes on at once.
    TimeRig a;
    a.at(13, 5, 0);
    a.minuteFile("MIN05.mp3", 500);
    a.cart(1, 500);
    a.deck.putTimeCart(1, 2);
    a.cart(3, 500);
    a.e->setAuto(true);
    a.e->bt_cart1Click(1);
    a.go(600);
    EXPECT_FALSE(a.ta.running());
    EXPECT_EQ(a.e->state(1).cart, 3);
    EXPECT_TRUE(a.messages.texts().isEmpty());

    // An hour file that is no audio, and no minute file: the same, and the minute's absence too.
    TimeRig b;
    b.at(13, 5, 0);
    zvtest::writeFile(b.timeDir + "HRS13.mp3", "not audio");
    b.deck.putTimeCart(1, 2);
    b.cart(3, 500);
    b.e->setAuto(true);
    b.e->bt_cart1Click(2);
    EXPECT_EQ(b.e->state(1).cart, 3);
    EXPECT_TRUE(b.messages.texts().isEmpty());

    TimeRig c;
    c.at(13, 5, 0);
    c.hourFile("HRS13.mp3", 500);
    c.deck.putTimeCart(1, 2);
    c.cart(3, 500);
    c.e->setAuto(true);
    c.e->bt_cart1Click(2);
    c.go(400);
    EXPECT_EQ(c.g.stream1, 0u);
    c.go(300);
    EXPECT_EQ(c.e->state(1).cart, 3);
    EXPECT_TRUE(c.messages.texts().isEmpty());
    const std::vector<Tone> heard = tones(c.audio->takeCaptured(1));
    ASSERT_GE(heard.size(), 1u);
    EXPECT_NEAR(heard[0].hz, kHourTone, 10);

    // Without AUTO a missing file leaves everything as it was.
    TimeRig d;
    d.at(13, 5, 0);
    d.cart(3, 500);
    d.ta.bt_clockClick();
    EXPECT_FALSE(d.ta.running());
    EXPECT_EQ(d.g.stream1, 0u);
    EXPECT_TRUE(d.messages.texts().isEmpty());
}
