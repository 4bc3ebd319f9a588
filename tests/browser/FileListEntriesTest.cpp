/*
 * Checks the pure helpers that turn a file name, byte count and modification time into browser
 * list entries and their cell texts. extensionOf gives the lower-case dotted extension, inList
 * tests it against kListedExtensions, and kindOf maps it to an icon kind. fileEntry, folderEntry
 * and parentEntry build TFileListData records; sizeText, dateText and durationText render them,
 * and ms_para_texto formats a duration.
 */
#include "browser/FileListEntries.h"

#include <gtest/gtest.h>

using namespace browser;
using namespace browser::fileentries;
using namespace mediakinds;

TEST(FileListEntries, KindByExtension)
{
    struct Case {
        const char *name;
        const char *ext;
        qint32 kind;
    };
    const Case cases[] = {
        {"song.mp3", ".mp3", TFileListData::Audio},     {"A.MP3", ".mp3", TFileListData::Audio},
        {"x.Opus", ".opus", TFileListData::Audio},      {"clip.mkv", ".mkv", TFileListData::Video},
        {"pic.JPG", ".jpg", TFileListData::Picture},    {"pic.png", ".png", TFileListData::Picture},
        {"page.rot", ".rot", TFileListData::OtherFile}, {"a.b.flac", ".flac", TFileListData::Audio},
    };
    for (const Case &c : cases) {
        // Only the part after the last dot counts, and case is folded: "a.b.flac" gives ".flac"
        // and "A.MP3" gives ".mp3".
        const QString ext = extensionOf(QString::fromUtf8(c.name));
        EXPECT_EQ(ext, QString::fromLatin1(c.ext)) << c.name;
        // Every case here is listed, even ".rot", whose kind is OtherFile.
        EXPECT_TRUE(inList(ext, QString::fromLatin1(kListedExtensions))) << c.name;
        EXPECT_EQ(kindOf(ext), c.kind) << c.name;
    }
    // Not listed: no extension, unknown ones, and partial matches of listed ones.
    for (const char *name : {"README", "notes.txt", "x.mp", "x.mp33", "x."})
        EXPECT_FALSE(inList(extensionOf(QString::fromLatin1(name)), QString::fromLatin1(kListedExtensions)))
            << name;
}

TEST(FileListEntries, SizeInThousandsAndSizeCell)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The size field holds whole thousands of bytes, truncated: 999 gives 0 and 1999 gives 1.
    EXPECT_EQ(fileEntry("/m/", "a.mp3", ".mp3", 999, t).size, 0);
    EXPECT_EQ(fileEntry("/m/", "a.mp3", ".mp3", 1000, t).size, 1);
    EXPECT_EQ(fileEntry("/m/", "a.mp3", ".mp3", 1999, t).size, 1);

    struct Case {
        const char *name;
        qint64 bytes;
        const char *pictureSize;
        const char *text;
    };
    // The size text is the thousands count. It is empty when that count is 0 (999 or 500 bytes)
    // and for an OtherFile even at 5000 bytes. A non-empty picture size such as "640x480" replaces
    // the count.
    const Case cases[] = {
        {"a.mp3", 999, "", ""},  {"a.mp3", 1000, "", "1"}, {"v.mkv", 54321, "", "54"},
        {"p.rot", 5000, "", ""}, {"i.png", 2000, "", "2"}, {"i.png", 2000, "640x480", "640x480"},
        {"i.png", 500, "", ""},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const TFileListData d = fileEntry("/m/", name, extensionOf(name), c.bytes, t);
        EXPECT_EQ(sizeText(d, QString::fromLatin1(c.pictureSize)), QString::fromLatin1(c.text)) << c.name;
    }
    TFileListData bad = fileEntry("/m/", "a.mp3", ".mp3", 5000, t);
    // A negative size shows as "invalid" rather than a number.
    bad.size = -1;
    EXPECT_EQ(sizeText(bad), "invalid");
    EXPECT_EQ(sizeText(folderEntry("/m/", "sub")), "");
}

TEST(FileListEntries, DateStoredYearFirstShownDayFirst)
{
    const TFileListData d =
        fileEntry("/m/", "a.mp3", ".mp3", 1, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // The date is stored year first as "yyyy/MM/dd hh:mm:ss" and shown day first.
    EXPECT_EQ(d.data_mod, "2024/03/05 07:08:09");
    EXPECT_EQ(dateText(d), "05/03/2024 07:08:09");
    EXPECT_EQ(dateText(folderEntry("/m/", "sub")), "dir");
    const TFileListData up = parentEntry("/m/");
    // The parent entry shows a single space as its date, and it is a folder-type entry with the
    // Parent image index.
    EXPECT_EQ(dateText(up), " ");
    EXPECT_EQ(up.imgidx, TFileListData::Parent);
    EXPECT_EQ(up.tipo, TFileListData::TipoFolder);
}

TEST(FileListEntries, DurationTexts)
{
    // The argument is in microseconds: 61,500,000 is 61.5 s and gives "01:01.500". Hours appear
    // only from one hour on, so 3,723,004,000 gives "01:02:03.004".
    EXPECT_EQ(ms_para_texto(61'500'000), "01:01.500");
    EXPECT_EQ(ms_para_texto(3'723'004'000), "01:02:03.004");
    // Sub-millisecond parts are cut, not rounded: 999 gives zero and 59,999,999 gives ".999".
    EXPECT_EQ(ms_para_texto(999), "00:00.000");
    EXPECT_EQ(ms_para_texto(59'999'999), "00:59.999");
    EXPECT_EQ(ms_para_texto(36'000'000'000), "10:00:00.000");
    TFileListData d;
    // A zero duration shows nothing and a negative one shows "invalid"; 1,000,000 is one second.
    d.duration = 0;
    EXPECT_EQ(durationText(d), "");
    d.duration = -1;
    EXPECT_EQ(durationText(d), "invalid");
    d.duration = 1'000'000;
    EXPECT_EQ(durationText(d), "00:01.000");
}
