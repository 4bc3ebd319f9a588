#include <QDir>
#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "support/PinnedLocale.h"
#include "support/testsupport.h"

using namespace playout;

namespace
{

QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 15), QTime(h, m, s));
}

// Lines as the writer makes them, in a 24-hour locale.
class PlayLogReaderTest : public ::testing::Test
{
protected:
    zvtest::PinnedLocale locale_;
};

QString played(int channel, const QString &duration, const QString &title, const QString &folder = "/music/")
{
    const QString inicio =
        playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), channel), at(10, 0, 2), false);
    return playlog::finish(inicio, at(10, 3, 17), duration, title, playlog::localPiece(folder));
}

} // namespace

TEST_F(PlayLogReaderTest, WhichLinesCountAndWhatTheyHold)
{
    const QString local = playlog::localPiece("/music/");
    const struct Case {
        const char *name;
        QString line;
        bool counts;
        QString channel, title, duration;
    } cases[] = {
        {"normal", played(1, "03:15", "Song"), true, "CH1", "Song", "03:15"},
        {"cued (P)",
         playlog::finish(playlog::cued(playlog::openingPiece(at(10, 0, 0), 2)), at(10, 3, 17), "03:15",
                         "Song", local),
         true, "CH2", "Song", "03:15"},
        {"loop (L)",
         playlog::finish(playlog::withPlayTime(playlog::openingPiece(at(10, 0, 0), 1), at(10, 0, 2), true),
                         at(10, 9, 47), "03:15", "Song", local),
         true, "CH1", "Song", "03:15"},
        {"jingle [CH3] with [00:05] name",
         playlog::jingleLine(at(10, 0, 0), at(10, 0, 1), at(10, 0, 6), "[00:05] Station ID", "/jingles/"),
         true, "CH3", "Station ID", "00:05"},
        {"title with brackets stays whole", played(1, "03:15", "Song (Live)"), true, "CH1", "Song (Live)",
         "03:15"},
        {"folder with brackets", played(2, "03:15", "Song (Remix)", "/music/Best (2020)/"), true, "CH2",
         "Song (Remix)", "03:15"},
        {"an hour or more", played(1, "01:02:03", "Long mix"), true, "CH1", "Long mix", "01:02:03"},
        {"long title, no padding", played(1, "03:15", QString(120, 'x')), true, "CH1", QString(120, 'x'),
         "03:15"},
        {"ampersand", played(1, "03:15", "Rock && Roll"), true, "CH1", "Rock & Roll", "03:15"},
        {"video CH1v",
         playlog::finish(playlog::videoOpeningPiece(at(10, 0, 0), 1), at(10, 3, 17), "03:15", "Clip", local),
         false,
         {},
         {},
         {}},
        {"empty duration []", played(1, "", "Song"), false, {}, {}, {}},
        {"blank title (eject)", played(1, "03:15", " "), false, {}, {}, {}},
        {"start", playlog::startLine(at(10, 0, 0)).mid(2), false, {}, {}, {}},
        {"header", playlog::headerLine().chopped(2), false, {}, {}, {}},
        {"end", playlog::endLine(at(10, 0, 0)).mid(2), false, {}, {}, {}},
        {"log enabled", "10:00:00 - log enabled!", false, {}, {}, {}},
        {"log disabled", "10:00:00 - log disabled!", false, {}, {}, {}},
        {"empty", "", false, {}, {}, {}},
        {"cut short", "10:00:00 [CH1", false, {}, {}, {}},
        {"no folder piece", "10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15] Song", false, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = playlog::parseLine(c.line);
        ASSERT_EQ(p.has_value(), c.counts) << c.line.toStdString();
        if (p) {
            EXPECT_EQ(p->channel, c.channel);
            EXPECT_EQ(p->title, c.title);
            EXPECT_EQ(p->duration, c.duration);
        }
    }
}

TEST_F(PlayLogReaderTest, DayFileByTheTextRule)
{
    zvtest::TempDir dir;
    const QDate day(2024, 3, 15);
    EXPECT_EQ(playlog::dayFile(dir.path(), day), dir.path() + "/03152024.txt");
    EXPECT_FALSE(playlog::readDay(dir.path(), day).found);

    // A day the writer turned into UTF-8: the BOM must not spoil line 1, CR LF ends each line.
    const QString first = played(1, "03:15", QString::fromUtf8("Песня"));
    const QString second = played(2, "02:00", QString::fromUtf8("Canção"));
    zvtest::writeFile(
        playlog::dayFile(dir.path(), day),
        platform::encodeText(first + "\r\n" + second + "\r\n", platform::TextEncoding::Utf8Bom));
    auto text = playlog::readDay(dir.path(), day);
    ASSERT_TRUE(text.found);
    QStringList lines = platform::splitLines(text.text);
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(playlog::parseLine(lines[0]));
    EXPECT_EQ(playlog::parseLine(lines[0])->title, QString::fromUtf8("Песня"));
    EXPECT_EQ(playlog::parseLine(lines[1])->title, QString::fromUtf8("Canção"));

    // A Windows-1252 day.
    zvtest::writeFile(playlog::dayFile(dir.path(), day.addDays(1)), platform::toWindows1252(second + "\r\n"));
    text = playlog::readDay(dir.path(), day.addDays(1));
    ASSERT_TRUE(text.found);
    EXPECT_EQ(playlog::parseLine(platform::splitLines(text.text).value(0))->title,
              QString::fromUtf8("Canção"));

    // A folder of that name is no day.
    QDir(dir.path()).mkdir("03172024.txt");
    EXPECT_FALSE(playlog::readDay(dir.path(), day.addDays(2)).found);
}

// A 2 GB day (sparse: log lines well past the cap, then zeros, then one more line near the end) is
// read up to the cap, ending at the last whole line before it, and never held whole.
TEST_F(PlayLogReaderTest, AHugeDayIsReadUpToTheCap)
{
    zvtest::TempDir dir;
    const QDate day(2024, 3, 15);
    QByteArray head;
    qsizetype lastWhole = -1; // the last line that ends within the cap, and where it ends
    qsizetype capEnd = 0;
    for (int i = 0; head.size() < playlog::kDayFileCap + 2 * 1024 * 1024; ++i) {
        head += platform::toWindows1252(played(1, "03:15", QStringLiteral("Song %1").arg(i))) + "\r\n";
        if (head.size() <= playlog::kDayFileCap) {
            lastWhole = i;
            capEnd = head.size();
        }
    }
    ASSERT_GT(playlog::kDayFileCap - capEnd, 2); // the cap cuts a line inside its text
    const qint64 size = 2LL * 1024 * 1024 * 1024;
    zvtest::makeSparseFile(playlog::dayFile(dir.path(), day), size,
                           {{0, head}, {size - 4096, "after the cap\r\n"}});
    const qint64 before = zvtest::peakResidentBytes();
    const auto text = playlog::readDay(dir.path(), day);
    const qint64 grown = zvtest::peakResidentBytes() - before;
    ASSERT_TRUE(text.found);
    EXPECT_TRUE(text.cut);
    // Every whole line within the cap, and not a byte more.
    EXPECT_EQ(text.text.size(), capEnd);
    EXPECT_TRUE(text.text == QString::fromLatin1(head.left(capEnd)));
    const QStringList lines = platform::splitLines(text.text);
    EXPECT_EQ(lines.size(), lastWhole + 1);
    ASSERT_TRUE(playlog::parseLine(lines.value(lastWhole)));
    EXPECT_EQ(playlog::parseLine(lines.value(lastWhole))->title, QStringLiteral("Song %1").arg(lastWhole));
    EXPECT_FALSE(text.text.contains("after the cap"));
    // A few times the cap at most (bytes, text, the decoder's copies), far from the file's 2 GB.
    EXPECT_LT(grown, 8 * playlog::kDayFileCap) << grown / 1024 / 1024 << " MB";

    // A cancelled read gives nothing.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(playlog::readDay(dir.path(), day, playlog::kDayFileCap, &cancel).found);
}
