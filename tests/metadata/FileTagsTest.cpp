/*
 * Checks le_tags, which reads one file from a folder and returns its title, artist, track, year,
 * composer and a vbr flag. The first test writes synthetic files into a temporary folder. Each
 * file is MPEG frames with an ID3v2 tag before them, an ID3v1 block after them, or both, and every
 * field is compared. The second test encodes real files through makeMp3 and checks only the vbr
 * flag.
 */
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/FileTags.h"
#include "support/testsupport.h"

using namespace metadata;

namespace
{

// Builds a 128-byte ID3v1 block: TAG, title at byte 3, artist at 33, year 1999 at 93, genre byte
// 255. Every other byte stays zero, so each text ends right after what was written.
QByteArray v1Block(const QByteArray &title, const QByteArray &artist)
{
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, title.size(), title);
    b.replace(33, artist.size(), artist);
    b.replace(93, 4, "1999");
    b[127] = char(255);
    return b;
}

} // namespace

// ID3v2 replaces every ID3v1 value, empty ones included; text ends at its first zero.
TEST(LeTags, MergesTheTwoTagsAsTheCaptionsNeedThem)
{
    const QByteArray audio = mdtest::mpegFrames(4);
    const QByteArray v2 =
        mdtest::tag(3, mdtest::textFrame(3, "TIT2", "") + mdtest::textFrame(3, "TPE1", "V2 Artist") +
                           mdtest::textFrame(3, "TRCK", "3/12") + mdtest::textFrame(3, "TCOM", "Comp"));
    struct Case {
        const char *name;
        QString file;
        QByteArray bytes;
        QString title, artist, track, year, composer;
    };
    const Case cases[] = {
        {"ID3v1 only", "a.mp3", audio + v1Block("V1 Title", "V1 Artist"), "V1 Title", "V1 Artist", "", "1999",
         ""},
        {"zero inside the ID3v1 title", "b.mp3", audio + v1Block(QByteArray("Ab\0cd", 5), "X"), "Ab", "X", "",
         "1999", ""},
        {"both: empty ID3v2 title wins", "c.MP3", v2 + audio + v1Block("V1 Title", "V1 Artist"), "",
         "V2 Artist", "3/12", "", "Comp"},
        {"not an mp3", "d.wav", v2 + audio, "", "", "", "", ""},
        {"no MPEG audio", "e.mp3", v2 + QByteArray(5000, 'x') + v1Block("T", "A"), "", "", "", "", ""},
    };
    zvtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::writeFile(dir.file(c.file), c.bytes);
        // The folder goes in with its trailing slash and the name separately. The upper-case c.MP3
        // must still be read, while d.wav and a file with no MPEG audio give every field empty
        // despite their tags.
        const FileTags t = le_tags(dir.path() + "/", c.file);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.artist, c.artist);
        EXPECT_EQ(t.track, c.track);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.composer, c.composer);
        EXPECT_FALSE(t.vbr);
    }
}

TEST(LeTags, TellsAVbrHeaderForThePreScan)
{
    zvtest::TempDir dir;
    mdtest::makeMp3(dir.path(), "vbr.mp3", {"-V", "4"});
    mdtest::makeMp3(dir.path(), "cbr.mp3", {"-b", "128", "-t"});
    EXPECT_TRUE(le_tags(dir.path() + "/", "vbr.mp3").vbr);
    EXPECT_FALSE(le_tags(dir.path() + "/", "cbr.mp3").vbr);
}
