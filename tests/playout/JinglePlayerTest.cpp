// Channel 3: the jingle buttons' click rules, the 200 ms monitor and the end of a jingle, on the
// real audio engine in manual-clock mode.
#include <gtest/gtest.h>

#include "pages/JinglePage.h"
#include "pages/PageFile.h"
#include "pages/TimeFormats.h"
#include "playout/ChannelMonitor.h"
#include "playout/JinglePlayer.h"
#include "support/ChannelFakes.h"
#include "support/NoFiles.h"

using namespace chtest;

namespace
{

class FakeJingles : public JingleButtons
{
public:
    QString captions[19];
    bool down[19] = {};
    TColor face[19] = {};
    TColor border[19] = {};
    int progress = -1, fader = -1;
    QString hint;
    QString caption(int n) const override { return captions[n]; }
    void setCaption(int n, const QString &t) override { captions[n] = t; }
    void setFaceColour(int n, TColor c) override { face[n] = c; }
    TColor faceColour(int n) const override { return face[n]; }
    void setPageHint(const QString &t) override { hint = t; }
    void setDown(int n, bool d) override { down[n] = d; }
    void setBorder(int n, TColor c) override { border[n] = c; }
    void setProgress(int p) override { progress = p; }
    void setFader(int v) override { fader = v; }
    // The jingles whose buttons are down.
    QList<int> downs() const
    {
        QList<int> d;
        for (int n = 1; n <= 18; ++n)
            if (down[n])
                d << n;
        return d;
    }
};

class FakePicks : public JinglePicks
{
public:
    Mode on = Mode::None;
    std::optional<TColor> colour;
    QStringList prelistened;
    int cursorRestored = 0;
    Mode mode() const override { return on; }
    std::optional<TColor> chooseColour(TColor) override { return colour; }
    void prelisten(const QString &path) override { prelistened << path; }
    void restoreCursor() override { ++cursorRestored; }
};

// The channel engine's rig with channel 3 on device 3, the jingle page and its player; the
// monitor is ticked every 200 ms as the program's timer would.
struct JingleRig : Rig {
    FakeJingles b;
    FakePicks picks;
    zvtest::NoFiles files;
    QString dir_jingles = "/";
    pages::JinglePage page{g, g, dir_jingles, b, messages, files, {}};
    JinglePlayer player{g, g, *e, page, b, log, clock, messages};

    JingleRig()
    {
        g.dev_canal3 = 3;
        audio->init(3);
        audio->capture(3, true);
        player.setPicks(&picks);
    }
    // Jingle n: a sine of ms milliseconds, its row and its caption as a drop fills them.
    void jingle(int n, int ms, const QString &name = {}, double amplitude = 0.5)
    {
        const QString file = name.isEmpty() ? QStringLiteral("jingle%1.wav").arg(n) : name;
        writeSine(dir.file(file), ms, amplitude);
        page.fillFromFile(n, file, dir.slashed(), "title", "artist", ms);
    }
    void runJ(int ms)
    {
        for (int t = 0; t < ms; t += JinglePlayer::kTickMs) {
            audio->advance(JinglePlayer::kTickMs);
            clock.advance(JinglePlayer::kTickMs);
            if (player.timerOn())
                player.Timer_jingleTimer();
        }
    }
    QStringList ch3Lines() const { return logLines().filter("[CH3]"); }
};

} // namespace

TEST(JinglePlayer, ClickPlaysSameClickStopsAnotherReplacesAndEveryJingleThatPlayedIsLogged)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);

    r.player.AGB1Click(1);
    ASSERT_NE(r.g.stream3, 0u);
    EXPECT_EQ(r.g.jingle_ativo, 1);
    EXPECT_EQ(r.b.downs(), QList<int>{1});
    EXPECT_EQ(r.g.arquivo_canal3, r.dir.file("jingle1.wav"));
    EXPECT_TRUE(r.player.timerOn());
    r.runJ(1000);
    EXPECT_NEAR(peak(r.audio->takeCaptured(3)), 0.5f, 0.02f);
    EXPECT_EQ(r.b.progress, 20);

    // Another jingle replaces it; the replaced one did play and gets its line.
    r.player.AGB1Click(2);
    EXPECT_EQ(r.g.jingle_ativo, 2);
    EXPECT_EQ(r.b.downs(), QList<int>{2});
    ASSERT_EQ(r.ch3Lines().size(), 1);
    EXPECT_TRUE(r.ch3Lines()[0].startsWith("10:00:00 [CH3] - 10:00:00 - 10:00:01 - [00:05] jingle1"))
        << r.ch3Lines()[0].toStdString();
    r.runJ(600);

    // The same button again stops it at once: stream freed, monitor off, its line written.
    const HSTREAM second = r.g.stream3;
    r.player.AGB1Click(2);
    EXPECT_EQ(r.g.stream3, 0u);
    EXPECT_FALSE(r.audio->exists(second));
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_TRUE(r.b.downs().isEmpty());
    EXPECT_FALSE(r.player.timerOn());
    EXPECT_EQ(r.b.progress, 0);
    ASSERT_EQ(r.ch3Lines().size(), 2);
    EXPECT_TRUE(r.ch3Lines()[1].contains("[00:05] jingle2"));
    r.audio->takeCaptured(3);
    r.runJ(400);
    EXPECT_EQ(peak(r.audio->takeCaptured(3)), 0.0f);

    // A next click plays it again from its start.
    r.player.AGB1Click(2);
    r.runJ(200);
    EXPECT_EQ(r.g.jingle_ativo, 2);
    EXPECT_LE(r.audio->position(r.g.stream3), r.audio->toBytes(r.g.stream3, 0.25));
    EXPECT_TRUE(r.messages.texts().isEmpty());
}

TEST(JinglePlayer, NaturalEndWritesOnePaddedLineWithOneAmpersandAndLeavesNoButtonDown)
{
    JingleRig r;
    r.jingle(4, 1000, "Rock & Roll.wav");
    EXPECT_EQ(r.b.captions[4], "[00:01] Rock && Roll");
    r.player.AGB1Click(4);
    r.runJ(1400);
    EXPECT_EQ(r.g.stream3, 0u);
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_TRUE(r.b.downs().isEmpty());
    EXPECT_FALSE(r.player.timerOn());
    const QStringList lines = r.ch3Lines();
    ASSERT_EQ(lines.size(), 1);
    const QString head = "10:00:00 [CH3] - 10:00:00 - 10:00:01 - [00:01] Rock & Roll";
    EXPECT_EQ(lines[0], head.leftJustified(110, ' ') + " (" + r.dir.slashed() + ")");
    r.runJ(1000);
    EXPECT_EQ(r.ch3Lines().size(), 1);

    // Without the log nothing is written.
    r.g.rec_log = false;
    r.player.AGB1Click(4);
    r.runJ(1400);
    EXPECT_EQ(r.ch3Lines().size(), 1);
}

TEST(JinglePlayer, ADoubleClickIsOneClickAndTheGuardOpensAfter200ms)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);
    r.player.AGB1Click(1);
    const HSTREAM s = r.g.stream3;
    ASSERT_NE(s, 0u);
    // The second press of a double-click, on the same jingle or on the next one: nothing changes.
    for (int n : {1, 2}) {
        r.clock.advance(90);
        r.audio->advance(90);
        r.b.down[n] = !r.b.down[n];
        r.player.AGB1Click(n);
        EXPECT_EQ(r.g.stream3, s) << n;
        EXPECT_EQ(r.g.jingle_ativo, 1) << n;
        EXPECT_EQ(r.b.downs(), QList<int>{1}) << n;
    }
    // The jingle went on playing through both, and no line yet.
    r.runJ(600);
    EXPECT_EQ(r.audio->activity(s), audio::Activity::Playing);
    EXPECT_EQ(r.audio->position(s), r.audio->toBytes(s, 0.78));
    EXPECT_TRUE(r.ch3Lines().isEmpty());
    // Past the guard the same button stops it, and Ctrl never arms the guard.
    r.player.AGB1Click(1);
    EXPECT_EQ(r.g.stream3, 0u);
    r.player.AGB1Click(2, true);
    r.player.AGB1Click(2);
    EXPECT_EQ(r.g.stream3, 0u); // within 200 ms of the stop
    r.clock.advance(ClickGuard::kWindowMs);
    r.player.AGB1Click(2);
    EXPECT_EQ(r.g.jingle_ativo, 2);
    EXPECT_NE(r.g.stream3, 0u);
}

TEST(JinglePlayer, CtrlEmptyAndNokClicksPlayNothingAndLeaveOnlyThePlayingButtonDown)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);
    // Jingle 4's file is gone when the page is read: its button says <NOK>.
    r.jingle(4, 5000, "gone.wav");
    QFile::remove(r.dir.file("gone.wav"));
    const QString pageFile = r.dir.file("jingles.rot");
    QFile f(pageFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pages::writePageFile(r.page.table()));
    f.close();
    ASSERT_TRUE(r.page.Carrega_Jingles(pageFile));
    ASSERT_TRUE(r.b.captions[4].startsWith("<NOK> "));
    r.player.AGB1Click(1);
    const HSTREAM s = r.g.stream3;
    struct Case {
        const char *what;
        int n;
        bool ctrl;
    };
    for (const Case &c : {Case{"ctrl on another", 2, true}, Case{"ctrl on the playing one", 1, true},
                          Case{"empty", 3, false}, Case{"<NOK>", 4, false}}) {
        r.clock.advance(ClickGuard::kWindowMs); // past the click guard: each click is heard
        r.b.down[c.n] = !r.b.down[c.n];         // the button flips itself before the handler runs
        r.player.AGB1Click(c.n, c.ctrl);
        EXPECT_EQ(r.g.stream3, s) << c.what;
        EXPECT_EQ(r.g.jingle_ativo, 1) << c.what;
        EXPECT_EQ(r.b.downs(), QList<int>{1}) << c.what;
    }
    EXPECT_TRUE(r.ch3Lines().isEmpty());
    EXPECT_TRUE(r.messages.texts().isEmpty());
}

TEST(JinglePlayer, PickModesActOnOtherJinglesWhileAClickOnThePlayingOneStopsIt)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);
    r.jingle(3, 5000);
    r.page.table().setCell(2, PageTable::ColColour, "123");
    // Clicks apart, past the click guard.
    const auto click = [&r](int n) {
        r.clock.advance(ClickGuard::kWindowMs);
        r.player.AGB1Click(n);
    };
    click(1);

    r.picks.on = JinglePicks::Mode::Clear;
    click(2);
    EXPECT_EQ(r.b.captions[2], "");
    const PageTable &t = r.page.table();
    for (int c : {0, 1, 2, 3, 8})
        EXPECT_EQ(t.cell(2, c), "") << c;
    EXPECT_EQ(t.cell(2, PageTable::ColLength), "0");
    EXPECT_EQ(t.cell(2, PageTable::ColTitle), "title"); // title, colour and artist stay
    EXPECT_EQ(t.cell(2, PageTable::ColColour), "123");
    EXPECT_EQ(t.cell(2, PageTable::ColArtist), "artist");
    EXPECT_EQ(r.g.jingle_ativo, 1);
    EXPECT_EQ(r.b.downs(), QList<int>{1});
    EXPECT_EQ(r.picks.cursorRestored, 1);

    r.picks.on = JinglePicks::Mode::Colour;
    r.picks.colour = platform::clRed; // any colour, the reserved ones of the carts included
    click(3);
    EXPECT_EQ(r.b.face[3], platform::clRed);
    EXPECT_EQ(t.cell(3, PageTable::ColColour), QString::number(platform::clRed));
    r.picks.colour.reset(); // cancelled: nothing changes
    click(3);
    EXPECT_EQ(r.b.face[3], platform::clRed);

    r.picks.on = JinglePicks::Mode::Prelisten;
    click(3);
    click(2); // cleared: the cue window only closes
    EXPECT_EQ(r.picks.prelistened, (QStringList{r.dir.file("jingle3.wav"), ""}));
    EXPECT_EQ(r.g.jingle_ativo, 1);
    EXPECT_EQ(r.picks.cursorRestored, 5);

    // The playing jingle is not picked: the click stops it.
    click(1);
    EXPECT_EQ(r.g.stream3, 0u);
    EXPECT_EQ(r.ch3Lines().size(), 1);
    EXPECT_EQ(r.picks.prelistened.size(), 2);

    // The pick highlight spares the playing jingle; off, every border is black again.
    r.picks.on = JinglePicks::Mode::None;
    click(3);
    r.player.marca_jingles(true);
    EXPECT_EQ(r.b.border[1], 0x327EFA);
    EXPECT_EQ(r.b.border[3], platform::clBlack);
    EXPECT_EQ(r.b.border[18], 0x327EFA);
    r.player.marca_jingles(false);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(r.b.border[n], platform::clBlack) << n;
}

TEST(JinglePlayer, AFileThatCannotBeOpenedIsReportedAndLeavesTheChannelIdle)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);
    QFile::remove(r.dir.file("jingle2.wav")); // gone since the page was loaded
    r.player.AGB1Click(1);
    r.runJ(400);
    r.player.AGB1Click(2);
    ASSERT_EQ(r.messages.texts().size(), 1);
    EXPECT_EQ(r.messages.texts()[0],
              QStringLiteral("E5179[%1] File not found- opening file[2]: ").arg(int(audio::Error::FileOpen)) +
                  r.dir.file("jingle2.wav"));
    EXPECT_EQ(r.g.stream3, 0u);
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_TRUE(r.b.downs().isEmpty());
    EXPECT_EQ(r.ch3Lines().size(), 1); // jingle 1 did play
    r.runJ(600);
    EXPECT_EQ(r.ch3Lines().size(), 1);
}

TEST(JinglePlayer, AStreamThatStopsWithoutItsNoticeEndsAtTheNextTicksAndAFrozenOneAfterTheStallTime)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.player.AGB1Click(1);
    r.runJ(600);
    r.audio->stop(r.g.stream3);   // stopped, no end notice
    r.player.Timer_jingleTimer(); // same position, not playing: flagged
    EXPECT_EQ(r.g.jingle_ativo, 1);
    r.player.Timer_jingleTimer(); // the flag ends it
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_EQ(r.g.stream3, 0u);
    EXPECT_TRUE(r.b.downs().isEmpty());
    EXPECT_EQ(r.ch3Lines().size(), 1);

    // Playing, but the output stands still (an unplugged device): a tick's hold-up is no end,
    // the stall time is.
    r.player.AGB1Click(1);
    r.runJ(600);
    int ticks = 0;
    while (r.g.jingle_ativo == 1 && ticks < 20) {
        r.clock.advance(JinglePlayer::kTickMs);
        r.player.Timer_jingleTimer();
        ++ticks;
    }
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_EQ(ticks, int((kStallMs + JinglePlayer::kTickMs - 1) / JinglePlayer::kTickMs) + 1);
    EXPECT_EQ(r.ch3Lines().size(), 2);
}

TEST(JinglePlayer, AJingleMeasuredAtZeroKeepsItsMonitorAndEndsNormally)
{
    JingleRig r;
    r.jingle(1, 1000);
    r.player.AGB1Click(1);
    r.g.dur3 = 0; // what the open measures for a file whose length only a later count tells
    r.runJ(600);
    EXPECT_TRUE(r.player.timerOn());
    EXPECT_EQ(r.b.progress, 0);
    r.runJ(800);
    EXPECT_EQ(r.g.jingle_ativo, 0);
    EXPECT_TRUE(r.b.downs().isEmpty());
    EXPECT_FALSE(r.player.timerOn());
    EXPECT_EQ(r.ch3Lines().size(), 1);
}

TEST(JinglePlayer, EveryJingleStartsAtFullVolumeWhateverTheFader)
{
    JingleRig r;
    r.jingle(1, 5000);
    r.jingle(2, 5000);
    r.player.trackVolume3Change(30); // no stream: nothing to set
    r.player.AGB1Click(1);
    EXPECT_EQ(r.audio->volume(r.g.stream3).value_or(-1), 1.0f);
    r.runJ(200);
    EXPECT_EQ(r.b.fader, 100);
    r.player.trackVolume3Change(30);
    EXPECT_NEAR(r.audio->volume(r.g.stream3).value_or(-1), 0.3f, 1e-6);
    r.audio->takeCaptured(3);
    r.runJ(400);
    EXPECT_EQ(r.b.fader, 30);
    EXPECT_NEAR(peak(r.audio->takeCaptured(3)), 0.15f, 0.01f);
    r.player.AGB1Click(2);
    EXPECT_EQ(r.audio->volume(r.g.stream3).value_or(-1), 1.0f);
    r.runJ(200);
    EXPECT_EQ(r.b.fader, 100);
}
