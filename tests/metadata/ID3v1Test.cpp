/*
 * Tests TID3v1, which reads, saves and removes the 128-byte ID3v1 block at the end of a file. Each
 * test writes MPEG frames, with or without a block from block(), to a temporary folder. It then
 * checks the fields read, the exact bytes saved, or that a failure left the file as it was.
 * Reading decides between version 1.0 and 1.1 from bytes 125 and 126, and saving overwrites an
 * existing block in place or appends a new one. One test passes its own TagFileSystem to make
 * writes fail partway.
 */
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/ID3v1.h"
#include "metadata/TagFile.h"
#include "support/testsupport.h"

using namespace metadata;

namespace
{

// Artist, album and year are fixed so every case can check them. The caller sets bytes 125 and 126
// directly because they decide whether the last two comment bytes are text or a zero plus a track
// number.
QByteArray block(const QByteArray &title, const QByteArray &comment30, char b125, char b126, char genre)
{
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, title.size(), title);
    b.replace(33, 6, "Artist");
    b.replace(63, 5, "Album");
    b.replace(93, 4, "1999");
    b.replace(97, comment30.size(), comment30);
    b[125] = b125;
    b[126] = b126;
    b[127] = genre;
    return b;
}

const QByteArray kAudio = mdtest::mpegFrames(3);

} // namespace

TEST(ID3v1, ReadsVersionCommentAndTrackByTheBytesBeforeTheGenre)
{
    struct Case {
        const char *name;
        QByteArray block;
        quint8 version;
        QString comment;
        quint8 track;
    };
    const QByteArray c30 = "123456789012345678901234567890";
    // VersionID 2 is expected only when byte 125 is zero or a blank and byte 126 is neither. The
    // comment is then cut to 28 bytes and byte 126 is the track, so 'x' reads as 120. Otherwise
    // all 30 bytes are comment and the track is 0; in the last case the comment ends at the zero
    // after c.
    const Case cases[] = {
        {"both zero: 1.0", block("T", c30.left(28), 0, 0, 17), 1, "1234567890123456789012345678", 0},
        {"full comment: 1.0", block("T", c30, c30[28], c30[29], 17), 1, c30, 0},
        {"zero then track: 1.1", block("T", c30.left(28), 0, 7, 17), 2, "1234567890123456789012345678", 7},
        {"blank then non-blank: 1.1", block("T", c30.left(28), ' ', 'x', 17), 2,
         "1234567890123456789012345678", quint8('x')},
        {"blank blank: 1.0", block("T", "c", ' ', ' ', 17), 1, "c", 0},
    };
    zvtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = dir.file("a.mp3");
        zvtest::writeFile(f, kAudio + c.block);
        TID3v1 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_TRUE(t.Exists());
        EXPECT_EQ(t.VersionID(), c.version);
        EXPECT_EQ(t.Comment(), c.comment);
        EXPECT_EQ(t.Track(), c.track);
        EXPECT_EQ(t.Artist(), "Artist");
        EXPECT_EQ(t.Album(), "Album");
        EXPECT_EQ(t.Year(), "1999");
        EXPECT_EQ(t.GenreID(), 17);
        EXPECT_EQ(t.Genre(), "Rock");
    }
}

TEST(ID3v1, TextEndsAtItsFirstZeroByte)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    // The title field holds abc, a zero, then def and blanks. Genre 255 has no table entry, so
    // Genre() is empty.
    zvtest::writeFile(f, kAudio + block(QByteArray("abc\0def  ", 9), "x", 0, 0, char(255)));
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.Title(), "abc");
    EXPECT_EQ(t.Genre(), "");
    // A save writes what was shown, nothing of what hid behind the zero.
    ASSERT_TRUE(t.SaveToFile(f));
    // Bytes 3 to 32 of the block are the title. The save pads abc with zeros and drops def, and
    // the unchanged length shows the block was overwritten, not appended.
    EXPECT_EQ(zvtest::readFile(f).mid(kAudio.size() + 3, 30), QByteArray("abc") + QByteArray(27, '\0'));
    EXPECT_EQ(zvtest::readFile(f).size(), kAudio.size() + 128);
}

TEST(ID3v1, FieldsLeftAsReadKeepTheirBytesNewTextIsLatin1)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    // Windows-1252's ’ (0x92) as another program left it, and a year of UTF-16 bytes.
    const QByteArray old =
        block("Don\x92t stop  ", "x", 0, 3, char(17)).replace(93, 4, QByteArray("\xFE\xFF\0\0", 4));
    zvtest::writeFile(f, kAudio + old);
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    // The read decodes the byte through Windows-1252 and trims the two trailing blanks.
    EXPECT_EQ(t.Title(), QString::fromUtf8("Don’t stop"));
    t.setArtist(QString::fromUtf8("Café “Ω” €"));
    t.setYear("2024");
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray now = zvtest::readFile(f).right(128);
    // A field that was not set is written back byte for byte, so the title keeps 0x92 and its
    // blanks. Bytes 97 onward keep the comment, track 3 and genre.
    EXPECT_EQ(now.mid(3, 30), old.mid(3, 30));
    // New text is written as Latin-1: é becomes 0xE9, while “, Ω, ” and € have no Latin-1 byte and
    // become ?. The result is padded with zeros to 30 bytes.
    EXPECT_EQ(now.mid(33, 30), QByteArray("Caf\xE9 ??? ?").leftJustified(30, '\0'));
    EXPECT_EQ(now.mid(93, 4), "2024");
    EXPECT_EQ(now.mid(97), old.mid(97));
}

TEST(ID3v1, FileWithoutTagReadsResetFieldsAndShortFileFails)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    TID3v1 t;
    t.setTitle("stale");
    t.setTrack(3);
    // A file without a tag still reads successfully. The stale title and track are cleared and
    // defaults are set: version 1, genre 255.
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_FALSE(t.Exists());
    EXPECT_EQ(t.VersionID(), 1);
    EXPECT_EQ(t.GenreID(), 255);
    EXPECT_EQ(t.Track(), 0);
    EXPECT_EQ(t.Title(), "");

    const QString tiny = dir.file("tiny.mp3");
    zvtest::writeFile(tiny, QByteArray(127, 'x'));
    // 127 bytes cannot hold a block, so read, save and remove all fail and leave the bytes
    // untouched. A missing file also fails to read.
    EXPECT_FALSE(t.ReadFromFile(tiny));
    EXPECT_FALSE(t.ReadFromFile(dir.file("missing.mp3")));
    t.setTitle("x");
    EXPECT_FALSE(t.SaveToFile(tiny));
    EXPECT_EQ(zvtest::readFile(tiny), QByteArray(127, 'x'));
    EXPECT_FALSE(t.RemoveFromFile(tiny));
}

TEST(ID3v1, SavesTheGoldenBlockAndReadsItBack)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    TID3v1 t;
    // Every input here overflows or is padded. The title's trailing blanks, the artist past 30
    // characters, the year past 4 digits and, with track 5, the comment past 28 bytes all stay out
    // of the golden block.
    t.setTitle("Title  ");
    t.setArtist("An artist whose name is longer than thirty");
    t.setAlbum("Album");
    t.setYear("19999");
    t.setComment("123456789012345678901234567890");
    t.setTrack(5);
    t.setGenreID(147);
    ASSERT_TRUE(t.SaveToFile(f));

    QByteArray golden(128, '\0');
    golden.replace(0, 8, "TAGTitle");
    golden.replace(33, 30, "An artist whose name is longer");
    golden.replace(63, 5, "Album");
    golden.replace(93, 4, "1999");
    golden.replace(97, 28, "1234567890123456789012345678");
    golden[126] = 5;
    golden[127] = char(147);
    EXPECT_EQ(zvtest::readFile(f), kAudio + golden);

    TID3v1 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.VersionID(), 2);
    EXPECT_EQ(r.Comment(), "1234567890123456789012345678");
    EXPECT_EQ(r.Track(), 5);
    EXPECT_EQ(r.Genre(), "Synthpop");

    // Saving again overwrites the 128 bytes in place; track 0 and genre 255 give a 1.0 tag.
    t.setTrack(0);
    t.setGenreID(255);
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray bytes = zvtest::readFile(f);
    ASSERT_EQ(bytes.size(), kAudio.size() + 128);
    // t still holds the 30-character comment. With no track, the whole comment fills bytes 97 to
    // 126 and is followed by genre 0xFF.
    EXPECT_EQ(bytes.right(31), QByteArray("123456789012345678901234567890\xFF"));
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.VersionID(), 1);
    EXPECT_EQ(r.Comment(), "123456789012345678901234567890");
    EXPECT_EQ(r.GenreID(), 255);
}

namespace
{
// Permission bits as stored; Qt's "User" bits tell what this process may do.
QFile::Permissions storedMode(const QString &f)
{
    return QFile::permissions(f) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}
} // namespace

TEST(ID3v1, ReadOnlyFileIsRefusedAndLeftAsItWas)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    const QByteArray tagged = kAudio + block("Old", "x", 0, 0, char(17));
    // The loop runs once on an untagged and once on a tagged file, each made readable only by
    // owner and group.
    for (const QByteArray &before : {kAudio, tagged}) {
        zvtest::writeFile(f, before);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup);
        TID3v1 t;
        t.setTitle("Refused");
        EXPECT_FALSE(t.SaveToFile(f));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(t.RemoveFromFile(f), before == kAudio); // nothing to remove is no failure
        EXPECT_EQ(zvtest::readFile(f), before);
        EXPECT_EQ(storedMode(f), QFile::ReadOwner | QFile::ReadGroup);
        // Write permission is restored so the next iteration's writeFile can overwrite the file.
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    }
}

namespace
{
// Writes only half of what it is given and reports the disk full.
class FullDisk : public TagFileSystem
{
public:
    // The first call writes n / 2 bytes through the base TagFileSystem and returns that count.
    // Every later call returns -1 without writing.
    qint64 writeAt(int fd, const char *data, qint64 n, qint64 offset) override
    {
        if (++calls > 1)
            return -1;
        return TagFileSystem::writeAt(fd, data, n / 2, offset);
    }
    int calls = 0;
};
} // namespace

TEST(ID3v1, FailedAppendLeavesTheFileAsItWas)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    FullDisk disk;
    TID3v1 t(&disk);
    t.setTitle("x");
    EXPECT_FALSE(t.SaveToFile(f));
    // Appending to an untagged file gets only a partial write before failing. The save must return
    // false and leave no partial block behind.
    EXPECT_EQ(zvtest::readFile(f), kAudio);
}

TEST(ID3v1, GenreTableSpellings)
{
    // Names are pinned exactly as the table spells them, so an edit to any entry shows here. Ids
    // 148 and 255 have no name and give an empty string.
    const std::pair<int, const char *> names[] = {{0, "Blues"},
                                                  {1, "Classic Rock"},
                                                  {7, "Hip-Hop"},
                                                  {29, "Jazz+Funk"},
                                                  {40, "AlternRock"},
                                                  {62, "Pop/Funk"},
                                                  {78, "Rock & Roll"},
                                                  {79, "Hard Rock"},
                                                  {80, "Folk"},
                                                  {85, "Bebob"},
                                                  {92, "Progessive Rock"},
                                                  {123, "A capella"},
                                                  {125, "Dance Hall"},
                                                  {126, "Goa"},
                                                  {127, "Drum & Bass"},
                                                  {132, "BritPop"},
                                                  {144, "Trash Metal"},
                                                  {146, "JPop"},
                                                  {147, "Synthpop"},
                                                  {148, ""},
                                                  {255, ""}};
    for (const auto &[id, name] : names)
        EXPECT_EQ(TID3v1::GenreName(id), QString::fromLatin1(name)) << id;
}
