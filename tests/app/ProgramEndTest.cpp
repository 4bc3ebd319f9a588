// The end of a run and the settings file as the program block builds them (app::Program): the
// teardown's own work is done whatever the disk says, and a settings file that cannot be read is
// told and left alone.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "settings/Pgglobal.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace
{

QString settingsFile()
{
    return platform::dataFolder() + "zorvant2.ini";
}

// What the logs folder holds, all day files together.
QString logText(const QString &folder)
{
    QString text;
    for (const QFileInfo &f : QDir(folder).entryInfoList({"*.txt"}, QDir::Files))
        text += QString::fromLatin1(zvtest::readFile(f.filePath()));
    return text;
}

} // namespace

// A settings save that fails (a read-only file) neither stops the END line nor replaces the file:
// at Exit it is told in a box, once the END line is on disk; at a shutdown signal nobody may be
// there to answer, so it goes to stderr and the play log, before the END line.
TEST(ProgramEnd, AFailedSettingsSaveIsToldAndTheEndLineIsWrittenAnyway)
{
    using End = app::Program::End;
    for (const End end : {End::Exit, End::Signal}) {
        SCOPED_TRACE(end == End::Exit ? "Exit" : "signal");
        zvtest::TempDir dir;
        ASSERT_TRUE(platform::ensureDataFolder());
        const QByteArray settings =
            "[Config]\r\npri_vez=0\r\n[Files]\r\nrec_log=1\r\nlogs=" + QFile::encodeName(dir.file("logs")) +
            "\r\n";
        zvtest::writeFile(settingsFile(), settings);
        QDir().mkpath(dir.file("logs"));

        Pgglobal g;
        g.libera_inicio = true;
        zvtest::RecordingMessages msgs;
        platform::ManualClock clock;
        app::Program program(g, msgs, clock);
        ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join("\n").toStdString();
        ASSERT_TRUE(QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QString logWhileAsked;
        msgs.whileModal = [&] { logWhileAsked = logText(dir.file("logs")); };
        testing::internal::CaptureStderr();
        program.shutdown(end);
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());

        const QString log = logText(dir.file("logs"));
        EXPECT_TRUE(log.contains("=== END: ")) << log.toStdString();
        if (end == End::Exit) {
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_TRUE(msgs.shown[0].text.contains(settingsFile())) << msgs.shown[0].text.toStdString();
            EXPECT_TRUE(logWhileAsked.contains("=== END: ")) << "the END line waited for the answer";
            EXPECT_FALSE(log.contains("settings not saved"));
        } else {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join("\n").toStdString();
            EXPECT_TRUE(said.contains(settingsFile())) << said.toStdString();
            const qsizetype told = log.indexOf(" - settings not saved: ");
            EXPECT_GE(told, 0) << log.toStdString();
            EXPECT_TRUE(
                log.section(" - settings not saved: ", 1).section("\r\n", 0, 0).contains(settingsFile()));
            EXPECT_LT(told, log.indexOf("=== END: "));
        }
        EXPECT_EQ(zvtest::readFile(settingsFile()), settings);
        EXPECT_EQ(QDir(platform::dataFolder()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"zorvant2.ini"});
        QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A settings file that is there but cannot be read is told, by name and cause, while the program
// is built (before any window, the first-run dialog included, is shown); the start goes on with
// the defaults and the file is never replaced, not even by the save at the end.
TEST(ProgramEnd, AnUnreadableSettingsFileIsToldByNameAndCauseAndNeverReplaced)
{
    zvtest::Watchdog watchdog(60000, "a settings file that is a pipe");
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        const char *cause;
    };
    const Case cases[] = {
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, "it is a folder"},
        {"a named pipe", [](const QString &p) { zvtest::makeFifo(p); }, "it is not a regular file"},
        {"too large", [](const QString &p) { zvtest::makeSparseFile(p, 2 << 20); },
         "it is larger than 1048576 bytes"},
        {"a link to itself", [](const QString &p) { QFile::link(p, p); },
         "too many levels of symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::ensureDataFolder());
        const QString path = settingsFile();
        c.make(path);
        const QFileInfo before(path);
        {
            Pgglobal g;
            g.libera_inicio = true;
            zvtest::RecordingMessages msgs;
            platform::ManualClock clock;
            app::Program program(g, msgs, clock);
            ASSERT_FALSE(msgs.shown.isEmpty());
            const QString told = msgs.shown[0].text;
            EXPECT_TRUE(told.contains(path) && told.contains(c.cause)) << told.toStdString();
            EXPECT_TRUE(g.pri_vez); // the defaults: the first-run dialog comes next
        }
        const QFileInfo after(path);
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}
