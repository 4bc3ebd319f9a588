#pragma once
// The real program started under Xvfb with SDL's disk driver, in a settings folder and runtime
// folder of its own, with page 1 prepared: a test clicks with xdotool and waits on what the
// program does (its window, its sound output, its play log), then reads what was heard.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pages/PageFile.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "support/PcmWav.h"
#include "support/testsupport.h"

namespace zvtest
{

// The size the settings below give the window on a 1280 x 720 screen; a test's click points are
// for it.
constexpr QSize kWindowSize(1280, 645);

// Where controls sit inside the window at kWindowSize; clicks go to these points of the window
// itself, wherever it was placed.
namespace at
{
constexpr QPoint kCart1(130, 180);
constexpr QPoint kCart2(130, 215);
constexpr QPoint kAuto(323, 106); // the AUTO box
constexpr QPoint kPause1(282, 131);
constexpr QPoint kStop2(560, 131);
constexpr QPoint kTalk(773, 455);
constexpr QPoint kStep1(378, 131); // forward 5 s
constexpr QPoint kRepeat1(472, 131);
constexpr QPoint kCue(773, 547);   // the pre-listen mode
constexpr QPoint kPanel1(18, 172); // cart 1's number panel
constexpr QPoint kExit(22, 20);
constexpr QPoint kDuration(1175, 234); // the browser's Duration box
constexpr QPoint kListRow1(900, 342);  // the first entry after ".." in the file list
} // namespace at

inline QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Every day file of the logs folder, oldest first: a run that crosses midnight writes to two.
inline QString dayLogs(const QString &folder)
{
    QMap<QDate, QString> byDate;
    for (const QFileInfo &f : QDir(folder).entryInfoList({"*.txt"}, QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            byDate.insert(QDate::fromString(f.completeBaseName(), "MMddyyyy"),
                          QString::fromLatin1(file.readAll()));
    }
    return QStringList(byDate.values()).join(QString());
}

// A prepared settings folder and page 1, the program started under Xvfb; the test clicks with
// xdotool and waits on what the program does (its window, its sound output, its log) until
// finish().
class ProgramRun
{
public:
    ProgramRun()
    {
        QDir().mkpath(audioDir());
        QDir().mkpath(logs());
        QDir().mkpath(dir.file("runtime"));
        QFile::setPermissions(dir.file("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString audioDir() const { return dir.file("audio/"); }
    QString logs() const { return dir.file("logs"); }
    // The settings file the program reads at its start and writes at its end.
    QString settingsPath() const { return dir.file("config/Dravonel/Zorvant2/zorvant2.ini"); }
    // Cart n of page 1: a 440 Hz sine at half scale of ms milliseconds.
    void cart(int n, const QString &name, int ms)
    {
        zvtest::writeFile(audioDir() + name, zvtest::sineWav(ms, 0.5, 440.0));
        row(n, name, ms);
    }
    void row(int n, const QString &name, int ms)
    {
        page.setCell(n, pages::PageTable::ColNumber, QString::number(n));
        page.setCell(n, pages::PageTable::ColKind, "M");
        page.setCell(n, pages::PageTable::ColFile, name);
        page.setCell(n, pages::PageTable::ColTime, pages::DurtoStr(ms));
        page.setCell(n, pages::PageTable::ColColour, QString::number(0xEBEBEB));
        page.setCell(n, pages::PageTable::ColLength, pages::formatLengthCell(ms));
        page.setCell(n, pages::PageTable::ColFolder, audioDir());
    }
    // extraConfig: "key=value\r\n" lines of [Config]; they come first, so they win.
    // Cart n of page 1 made by ffmpeg in another format (the name's extension says which).
    ::testing::AssertionResult encodedCart(int n, const QString &name, int ms)
    {
        QProcess ff;
        ff.start(tool("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                  QStringLiteral("sine=frequency=440:duration=%1").arg(ms / 1000.0), "-ac",
                                  "2", audioDir() + name});
        if (!ff.waitForFinished(30000) || ff.exitCode() != 0)
            return ::testing::AssertionFailure() << "ffmpeg: " << ff.readAllStandardError().toStdString();
        row(n, name, ms);
        return ::testing::AssertionSuccess();
    }
    // Starts the program and waits for its window (or the first window of that title, a
    // message the start shows before it); a failure says why. extraFiles: "key=value\r\n" lines
    // of [Files].
    ::testing::AssertionResult start(const QString &extraConfig = {}, const QString &extraFiles = {},
                                     const QString &awaited = QStringLiteral("Zorvant2 - v"))
    {
        zvtest::writeFile(dir.file("page.rot"), pages::writePageFile(page));
        const QString ini =
            QStringLiteral(
                "[Config]\r\npri_vez=0\r\nCanal 1=1\r\nCanal 2=1\r\nCanal 3=1\r\nCue=1\r\n%3Mix=0\r\n"
                "Fade=0\r\nstop_and_play=1\r\npage1=%1\r\n[Files]\r\n%4logs=%2\r\nrec_log=1\r\n"
                "[Size]\r\nwidth=1280\r\nheight=645\r\nleft=0\r\ntop=0\r\nwidth_P1L=736\r\n")
                .arg(dir.file("page.rot"), logs(), extraConfig, extraFiles);
        zvtest::writeFile(settingsPath(), ini.toUtf8());
        const QString script = dir.file("run.sh");
        // The script says which display and window it got, then holds the program until the test
        // is done with it.
        zvtest::writeFile(
            script,
            QStringLiteral(
                "#!/bin/sh\n\"%1\" &\npid=$!\n"
                "wid=$(xdotool search --sync --onlyvisible --name '%2' | head -n 1)\n"
                "echo \"window $DISPLAY $wid $XAUTHORITY $pid\"\nread answer\nkill -KILL $pid\nwait $pid\n")
                .arg(zvtest::programDir() + "/zorvant2", awaited)
                .toUtf8());
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
        env.insert("SDL_AUDIODRIVER", "disk");
        env.insert("SDL_DISKAUDIOFILE", dir.file("out.raw"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        run.setProcessEnvironment(env);
        run.start(tool("xvfb-run"), {"-a", "-s", "-screen 0 1280x720x24", script});
        QByteArray said;
        (void)QTest::qWaitFor(
            [&] {
                said += run.readAllStandardOutput();
                return said.contains('\n') || run.state() == QProcess::NotRunning;
            },
            60000);
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (words.size() != 5 || words[0] != "window")
            return ::testing::AssertionFailure()
                   << "no window: " << said.toStdString() << run.readAllStandardError().toStdString();
        display = QString::fromLatin1(words[1]);
        window = QString::fromLatin1(words[2]);
        xauthority = QString::fromLocal8Bit(words[3]);
        pid = words[4].toLongLong();
        if (awaited != QLatin1String("Zorvant2 - v"))
            return ::testing::AssertionSuccess();
        const QString geometry = xdotool({"getwindowgeometry", "--shell", window});
        const QSize size(geometry.section("WIDTH=", 1).section('\n', 0, 0).toInt(),
                         geometry.section("HEIGHT=", 1).section('\n', 0, 0).toInt());
        if (size != kWindowSize)
            return ::testing::AssertionFailure()
                   << "window is " << size.width() << "x" << size.height() << ", the click points are for "
                   << kWindowSize.width() << "x" << kWindowSize.height();
        return ::testing::AssertionSuccess();
    }
    // The environment of a tool that works on the program's display.
    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("XAUTHORITY", xauthority);
        return env;
    }
    QString xdotool(const QStringList &args)
    {
        QProcess x;
        x.setProcessEnvironment(displayEnvironment());
        x.start(tool("xdotool"), args);
        x.waitForFinished(10000);
        return QString::fromLatin1(x.readAllStandardOutput());
    }
    // A click at a point of the window.
    void click(QPoint p)
    {
        xdotool(
            {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }
    // A click sent to the window itself at a point of it, also where another window (the video's
    // output screen) lies over that point.
    void clickThrough(QPoint p)
    {
        xdotool({"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y()), "click",
                 "--window", window, "1"});
    }
    // Frames of sound the program has put out so far (float stereo on the disk driver).
    qint64 outputFrames() const { return QFileInfo(dir.file("out.raw")).size() / 8; }
    // Waits until the program has played `seconds` more of output, by its own sound clock.
    bool waitForOutput(double seconds)
    {
        const qint64 until = outputFrames() + qint64(seconds * 44100);
        return QTest::qWaitFor([&] { return outputFrames() >= until; }, int(seconds * 1000) + 20000);
    }
    // Waits until the last 50 ms of output are heard (a cart has started), or silent again.
    bool waitForSound(bool heard = true)
    {
        return QTest::qWaitFor(
            [&] {
                QFile raw(dir.file("out.raw"));
                const qint64 bytes = 2205 * 8;
                if (!raw.open(QIODevice::ReadOnly) || raw.size() < bytes ||
                    !raw.seek(raw.size() / 8 * 8 - bytes))
                    return false;
                const QByteArray tail = raw.read(bytes);
                std::vector<float> v(size_t(tail.size() / 4));
                std::memcpy(v.data(), tail.constData(), v.size() * 4);
                return heard == std::any_of(v.begin(), v.end(), [](float x) { return std::fabs(x) > 0.05f; });
            },
            20000);
    }
    bool waitForSilence() { return waitForSound(false); }
    // Waits until a window of that exact title is shown (or, with shown false, none is).
    bool waitForWindow(const QString &title, bool shown = true)
    {
        return QTest::qWaitFor(
            [&] {
                return shown ==
                       !xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).trimmed().isEmpty();
            },
            20000);
    }
    bool screenshot(const QString &file)
    {
        QProcess x;
        x.setProcessEnvironment(displayEnvironment());
        x.start(tool("import"), {"-window", "root", file});
        return x.waitForFinished(20000) && x.exitCode() == 0;
    }
    // Waits until the day's log holds `plays` play lines of the main channels.
    QStringList waitForPlays(int plays, int timeoutMs)
    {
        QStringList found;
        (void)QTest::qWaitFor( // the caller checks what was found
            [&] {
                found.clear();
                for (const QString &l : dayLogs(logs()).split("\r\n", Qt::SkipEmptyParts))
                    if (l.contains("[CH1]") || l.contains("[CH2]"))
                        found << l;
                return found.size() >= plays || run.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
    void finish()
    {
        run.write("done\n");
        run.closeWriteChannel();
        if (!run.waitForFinished(20000))
            run.kill();
    }
    QString log() const { return dayLogs(logs()); }
    std::vector<float> output() const
    {
        QFile raw(dir.file("out.raw"));
        if (!raw.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = raw.readAll();
        std::vector<float> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.constData(), v.size() * 4);
        return v;
    }

    zvtest::TempDir dir;
    pages::PageTable page;
    QProcess run;
    QString display, window, xauthority; // of the Xvfb server the program runs on
    qint64 pid = 0;                      // the program's process
    // True once the program has ended by itself (its parent, the script, reaps it only later).
    bool programEnded() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    }
};

// The tools and the program the tests drive; the test stops at once when one is missing.
inline ::testing::AssertionResult toolsPresent()
{
    for (const char *t : {"xvfb-run", "xdotool", "xprop", "ffmpeg"})
        if (tool(t).isEmpty())
            return ::testing::AssertionFailure() << t << " missing (scripts/setup installs it)";
    if (!QFile::exists(zvtest::programDir() + "/zorvant2"))
        return ::testing::AssertionFailure() << "the program is not built";
    return ::testing::AssertionSuccess();
}

} // namespace zvtest
