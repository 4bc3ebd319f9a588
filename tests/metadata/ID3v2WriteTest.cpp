/*
 * Tests how TID3v2 saves and removes ID3v2 tags on real temporary MPEG files. Each case writes a
 * file, calls SaveToFile or RemoveFromFile, then checks the raw bytes against tags built by the
 * mdtest fixtures and reads the result back with ReadFromFile. The cases cover when the tag is
 * written in place and when the file is rewritten with a 4096-byte tag, permissions and symbolic
 * links, failures injected through a TagFileSystem subclass passed to the TID3v2 constructor, and
 * how version 2.2 and 2.4 frames are carried into version 2.3. The helpers decode the tag's size
 * field and list temporary files left in the directory.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/ID3v2.h"
#include "metadata/TagFile.h"
#include "support/testsupport.h"

using namespace metadata;
using mdtest::frame;
using mdtest::tag;
using mdtest::textFrame;

namespace
{

// Twelve MPEG frames used as the audio after every tag; tests compare its hash at the file's end
// to show the audio came through unchanged.
const QByteArray kAudio = mdtest::mpegFrames(12);

QByteArray sha(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

// Decodes the synchsafe tag size at bytes 6 to 9, seven bits per byte, with no length check. The
// value excludes the 10-byte header, so callers add 10. Example: 00 00 1F 76 gives 31 * 128 + 118
// = 4086, a 4096-byte tag.
qint64 sizeField(const QByteArray &file)
{
    const auto *s = reinterpret_cast<const uchar *>(file.constData() + 6);
    return qint64(s[0]) << 21 | qint64(s[1]) << 14 | qint64(s[2]) << 7 | s[3];
}

QStringList leftovers(const QString &dir)
{
    // Lists backup-style "name~" files and hidden ".name.tag-" files. Hidden is needed because
    // dot-names are hidden on Unix. An empty list means no temporary file was left behind.
    return QDir(dir).entryList({"*~", ".*.tag-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

void fillAll(TID3v2 &t)
{
    // The surrounding spaces must not survive: the golden tag below holds "Title".
    t.setTitle(" Title ");
    t.setArtist("Artist");
    t.setAlbum("Album");
    t.setTrack(7);
    t.setYear("2001");
    t.setGenre("Rock");
    t.setComment("Comment");
    t.setComposer("Composer");
    t.setEncoder("Encoder");
    t.setCopyright("Copyright");
    t.setLanguage("Language");
    t.setLink("http://example.org");
}

} // namespace

TEST(ID3v2Write, GoldenVersion23Tag)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    TID3v2 t;
    fillAll(t);
    ASSERT_TRUE(t.SaveToFile(f));

    // Frames are in the order the writer emits them. COMM is encoding 0, language "eng", an empty
    // description and the text. WXXX is encoding 0, an empty description and the URL. Their
    // lengths are given because the data holds NUL bytes.
    QByteArray frames =
        textFrame(3, "TIT2", "Title") + textFrame(3, "TPE1", "Artist") + textFrame(3, "TALB", "Album") +
        textFrame(3, "TRCK", "7") + textFrame(3, "TYER", "2001") + textFrame(3, "TCON", "Rock") +
        frame(3, "COMM", QByteArray("\0eng\0Comment", 12)) + textFrame(3, "TCOM", "Composer") +
        textFrame(3, "TENC", "Encoder") + textFrame(3, "TCOP", "Copyright") +
        textFrame(3, "TLAN", "Language") + frame(3, "WXXX", QByteArray("\0\0http://example.org", 20));
    // Header, frames and padding add up to exactly 4096 bytes.
    const QByteArray golden = tag(3, frames, 4096 - 10 - frames.size());
    ASSERT_EQ(golden.size(), 4096);
    // The file had no tag, so the new tag is simply placed before the untouched audio.
    EXPECT_EQ(zvtest::readFile(f), golden + kAudio);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());

    TID3v2 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.VersionID(), 3);
    EXPECT_EQ(r.Size(), 4096);
    EXPECT_EQ(r.Title(), "Title");
    EXPECT_EQ(r.Track(), 7);
    EXPECT_EQ(r.Comment(), "Comment");
    EXPECT_EQ(r.Link(), "http://example.org");
    EXPECT_EQ(r.Language(), "Language");
}

TEST(ID3v2Write, EmptyFieldsWriteNoFramesAndNonLatinTextIsKept)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    TID3v2 t;
    // Cyrillic, an en dash and CJK are outside Latin-1, so the writer must choose a Unicode
    // encoding.
    const QString title = QString::fromUtf8("Ночь – 日本");
    t.setTitle(title);
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray bytes = zvtest::readFile(f);
    // Only the tag's 4096 bytes are searched. Fields that were never set must produce no frame.
    EXPECT_FALSE(bytes.left(4096).contains("TRCK"));
    EXPECT_FALSE(bytes.left(4096).contains("COMM"));
    EXPECT_FALSE(bytes.left(4096).contains("WXXX"));
    // The first frame header is TIT2 with size 0x15 and zero flags, then encoding byte 1. The 21
    // bytes are 1 encoding byte + 2 BOM bytes + 9 UTF-16 characters, with no terminator.
    EXPECT_TRUE(bytes.mid(10, 11).startsWith(QByteArray("TIT2\0\0\0\x15\0\0\x01", 11)));
    TID3v2 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.Title(), title);
}

TEST(ID3v2Write, PlacesTheTagInPlaceOrByRewriting)
{
    const QByteArray oldFrames = textFrame(3, "TIT2", "Old title") + textFrame(3, "TPE1", "Old artist");
    // One placement case: the bytes before the audio, and the layout expected after saving.
    struct Row {
        const char *name;
        QByteArray before; // what precedes the audio
        // Whole tag length, including the 10-byte header.
        qint64 newTagSize;
        // In-place rows also require the file size to stay the same.
        bool inPlace;
        QByteArray keptBefore; // old bytes expected between the new tag and the audio
    };
    // Zeros with "junk!" at offset 100, then 300 non-zero bytes, so the region cannot all be taken
    // as padding.
    const QByteArray junk = QByteArray(38 * 1024, '\0').replace(100, 5, "junk!") + QByteArray(300, 'j');
    // The size bytes 00 00 7F 7F decode to 16383. The row expects these old bytes to be kept whole
    // after the new tag.
    const QByteArray beyond = QByteArray("ID3\x03\0\0\0\0\x7F\x7F", 10) + oldFrames;
    // Size field says 30 bytes, but the frames and padding go on: 30 bytes in lies "Old artist".
    const QByteArray corrupt = tag(3, oldFrames, 200).replace(6, 4, mdtest::synchsafe(20));
    const Row rows[] = {
        {"2048 with room: in place", tag(3, oldFrames, 2048 - 10 - oldFrames.size()), 2048, true, {}},
        {"8192: rewritten to 4096", tag(3, oldFrames, 8192 - 10 - oldFrames.size()), 4096, false, {}},
        {"too small: rewritten to 4096", tag(3, textFrame(3, "TIT2", "Old"), 0), 4096, false, {}},
        {"no tag: grows by 4096", {}, 4096, false, {}},
        {"size beyond the file: old content kept", beyond, 4096, false, beyond},
        // The audio begins where the junk ends: the tag takes the room up to it.
        {"size pointing into the frames: the rest goes as junk", corrupt, corrupt.size(), true, {}},
        {"zero padding beyond the size: taken as room",
         tag(3, oldFrames, 0) + QByteArray(1000, '\0'),
         1000 + 10 + oldFrames.size(),
         true,
         {}},
        {"38 KB of junk after the tag: rewritten to 4096", tag(3, oldFrames, 0) + junk, 4096, false, {}},
        {"another tag after the tag: kept", tag(3, textFrame(3, "TIT2", "Old"), 0) + tag(4, oldFrames, 10),
         4096, false, tag(4, oldFrames, 10)},
    };
    zvtest::TempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString f = dir.file("a.mp3");
        zvtest::writeFile(f, row.before + kAudio);
        TID3v2 t;
        t.setTitle("New title");
        t.setArtist("New artist");
        ASSERT_TRUE(t.SaveToFile(f));
        const QByteArray after = zvtest::readFile(f);
        // sizeField leaves out the header, hence the added 10.
        EXPECT_EQ(sizeField(after) + 10, row.newTagSize);
        // The file must be exactly the new tag, then the kept bytes, then the audio.
        EXPECT_EQ(after.size(), row.newTagSize + row.keptBefore.size() + kAudio.size());
        EXPECT_EQ(after.mid(row.newTagSize, row.keptBefore.size()), row.keptBefore);
        EXPECT_EQ(sha(after.right(kAudio.size())), sha(kAudio));
        if (row.inPlace) {
            EXPECT_EQ(after.size(), (row.before + kAudio).size());
        }
        EXPECT_TRUE(leftovers(dir.path()).isEmpty());
        TID3v2 r;
        ASSERT_TRUE(r.ReadFromFile(f));
        EXPECT_EQ(r.Title(), "New title");
        EXPECT_EQ(r.Artist(), "New artist");
    }
}

TEST(ID3v2Write, RewriteKeepsModeAndFollowsSymbolicLinks)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, kAudio);
    // A file without any write bit is refused, whether it would be rewritten or written in place.
    for (const QByteArray &before : {kAudio, tag(3, textFrame(3, "TIT2", "Old"), 4000) + kAudio}) {
        zvtest::writeFile(f, before);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        TID3v2 t;
        t.setTitle("Refused");
        EXPECT_FALSE(t.SaveToFile(f));
        // The refusal must be reported through errno as EACCES, and the file must stay
        // byte-identical.
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(zvtest::readFile(f), before);
        // Gives back owner write so the next writeFile can overwrite the file.
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    }
    zvtest::writeFile(f, kAudio);
    QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString link = dir.file("link.mp3");
    ASSERT_TRUE(QFile::link(f, link));
    TID3v2 t;
    t.setTitle("Through the link");
    ASSERT_TRUE(t.SaveToFile(link));
    // The link itself stays a link, so the save wrote to its target rather than replacing the
    // link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Qt's User flags follow the current user's access, so they are masked out. The owner, group
    // and other bits must match the mode set before the rewrite.
    EXPECT_EQ(QFile::permissions(f) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    TID3v2 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.Title(), "Through the link");

    // The user's own "name~" (a backup, or a link to another file) is neither removed nor
    // written through: the temporary file has a name of its own.
    const QString other = dir.file("other.mp3");
    zvtest::writeFile(other, kAudio);
    const QString g = dir.file("b.mp3");
    zvtest::writeFile(g, kAudio);
    // b.mp3~ is a link to other.mp3, while a.mp3~ is an ordinary file.
    ASSERT_TRUE(QFile::link(other, g + "~"));
    zvtest::writeFile(f + "~", "backup");
    t.setTitle("Beside a link");
    ASSERT_TRUE(t.SaveToFile(g));
    // other.mp3 is unchanged, so the save did not write through b.mp3~.
    EXPECT_EQ(zvtest::readFile(other), kAudio);
    EXPECT_TRUE(QFileInfo(g + "~").isSymLink());
    EXPECT_FALSE(QFileInfo(g).isSymLink());
    ASSERT_TRUE(r.ReadFromFile(g));
    EXPECT_EQ(r.Title(), "Beside a link");
    // Exactly the two user files remain; no temporary file is left.
    EXPECT_EQ(leftovers(dir.path()), QStringList({"a.mp3~", "b.mp3~"}));
    QFile::remove(f + "~");
    QFile::remove(g + "~");

    // The next save fits in place.
    t.setTitle("Again");
    // a.mp3 now carries the 4096-byte tag from the earlier rewrite, so this short title fits
    // without growing the file.
    ASSERT_TRUE(t.SaveToFile(f));
    ASSERT_TRUE(r.ReadFromFile(link));
    EXPECT_EQ(r.Title(), "Again");
    EXPECT_EQ(QFileInfo(f).size(), 4096 + kAudio.size());
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

namespace
{
// Fails one chosen step of a rewrite.
class FailingFileSystem : public TagFileSystem
{
public:
    // Only the chosen step fails; every other call goes to the base TagFileSystem.
    enum Step { CreateTemp, LyingWrite, FailedWrite, Rename, Sync } step;
    explicit FailingFileSystem(Step s) : step(s) {}
    int createTemp(const QByteArray &beside, mode_t mode, QByteArray &created) override
    {
        return step == CreateTemp ? -1 : TagFileSystem::createTemp(beside, mode, created);
    }
    qint64 writeAt(int fd, const char *data, qint64 n, qint64 offset) override
    {
        if (step == FailedWrite)
            return -1;
        // Writes over 100 bytes put n - 100 bytes on disk but report n. The save is still expected
        // to fail, so the reported count alone must not decide success.
        if (step == LyingWrite && n > 100) {
            TagFileSystem::writeAt(fd, data, n - 100, offset);
            return n; // claims all, wrote less
        }
        return TagFileSystem::writeAt(fd, data, n, offset);
    }
    bool rename(const QByteArray &from, const QByteArray &to) override
    {
        // The && short-circuits, so the base rename is never called when Rename is the chosen
        // step.
        return step != Rename && TagFileSystem::rename(from, to);
    }
    bool sync(int fd) override { return step != Sync && TagFileSystem::sync(fd); }
};
} // namespace

TEST(ID3v2Write, InjectedFailuresLeaveTheOriginalUntouched)
{
    const std::pair<FailingFileSystem::Step, const char *> steps[] = {
        {FailingFileSystem::CreateTemp, "temporary file cannot be created"},
        {FailingFileSystem::LyingWrite, "short write"},
        {FailingFileSystem::FailedWrite, "write error"},
        {FailingFileSystem::Sync, "flush fails"},
        {FailingFileSystem::Rename, "final rename fails"},
    };
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    // The old tag has 8000 bytes of padding. Every injected step must make both the save and the
    // removal fail with the file unchanged.
    const QByteArray original = tag(3, textFrame(3, "TIT2", "Old"), 8000) + kAudio;
    for (const auto &[step, name] : steps) {
        SCOPED_TRACE(name);
        zvtest::writeFile(f, original);
        FailingFileSystem fs(step);
        TID3v2 t(&fs);
        t.setTitle("New");
        EXPECT_FALSE(t.SaveToFile(f));
        EXPECT_EQ(zvtest::readFile(f), original);
        EXPECT_TRUE(leftovers(dir.path()).isEmpty());
        // The removal goes through the same injected file system, so it fails the same way.
        EXPECT_FALSE(t.RemoveFromFile(f));
        EXPECT_EQ(zvtest::readFile(f), original);
    }
}

TEST(ID3v2Write, RemoveFromFile)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, tag(4, textFrame(4, "TIT2", "T"), 300) + kAudio);
    TID3v2 t;
    ASSERT_TRUE(t.RemoveFromFile(f));
    EXPECT_EQ(zvtest::readFile(f), kAudio);
    // Once the tag is gone, a second removal returns false.
    EXPECT_FALSE(t.RemoveFromFile(f)); // no tag
    // A size that lands inside the frames can't be trusted for cutting.
    const QByteArray corrupt = tag(3, textFrame(3, "TIT2", "Title") + textFrame(3, "TPE1", "A"), 0)
                                   .replace(6, 4, mdtest::synchsafe(11));
    zvtest::writeFile(f, corrupt + kAudio);
    EXPECT_FALSE(t.RemoveFromFile(f));
    EXPECT_EQ(zvtest::readFile(f), corrupt + kAudio);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

TEST(ID3v2Write, CarriesOverFramesItDoesNotWrite)
{
    // APIC with encoding 0, MIME "image/png", picture type 3 and an empty description, then 100 KB
    // of data. That is far more than the old tag's room.
    const QByteArray picture = QByteArray("\0image/png\0\x03\0", 13) + QByteArray(100 * 1024, '\x89');
    // TXXX with encoding 3 (UTF-8): the description, a NUL, then the value, 1 + 21 + 1 + 7 = 30
    // bytes.
    const QByteArray txxx = QByteArray("\x03REPLAYGAIN_TRACK_GAIN\0-6.5 dB", 30);
    // Under the 2.4 format flags 0x09 (compression with a data length indicator), the data starts
    // with a synchsafe length of 40.
    const QByteArray compressed = mdtest::synchsafe(40) + QByteArray("zlib-bytes");
    const QByteArray v24 = tag(
        4,
        textFrame(4, "TIT2", "Old") + frame(4, "APIC", picture) + frame(4, "TXXX", txxx) +
            frame(4, "COMM", QByteArray("\0engiTunNORM\0 0000", 18)) +
            frame(4, "COMM", QByteArray("\0deu\0Deutsch", 12)) + frame(4, "PRIV", compressed, 0, 0x09) +
            textFrame(4, "TPE2", "Album artist") + frame(4, "COMM", QByteArray("\0eng\0Shown comment", 18)),
        0);
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, v24 + kAudio);
    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    // Of the three COMM frames, Comment() shows the English one with an empty description, which
    // here comes last. The iTunNORM and German ones must be carried over as they are.
    EXPECT_EQ(t.Comment(), "Shown comment");
    t.setTitle("New");
    t.setComment("Edited, and longer than the comment it replaces");
    ASSERT_TRUE(t.SaveToFile(f));

    const QByteArray after = zvtest::readFile(f);
    const qint64 size = sizeField(after) + 10;
    // No room in the old tag: the new one is rewritten with room to spare.
    EXPECT_EQ(size % 4096, 0);
    // At least 2048 spare bytes beyond the old tag's size.
    EXPECT_GE(size, v24.size() + 2048);
    EXPECT_EQ(sha(after.mid(size)), sha(kAudio));
    const QByteArray newTag = after.left(size);
    EXPECT_TRUE(newTag.contains(frame(3, "APIC", picture)));
    // Version 2.3 has no UTF-8: the text goes over as UTF-16, string by string.
    auto utf16 = [](const char *s) {
        QByteArray out("\xFF\xFE", 2);
        for (const char *p = s; *p; ++p)
            out.append(*p).append('\0');
        return out;
    };
    // Encoding 1, the description, a two-byte terminator, then the value.
    const QByteArray txxx16 =
        "\x01" + utf16("REPLAYGAIN_TRACK_GAIN") + QByteArray(2, '\0') + utf16("-6.5 dB");
    EXPECT_TRUE(newTag.contains(frame(3, "TXXX", txxx16)));
    EXPECT_TRUE(newTag.contains(frame(3, "COMM", QByteArray("\0engiTunNORM\0 0000", 18))));
    EXPECT_TRUE(newTag.contains(frame(3, "COMM", QByteArray("\0deu\0Deutsch", 12))));
    // Latin-1 text stays as encoding 0 with no terminator.
    EXPECT_TRUE(newTag.contains(frame(3, "TPE2", QByteArray("\0Album artist", 13))));
    // 2.4 compression with its data length becomes 2.3 compression with the size in front.
    EXPECT_TRUE(newTag.contains(frame(3, "PRIV", mdtest::be32(40) + "zlib-bytes", 0, 0x80)));
    EXPECT_FALSE(newTag.contains("Shown comment"));
    EXPECT_FALSE(newTag.contains("Old"));

    TID3v2 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.Title(), "New");
    EXPECT_EQ(r.Comment(), "Edited, and longer than the comment it replaces");

    // The room left lets the next save go in place.
    r.setArtist("Someone");
    ASSERT_TRUE(r.SaveToFile(f));
    // The same file size shows the second save was written in place.
    EXPECT_EQ(QFileInfo(f).size(), after.size());
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.Artist(), "Someone");
    EXPECT_EQ(r.Comment(), "Edited, and longer than the comment it replaces");
}

TEST(ID3v2Write, Version22FramesTakeTheirVersion23Form)
{
    // The 2.2 PIC frame has encoding 0, the three-letter format "JPG", type 3, an empty
    // description and the data. It must become APIC with MIME "image/jpeg".
    const QByteArray pic = QByteArray("\0JPG\x03\0", 6) + QByteArray(50, '\xD8');
    const QByteArray v22 = tag(2,
                               textFrame(2, "TT2", "Old") + frame(2, "PIC", pic) +
                                   textFrame(2, "TP2", "Band") + frame(2, "CRM", QByteArray("owner\0x", 7)),
                               20);
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, v22 + kAudio);
    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    t.setTitle("New");
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray newTag = zvtest::readFile(f).left(4096);
    EXPECT_TRUE(
        newTag.contains(frame(3, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(50, '\xD8'))));
    EXPECT_TRUE(newTag.contains(textFrame(3, "TPE2", "Band")));
    // The 2.2 CRM frame is not carried into the 2.3 tag.
    EXPECT_FALSE(newTag.contains("CRM"));
    EXPECT_FALSE(newTag.contains("Old"));
}

TEST(ID3v2Write, Version23GetsItsOwnDateFramesOnly)
{
    // Version 2.3 dates are TYER (+ TDAT day and month, + TIME): a recording time beside them
    // would be a second date, and a day beside an edited year a stale one.
    const QByteArray v24 = tag(4, textFrame(4, "TIT2", "T") + textFrame(4, "TDRC", "2004-05-06T10:00"), 100);
    const QByteArray v23 =
        tag(3, textFrame(3, "TIT2", "T") + textFrame(3, "TYER", "1990") + textFrame(3, "TDRC", "2004"), 100);
    const QByteArray v22 =
        tag(2, textFrame(2, "TT2", "T") + textFrame(2, "TYE", "1990") + textFrame(2, "TDA", "0605"), 100);
    struct Row {
        const char *name;
        QByteArray oldTag;
        QString year;     // what the operator leaves in the year field
        QByteArray dates; // the date frames of the new tag, in order
    };
    // For "year left as read", 2004-05-06T10:00 is split into TYER 2004, TDAT 0605 (day then
    // month) and TIME 1000.
    const Row rows[] = {
        {"2.4 year edited", v24, "2010", textFrame(3, "TYER", "2010")},
        {"2.4 year cleared", v24, "", {}},
        {"2.4 year left as read: the full date in 2.3 frames", v24, "2004",
         textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "0605") + textFrame(3, "TIME", "1000")},
        {"older year frame already beside it", v23, "1990", textFrame(3, "TYER", "1990")},
        {"2.2 year left as read: year and day kept", v22, "1990",
         textFrame(3, "TYER", "1990") + textFrame(3, "TDAT", "0605")},
        {"2.2 year edited: its day goes", v22, "2011", textFrame(3, "TYER", "2011")},
    };
    zvtest::TempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString f = dir.file("a.mp3");
        zvtest::writeFile(f, row.oldTag + kAudio);
        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        t.setYear(row.year);
        ASSERT_TRUE(t.SaveToFile(f));
        // Only the bytes of the new tag are searched, so text in the audio cannot match.
        const QByteArray newTag = zvtest::readFile(f).left(sizeField(zvtest::readFile(f)) + 10);
        QByteArray dates;
        // Takes the first match of each ID in this fixed order: the 10-byte header plus the plain
        // big-endian 2.3 frame size. The expected order is TYER, TDAT, TIME, and TDRC must never
        // appear.
        for (const char *id : {"TYER", "TDAT", "TIME", "TDRC"}) {
            const qsizetype at = newTag.indexOf(id);
            if (at >= 0)
                dates += newTag.mid(at, 10 + qFromBigEndian<quint32>(newTag.constData() + at + 4));
        }
        EXPECT_EQ(dates, row.dates);
        TID3v2 r;
        ASSERT_TRUE(r.ReadFromFile(f));
        // Year() must return exactly what was set, an empty string included.
        EXPECT_EQ(r.Year(), row.year);
        EXPECT_EQ(r.Title(), "T");
    }
}

TEST(ID3v2Write, AFrameCutByTheTagsEndKeepsWhatTheReaderShowed)
{
    // The comment's size runs past the tag: the reader shows what the tag holds of it.
    QByteArray v23 =
        tag(3, textFrame(3, "TIT2", "Old") + frame(3, "COMM", QByteArray("\0eng\0Cut comment", 16)), 0);
    // Makes the tag size 4 bytes short of its frames. Dropping those 4 bytes below leaves the COMM
    // frame's own size running past the tag's end, so "Cut comment" is read as "Cut com".
    v23.replace(6, 4, mdtest::synchsafe(quint32(v23.size() - 10 - 4)));
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    zvtest::writeFile(f, v23.left(v23.size() - 4) + kAudio);
    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.Comment(), "Cut com");
    t.setTitle("New");
    ASSERT_TRUE(t.SaveToFile(f));
    TID3v2 r;
    ASSERT_TRUE(r.ReadFromFile(f));
    EXPECT_EQ(r.Title(), "New");
    // The truncated text the reader showed is what gets saved, not the comment's full declared
    // length.
    EXPECT_EQ(r.Comment(), "Cut com");
    EXPECT_EQ(sha(zvtest::readFile(f).right(kAudio.size())), sha(kAudio));
}
