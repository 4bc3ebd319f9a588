/*
 * Exercises the LED clock widget against a time source the test controls. FakeClock holds the time
 * still until a test sets it. RunningClock moves one second forward on every read, so each tick of
 * the widget's own timer sees a new second. EventLog connects to the four signals and keeps short
 * tags in the order they arrive, so a test can check both which events one UpdateTime call raises
 * and their sequence. CountingClock counts paint events so a test can see when a tick asks for a
 * repaint. Most tests move the fake time and then call UpdateTime by hand; the last one relies on
 * the widget's timer.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "components/TVrLedClock.h"

using namespace components;

namespace
{

// The clock reads `now` at every tick; tests move it by hand.
struct FakeClock {
    // Starts one second before a full hour, so the first move to 14:00:00 changes the hour, the
    // minute and the second in one tick.
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(13, 59, 59))};
    const platform::Clock *source() const { return &clock; }
    QDate today() const { return clock.now().date(); }
    // Keeps the date of the current reading and moves only the time of day, so today() stays the
    // same for the whole alarm test.
    void set(int h, int m, int s) { clock.setNow(QDateTime(today(), QTime(h, m, s))); }
};

// Every read is one second later than the one before.
struct RunningClock : platform::Clock {
    // mutable because now() is const but must move the stored time forward on every call.
    mutable QDateTime t{QDate(2026, 3, 14), QTime(12, 0, 0)};
    QDateTime now() const override
    {
        // The time moves before it is returned, so even the reading taken by the constructor
        // differs from the next one.
        t = t.addSecs(1);
        return t;
    }
    qint64 elapsedMs() const override { return 0; }
};

// Records the events in the order they arrive.
struct EventLog {
    QStringList events;
    // The tags are the letter H, M or S followed by the value, or "alarm", so a tick to 14:00:00
    // logs H14, M0, S0.
    explicit EventLog(TVrLedClock &c)
    {
        QObject::connect(&c, &TVrLedClock::OnHoursChanged,
                         [this](int h) { events << QStringLiteral("H%1").arg(h); });
        QObject::connect(&c, &TVrLedClock::OnMinutesChanged,
                         [this](int m) { events << QStringLiteral("M%1").arg(m); });
        QObject::connect(&c, &TVrLedClock::OnSecondsChanged,
                         [this](int s) { events << QStringLiteral("S%1").arg(s); });
        QObject::connect(&c, &TVrLedClock::OnAlarm, [this] { events << QStringLiteral("alarm"); });
    }
};

// Subclassed only to count paints; calling the base paintEvent leaves the drawing unchanged.
class CountingClock : public TVrLedClock
{
public:
    using TVrLedClock::TVrLedClock;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        ++paints;
        TVrLedClock::paintEvent(e);
    }
};

} // namespace

TEST(TVrLedClock, ConstructionReadsTheTimeAndKeepsTheDefaults)
{
    FakeClock t;
    TVrLedClock c(nullptr, t.source());
    EXPECT_EQ(c.hours(), 13);
    EXPECT_EQ(c.minutes(), 59);
    EXPECT_EQ(c.seconds(), 59);
    EXPECT_FALSE(c.active());
    EXPECT_TRUE(c.threaded());
    EXPECT_EQ(c.size(), QSize(200, 200));
    EXPECT_EQ(c.hoursColor(), platform::clRed);
    EXPECT_EQ(c.color(), platform::clBlack);
    EXPECT_EQ(c.textAngle(), 10);
    // Zero and a negative width are both ignored, so the default of 2 stays.
    c.setTickWidth(0);
    c.setTickWidth(-1);
    EXPECT_EQ(c.tickWidth(), 2);
    c.setTickWidth(5);
    EXPECT_EQ(c.tickWidth(), 5);
}

TEST(TVrLedClock, HourChangeRaisesHourMinuteAndSecondInOneTick)
{
    FakeClock t;
    TVrLedClock c(nullptr, t.source());
    EventLog log(c);
    t.set(14, 0, 0);
    // Moving from 13:59:59 to 14:00:00 changes every field, and the events come as hours, then
    // minutes, then seconds.
    c.UpdateTime();
    EXPECT_EQ(log.events, QStringList({"H14", "M0", "S0"}));
    log.events.clear();
    t.set(14, 0, 1);
    c.UpdateTime();
    EXPECT_EQ(log.events, QStringList({"S1"}));
    log.events.clear();
    c.UpdateTime(); // a tick in the same second changes nothing
    EXPECT_TRUE(log.events.isEmpty());
}

// The ring holds one dot for each second from 0 through the current one: 60 dots at second 59, and
// 1 dot at second 0 of the next minute.
TEST(TVrLedClock, RingFillsAtSecond59AndStartsAgainWithTheMinute)
{
    FakeClock t;
    t.set(10, 15, 58);
    TVrLedClock c(nullptr, t.source());
    t.set(10, 15, 59);
    c.UpdateTime();
    EXPECT_EQ(c.layout().secondDots.size(), 60);
    // The log is attached after the tick at :59, so it records only the change to 10:16:00; the
    // hour stays 10 and raises no H event.
    EventLog log(c);
    t.set(10, 16, 0);
    c.UpdateTime();
    EXPECT_EQ(c.layout().secondDots.size(), 1);
    EXPECT_EQ(log.events, QStringList({"M16", "S0"}));
}

TEST(TVrLedClock, AlarmFiresOnlyOnItsDayAfterTheChangeEvents)
{
    FakeClock t;
    TVrLedClock c(nullptr, t.source());
    EventLog log(c);
    c.setEnableAlarm(true);
    // The alarm is set to the very time the clock reaches, but on the previous day, so the date
    // does not match and no alarm fires.
    c.setAlarmTime(QDateTime(t.today().addDays(-1), QTime(14, 0, 0)));
    t.set(14, 0, 0);
    c.UpdateTime();
    EXPECT_FALSE(log.events.contains("alarm"));

    c.setAlarmTime(QDateTime(t.today(), QTime(14, 0, 1)));
    t.set(14, 0, 1);
    // Disabled before the tick, so a matching time still raises no alarm.
    c.setEnableAlarm(false);
    c.UpdateTime();
    EXPECT_FALSE(log.events.contains("alarm"));

    log.events.clear();
    c.setEnableAlarm(true);
    t.set(14, 1, 1);
    c.setAlarmTime(QDateTime(t.today(), QTime(14, 1, 1)));
    c.UpdateTime();
    // From 14:00:01 to 14:01:01 only the minute changes, so the log holds M1 followed by the
    // alarm, and no S event.
    EXPECT_EQ(log.events, QStringList({"M1", "alarm"}));
}

TEST(TVrLedClock, FaceRepaintsEverySecondWithTheRingAndOnceAMinuteWithout)
{
    FakeClock t;
    t.set(9, 30, 10);
    CountingClock c(nullptr, t.source());
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.paints > 0; }, 5000)) << "c.paints > 0";

    int before = c.paints;
    t.set(9, 30, 11);
    c.UpdateTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.paints > before; }, 5000)) << "c.paints > before";

    // Switching the ring off repaints once by itself, which is why the wait is for before + 1.
    c.setSecondsIndicator(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.paints > before + 1; }, 5000)) << "c.paints > before + 1";
    before = c.paints;
    QSignalSpy seconds(&c, &TVrLedClock::OnSecondsChanged);
    t.set(9, 30, 12);
    c.UpdateTime();
    EXPECT_EQ(seconds.count(), 1); // the event still comes every second
    // Posted events are flushed so that any pending update is painted before the count is
    // compared; an equal count shows that a seconds-only tick asked for no repaint.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(c.paints, before);

    // A minute change still repaints with the ring off.
    t.set(9, 31, 0);
    c.UpdateTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.paints > before; }, 5000)) << "c.paints > before";
}

TEST(TVrLedClock, LoadedRaisesTheEventsForWhatDiffersFromTheStoredTime)
{
    FakeClock t;
    t.set(13, 6, 40);
    TVrLedClock c(nullptr, t.source());
    c.setHours(13);
    c.setMinutes(6);
    c.setSeconds(4);
    EventLog log(c);
    c.Loaded(); // not active: nothing
    EXPECT_TRUE(log.events.isEmpty());
    c.setActive(true);
    c.Loaded();
    // Hours and minutes equal the stored 13:06; only seconds differ (4 against 40), so Loaded
    // raises S40 alone.
    EXPECT_EQ(log.events, QStringList({"S40"}));
}

TEST(TVrLedClock, TimeShowsUntilTheNextTick)
{
    FakeClock t;
    t.set(8, 0, 0);
    TVrLedClock c(nullptr, t.source());
    c.setHourFormat(TVrHourFormat::hfmt12h);
    // 13:05 in 12-hour format shows as 01:05; the next tick reads the source again and shows
    // 08:00.
    c.setTime(QDateTime(t.today(), QTime(13, 5, 30)));
    EXPECT_EQ(c.layout().text, "01:05");
    EXPECT_EQ(c.seconds(), 30);
    c.UpdateTime();
    EXPECT_EQ(c.layout().text, "08:00");
}

TEST(TVrLedClock, ActiveTimerTicksAndRearmsAfterEachTick)
{
    RunningClock t;
    TVrLedClock c(nullptr, &t);
    QSignalSpy seconds(&c, &TVrLedClock::OnSecondsChanged);
    c.setActive(true);
    // Two separate waits show that the timer fires again after each tick; once the clock is
    // inactive, no signal comes within 1.5 s.
    ASSERT_TRUE(seconds.wait(5000));
    ASSERT_TRUE(seconds.wait(5000));
    EXPECT_EQ(seconds.count(), 2);
    c.setActive(false);
    EXPECT_FALSE(seconds.wait(1500));
}
