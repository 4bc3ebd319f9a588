/*
 * Tests the play-log line builders and the day-file writer. The playlog functions build a line in
 * pieces: an opening piece, then a play time, a loop mark or a cue mark, and finish adds the end
 * time, duration, title and folder piece. PlayLogWriter takes a clock, a message sink and,
 * optionally, a SaveSystem and a Mode; grava_log(folder, line) adds the line with CR LF to the day
 * file named from the clock's date and returns whether it went in. Each failure is reported
 * through the sink, and the tests check the file's bytes, its encoding and those messages.
 */
#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "playout/PlayLogWriter.h"
#include "support/PinnedLocale.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

using namespace playout;

namespace
{

// Every time falls on 15 March 2024, so the writer's day file is 03152024.txt in these tests.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 15), QTime(h, m, s));
}

using zvtest::RecordingMessages;

// The log's time texts follow the locale; these tests pin a 24-hour one.
class PlayLogTest : public ::testing::Test
{
protected:
    zvtest::PinnedLocale locale_;
};

} // namespace

TEST_F(PlayLogTest, LineShapes)
{
    const QString local = playlog::localPiece("/music/spots/");
    // Pads to 110 columns so the folder piece starts at the same column; "10:00:00 [CH1] -
    // 10:00:02 - 10:03:17 - [03:15] Song" is 51 characters and gets 59 spaces. leftJustified never
    // truncates, so the 100-x title case ends up longer than 110 and has no padding.
    const auto pad = [](QString s) { return s.leftJustified(110, ' '); };

    // inicio is the line as built before it ends; the cued case puts "P " where the play time
    // goes, the loop case puts "L" before the end time, video opens with "CH2v -", and "&&" in a
    // title is written as one "&".
    struct Case {
        const char *name;
        QString inicio;
        QString title;
        QString expected;
    } cases[] = {
        {"normal", playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), false), "Song",
         pad("10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15] Song") + local},
        {"cued", playlog::cued(playlog::openingPiece(at(10, 0, 0), 2)), "Song",
         pad("10:00:00 [CH2] P  - 10:03:17 - [03:15] Song") + local},
        {"loop", playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), true), "Song",
         pad("10:00:00 [CH1] - 10:00:02 L 10:03:17 - [03:15] Song") + local},
        {"video", playlog::videoOpeningPiece(at(10, 0, 0), 2), "Clip",
         pad("CH2v - 10:00:00 - 10:03:17 - [03:15] Clip") + local},
        {"ampersands", playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), false),
         "Rock && Roll", pad("10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15] Rock & Roll") + local},
        {"eject: blank title",
         playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), false), " ",
         pad("10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15]  ") + local},
        {"long title is not cut",
         playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), false),
         QString(100, 'x'), "10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15] " + QString(100, 'x') + local},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends at 10:03:17 with duration 03:15, so only the opening piece and the title
        // differ between expected lines.
        EXPECT_EQ(playlog::finish(c.inicio, at(10, 3, 17), "03:15", c.title, local), c.expected);
    }
    // A jingle line is always CH3 and carries no duration piece; the title is put in as given.
    EXPECT_EQ(playlog::jingleLine(at(10, 0, 0), at(10, 0, 1), at(10, 0, 9), "Jingle", "/jingles/"),
              pad("10:00:00 [CH3] - 10:00:01 - 10:00:09 - Jingle") + " (/jingles/)");
    // a loop restart or a resume adds nothing more
    const QString once = playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), true);
    // The second call at 10:05:00 returns the line unchanged, keeping the first play time 10:00:02
    // and the single L.
    EXPECT_EQ(playlog::withPlayTime(once, at(10, 5, 0), true), once);
    // 110 padded columns, a space, "(FOLDER)" from index 111 to 118, and a trailing CR LF make
    // 121; the reader test chops those last two.
    EXPECT_EQ(playlog::headerLine().size(), 121);
    EXPECT_EQ(playlog::headerLine().indexOf("(FOLDER)"), 111);
}

TEST_F(PlayLogTest, DayFileAppendsAndTurnsAtMidnight)
{
    zvtest::TempDir dir;
    // One second before midnight, so the day changes within the test.
    platform::ManualClock clock(at(23, 59, 59));
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    // The start line begins with its own CR LF, so the day file opens with an empty line.
    ASSERT_TRUE(log.grava_log(dir.path(), playlog::startLine(clock.now())));
    ASSERT_TRUE(log.grava_log(dir.path(), playlog::headerLine()));
    ASSERT_TRUE(log.grava_log(dir.path(), "first"));
    // 2000 ms takes the clock to 00:00:01 on 16 March; the next lines land in 03162024.txt, so the
    // day file is taken from the clock at each call.
    clock.advance(2000);
    ASSERT_TRUE(log.grava_log(dir.path(), "after midnight"));
    ASSERT_TRUE(log.grava_log(dir.path(), playlog::endLine(clock.now())));

    const QByteArray day1 = zvtest::readFile(dir.file("03152024.txt"));
    // The start time is the clock's reading when the start line was built, not when it was
    // written.
    EXPECT_TRUE(day1.startsWith("\r\n=== START: 15/03/2024 23:59:59 ===\r\nOPEN     [CH]"));
    EXPECT_TRUE(day1.endsWith("(FOLDER)\r\n\r\nfirst\r\n"));
    EXPECT_EQ(zvtest::readFile(dir.file("03162024.txt")),
              "after midnight\r\n\r\n=== END: 16/03/2024 00:00:01 ===\r\n");
    // A day change is not something to report.
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PlayLogTest, KeepsOneEncodingPerFile)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Canção")));
    // ç and ã fit Windows-1252 as the single bytes E7 and E3, with no BOM.
    EXPECT_EQ(zvtest::readFile(dir.file("03152024.txt")), QByteArray("Can\xE7\xE3o\r\n"));
    ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Песня"))); // not in Windows-1252
    // Cyrillic does not fit Windows-1252, so the whole file is rewritten as UTF-8 with a BOM, the
    // earlier line re-encoded.
    EXPECT_EQ(zvtest::readFile(dir.file("03152024.txt")),
              QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Canção\r\nПесня\r\n").toUtf8());
    // Once UTF-8, the file stays UTF-8 even for a line that would fit Windows-1252.
    ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Canção")));
    EXPECT_TRUE(
        zvtest::readFile(dir.file("03152024.txt")).endsWith(QString::fromUtf8("Canção\r\n").toUtf8()));
}

TEST_F(PlayLogTest, UnwritableFolderIsReportedOnce)
{
    zvtest::TempDir dir;
    const QString missing = dir.file("no/such/folder");
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    // The first failure reports the day file's full path and the reason.
    EXPECT_FALSE(log.grava_log(missing, "one"));
    // The same folder failing again adds no second message.
    EXPECT_FALSE(log.grava_log(missing, "two"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0],
              "Cannot write to log file : " + missing + "/03152024.txt: Folder not found");
    // A different folder is unaffected by the first folder's failure.
    EXPECT_TRUE(log.grava_log(dir.path(), "other folder works"));

    // Once the folder works again, a new failure is told again: no line is lost unseen.
    ASSERT_TRUE(QDir().mkpath(missing));
    // Success on the folder ends its failing streak.
    EXPECT_TRUE(log.grava_log(missing, "three"));
    ASSERT_TRUE(QDir(missing).removeRecursively());
    EXPECT_FALSE(log.grava_log(missing, "four"));
    EXPECT_FALSE(log.grava_log(missing, "five"));
    // The new streak from "four" and "five" adds exactly one message, making two in all.
    EXPECT_EQ(messages.texts().size(), 2);
}

TEST_F(PlayLogTest, Utf8DayFileWithoutBomGetsUtf8Lines)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    // Written by another program in UTF-8 without a BOM: a Windows-1252 line would garble it.
    const QByteArray earlier = QString::fromUtf8("Canção\r\n").toUtf8();
    // No BOM here, yet the writer finds UTF-8 content and appends UTF-8 bytes rather than
    // Windows-1252.
    zvtest::writeFile(dir.file("03152024.txt"), earlier);
    ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Café")));
    EXPECT_EQ(zvtest::readFile(dir.file("03152024.txt")), earlier + QString::fromUtf8("Café\r\n").toUtf8());
    // UTF-16 stays UTF-16.
    zvtest::writeFile(dir.file("03152024.txt"),
                      platform::encodeText("one\r\n", platform::TextEncoding::Utf16LE));
    // The appended line is encoded to match the UTF-16LE file.
    ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Café")));
    EXPECT_EQ(platform::decodeText(zvtest::readFile(dir.file("03152024.txt"))).text,
              QString::fromUtf8("one\r\nCafé\r\n"));
    // An ASCII file taking Windows-1252 bytes that would read as UTF-8, and a UTF-16 file of odd
    // length: rewritten whole, every line reading as written.
    for (const QByteArray &before :
         {QByteArray("one\r\n"), platform::encodeText("one\r\n", platform::TextEncoding::Utf16LE) + 'x'}) {
        // For "one\r\n", the line "Ã©" in Windows-1252 gives bytes C3 A9, which a reader would
        // take as UTF-8 "é"; the odd trailing 'x' leaves the UTF-16 file with an incomplete unit.
        zvtest::writeFile(dir.file("03152024.txt"), before);
        const QString old = platform::decodeText(before).text;
        ASSERT_TRUE(log.grava_log(dir.path(), QString::fromUtf8("Ã©")));
        EXPECT_EQ(platform::decodeText(zvtest::readFile(dir.file("03152024.txt"))).text,
                  old + QString::fromUtf8("Ã©\r\n"));
    }
    // None of these encoding changes is reported.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PlayLogTest, FullDiskLeavesNoPartOfALine)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    const QByteArray earlier = "10:00:00 - [CH1] - [00:05] first.mp3\r\n";
    const QString file = dir.file("03152024.txt");
    const QString longLine = QString(200, QLatin1Char('x'));
    // At the limit nothing fits; ten bytes over it the line is cut short and taken back; a line
    // that turns the file into UTF-8 goes through the atomic save.
    for (const qint64 room : {qint64(0), qint64(10), qint64(100)}) {
        SCOPED_TRACE(room);
        zvtest::writeFile(file, earlier);
        for (const QString &line : {longLine, QString::fromUtf8("Песня ") + longLine}) {
            // Runs the lambda under a file size limit and returns its string, so the writer, sink
            // and result all come from inside the limit.
            const QString shown = zvtest::runWithFileSizeLimit(earlier.size() + room, [&] {
                RecordingMessages messages;
                PlayLogWriter log(clock, messages);
                const bool ok = log.grava_log(dir.path(), line);
                return (ok ? QStringLiteral("ok|") : QStringLiteral("failed|")) + messages.texts().join("|");
            });
            // Both the append line and the Cyrillic line (which forces a rewrite) fail with the
            // same reason.
            EXPECT_EQ(shown, "failed|Cannot write to log file : " + file + ": File too large");
            // No fragment of the line is left behind.
            EXPECT_EQ(zvtest::readFile(file), earlier);
            // Hidden is included so that no leftover temporary file, dot-named or not, escapes the
            // check.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"03152024.txt"});
        }
    }
    // A disk that is full says so, for an append and for a rewrite.
    class NoSpace : public platform::SaveSystem
    {
    public:
        // Every write fails with ENOSPC; given to the writer as its SaveSystem, it stands for a
        // full disk on both paths.
        ssize_t write(int, const char *, size_t) override
        {
            errno = ENOSPC;
            return -1;
        }
    } full;
    zvtest::writeFile(file, earlier);
    for (const QString &line : {longLine, QString::fromUtf8("Песня ") + longLine}) {
        RecordingMessages messages;
        PlayLogWriter log(clock, messages, full);
        EXPECT_FALSE(log.grava_log(dir.path(), line));
        // The reason is the system's text for ENOSPC.
        EXPECT_EQ(messages.texts(),
                  QStringList{"Cannot write to log file : " + file + ": No space left on device"});
        EXPECT_EQ(zvtest::readFile(file), earlier);
    }
}

TEST_F(PlayLogTest, PipeOrFolderAsDayFileIsReportedWithoutBlocking)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    QDir().mkpath(dir.file("a"));
    // Folder b holds a directory named as the day file; folder a holds a FIFO in that place.
    QDir().mkpath(dir.file("b/03152024.txt"));
    zvtest::makeFifo(dir.file("a/03152024.txt"));
    // Opening a FIFO for writing with no reader blocks, so a writer that opened it plainly would
    // hang; the watchdog limits the run to 5000 ms.
    zvtest::Watchdog watchdog(5000, "logging into a pipe");
    EXPECT_FALSE(log.grava_log(dir.file("a"), "line"));
    EXPECT_FALSE(log.grava_log(dir.file("b"), "line"));
    EXPECT_EQ(
        messages.texts(),
        QStringList({"Cannot write to log file : " + dir.file("a/03152024.txt") + ": Not a regular file",
                     "Cannot write to log file : " + dir.file("b/03152024.txt") + ": Not a regular file"}));
}

TEST_F(PlayLogTest, DayFileBehindALinkOrWithoutWriteBitIsRefused)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    RecordingMessages messages;
    const QString day = dir.file("03152024.txt");
    const QString elsewhere = dir.file("elsewhere.txt");
    struct Case {
        const char *what;
        std::function<void()> plant;
        // Empty when the case has no file to keep.
        QString untouched; // a file that must keep its bytes
        QString why;
    };
    const Case cases[] = {
        {"link to a file",
         [&] {
             zvtest::writeFile(elsewhere, "keep\r\n");
             // QFile::link makes a symbolic link here; in the dangling case its target does not
             // exist.
             QFile::link(elsewhere, day);
         },
         elsewhere, "It is a symbolic link"},
        {"dangling link", [&] { QFile::link(elsewhere, day); }, QString(), "It is a symbolic link"},
        // Root may write any file: the mode alone tells that this one is not to be written.
        {"read-only day file",
         [&] {
             zvtest::writeFile(day, "keep\r\n");
             QFile::setPermissions(day, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         day, "Permission denied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself, not its target, so each case starts from an empty pair.
        QFile::remove(day);
        QFile::remove(elsewhere);
        c.plant();
        // A line that fits Windows-1252 is appended; one that does not rewrites the file.
        for (const QString &line : {QStringLiteral("ascii"), QString::fromUtf8("Песня")}) {
            messages.shown.clear();
            // A fresh writer per line, since a writer reports a failing folder only once and the
            // second refusal would otherwise go unshown.
            PlayLogWriter fresh(clock, messages);
            EXPECT_FALSE(fresh.grava_log(dir.path(), line));
            EXPECT_EQ(messages.texts(), QStringList{"Cannot write to log file : " + day + ": " + c.why});
            if (!c.untouched.isEmpty()) {
                EXPECT_EQ(zvtest::readFile(c.untouched), "keep\r\n");
            }
        }
        // In the dangling case, elsewhere appearing would mean the writer created the link's
        // target.
        EXPECT_FALSE(QFileInfo::exists(elsewhere) && c.untouched.isEmpty()) << "a dangling link was followed";
    }
}

TEST_F(PlayLogTest, LeadingByteOrderMarkOfALineIsKept)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log(clock, messages);
    // U+FEFF at the very start of the first line looks like an encoding mark.
    const QString first = QChar(0xFEFF) + QStringLiteral("10:00:00 - [CH1] - [00:05] a.mp3");
    ASSERT_TRUE(log.grava_log(dir.path(), first));
    ASSERT_TRUE(log.grava_log(dir.path(), QChar(0xFEFF) + QStringLiteral("second")));
    // It must come back as a character of the line, both from a plain decode and from readDay.
    EXPECT_EQ(platform::decodeText(zvtest::readFile(dir.file("03152024.txt"))).text,
              first + "\r\n" + QChar(0xFEFF) + "second\r\n");
    EXPECT_EQ(playlog::readDay(dir.path(), QDate(2024, 3, 15)).text,
              first + "\r\n" + QChar(0xFEFF) + "second\r\n");
}

// The writer thread: lines in their order and whole. On a disk that fills up after the first
// half, the rest are lost whole and the folder is reported once; lines still queued when the
// writer goes are written first.
TEST_F(PlayLogTest, WriterThreadKeepsOrderAndWholeLinesUpToAFullDisk)
{
    zvtest::TempDir dir;
    platform::ManualClock clock;
    const QString file = dir.file("03152024.txt");
    QStringList lines;
    QList<qint64> ends; // file size after each line
    qint64 size = 0;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("%1 - [CH1] - song").arg(i, 3, 10, QLatin1Char('0')) +
                     QString(i % 7 * 10, 'x');
        size += lines.back().size() + 2;
        ends << size;
    }
    struct Case {
        const char *name;
        qint64 limit;
        int kept;
        bool flush;
        QString shown;
    };
    const Case cases[] = {
        {"room for all, no flush before the writer goes", 1 << 20, 40, false, ""},
        {"full inside line 21", ends[19] + 5, 20, true,
         "Cannot write to log file : " + file + ": File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        const QString shown = zvtest::runWithFileSizeLimit(c.limit, [&] {
            RecordingMessages messages;
            {
                // In this mode grava_log returned true for every line even when the disk filled,
                // as "refused" never appears.
                PlayLogWriter log(clock, messages, platform::SaveSystem::real(), PlayLogWriter::Mode::Thread);
                for (const QString &line : lines)
                    if (!log.grava_log(dir.path(), line))
                        return QStringLiteral("refused");
                // Only the second case flushes; the first relies on the writer's destruction
                // writing what is still queued.
                if (c.flush)
                    log.flush();
            }
            // The writer is destroyed by now, so every report it made is in messages.
            return messages.texts().join("|");
        });
        EXPECT_EQ(shown, c.shown);
        // All lines are ASCII, so Latin-1 decoding gives the written text exactly.
        EXPECT_EQ(QString::fromLatin1(zvtest::readFile(file)), lines.mid(0, c.kept).join("\r\n") + "\r\n");
    }
}
