// The real program under Xvfb with the SDL disk driver: carts clicked with xdotool are heard in
// the disk output and written to the day's play log.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include "pages/PageFile.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "support/ChannelFakes.h"
#include "support/HostileMedia.h"
#include "support/ProgramRun.h"
#include "support/ToneAnalysis.h"
#include "support/VideoClips.h"

using namespace chtest;
using zvtest::envelope;
using zvtest::heardStretches;
using zvtest::loudWindows;
using zvtest::ProgramRun;
using zvtest::strengthOf;
using zvtest::tonesHeard;
using zvtest::tool;
using zvtest::toolsPresent;
using namespace zvtest::at;

TEST(Program, PlaysAClickedCartOnTheDiskDriverAndLogsIt)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "tone.wav", 1500);
    ASSERT_TRUE(p.start());
    p.click(kCart1);
    const QStringList plays = p.waitForPlays(1, 30000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(plays[0].contains(" - [00:01] tone.wav")) << plays[0].toStdString();
    EXPECT_TRUE(p.log().contains("=== START: "));

    // The disk output: float stereo at 44100 Hz; the cart's 440 Hz at half scale is in it.
    const zvtest::Sound s = zvtest::soundOf(p.output());
    EXPECT_NEAR(s.peak, 0.5f, 0.02f);
    ASSERT_TRUE(s.heard);
    EXPECT_NEAR(s.seconds, 1.5, 0.1);
    EXPECT_NEAR(s.hz, 440.0, 10.0);
}

TEST(Program, AutoPlaysAPageOfWavMp3AndOggInOrderOnAlternatingChannels)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "one.wav", 700);
    ASSERT_TRUE(p.encodedCart(2, "two.mp3", 700));
    ASSERT_TRUE(p.encodedCart(4, "four.ogg", 700));
    ASSERT_TRUE(p.start());
    p.click(kAuto);
    p.click(kCart1);
    const QStringList plays = p.waitForPlays(3, 30000);
    p.finish();
    ASSERT_GE(plays.size(), 3) << p.log().toStdString();
    EXPECT_TRUE(plays[0].contains("[CH1]") && plays[0].contains("one.wav")) << plays[0].toStdString();
    EXPECT_TRUE(plays[1].contains("[CH2]") && plays[1].contains("two.mp3")) << plays[1].toStdString();
    EXPECT_TRUE(plays[2].contains("[CH1]") && plays[2].contains("four.ogg")) << plays[2].toStdString();
}

TEST(Program, TalkOverDucksAndPauseHoldsTheCart)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "long.wav", 8000);
    ASSERT_TRUE(p.start("timefademic=200\r\n"));
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(1));
    p.click(kTalk);
    ASSERT_TRUE(p.waitForOutput(1.5));
    p.click(kTalk);
    ASSERT_TRUE(p.waitForOutput(1));
    p.click(kPause1);
    ASSERT_TRUE(p.waitForOutput(1));
    p.click(kPause1);
    const QStringList plays = p.waitForPlays(1, 40000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();

    const std::vector<float> env = envelope(p.output());
    const auto [first, last] = loudWindows(env);
    ASSERT_LT(first, last);
    int full = 0, ducked = 0, silent = 0, longestDuck = 0, run = 0, longestSilence = 0, quiet = 0;
    bool fullAfterDuck = false;
    for (size_t i = first; i <= last; ++i) {
        const float e = env[i];
        if (std::fabs(e - 0.5f) < 0.03f) {
            ++full;
            fullAfterDuck = fullAfterDuck || longestDuck > 0;
        }
        run = std::fabs(e - 0.15f) < 0.03f ? run + 1 : 0;
        ducked += run > 0;
        longestDuck = std::max(longestDuck, run);
        quiet = e < 0.01f ? quiet + 1 : 0;
        silent += quiet > 0;
        longestSilence = std::max(longestSilence, quiet);
    }
    // Full level, then about 1.5 s ducked to 30 %, full again, a pause of about a second, and
    // the whole 8 s heard.
    EXPECT_GE(longestDuck, 20) << "ducked windows " << ducked;
    EXPECT_TRUE(fullAfterDuck);
    EXPECT_GE(longestSilence, 12);
    EXPECT_NEAR((last - first + 1 - silent) * 0.05, 8.0, 0.4);
}

TEST(Program, NextCartCuedBehindAFadeTakesOverWhenTheFadeEnds)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "first.wav", 6000);
    p.cart(2, "second.wav", 4000);
    // NEXT regime with Play2=Stop1 and FADE: the click on cart 2 fades channel 1 out and cues
    // cart 2 on channel 2, which starts (fading in) when the fade ends.
    ASSERT_TRUE(p.start("Fade=1\r\ntimefadein=500\r\ntimefadeout=1000\r\n"));
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(2.5));
    p.click(kCart2);
    const QStringList plays = p.waitForPlays(2, 40000);
    p.finish();
    ASSERT_EQ(plays.size(), 2) << p.log().toStdString();
    EXPECT_TRUE(plays[0].contains("[CH1] - ") && plays[0].contains("first.wav")) << plays[0].toStdString();
    EXPECT_TRUE(plays[1].contains("[CH2] P  - ") && plays[1].contains("second.wav"))
        << plays[1].toStdString();

    const std::vector<float> env = envelope(p.output());
    const auto [first, last] = loudWindows(env);
    ASSERT_LT(first, last);
    // Full level, a dip where one cart fades out and the next fades in, full level again.
    size_t dip = 0;
    for (size_t i = first + 20; i + 20 < last && dip == 0; ++i)
        if (env[i] < 0.12f)
            dip = i;
    ASSERT_NE(dip, 0u);
    EXPECT_NEAR(*std::max_element(env.begin() + first, env.begin() + dip), 0.5f, 0.03f);
    EXPECT_NEAR(*std::max_element(env.begin() + dip, env.begin() + last), 0.5f, 0.03f);
    // the fade-out takes about a second: the level was still above half 0.6 s before the dip
    EXPECT_GT(env[dip - 12], 0.2f);
}

TEST(Program, ForwardSkipsFiveSecondsOfTheCart)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "long.wav", 8000);
    ASSERT_TRUE(p.start());
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(1));
    p.click(kStep1);
    const QStringList plays = p.waitForPlays(1, 30000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();
    const std::vector<float> env = envelope(p.output());
    int heard = 0;
    for (float e : env)
        heard += e > 0.05f;
    EXPECT_NEAR(heard * 0.05, 3.0, 0.3) << plays[0].toStdString(); // 8 s less the 5 s skipped
}

TEST(Program, CueModeOnACartPlaysItInTheCueWindow)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "tone.wav", 2000);
    ASSERT_TRUE(p.start());
    p.click(kCue);
    p.click(kPanel1);
    const bool shown = p.waitForWindow("Zorvant2 - cue");
    const bool played = p.waitForSound() && p.waitForSilence();
    p.finish();
    EXPECT_TRUE(shown) << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(played);
    // Pre-listening is not a play: nothing in the log, nothing on the channels.
    EXPECT_FALSE(p.log().contains("[CH1]") || p.log().contains("[CH2]")) << p.log().toStdString();

    // The whole 2 s of the cart's 440 Hz at full volume in the disk output.
    const std::vector<float> s = p.output();
    float peakValue = 0;
    qsizetype first = -1, last = -1, crossings = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        peakValue = std::max(peakValue, std::fabs(s[i]));
        if (std::fabs(s[i]) > 0.05f) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    for (qsizetype i = first; first >= 0 && i + 2 < last; i += 2)
        crossings += (s[i] < 0) != (s[i + 2] < 0);
    EXPECT_NEAR(peakValue, 0.5f, 0.02f);
    ASSERT_GE(first, 0);
    const double secs = (last - first) / 2.0 / 44100.0;
    EXPECT_NEAR(secs, 2.0, 0.1);
    EXPECT_NEAR(crossings / 2.0 / secs, 440.0, 10.0);
}

TEST(Program, VideoCartShowsMovingPicturesOnTheOutputScreenAndEndsOnItsChannel)
{
    ASSERT_TRUE(toolsPresent());
    ASSERT_FALSE(tool("ffmpeg").isEmpty()) << "ffmpeg missing (scripts/setup installs it)";
    ASSERT_FALSE(tool("import").isEmpty()) << "import missing (scripts/setup installs imagemagick)";
    ProgramRun p;
    ASSERT_TRUE(vtest::makeClip(p.audioDir() + "clip.mp4", 320, 240, 3.0));
    p.row(1, "clip.mp4", 3000);
    const QString shot1 = p.dir.file("shot1.png"), shot2 = p.dir.file("shot2.png");
    // The cart again once the first showing has ended: the channel has let it go.
    ASSERT_TRUE(p.start());
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(1.0));
    ASSERT_TRUE(p.screenshot(shot1));
    ASSERT_TRUE(p.waitForOutput(0.6));
    ASSERT_TRUE(p.screenshot(shot2));
    ASSERT_TRUE(p.waitForSilence());
    ASSERT_TRUE(p.waitForOutput(0.5));
    p.click(kCart1);
    QStringList videos;
    (void)QTest::qWaitFor( // checked below
        [&] {
            videos.clear();
            for (const QString &l : p.log().split("\r\n", Qt::SkipEmptyParts))
                if (l.startsWith("CH1v - ") || l.startsWith("CH2v - "))
                    videos << l;
            return videos.size() >= 2 || p.run.state() == QProcess::NotRunning;
        },
        40000);
    p.finish();
    ASSERT_EQ(videos.size(), 2) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(videos[0].startsWith("CH1v - ") && videos[0].contains("clip.mp4")) << videos[0].toStdString();

    // The output screen covers the top of the screen; the pictures moved between the two shots.
    const QImage a(shot1), b(shot2);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    int differing = 0, coloured = 0;
    for (int y = 20; y < 400; y += 4)
        for (int x = 20; x < 1260; x += 4) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            differing += std::abs(qGray(pa) - qGray(pb)) > 30;
            coloured += std::abs(qRed(pa) - qBlue(pa)) > 60;
        }
    EXPECT_GT(differing, 500);
    EXPECT_GT(coloured, 2000); // testsrc2's colours, not the main window's grey

    // The clip's tone on the disk output: 440 Hz for about 3 s a showing.
    const std::vector<float> s = p.output();
    float peak = 0;
    qsizetype sounding = 0, crossings = 0;
    for (size_t i = 2; i < s.size(); i += 2) {
        peak = std::max(peak, std::fabs(s[i]));
        sounding += s[i] != 0.0f;
        crossings += (s[i] < 0) != (s[i - 2] < 0) && s[i] != 0.0f;
    }
    const double heard = sounding / 44100.0;
    EXPECT_GT(peak, 0.05f); // ffmpeg's sine is at an eighth of full scale
    EXPECT_NEAR(heard, 6.0, 0.5);
    EXPECT_NEAR(crossings / 2.0 / heard, 440.0, 20.0);
}

TEST(Program, PlaysAJingleFromItsButtonOnTheDiskDriverAndLogsIt)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    // Jingle 1 of a jingle page file named in the settings: 660 Hz at half scale for 1.2 s.
    writeSine(p.audioDir() + "ding & dong.wav", 1200, 0.5, 660.0);
    PageTable jingles;
    jingles.setCell(1, PageTable::ColNumber, "1");
    jingles.setCell(1, PageTable::ColKind, "M");
    jingles.setCell(1, PageTable::ColFile, "ding & dong.wav");
    jingles.setCell(1, PageTable::ColTime, "00:01");
    jingles.setCell(1, PageTable::ColLength, formatLengthCell(1200));
    jingles.setCell(1, PageTable::ColFolder, p.audioDir());
    zvtest::writeFile(p.dir.file("jingles.rot"), writePageFile(jingles));
    constexpr QPoint kJingle1(120, 473);
    ASSERT_TRUE(p.start("pagejingle=" + p.dir.file("jingles.rot") + "\r\n"));
    p.click(kJingle1);
    QString line;
    (void)QTest::qWaitFor( // checked below
        [&] {
            for (const QString &l : p.log().split("\r\n"))
                if (l.contains("[CH3]"))
                    line = l;
            return !line.isEmpty() || p.run.state() == QProcess::NotRunning;
        },
        30000);
    p.finish();
    ASSERT_FALSE(line.isEmpty()) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(line.contains(" - [00:01] ding & dong.wav ")) << line.toStdString();
    EXPECT_EQ(line.indexOf(" (" + p.audioDir() + ")"), 110) << line.toStdString();

    // The jingle's 660 Hz at full volume, 1.2 s of it, in the disk output.
    const zvtest::Sound s = zvtest::soundOf(p.output());
    EXPECT_NEAR(s.peak, 0.5f, 0.02f);
    ASSERT_TRUE(s.heard);
    EXPECT_NEAR(s.seconds, 1.2, 0.1);
    EXPECT_NEAR(s.hz, 660.0, 10.0);
}

TEST(Program, ACartThatIsANamedPipeShowsAnErrorAndTheWindowKeepsWorking)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    zvtest::makeFifo(p.audioDir() + "pipe.mp3");
    p.row(1, "pipe.mp3", 1000);
    p.cart(2, "tone.wav", 1000);
    ASSERT_TRUE(p.start());
    p.click(kCart1);
    // The open error in a message box of the program's own (no window title of its own), left
    // open while the carts go on playing.
    const bool told = p.waitForWindow("Zorvant2");
    // Past the 200 ms in which the click guard takes no second click, by the program's own clock.
    ASSERT_TRUE(p.waitForOutput(0.3));
    p.click(kCart2);
    const QStringList plays = p.waitForPlays(1, 30000);
    p.xdotool({"search", "--onlyvisible", "--name", "^Zorvant2$", "windowfocus", "--sync", "key", "Return"});
    const bool closed = p.waitForWindow("Zorvant2", false);
    p.finish();
    EXPECT_TRUE(told) << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(closed);
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();
    EXPECT_TRUE(plays[0].contains("tone.wav")) << plays[0].toStdString();
}

TEST(Program, CartKeyAPlaysCartOneAndKeySStopsIt)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "tone.wav", 20000);
    ASSERT_TRUE(p.start("Letras=1\r\n"));
    // Hovering an empty cart gives it the focus; the keys are read there.
    p.xdotool({"mousemove", "--window", p.window, QString::number(kCart2.x()), QString::number(kCart2.y())});
    p.xdotool({"key", "--window", p.window, "a"});
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(1.0));
    p.xdotool({"key", "--window", p.window, "s"});
    ASSERT_TRUE(p.waitForSilence());
    const QStringList plays = p.waitForPlays(1, 30000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(plays[0].contains("[CH1]") && plays[0].contains("tone.wav")) << plays[0].toStdString();
    // Stopped by the key long before the cart's 20 s.
    const std::vector<float> s = p.output();
    qsizetype loud = 0;
    for (size_t i = 0; i < s.size(); i += 2)
        loud += std::fabs(s[i]) > 0.05f;
    EXPECT_GT(loud, 44100 / 2);
    EXPECT_LT(loud, 44100 * 10);
}

// A cart key held down while the keyboard repeats it, then the pause key pressed twice, all
// through the X server's own key events (no pointer move in between).
TEST(Program, AHeldCartKeyPlaysItsCartOnceAndZPausesAndResumesIt)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "tone.wav", 6000);
    ASSERT_TRUE(p.start("Letras=1\r\n"));
    // Hovering an empty cart gives it the focus; the keys are read there.
    p.xdotool({"mousemove", "--window", p.window, QString::number(kCart2.x()), QString::number(kCart2.y())});
    p.xdotool({"windowfocus", "--sync", p.window});
    // The window carries the program's icon (128 x 128).
    QProcess xprop;
    QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
    xenv.insert("DISPLAY", p.display);
    xenv.insert("XAUTHORITY", p.xauthority);
    xprop.setProcessEnvironment(xenv);
    xprop.start(tool("xprop"), {"-id", p.window, "_NET_WM_ICON"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    const QByteArray icon = xprop.readAllStandardOutput();
    EXPECT_TRUE(icon.contains("Icon (128 x 128)") || icon.contains("= 128, 128,"))
        << icon.left(200).toStdString();
    // Held 1.5 s: long enough for the server to repeat it.
    p.xdotool({"keydown", "a", "sleep", "1.5", "keyup", "a"});
    ASSERT_TRUE(p.waitForSound()) << p.run.readAllStandardError().toStdString();
    ASSERT_TRUE(p.waitForOutput(0.5));
    p.xdotool({"key", "z"});
    ASSERT_TRUE(p.waitForSilence());
    ASSERT_TRUE(p.waitForOutput(1.0));
    p.xdotool({"key", "z"});
    ASSERT_TRUE(p.waitForSound()) << p.run.readAllStandardError().toStdString();
    const QStringList plays = p.waitForPlays(1, 30000);
    ASSERT_TRUE(p.waitForSilence());
    ASSERT_TRUE(p.waitForOutput(1.0));
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(plays[0].contains("[CH1]") && plays[0].contains("tone.wav")) << plays[0].toStdString();
    EXPECT_EQ(p.waitForPlays(2, 0).size(), 1) << p.log().toStdString();

    // The whole 6 s heard once, in two stretches: before the pause and after it.
    const std::vector<float> env = envelope(p.output());
    int heard = 0, stretches = 0;
    bool was = false;
    for (float e : env) {
        const bool now = e > 0.05f;
        heard += now;
        stretches += now && !was;
        was = now;
    }
    EXPECT_NEAR(heard * 0.05, 6.0, 0.2);
    EXPECT_EQ(stretches, 2);
}

// Without a sound output the start fails: once its message is answered the program ends, and
// its main window was never shown.
TEST(Program, AStartWithoutSoundEndsAfterItsMessageWithoutShowingTheMainWindow)
{
    ASSERT_TRUE(toolsPresent());
    zvtest::TempDir dir;
    QDir().mkpath(dir.file("runtime"));
    QFile::setPermissions(dir.file("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    zvtest::writeFile(dir.file("config/Dravonel/Zorvant2/zorvant2.ini"), "[Config]\r\npri_vez=0\r\n");
    const QString script = dir.file("run.sh");
    zvtest::writeFile(
        script,
        QStringLiteral("#!/bin/sh\n\"%1\" &\npid=$!\n"
                       "xdotool search --sync --onlyvisible --name '^Zorvant2$' >/dev/null\n"
                       "xdotool search --onlyvisible --name 'Zorvant2 - v' | sed 's/^/main window /'\n"
                       "xdotool key Return\n"
                       "if timeout 20 tail --pid=$pid -f /dev/null; then echo ended; else\n"
                       "  xdotool search --onlyvisible --name 'Zorvant2 - v' | sed 's/^/main window /'\n"
                       "  echo running; kill -KILL $pid; fi\n")
            .arg(zvtest::programDir() + "/zorvant2")
            .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
    env.insert("SDL_AUDIODRIVER", "no-such-driver");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(tool("xvfb-run"), {"-a", "-s", "-screen 0 1280x720x24", script});
    ASSERT_TRUE(run.waitForFinished(90000));
    const QString said = QString::fromLocal8Bit(run.readAllStandardOutput());
    EXPECT_EQ(said.trimmed(), "ended") << said.toStdString() << run.readAllStandardError().toStdString();
}

TEST(Program, TimeCartInAutoTellsTheHourThenTheMinuteAndThenPlaysTheNextCart)
{
    ASSERT_TRUE(toolsPresent());
    // A full hour has no minute file: start well clear of one.
    while (QTime::currentTime().minute() == 0 || QTime::currentTime().minute() == 59)
        QTest::qWait(1000);
    ProgramRun p;
    const QString time = p.dir.file("time/");
    QDir().mkpath(time);
    const auto tone = [&](const QString &name, int hz) {
        QProcess ff;
        ff.start(tool("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=%1:duration=1").arg(hz), "-ac", "2", time + name});
        return ff.waitForFinished(30000) && ff.exitCode() == 0;
    };
    ASSERT_TRUE(tone("hour.mp3", 300));
    ASSERT_TRUE(tone("minute.mp3", 900));
    // Every hour and minute, the hours named in lower case as another system may have written them.
    for (int h = 0; h < 24; ++h)
        ASSERT_TRUE(QFile::copy(time + "hour.mp3",
                                time + QStringLiteral("hrs%1.mp3").arg(h, 2, 10, QLatin1Char('0'))));
    for (int m = 1; m < 60; ++m)
        ASSERT_TRUE(QFile::copy(time + "minute.mp3",
                                time + QStringLiteral("MIN%1.mp3").arg(m, 2, 10, QLatin1Char('0'))));
    writeSine(p.audioDir() + "before.wav", 800, 0.5, 440.0);
    p.row(1, "before.wav", 800);
    p.page.setCell(2, PageTable::ColNumber, "2");
    p.page.setCell(2, PageTable::ColKind, "H");
    p.page.setCell(2, PageTable::ColFile, "=== TIME ===");
    p.page.setCell(2, PageTable::ColTime, "0:03");
    p.page.setCell(2, PageTable::ColTitle, "=== TIME ===");
    p.page.setCell(2, PageTable::ColLength, "3000");
    writeSine(p.audioDir() + "after.wav", 800, 0.5, 660.0);
    p.row(3, "after.wav", 800);
    // A short fade-out time: the sequence starts these short carts instead of only cueing them.
    ASSERT_TRUE(p.start("timefadeout=100\r\n", "pasta_time=" + time + "\r\n"));
    p.click(kAuto);
    p.click(kCart1);
    const QStringList plays = p.waitForPlays(2, 40000);
    p.finish();
    ASSERT_GE(plays.size(), 2) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(plays[0].contains("before.wav")) << plays[0].toStdString();
    EXPECT_TRUE(plays[1].contains("[CH1]") && plays[1].contains("after.wav")) << plays[1].toStdString();

    // One after the other on the output: the cart, the hour, the minute, the next cart.
    const auto heard = tonesHeard(p.output());
    ASSERT_GE(heard.size(), 4u);
    const double expected[] = {440, 300, 900, 660};
    const double seconds[] = {0.8, 1.0, 1.0, 0.8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].hz, expected[i], expected[i] * 0.05);
        EXPECT_NEAR(heard[i].seconds, seconds[i], 0.1);
    }
}

// TALK pressed before a cart starts: the cart comes in at the ducked level, never at full over
// the presenter, and TALK's next press brings it up.
TEST(Program, ACartStartedUnderTalkComesInDuckedAndTalkOffBringsItUp)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "long.wav", 4000);
    ASSERT_TRUE(p.start("timefademic=200\r\n"));
    p.click(kTalk);
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(1.5));
    p.click(kTalk);
    const QStringList plays = p.waitForPlays(1, 30000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();

    const std::vector<float> env = envelope(p.output());
    const auto [first, last] = loudWindows(env);
    ASSERT_LT(first + 30, last);
    for (size_t i = first + 1; i < first + 20; ++i) // its first second
        EXPECT_NEAR(env[i], 0.15f, 0.03f) << "window " << i - first;
    EXPECT_NEAR(env[last - 2], 0.5f, 0.03f); // up again before its end
}

// Repeat on a short bed, heard on the disk driver: the loop points add no silence (never two
// silent frames in a row from the first sound to the end), and off again the bed ends at its end.
TEST(Program, RepeatLoopsABedWithoutSilenceAtTheLoopPoints)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "bed.wav", 1020); // ends between two 50 ms monitor ticks
    ASSERT_TRUE(p.start());
    p.click(kRepeat1);
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(3.5)); // three loop points
    p.click(kRepeat1);
    const QStringList plays = p.waitForPlays(1, 30000);
    p.finish();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();
    EXPECT_TRUE(plays[0].contains(" L ") && plays[0].contains("bed.wav")) << plays[0].toStdString();

    const std::vector<float> s = p.output();
    size_t first = 0, last = 0;
    for (size_t i = 0; i < s.size() / 2; ++i) {
        if (s[2 * i] != 0.0f) {
            first = first == 0 ? i : first;
            last = i;
        }
    }
    ASSERT_GT(last, first);
    int run = 0, longest = 0;
    for (size_t i = first; i <= last; ++i) {
        run = s[2 * i] == 0.0f ? run + 1 : 0; // the sine is exactly 0 only at the start of each pass
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 1);
    // Whole passes of 1.02 s, however many the clicks let through.
    const double passes = (last - first + 1) / 44100.0 / 1.02;
    EXPECT_GE(passes, 3.9);
    EXPECT_NEAR(passes, std::round(passes), 0.01);
}

namespace
{

// The time folder the announcement reads: every hour 300 Hz, every minute 1000 Hz, a second each.
::testing::AssertionResult timeFolder(const QString &time)
{
    QDir().mkpath(time);
    for (const auto &[name, hz] : {std::pair{"hour.mp3", 300}, std::pair{"minute.mp3", 1000}}) {
        QProcess ff;
        ff.start(tool("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=%1:duration=1").arg(hz), "-ac", "2", time + name});
        if (!ff.waitForFinished(30000) || ff.exitCode() != 0)
            return ::testing::AssertionFailure() << "ffmpeg: " << ff.readAllStandardError().toStdString();
    }
    for (int h = 0; h < 24; ++h) {
        QFile::copy(time + "hour.mp3", time + QStringLiteral("HRS%1.mp3").arg(h, 2, 10, QLatin1Char('0')));
        QFile::copy(time + "hour.mp3", time + QStringLiteral("HRS%1_O.mp3").arg(h, 2, 10, QLatin1Char('0')));
    }
    for (int m = 1; m < 60; ++m)
        QFile::copy(time + "minute.mp3", time + QStringLiteral("MIN%1.mp3").arg(m, 2, 10, QLatin1Char('0')));
    return ::testing::AssertionSuccess();
}

void timeCartRow(PageTable &page, int n)
{
    page.setCell(n, PageTable::ColNumber, QString::number(n));
    page.setCell(n, PageTable::ColKind, "H");
    page.setCell(n, PageTable::ColFile, "=== TIME ===");
    page.setCell(n, PageTable::ColTime, "0:03");
    page.setCell(n, PageTable::ColTitle, "=== TIME ===");
    page.setCell(n, PageTable::ColLength, "3000");
}

// Seconds of the day of "hh:mm:ss".
int secondsOf(const QString &hms)
{
    const QTime t = QTime::fromString(hms, "hh:mm:ss");
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
}

} // namespace

// A studio's running order under AUTO, MIX and FADE: time checks in a row, after a cart shorter
// than the mix time, before a cart shorter than the fade-out, at a cart's mix point; the
// sequence stops at the empty slot. Every cart is heard once and in order, the time is told,
// and the station is never silent for more than 1.5 s.
TEST(Program, AutoMixFadeRunningOrderWithTimeCartsNeverGoesSilent)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    ASSERT_TRUE(timeFolder(p.dir.file("time/")));
    struct Cart {
        int slot, ms;
        double hz;
    } const carts[] = {{1, 8000, 440}, {2, 1500, 550}, {5, 2000, 660}, {6, 6000, 770}, {8, 3000, 880}};
    for (const Cart &c : carts) {
        const QString name = QStringLiteral("cart%1.wav").arg(c.slot);
        writeSine(p.audioDir() + name, c.ms, 0.5, c.hz);
        p.row(c.slot, name, c.ms);
    }
    for (int n : {3, 4, 7})
        timeCartRow(p.page, n);
    ASSERT_TRUE(
        p.start("Mix=1\r\nFade=1\r\ntime_mix=3000\r\ntimefadeout=4000\r\ntimefadein=300\r\nstopblank=1\r\n",
                "pasta_time=" + p.dir.file("time/") + "\r\n"));
    p.click(kAuto);
    p.click(kCart1);
    const QStringList plays = p.waitForPlays(5, 60000);
    ASSERT_TRUE(p.waitForOutput(1.0));
    p.finish();
    ASSERT_EQ(plays.size(), 5) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    for (const Cart &c : carts) // the lines come in the order of the ends
        EXPECT_EQ(plays.filter(QStringLiteral("] cart%1.wav").arg(c.slot)).size(), 1)
            << p.log().toStdString();

    const std::vector<float> out = p.output();
    // Each cart heard in one stretch, in page order.
    size_t lastEnd = 0, previousStart = 0;
    for (const Cart &c : carts) {
        SCOPED_TRACE(c.hz);
        const auto stretches = heardStretches(strengthOf(out, c.hz));
        ASSERT_EQ(stretches.size(), 1u);
        EXPECT_GT(stretches[0].first, previousStart);
        previousStart = stretches[0].first;
        lastEnd = std::max(lastEnd, stretches[0].second);
    }
    // The time told twice: after the short cart and at the 6 s cart's mix point, hour then minute.
    const auto hours = heardStretches(strengthOf(out, 300), 0.02);
    const auto minutes = heardStretches(strengthOf(out, 1000), 0.02);
    ASSERT_EQ(hours.size(), 2u);
    ASSERT_EQ(minutes.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(hours[i].first, minutes[i].first);
    // Never more than 1.5 s of silence from the first sound to the last cart's end.
    const std::vector<float> env = envelope(out);
    size_t first = 0;
    while (first < env.size() && env[first] < 0.01f)
        ++first;
    int quiet = 0, longest = 0;
    for (size_t i = first; i <= lastEnd && i < env.size(); ++i) {
        quiet = env[i] < 0.01f ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    EXPECT_LE(longest * 0.05, 1.5);
}

// Under AUTO and MIX the operator stops the cart just mixed in (the wrong one came in): the cart
// after it comes in at once, and the station is never silent past the outgoing cart's end.
TEST(Program, StopOfTheCartMixedInUnderAutoPassesOnWithoutSilence)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    struct Cart {
        int slot, ms;
        double hz;
    } const carts[] = {{1, 8000, 440}, {2, 10000, 660}, {3, 4000, 880}};
    for (const Cart &c : carts) {
        const QString name = QStringLiteral("cart%1.wav").arg(c.slot);
        writeSine(p.audioDir() + name, c.ms, 0.5, c.hz);
        p.row(c.slot, name, c.ms);
    }
    // The sequence halts at the empty slot after cart 3.
    ASSERT_TRUE(p.start("Mix=1\r\ntime_mix=3000\r\nstopblank=1\r\n"));
    p.click(kAuto);
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(6.5)); // cart 2 came in at 5 s, cart 1 plays to 8 s
    p.click(kStop2);
    const QStringList plays = p.waitForPlays(3, 40000);
    p.finish();
    ASSERT_EQ(plays.size(), 3) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    // In the order of their ends: the stopped cart, the outgoing one, the cart after the stopped one.
    EXPECT_TRUE(plays[0].contains("[CH2]") && plays[0].contains("cart2.wav")) << plays[0].toStdString();
    EXPECT_TRUE(plays[1].contains("[CH1]") && plays[1].contains("cart1.wav")) << plays[1].toStdString();
    EXPECT_TRUE(plays[2].contains("[CH2]") && plays[2].contains("cart3.wav")) << plays[2].toStdString();

    const std::vector<float> out = p.output();
    const auto one = heardStretches(strengthOf(out, 440));
    const auto two = heardStretches(strengthOf(out, 660));
    const auto three = heardStretches(strengthOf(out, 880));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_LT(two[0].second, one[0].second);      // stopped while cart 1 still played
    EXPECT_LE(three[0].first, one[0].second + 1); // cart 3 heard by cart 1's end
    EXPECT_NEAR((three[0].second - three[0].first + 1) * 0.05, 4.0, 0.15); // and whole
    // No silence longer than a monitor tick from cart 1's end to cart 3's.
    size_t run = 0, longest = 0;
    for (size_t f = one[0].second * 2205; f < (three[0].second + 1) * 2205 && 2 * f < out.size(); ++f) {
        run = std::fabs(out[2 * f]) < 1e-4f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2205u) << "silent frames in a row";
}

// Play2=Stop1 with a video on channel 1: a cart clicked for channel 2 closes the video (picture
// and sound), plays to its end, and both are logged with their true times.
TEST(Program, Play2Stop1OverAVideoClosesItAndTheClickedCartPlaysToItsEnd)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    ASSERT_TRUE(vtest::makeClip(p.audioDir() + "clip.mp4", 320, 240, 8.0));
    p.row(1, "clip.mp4", 8000);
    writeSine(p.audioDir() + "after.wav", 2000, 0.5, 660.0);
    p.row(2, "after.wav", 2000);
    ASSERT_TRUE(p.start());
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(2.0));
    p.clickThrough(kCart2);
    const QStringList plays = p.waitForPlays(1, 30000);
    ASSERT_TRUE(p.waitForOutput(1.0));
    const bool videoGone = p.waitForWindow("Zorvant2 - clip.mp4", false);
    p.finish();
    EXPECT_TRUE(videoGone);
    QString video;
    for (const QString &l : p.log().split("\r\n", Qt::SkipEmptyParts))
        if (l.startsWith("CH1v - "))
            video = l;
    ASSERT_FALSE(video.isEmpty()) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    ASSERT_EQ(plays.size(), 1) << p.log().toStdString();
    EXPECT_TRUE(plays[0].contains("[CH2]") && plays[0].contains("after.wav")) << plays[0].toStdString();

    // The video ended when the cart started; the cart played its 2 s.
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    QStringList v, a;
    for (auto it = time.globalMatch(video); it.hasNext();)
        v << it.next().captured(0);
    for (auto it = time.globalMatch(plays[0]); it.hasNext();)
        a << it.next().captured(0);
    ASSERT_EQ(v.size(), 2) << video.toStdString();    // start, end
    ASSERT_EQ(a.size(), 3) << plays[0].toStdString(); // open, play, end
    EXPECT_NEAR(secondsOf(v[1]) - secondsOf(v[0]), 2, 1) << video.toStdString();
    EXPECT_NEAR(secondsOf(v[1]), secondsOf(a[1]), 1);
    EXPECT_NEAR(secondsOf(a[2]) - secondsOf(a[1]), 2, 1) << plays[0].toStdString();

    // On the output: the clip's 440 Hz stops where the cart's 660 Hz starts, which is heard whole.
    const std::vector<float> out = p.output();
    const auto clip = heardStretches(strengthOf(out, 440), 0.02);
    const auto cart = heardStretches(strengthOf(out, 660));
    ASSERT_EQ(clip.size(), 1u);
    ASSERT_EQ(cart.size(), 1u);
    EXPECT_LE(clip[0].second, cart[0].first + 2);
    EXPECT_NEAR((cart[0].second - cart[0].first + 1) * 0.05, 2.0, 0.15);
}

// Duration ticked over a folder of playlists named like media whose entries are named pipes: the
// probes refuse them, and Exit then Yes ends the process (no worker may keep it alive, nor its
// single-instance socket).
TEST(Program, ExitEndsTheProgramAfterTheListProbedPlaylistsOfPipes)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    QStringList pipes;
    zvtest::makeHostileMedia(p.audioDir(), pipes);
    p.cart(1, "tone.wav", 1000);
    ASSERT_TRUE(p.start("diretorio=" + p.audioDir() + "\r\n"));
    p.click(kDuration);
    // By the program's own sound clock: the list has had its probes started.
    ASSERT_TRUE(p.waitForOutput(0.5));
    p.click(kExit);
    const bool asked = p.waitForWindow("Confirm");
    p.xdotool({"key", "Return"});
    const bool ended = QTest::qWaitFor([&] { return p.programEnded(); }, 20000);
    if (!ended)
        zvtest::returnsWithin([] {}, 0, pipes); // frees a stuck worker so the run can be ended
    p.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ended) << p.run.readAllStandardError().toStdString();
    // Its last log line was written on the way out.
    EXPECT_TRUE(p.log().contains("=== END: ")) << p.log().toStdString();
}

TEST(Program, EndSignalEndsAsExitDoesWithTheCartOnAirLoggedAndTheSettingsSaved)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "long.wav", 30000);
    ASSERT_TRUE(p.start());
    const QString ini = p.settingsPath();
    ASSERT_FALSE(zvtest::readFile(ini).contains("stopblank=")); // written only at the end
    p.click(kCart1);
    ASSERT_TRUE(p.waitForSound());
    ASSERT_TRUE(p.waitForOutput(2.0));
    const QString pid = p.xdotool({"getwindowpid", p.window}).trimmed();
    ASSERT_GT(pid.toInt(), 0) << pid.toStdString();
    const QTime sent = QTime::currentTime();
    ASSERT_EQ(::kill(pid.toInt(), SIGTERM), 0);
    // It ends by itself, without a question (gone, or left for its parent to collect).
    const bool ended = QTest::qWaitFor(
        [&] {
            QFile stat("/proc/" + pid + "/stat");
            return !stat.open(QIODevice::ReadOnly) ||
                   QString::fromLatin1(stat.readAll()).section(") ", 1).startsWith('Z');
        },
        30000);
    p.finish();
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM";
    const QString log = p.log();
    const QStringList lines = log.split("\r\n", Qt::SkipEmptyParts);
    const auto played = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains("[CH1]") && l.contains("long.wav");
    });
    ASSERT_NE(played, lines.end()) << log.toStdString();
    // "open [CH1] - play - end - [duration] title": the end is when the signal came, not the
    // cart's own end 30 s on.
    const QStringList parts = played->split(" - ");
    ASSERT_GE(parts.size(), 4) << played->toStdString();
    const QTime end = QTime::fromString(parts[2].trimmed(), "hh:mm:ss");
    ASSERT_TRUE(end.isValid()) << played->toStdString();
    EXPECT_LE(std::abs(sent.secsTo(end)), 3) << played->toStdString();
    const auto endLine =
        std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("=== END"); });
    EXPECT_TRUE(endLine != lines.end() && endLine > played) << log.toStdString();
    EXPECT_TRUE(zvtest::readFile(ini).contains("stopblank=")) << "the settings were not saved";
}

// Exit with a settings file that cannot be written: the END line is written and the devices let
// go, and the message stays up until it is answered, however long that takes; then the program
// ends, the file as it was and no temporary left beside it.
TEST(Program, ExitWithAReadOnlySettingsFileWritesTheEndLineAndKeepsItsMessageUpUntilAnswered)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "tone.wav", 1000);
    ASSERT_TRUE(p.start());
    const QString folder = p.dir.file("config/Dravonel/Zorvant2/");
    const QByteArray settings = zvtest::readFile(folder + "zorvant2.ini");
    ASSERT_TRUE(
        QFile::setPermissions(folder + "zorvant2.ini", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    p.click(kExit);
    const bool asked = p.waitForWindow("Confirm");
    p.xdotool({"key", "Return"});
    const bool told = p.waitForWindow("Error");
    const QString logWhileTold = p.log();
    // Still up (and the program alive) well past the bound the teardown's workers get.
    const bool endedUnanswered = QTest::qWaitFor([&] { return p.programEnded(); }, 4000);
    const bool stillTold = p.waitForWindow("Error");
    p.xdotool({"key", "Return"});
    const bool ended = QTest::qWaitFor([&] { return p.programEnded(); }, 20000);
    p.finish();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(told) << p.run.readAllStandardError().toStdString();
    EXPECT_TRUE(logWhileTold.contains("=== END: ")) << logWhileTold.toStdString();
    EXPECT_FALSE(endedUnanswered);
    EXPECT_TRUE(stillTold);
    EXPECT_TRUE(ended);
    EXPECT_EQ(zvtest::readFile(folder + "zorvant2.ini"), settings);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"zorvant2.ini", "zorvant2.lock"}));
}

// A shutdown signal while a start-up message is up (page 1's file cannot be opened, before the
// main window is shown) ends the program as Exit does: the START line gets its END line and the
// settings are saved; the main window never shows.
TEST(Program, EndSignalDuringAStartUpMessageEndsTheProgramWithTheEndLine)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    ASSERT_TRUE(p.start("page1=" + p.dir.file("gone.rot") + "\r\n", {}, "Error"));
    const QString ini = p.settingsPath();
    ASSERT_FALSE(zvtest::readFile(ini).contains("stopblank=")); // written only at the end
    const bool mainShown =
        !p.xdotool({"search", "--onlyvisible", "--name", "Zorvant2 - v"}).trimmed().isEmpty();
    ASSERT_EQ(::kill(pid_t(p.pid), SIGTERM), 0);
    const bool ended = QTest::qWaitFor([&] { return p.programEnded(); }, 20000);
    p.finish();
    EXPECT_FALSE(mainShown);
    ASSERT_TRUE(ended) << "the program ran on after SIGTERM";
    const QString log = p.log();
    EXPECT_TRUE(log.contains("=== START: ")) << log.toStdString();
    EXPECT_GT(log.indexOf("=== END: "), log.indexOf("=== START: ")) << log.toStdString();
    EXPECT_TRUE(zvtest::readFile(ini).contains("stopblank=")) << "the settings were not saved";
}

// One copy per settings file whatever the runtime folder: a second start on the same settings
// from another runtime folder hands over to the first and ends without a window; with the first
// frozen it gets no answer and says so, in a box and on stderr, and ends once that is answered.
TEST(Program, ASecondStartFromAnotherRuntimeFolderFindsTheFirstAndAFrozenFirstIsTold)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    ASSERT_TRUE(p.start());
    const QString runtime = p.dir.file("runtime2");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = p.displayEnvironment();
    env.insert("XDG_CONFIG_HOME", p.dir.file("config"));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    const auto mainWindows = [&] {
        return p.xdotool({"search", "--onlyvisible", "--name", "Zorvant2 - v"})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(zvtest::programDir() + "/zorvant2");
    const bool secondEnded = second.waitForFinished(30000);
    const int windowsAfterSecond = mainWindows();

    ASSERT_EQ(::kill(pid_t(p.pid), SIGSTOP), 0);
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(zvtest::programDir() + "/zorvant2");
    QByteArray said;
    const bool saysSo = QTest::qWaitFor(
        [&] {
            said += third.readAllStandardError();
            return said.contains("Zorvant2 is running but not answering");
        },
        30000);
    const bool boxShown = p.waitForWindow("Error");
    const QString box = p.xdotool({"search", "--onlyvisible", "--name", "^Error$"}).trimmed();
    p.xdotool({"windowfocus", "--sync", box});
    p.xdotool({"key", "Return"});
    const bool thirdEnded = third.waitForFinished(30000);
    ::kill(pid_t(p.pid), SIGCONT);
    if (!thirdEnded)
        third.kill();
    p.finish();

    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(windowsAfterSecond, 1);
    EXPECT_TRUE(saysSo) << said.toStdString();
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(thirdEnded);
    EXPECT_EQ(third.exitCode(), 1);
}

// A picture reached by AUTO shows and the cart after it starts at once: within one monitor tick
// of the end of the cart before, or over its fade at the mix point; no quiet window between
// (nothing below -20 dB of the carts' level). The picture stays on screen.
TEST(Program, APictureReachedByAutoLetsTheNextCartStartAtOnce)
{
    ASSERT_TRUE(toolsPresent());
    const struct {
        const char *name;
        const char *config;
    } runs[] = {
        {"AUTO", ""},
        {"AUTO, MIX and FADE", "Mix=1\r\nFade=1\r\ntime_mix=1000\r\ntimefadeout=1000\r\ntimefadein=0\r\n"},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        ProgramRun p;
        writeSine(p.audioDir() + "before.wav", 3000, 0.5, 440.0);
        p.row(1, "before.wav", 3000);
        ASSERT_TRUE(vtest::makePicture(p.audioDir() + "logo.png", 320, 240));
        p.row(2, "logo.png", 0);
        writeSine(p.audioDir() + "after.wav", 2000, 0.5, 660.0);
        p.row(3, "after.wav", 2000);
        ASSERT_TRUE(p.start(QString::fromLatin1(r.config) + "stopblank=1\r\n"));
        p.click(kAuto);
        p.click(kCart1);
        const QStringList plays = p.waitForPlays(2, 30000);
        const bool shown = p.waitForWindow("Zorvant2 - logo.png");
        ASSERT_TRUE(p.waitForOutput(0.3));
        p.finish();
        ASSERT_EQ(plays.size(), 2) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
        EXPECT_TRUE(shown);

        const std::vector<float> out = p.output();
        const auto before = heardStretches(strengthOf(out, 440));
        const auto after = heardStretches(strengthOf(out, 660));
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_LE(after[0].first, before[0].second + 2); // at most one 50 ms window between
        const std::vector<float> env = envelope(out);
        int quiet = 0, longest = 0;
        for (size_t i = before[0].first; i <= after[0].second && i < env.size(); ++i) {
            quiet = env[i] < 0.05f ? quiet + 1 : 0;
            longest = std::max(longest, quiet);
        }
        EXPECT_LE(longest, 1);
    }
}

// A video on air when the program ends, by Exit or by a shutdown signal: its line ends then.
TEST(Program, AVideoOnAirAtExitOrAnEndSignalIsLogged)
{
    ASSERT_TRUE(toolsPresent());
    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit ? "Exit" : "SIGTERM");
        ProgramRun p;
        ASSERT_TRUE(vtest::makeClip(p.audioDir() + "clip.mp4", 320, 240, 20.0));
        p.row(1, "clip.mp4", 20000);
        ASSERT_TRUE(p.start());
        p.click(kCart1);
        ASSERT_TRUE(p.waitForSound());
        ASSERT_TRUE(p.waitForOutput(2.0));
        const QTime sent = QTime::currentTime();
        bool asked = true;
        if (byExit) {
            p.clickThrough(kExit);
            asked = p.waitForWindow("Confirm");
            p.xdotool({"key", "Return"});
        } else {
            ASSERT_EQ(::kill(pid_t(p.pid), SIGTERM), 0);
        }
        const bool ended = QTest::qWaitFor([&] { return p.programEnded(); }, 30000);
        p.finish();
        EXPECT_TRUE(asked);
        ASSERT_TRUE(ended) << p.run.readAllStandardError().toStdString();
        const QStringList lines = p.log().split("\r\n", Qt::SkipEmptyParts);
        const auto video = std::find_if(lines.begin(), lines.end(),
                                        [](const QString &l) { return l.startsWith("CH1v - "); });
        ASSERT_NE(video, lines.end()) << p.log().toStdString();
        EXPECT_TRUE(video->contains("clip.mp4")) << video->toStdString();
        // "CH1v - start - end - [duration] title": the end is when the program was told to end.
        const QStringList parts = video->split(" - ");
        ASSERT_GE(parts.size(), 3) << video->toStdString();
        const QTime end = QTime::fromString(parts[2].trimmed(), "hh:mm:ss");
        ASSERT_TRUE(end.isValid()) << video->toStdString();
        EXPECT_LE(std::abs(sent.secsTo(end)), 3) << video->toStdString();
        const auto endLine = std::find_if(lines.begin(), lines.end(),
                                          [](const QString &l) { return l.startsWith("=== END"); });
        EXPECT_TRUE(endLine != lines.end() && endLine > video) << p.log().toStdString();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("CH1v"); }),
            1);
    }
}
