// The real program under Xvfb with the SDL disk driver: a cart clicked with xdotool is heard in
// the disk output and written to the day's play log.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "ChannelFakes.h"
#include "cartplayer/PageFile.h"
#include "cartplayer/PageTable.h"
#include "cartplayer/TimeFormats.h"

using namespace chtest;

namespace {

// Where cart 1's button sits on a 1280 x 720 screen, the window at 0,0 in its design size.
constexpr int kCart1X = 130;
constexpr int kCart1Y = 180;

// QStandardPaths::findExecutable returns an empty string when the tool is not on the PATH.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

}  // namespace

TEST(Program, PlaysAClickedCartOnTheDiskDriverAndLogsIt)
{
    // Oracle tools: the test fails without them.
    ASSERT_FALSE(tool("xvfb-run").isEmpty()) << "xvfb-run missing (scripts/setup installs it)";
    ASSERT_FALSE(tool("xdotool").isEmpty()) << "xdotool missing (scripts/setup installs it)";
    const QString program = zvtest::programDir() + "/zorvant2";
    ASSERT_TRUE(QFile::exists(program));

    zvtest::TempDir dir;
    const QString audioDir = dir.file("audio/");
    const QString logs = dir.file("logs");
    const QString config = dir.file("config");
    const QString runtime = dir.file("runtime");
    // XDG_RUNTIME_DIR is made private to its owner, with read, write and execute for the owner
    // only.
    QDir().mkpath(audioDir);
    QDir().mkpath(logs);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The tone lasts 1500 ms, has amplitude 0.5 and frequency 440 Hz, the three values checked in
    // the disk output at the end.
    writeSine(audioDir + "tone.wav", 1500, 0.5, 440.0);

    PageTable page;
    // Row 1 of the page describes cart 1. The page is saved to page.rot, which the ini's page1 key
    // points to.
    page.setCell(1, PageTable::ColNumero, "1");
    page.setCell(1, PageTable::ColTipo, "M");
    page.setCell(1, PageTable::ColArquivo, "tone.wav");
    page.setCell(1, PageTable::ColTempo, DurtoStr(1500));
    page.setCell(1, PageTable::ColCor, QString::number(0xEBEBEB));
    page.setCell(1, PageTable::ColDuracao, formatDuracao(1500));
    page.setCell(1, PageTable::ColDiretorio, audioDir);
    zvtest::writeFile(dir.file("page.rot"), writePageFile(page));

    // The ini uses CRLF line ends. It names the logs folder, sets rec_log=1 and places a 1280-wide
    // window at 0,0, which the click coordinates rely on.
    const QString ini = QStringLiteral(
                            "[Config]\r\npri_vez=0\r\nCanal 1=1\r\nCanal 2=1\r\nCanal 3=1\r\nCue=1\r\nMix=0\r\n"
                            "Fade=0\r\nstop_and_play=1\r\npage1=%1\r\n[Files]\r\nlogs=%2\r\nrec_log=1\r\n"
                            "[Size]\r\nwidth=1280\r\nheight=645\r\nleft=0\r\ntop=0\r\nwidth_P1L=736\r\n")
                            .arg(dir.file("page.rot"), logs);
    // The file goes under the folder that XDG_CONFIG_HOME names below, so the program reads it as
    // its settings.
    zvtest::writeFile(config + "/Dravonel/Zorvant2/zorvant2.ini", ini.toUtf8());

    // The script starts the program, waits for its window, clicks cart 1 and keeps the program
    // running until the test writes a line to it.
    const QString script = dir.file("run.sh");
    zvtest::writeFile(script, QStringLiteral("#!/bin/sh\n"
                                             "\"%1\" &\n"
                                             "pid=$!\n"
                                             "xdotool search --sync --onlyvisible --name 'Zorvant2 - v' >/dev/null\n"
                                             "xdotool mousemove %2 %3 click 1\n"
                                             "echo clicked\n"
                                             "read answer\n"
                                             "kill -KILL $pid\n"
                                             "wait $pid\n"
                                             "echo ended\n")
                                  .arg(program)
                                  .arg(kCart1X)
                                  .arg(kCart1Y)
                                  .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime);
    // With SDL's disk driver, the mixed output goes to out.raw instead of a sound device.
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", dir.file("out.raw"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Any inherited sanitizer options are dropped and only leak detection is turned off.
    env.remove("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    run.setProcessEnvironment(env);
    // -a picks a free display number, and -s gives the server the 1280x720 screen that kCart1X and
    // kCart1Y assume.
    run.start(tool("xvfb-run"), {"-a", "-s", "-screen 0 1280x720x24", script});
    ASSERT_TRUE(run.waitForStarted());
    // The wait result is not asserted. Both a click and an early exit move on, and the log check
    // decides the outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.readAllStandardOutput().contains("clicked") || run.state() == QProcess::NotRunning; }, 60000));

    // The day's log is named by today's date as MMddyyyy; for example, 5 March 2024 gives
    // "03052024.txt".
    const QString logFile = logs + "/" + QDate::currentDate().toString("MMddyyyy") + ".txt";
    const bool logged = QTest::qWaitFor(
        [&] {
            QFile f(logFile);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("tone.wav");
        },
        20000);
    // The written line releases the script's read, which kills the program. The check on logged
    // comes only after this, so a failing assert does not leave the program and the X server
    // running.
    run.write("done\n");
    run.closeWriteChannel();
    if (!run.waitForFinished(20000))
        run.kill();
    ASSERT_TRUE(logged) << run.readAllStandardError().toStdString();

    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only lines tagged [CH1] count as plays, and the single click must produce exactly one.
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QStringList plays;
    for (const QString &l : lines)
        if (l.contains("[CH1]"))
            plays << l;
    ASSERT_EQ(plays.size(), 1) << lines.join('\n').toStdString();
    // The 1500 ms tone appears as "[00:01]".
    EXPECT_TRUE(plays[0].contains(" - [00:01] tone.wav")) << plays[0].toStdString();
    EXPECT_TRUE(lines.join('\n').contains("=== START: "));

    // The disk output: float stereo at 44100 Hz; the cart's 440 Hz at half scale is in it.
    QFile raw(dir.file("out.raw"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Samples are read as interleaved floats. Stepping by 2 reads only the first channel, and
    // first and last mark where it rises above 0.05.
    const auto *s = reinterpret_cast<const float *>(bytes.constData());
    const qsizetype n = bytes.size() / 4;
    float p = 0;
    qsizetype first = -1, last = -1, crossings = 0;
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        p = std::max(p, std::fabs(s[i]));
        if (std::fabs(s[i]) > 0.05f) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Sign changes are counted between successive samples of the same channel. Each cycle crosses
    // twice, so 1.5 s at 440 Hz gives about 1320 crossings.
    for (qsizetype i = first; first >= 0 && i + 2 < last; i += 2)
        crossings += (s[i] < 0) != (s[i + 2] < 0);
    EXPECT_NEAR(p, 0.5f, 0.02f);
    ASSERT_GE(first, 0);
    // Indices count floats, two per frame: 132,300 floats is 66,150 frames, which is 1.5 s at
    // 44100 Hz.
    const double secs = (last - first) / 2.0 / 44100.0;
    EXPECT_NEAR(secs, 1.5, 0.1);
    EXPECT_NEAR(crossings / 2.0 / secs, 440.0, 10.0);
}
