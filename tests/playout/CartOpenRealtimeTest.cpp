// A cart's file opened on the real-time engine's worker: what the click leaves when the open fails
// there, against what a failing open gives on the manual clock, where it fails in the click.
#include <QTest>
#include <gtest/gtest.h>

#include "support/ChannelFakes.h"

using namespace chtest;

namespace
{

// Cart 1 plays 400 ms, cart 2's file is gone, cart 3 plays 300 ms.
void fillPage(FakeDeck &deck, const zvtest::TempDir &dir)
{
    writeSine(dir.file("cart1.wav"), 400);
    writeSine(dir.file("cart3.wav"), 300);
    deck.put(1, 1, dir.file("cart1.wav"), 400);
    deck.put(1, 2, dir.file("gone.wav"), 2000);
    deck.put(1, 3, dir.file("cart3.wav"), 300);
}

QStringList named(const QStringList &texts, const zvtest::TempDir &dir)
{
    QStringList out;
    for (const QString &t : texts)
        out << QString(t).replace(dir.slashed(), QStringLiteral("<dir>/"));
    return out;
}

} // namespace

// Under AUTO: a click on the missing cart, then on cart 1, whose end goes on to cart 2 and past
// it to cart 3. On the worker as in the click: the same two messages, cart 2 never held red nor
// logged, and cart 3 started after it.
TEST(AudioRealtime, ACartWhoseFileFailsOnTheWorkerGivesTheSameMessageAndIsPassedOver)
{
    QStringList atOnce;
    {
        Rig r;
        fillPage(r.deck, r.dir);
        r.e->setAuto(true);
        r.e->bt_cart1Click(2);
        r.clock.advance(1000);
        r.e->bt_cart1Click(1);
        r.run(600);
        ASSERT_EQ(r.e->state(2).cart, 3);
        atOnce = named(r.messages.texts(), r.dir);
    }
    ASSERT_EQ(atOnce.size(), 2);

    zvtest::TempDir dir;
    audio::System sys;
    Pgglobal g;
    g.dev_canal1 = g.dev_canal2 = 1;
    g.pasta_logs = dir.path();
    g.rec_log = true;
    g.cfg_fade = g.cfg_mix = g.cfg_stop_and_play = false;
    platform::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    RecordingMessages messages;
    ASSERT_TRUE(InicializaDevices(sys, messages));
    PlayLogWriter log{clock, messages};
    FakeStrip s1, s2;
    FakeDeck deck;
    fillPage(deck, dir);
    ChannelEngine e(g, g, sys, deck, s1, s2, log, clock, messages);
    e.setRealTimers(true);
    e.setAuto(true);

    e.bt_cart1Click(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }, 10000));
    EXPECT_EQ(e.state(1).stream, 0u);
    EXPECT_EQ(e.state(1).cart, 0);
    EXPECT_NE(deck.panel[2], platform::clRed);
    EXPECT_EQ(s1.title_, " ");

    clock.advance(1000);
    e.bt_cart1Click(1);
    const auto cart3Started = [&] {
        for (int k = 1; k <= 2; ++k)
            if (e.state(k).cart == 3 && sys.openState(e.state(k).stream) == audio::OpenState::Open &&
                e.isPlaying(k))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(cart3Started, 10000));
    e.setAuto(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.state(1).cart == 0 && e.state(2).cart == 0; }, 10000));

    EXPECT_EQ(named(messages.texts(), dir), atOnce);
    for (const auto &m : messages.shown)
        EXPECT_FALSE(m.modal);
    EXPECT_NE(deck.panel[2], platform::clRed);
    QFile day(PlayLogWriter::dayFile(dir.path(), clock.now()));
    ASSERT_TRUE(day.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(day.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("cart1.wav")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("cart3.wav")) << lines[1].toStdString();
}
