/*
 * Checks what TID3v2 reads from an ID3v2 tag at the start of a file, across versions 2.2 to 2.4.
 * It covers text encodings, which frame supplies each field, and unusual or broken framing. Each
 * case pairs a name, tag bytes built with tag, frame and textFrame, and a check. runCases writes
 * the bytes before two MPEG frames, reads them with a fresh TID3v2 that must succeed even with no
 * tag, and runs the check.
 */
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/ID3v2.h"
#include "support/testsupport.h"

using namespace metadata;
using mdtest::frame;
using mdtest::tag;
using mdtest::textFrame;

namespace
{

// Writes each UTF-16 code unit as two bytes in the chosen order, with no byte-order mark or
// terminator. Cases prepend the encoding byte and any mark themselves.
QByteArray utf16(const QString &s, bool bigEndian)
{
    QByteArray out;
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

struct ReadCase {
    const char *name;
    QByteArray tagBytes;
    std::function<void(const TID3v2 &)> check;
};

void runCases(const std::vector<ReadCase> &cases)
{
    zvtest::TempDir dir;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = dir.file("a.mp3");
        zvtest::writeFile(f, c.tagBytes + mdtest::mpegFrames(2));
        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        c.check(t);
    }
}

const QString kEacute = QString::fromUtf8("é");

} // namespace

TEST(ID3v2Read, VersionsAndEncodings)
{
    const QString nonLatin = QString::fromUtf8("Ночь ") + kEacute + QString::fromUtf8(" ÿ ǿ 日本");
    // Encoding byte 1 is UTF-16 with a mark in either order, or little-endian without one. In 2.4,
    // byte 2 is UTF-16 big-endian and byte 3 is UTF-8. U+0100 in little-endian is 00 01, and that
    // zero byte must not end the text, since terminators count only at even offsets.
    runCases({
        {"2.3 in Windows-1252", tag(3, textFrame(3, "TIT2", "Caf\xE9 \x80") + textFrame(3, "TPE1", "Artist")),
         [](const TID3v2 &t) {
             // Byte 0x80 becoming the euro sign shows that 8-bit text is decoded through
             // Windows-1252.
             EXPECT_EQ(t.Title(), QString::fromUtf8("Café €"));
             EXPECT_EQ(t.Artist(), "Artist");
             EXPECT_EQ(t.VersionID(), 3);
         }},
        {"2.3 UTF-16 with FF FE",
         tag(3, frame(3, "TIT2", QByteArray("\x01\xFF\xFE") + utf16(nonLatin, false))),
         [&](const TID3v2 &t) { EXPECT_EQ(t.Title(), nonLatin); }},
        {"2.3 UTF-16 with FE FF",
         tag(3, frame(3, "TIT2", QByteArray("\x01\xFE\xFF") + utf16(nonLatin, true))),
         [&](const TID3v2 &t) { EXPECT_EQ(t.Title(), nonLatin); }},
        {"2.3 UTF-16 without BOM reads low byte first",
         tag(3, frame(3, "TIT2", QByteArray("\x01") + utf16("Abc", false))),
         [&](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Abc"); }},
        {"2.4 UTF-16BE", tag(4, frame(4, "TIT2", QByteArray("\x02") + utf16(nonLatin, true))),
         [&](const TID3v2 &t) { EXPECT_EQ(t.Title(), nonLatin); }},
        {"2.4 UTF-8 with a second value",
         tag(4, frame(4, "TIT2", "\x03" + nonLatin.toUtf8() + QByteArray("\0Two", 4))),
         [&](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), nonLatin);
             EXPECT_EQ(t.VersionID(), 4);
         }},
        {"2.2",
         tag(2, textFrame(2, "TT2", "Old") + textFrame(2, "TP1", "Band") + textFrame(2, "TAL", "LP") +
                    textFrame(2, "TRK", "4") + textFrame(2, "TYE", "1987") +
                    frame(2, "COM", QByteArray("\0eng\0Nice", 9))),
         [](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), "Old");
             EXPECT_EQ(t.Artist(), "Band");
             EXPECT_EQ(t.Album(), "LP");
             EXPECT_EQ(t.Track(), 4);
             EXPECT_EQ(t.Year(), "1987");
             EXPECT_EQ(t.Comment(), "Nice");
         }},
        {"UTF-16 terminator only at even offsets",
         tag(3, frame(3, "TIT2", QByteArray("\x01\xFF\xFE") + utf16(QString(QChar(0x0100)) + "A", false))),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), QString(QChar(0x0100)) + "A"); }},
    });
}

TEST(ID3v2Read, FrameWalkAndFallbacks)
{
    const QByteArray picture =
        frame(3, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(30000, '\xFF'));
    const QByteArray long600 = textFrame(3, "TIT2", QByteArray(599, 'x'));
    // Of the two COMM frames, one carries another program's description; the one with an empty
    // description must give Comment() in either order. In the UTF-16 COMM, the empty description
    // is a mark plus a two-byte terminator, and the text has its own mark.
    runCases({
        {"no ID3", QByteArray(20, '\0'),
         [](const TID3v2 &t) {
             EXPECT_FALSE(t.Exists());
             EXPECT_EQ(t.Size(), 0);
             EXPECT_EQ(t.Title(), "");
         }},
        {"30 KB picture before the title", tag(3, picture + textFrame(3, "TIT2", "After picture"), 100),
         [](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), "After picture");
             // Size is the whole tag. The picture frame is 10 + 14 + 30000 = 30024 bytes and the
             // title frame 10 + 1 + 13 = 24, plus 100 bytes of padding and the 10-byte header.
             EXPECT_EQ(t.Size(), 30024 + 24 + 100 + 10);
         }},
        {"600-byte frame keeps 500 bytes", tag(3, long600 + textFrame(3, "TPE1", "Next")),
         [](const TID3v2 &t) {
             // The 600-byte payload (encoding byte plus 599 x) is cut to its first 500 bytes, so
             // 499 x remain. The walk still reaches the next frame.
             EXPECT_EQ(t.Title(), QString(499, 'x'));
             EXPECT_EQ(t.Artist(), "Next");
         }},
        {"compressed and encrypted frames skipped",
         tag(3, textFrame(3, "TIT2", "Plain") + frame(3, "TIT2", QByteArray("\0\0\0\x10xx", 6), 0, 0x80) +
                    frame(3, "TPE1", QByteArray("\x01zz", 3), 0, 0x40)),
         [](const TID3v2 &t) {
             // Second flag byte 0x80 or 0x40 marks a 2.3 frame compressed or encrypted. Both are
             // skipped, so the first title stays and no artist is set.
             EXPECT_EQ(t.Title(), "Plain");
             EXPECT_EQ(t.Artist(), "");
         }},
        {"encoding byte above 3 ignored",
         tag(3, textFrame(3, "TIT2", "First") + frame(3, "TIT2",
                                                      "\x07"
                                                      "Bad")),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "First"); }},
        {"second title wins", tag(3, textFrame(3, "TIT2", "One") + textFrame(3, "TIT2", "Two")),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Two"); }},
        {"track 3/12 and genre (17)Rock",
         tag(3, textFrame(3, "TRCK", "3/12") + textFrame(3, "TCON", "(17)Rock")),
         [](const TID3v2 &t) {
             // Track() takes the leading number of 3/12, and TrackString() keeps the text. A genre
             // given as (17), with or without a name after it, resolves through the ID3v1 table; a
             // track starting with a letter parses as 0.
             EXPECT_EQ(t.Track(), 3);
             EXPECT_EQ(t.TrackString(), "3/12");
             EXPECT_EQ(t.Genre(), "Rock");
         }},
        {"track starting with a letter, genre only (17)",
         tag(3, textFrame(3, "TRCK", "A1") + textFrame(3, "TCON", "(17)")),
         [](const TID3v2 &t) {
             EXPECT_EQ(t.Track(), 0);
             EXPECT_EQ(t.TrackString(), "A1");
             EXPECT_EQ(t.Genre(), "Rock");
         }},
        {"second choices: recording time, original artist, content group, original album",
         tag(4, textFrame(4, "TDRC", "2004-05-06T10:00") + textFrame(4, "TOPE", "Orig") +
                    textFrame(4, "TIT1", "Group") + textFrame(4, "TOAL", "Orig LP")),
         [](const TID3v2 &t) {
             // Each second choice is used only when its first is absent. The year takes the first
             // four characters of TDRC, the artist comes from TOPE, the title from TIT1 and the
             // album from TOAL.
             EXPECT_EQ(t.Year(), "2004");
             EXPECT_EQ(t.Artist(), "Orig");
             EXPECT_EQ(t.Title(), "Group");
             EXPECT_EQ(t.Album(), "Orig LP");
         }},
        {"first choices win over second",
         tag(3, textFrame(3, "TIT1", "Group") + textFrame(3, "TIT2", "Title") + textFrame(3, "TYER", "1990") +
                    textFrame(3, "TDRC", "2004")),
         [](const TID3v2 &t) {
             // TIT2 beats an earlier TIT1, and TYER beats a later TDRC, so frame order does not
             // decide.
             EXPECT_EQ(t.Title(), "Title");
             EXPECT_EQ(t.Year(), "1990");
         }},
        {"comment and link descriptions dropped",
         tag(3, frame(3, "COMM", QByteArray("\0engdesc\0The comment", 20)) +
                    frame(3, "WXXX", QByteArray("\0home\0http://x.org", 19)) + textFrame(3, "TCOM", "Comp") +
                    textFrame(3, "TENC", "Enc") + textFrame(3, "TCOP", "(c)") + textFrame(3, "TLAN", "eng")),
         [](const TID3v2 &t) {
             // The description up to its zero is dropped from both COMM and WXXX, and COMM also
             // skips its three-byte language.
             EXPECT_EQ(t.Comment(), "The comment");
             EXPECT_EQ(t.Link(), "http://x.org");
             EXPECT_EQ(t.Composer(), "Comp");
             EXPECT_EQ(t.Encoder(), "Enc");
             EXPECT_EQ(t.Copyright(), "(c)");
             EXPECT_EQ(t.Language(), "eng");
         }},
        {"another program's comment after the comment proper",
         tag(3, frame(3, "COMM", QByteArray("\0eng\0Real one", 13)) +
                    frame(3, "COMM", QByteArray("\0engiTunNORM\0 000004D2 0000162E", 31))),
         [](const TID3v2 &t) { EXPECT_EQ(t.Comment(), "Real one"); }},
        {"another program's comment before the comment proper",
         tag(3, frame(3, "COMM", QByteArray("\0engiTunNORM\0 000004D2 0000162E", 31)) +
                    frame(3, "COMM", QByteArray("\0eng\0Real two", 13))),
         [](const TID3v2 &t) { EXPECT_EQ(t.Comment(), "Real two"); }},
        {"UTF-16 comment with empty description",
         tag(3, frame(3, "COMM",
                      QByteArray("\x01"
                                 "eng\xFF\xFE\0\0\xFF\xFE",
                                 10) +
                          utf16("Hi", false))),
         [](const TID3v2 &t) { EXPECT_EQ(t.Comment(), "Hi"); }},
        {"size beyond the file", QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + textFrame(3, "TIT2", "X"),
         [](const TID3v2 &t) {
             // The synchsafe size 7F 7F 7F 7F is 2^28 − 1 bytes, past the end of the file. The tag
             // therefore exists, but Size() is 0 and no frame is read.
             EXPECT_TRUE(t.Exists());
             EXPECT_EQ(t.Size(), 0);
             EXPECT_EQ(t.Title(), "");
         }},
        {"unknown version",
         QByteArray("ID3\x05\0\0\0\0\0\x20", 10) + textFrame(3, "TIT2", "X") + QByteArray(21, 0),
         [](const TID3v2 &t) {
             // An unknown version still reports its size, 32 from the header plus 10, but its
             // frames are not parsed.
             EXPECT_EQ(t.VersionID(), 5);
             EXPECT_EQ(t.Size(), 42);
             EXPECT_EQ(t.Title(), "");
         }},
        {"frame claiming more than the tag",
         tag(3, textFrame(3, "TIT2", "T") + frame(3, "TPE1", QByteArray("\0Artist", 7)) +
                    QByteArray("\xFF\xFB", 2))
             .replace(10 + 12 + 4, 4, mdtest::be32(0x7FFFFFFF)),
         [](const TID3v2 &t) {
             // The patch at 10 + 12 + 4 (tag header, 12-byte TIT2 frame, frame id) sets TPE1's
             // size to 0x7FFFFFFF. That size is cut to the bytes left in the tag, so the trailing
             // FF FB join the artist and nothing after the tag is read.
             EXPECT_EQ(t.Title(), "T");
             EXPECT_EQ(t.Artist(), QString::fromLatin1("Artist\xFF\xFB"));
         }},
    });
}

TEST(ID3v2Read, Version4FramingAndUnsynchronisation)
{
    // The 201-byte payload is stored synchsafe as 00 00 01 49. Read as a plain number it would be
    // 329 and run past the frame.
    const QByteArray title200(200, 't');
    // A UTF-16 "ÿ" (FF 00) and a false sync (FF E0) as unsynchronisation writes them.
    const QByteArray unsyncedText("\x01\xFF\x00\xFE\xFF\x00\x00\x41\x00", 9);
    // The TIT2 frame for Sync is 15 bytes, so TPE1's size field starts at byte 19. Dropping the
    // zero after each FF turns the 9 payload bytes into 7: encoding 01, mark FF FE, ÿ as FF 00 and
    // A as 41 00.
    QByteArray v23Unsync = textFrame(3, "TIT2", "Sync") + frame(3, "TPE1", unsyncedText);
    v23Unsync.replace(15 + 4, 4, mdtest::be32(7)); // the size counts the bytes once resynchronised
    // A 2.3 extended-header size leaves out its own four bytes, so be32(6) is followed by six
    // more. A 2.4 size is synchsafe and counts itself, so synchsafe(6) covers itself, the
    // flag-byte count 01 and one flag byte.
    runCases({
        {"2.4 synchsafe sizes over 127 bytes",
         tag(4, textFrame(4, "TIT2", title200) + textFrame(4, "TPE1", "After")),
         [&](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), QString::fromLatin1(title200));
             EXPECT_EQ(t.Artist(), "After");
         }},
        {"2.3 extended header skipped",
         tag(3, mdtest::be32(6) + QByteArray(6, '\0') + textFrame(3, "TIT2", "Ext"), 0, 0x40),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Ext"); }},
        {"2.4 extended header skipped",
         tag(4, mdtest::synchsafe(6) + QByteArray("\x01\0", 2) + textFrame(4, "TIT2", "Ext4"), 0, 0x40),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Ext4"); }},
        {"2.3 tag-wide unsynchronisation", tag(3, v23Unsync, 4, 0x80),
         [](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), "Sync");
             EXPECT_EQ(t.Artist(), QString(QChar(0xFF)) + "A");
         }},
        {"2.4 frame unsynchronised with data length indicator",
         tag(4,
             frame(4, "TIT2", mdtest::synchsafe(7) + unsyncedText, 0, 0x03) + textFrame(4, "TPE1", "Next")),
         [](const TID3v2 &t) {
             // Frame flags 0x02 and 0x01 mark the frame unsynchronised and prefixed by a synchsafe
             // data length, here 7. Both are undone before decoding, and the walk goes on to the
             // next frame.
             EXPECT_EQ(t.Title(), QString(QChar(0xFF)) + "A");
             // In the next two cases, a grouped frame (flag 0x40) loses its one-byte group id
             // before the text. A compressed one (0x08 with the length flag 0x01) is skipped, so
             // the earlier title stays.
             EXPECT_EQ(t.Artist(), "Next");
         }},
        {"2.4 grouped frame", tag(4, frame(4, "TIT2", QByteArray("\x05\0Grouped", 9), 0, 0x40)),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Grouped"); }},
        {"2.4 compressed frame skipped",
         tag(4, textFrame(4, "TIT2", "Kept") + frame(4, "TIT2", mdtest::synchsafe(9) + "zzzz", 0, 0x09)),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "Kept"); }},
        {"2.4 extended-header flag without an extended header",
         tag(4, textFrame(4, "TIT2", "NoExt") + textFrame(4, "TPE1", "Still"), 8, 0x40),
         [](const TID3v2 &t) {
             // Tag flag 0x40 is set, yet the body starts straight with a frame, and that frame
             // must be read rather than skipped.
             EXPECT_EQ(t.Title(), "NoExt");
             EXPECT_EQ(t.Artist(), "Still");
         }},
        {"2.3 extended-header flag without an extended header",
         tag(3, textFrame(3, "TIT2", "NoExt3"), 0, 0x40),
         [](const TID3v2 &t) { EXPECT_EQ(t.Title(), "NoExt3"); }},
        {"2.4 frame sizes written as plain numbers",
         tag(4,
             QByteArray("APIC") + mdtest::be32(300) + QByteArray(2, '\0') + QByteArray(300, '\x07') +
                 textFrame(4, "TIT2", "AfterPicture") + QByteArray("TPE1") + mdtest::be32(200) +
                 QByteArray(2, '\0') + QByteArray(1, '\0') + QByteArray(199, 'a') +
                 textFrame(4, "TALB", "Album"),
             20),
         [](const TID3v2 &t) {
             // Read as synchsafe, the APIC size 300 would be 172 and land inside the picture. The
             // TPE1 size 200 has the top bit set in byte C8. Both sizes must be read as plain
             // numbers.
             EXPECT_EQ(t.Title(), "AfterPicture");
             EXPECT_EQ(t.Artist(), QString(199, 'a'));
             EXPECT_EQ(t.Album(), "Album");
         }},
        {"footer counted in the size",
         tag(4, textFrame(4, "TIT2", "F"), 0, 0x10) + QByteArray("3DI\x04\0\x10\0\0\0\x0C", 10),
         [](const TID3v2 &t) {
             EXPECT_EQ(t.Title(), "F");
             // With footer flag 0x10, the header's size covers only the 12-byte frame, and Size()
             // adds the 10-byte header and the 10-byte footer.
             EXPECT_EQ(t.Size(), 10 + 12 + 10);
         }},
    });
}

TEST(ID3v2Read, FailsOnlyWhenTheHeaderCannotBeRead)
{
    zvtest::TempDir dir;
    TID3v2 t;
    // ReadFromFile returns false here, unlike every runCases file, including those with no tag.
    // The 4-byte file cannot hold the 10-byte header.
    EXPECT_FALSE(t.ReadFromFile(dir.file("missing.mp3")));
    zvtest::writeFile(dir.file("short.mp3"), "ID3\x03");
    EXPECT_FALSE(t.ReadFromFile(dir.file("short.mp3")));
    EXPECT_FALSE(t.Exists());
}
