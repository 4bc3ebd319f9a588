// Independent tools check what we write and what we read: mutagen (mid3v2), eyeD3, id3v2
// (id3lib), ffprobe, mp3val; lame and ffmpeg make the audio.
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"
#include "support/testsupport.h"

using namespace metadata;
using mdtest::run;

namespace
{

// Runs a mutagen script over a file; the script sees the file as `path`.
QString mutagen(const QString &path, const QString &script)
{
    // The script runs under the interpreter zvtest::mutagenPython names. A preamble imports sys,
    // hashlib and mutagen's ID3 and binds path from argv[1], so the script's own lines must start
    // at column zero. The script's stdout is returned, and a failing script fails the test through
    // run and yields an empty string.
    return run(
        zvtest::mutagenPython(),
        {"-c", "import sys, hashlib\nfrom mutagen.id3 import ID3\npath = sys.argv[1]\n" + script, path});
}

// "KEY=value" lines of mid3v2 -l.
QString mid3v2Value(const QString &listing, const QString &key)
{
    // Returns the rest of the first line that starts with KEY=, so "TIT2=Old" with key TIT2 gives
    // "Old". A missing key returns a "<missing KEY>" marker, so a comparison with an empty
    // expected value still fails.
    for (const QString &line : listing.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return "<missing " + key + ">";
}

QString id3v2Value(const QString &listing, const QString &frameId)
{
    // Matches id3lib lines shaped "ID (description): value", with ^ and $ per line. The lazy group
    // stops at the first "): ", so "TCON (Content type): Rock (17)" captures "Rock (17)".
    const QRegularExpression re("^" + frameId + " \\(.*?\\): (.*)$", QRegularExpression::MultilineOption);
    const auto m = re.match(listing);
    return m.hasMatch() ? m.captured(1) : "<missing " + frameId + ">";
}

QString eyed3Value(const QString &listing, const QString &key)
{
    // Takes "key: value" lines of eyeD3. The capture stops at the first tab, so anything after a
    // tab on that line is left out.
    const QRegularExpression re("^" + key + ": ([^\\t\\n]*)", QRegularExpression::MultilineOption);
    const auto m = re.match(listing);
    return m.hasMatch() ? m.captured(1) : "<missing " + key + ">";
}

double ffprobeDuration(const QString &path)
{
    return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path})
        .trimmed()
        .toDouble();
}

// Keeps only the first comma-separated field, so "44100," gives "44100".
QString ffprobeStream(const QString &path, const QString &entry)
{
    // The stream's side data adds empty fields after the value.
    return run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=" + entry, "-of",
                           "csv=p=0", path})
        .section(',', 0, 0)
        .trimmed();
}

int ffprobePackets(const QString &path)
{
    // -count_packets makes ffprobe read the whole stream and count what it demuxes. The result is
    // a count of what was actually read, not a number taken from a header.
    return run("ffprobe", {"-v", "error", "-count_packets", "-select_streams", "a:0", "-show_entries",
                           "stream=nb_read_packets", "-of", "csv=p=0", path})
        .section(',', 0, 0)
        .trimmed()
        .toInt();
}

int mp3valFrames(const QString &path)
{
    // Takes the number before "MPEG frames" in mp3val's report. If the phrase is absent, as after
    // a failed run, the result is -1.
    const auto m = QRegularExpression("(\\d+) MPEG frames").match(run("mp3val", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

const QString kTitle = QString::fromUtf8("Tïtle – 日本"); // needs UTF-16
const QString kArtist = QString::fromUtf8("Ärtist");      // fits Windows-1252

} // namespace

// Writes a full ID3v2 tag and then an ID3v1 tag into the same file with this code, checks that
// each external reader sees every field, and then checks that the audio around the tags is
// unchanged.
TEST(Oracles, TagsWeWriteReadBackInEveryTool)
{
    zvtest::TempDir dir;
    // makeMp3 uses the name as given for the output, so the .mp3 suffix is part of it. The tone is
    // 2 s long at 44100 Hz in stereo.
    const QString f = mdtest::makeMp3(dir.path(), "ours.mp3", {"-b", "128"});
    // Both measures are taken before any tag is written, so the comparisons at the end isolate the
    // effect of the two saves.
    const double durationBefore = ffprobeDuration(f);
    const int framesBefore = mp3valFrames(f);

    TID3v2 t;
    t.setTitle(kTitle);
    t.setArtist(kArtist);
    t.setAlbum("Album");
    t.setTrack(3);
    t.setYear("2004");
    t.setGenre("Rock");
    t.setComment("A comment");
    t.setComposer("Composer");
    t.setLink("http://example.org/");
    ASSERT_TRUE(t.SaveToFile(f));
    TID3v1 v1;
    v1.setTitle("Plain title");
    v1.setArtist(kArtist);
    v1.setTrack(3);
    v1.setGenreID(17);
    // The ID3v1 save comes second, so the ID3v1 block has to be written without disturbing the
    // ID3v2 tag already in the file.
    ASSERT_TRUE(v1.SaveToFile(f));

    const QString m = run("mid3v2", {"-l", f});
    EXPECT_EQ(mid3v2Value(m, "TIT2"), kTitle);
    EXPECT_EQ(mid3v2Value(m, "TPE1"), kArtist);
    EXPECT_EQ(mid3v2Value(m, "TALB"), "Album");
    EXPECT_EQ(mid3v2Value(m, "TRCK"), "3");
    EXPECT_EQ(mid3v2Value(m, "TYER"), "2004");
    EXPECT_EQ(mid3v2Value(m, "TCON"), "Rock");
    // mid3v2 lists comments as description=language=text. With an empty description, the value
    // begins with =eng=.
    EXPECT_EQ(mid3v2Value(m, "COMM"), "=eng=A comment");
    EXPECT_EQ(mid3v2Value(m, "TCOM"), "Composer");
    EXPECT_EQ(mid3v2Value(m, "WXXX"), "http://example.org/");

    const QString e = run("eyeD3", {"--no-color", "-2", f});
    EXPECT_EQ(eyed3Value(e, "title"), kTitle);
    EXPECT_EQ(eyed3Value(e, "artist"), kArtist);
    EXPECT_EQ(eyed3Value(e, "album"), "Album");
    EXPECT_EQ(eyed3Value(e, "track"), "3");
    // The writer must produce a version 2.3 tag. eyeD3 prints the comment language on one line and
    // the text on the next.
    EXPECT_TRUE(e.contains("ID3 v2.3")) << e.toStdString();
    EXPECT_TRUE(e.contains("[Lang: eng]\nA comment")) << e.toStdString();
    // -1 makes eyeD3 read the ID3v1 tag. Its title differs from the ID3v2 title, so each tag is
    // proven to be read from its own block.
    const QString e1 = run("eyeD3", {"--no-color", "-1", f});
    EXPECT_EQ(eyed3Value(e1, "title"), "Plain title");
    EXPECT_EQ(eyed3Value(e1, "artist"), kArtist);

    const QString i = run("id3v2", {"-l", f});
    EXPECT_EQ(id3v2Value(i, "TPE1"), kArtist);
    EXPECT_EQ(id3v2Value(i, "TALB"), "Album");
    EXPECT_EQ(id3v2Value(i, "TYER"), "2004");
    // id3lib appends the genre number in parentheses after the name.
    EXPECT_EQ(id3v2Value(i, "TCON"), "Rock (17)");
    EXPECT_EQ(id3v2Value(i, "COMM"), "()[eng]: A comment");
    // The ID3v1 title appears in id3lib's own "Title :" listing, matched here with any run of
    // spaces.
    EXPECT_TRUE(i.contains(QRegularExpression("Title *: Plain title"))) << i.toStdString();

    // The audio is untouched: same duration, same frame count.
    EXPECT_DOUBLE_EQ(ffprobeDuration(f), durationBefore);
    // Two failed mp3val runs would both give -1 and compare equal, so the next line also requires
    // a positive count.
    EXPECT_EQ(mp3valFrames(f), framesBefore);
    EXPECT_GT(framesBefore, 0);
}

// The reverse direction: tags written by mutagen, eyeD3 and id3lib must read back the same through
// TID3v2 and TID3v1.
TEST(Oracles, TagsTheToolsWriteReadTheSameHere)
{
    struct Case {
        const char *name;
        QString program;
        QStringList args;
        quint8 version;
        // The raw track text the tool stores. eyeD3 pads the number to "03/12", yet Track() must
        // still give 3.
        QString trackString;
    };
    const QString utf8Title = QString::fromUtf8("Tïtle 日本");
    // The first two cases pass the same mid3v2 arguments. The second is then re-saved by mutagen
    // as version 2.3 (below), which makes it a UTF-16 tag.
    const Case cases[] = {
        {"mid3v2: UTF-8 ID3v2.4",
         "mid3v2",
         {"-t", utf8Title, "-a", kArtist, "-A", "Album", "-T", "3/12", "-y", "2004", "-g", "Rock", "-c",
          "A comment"},
         4,
         "3/12"},
        {"mutagen: UTF-16 ID3v2.3",
         "mid3v2",
         {"-t", utf8Title, "-a", kArtist, "-A", "Album", "-T", "3/12", "-y", "2004", "-g", "Rock", "-c",
          "A comment"},
         3,
         "3/12"},
        {"eyeD3: UTF-16 ID3v2.3",
         "eyeD3",
         {"-Q",    "--to-v2.3", "--encoding", "utf16", "-t", utf8Title,          "-a",   kArtist, "-A",
          "Album", "-n",        "3",          "-N",    "12", "--recording-date", "2004", "-G",    "Rock",
          "-c",    "A comment"},
         3,
         "03/12"},
    };
    zvtest::TempDir dir;
    // One clean MP3 (1 s at 96 kbit/s) is made once and copied for each case, so every tool starts
    // from an untagged file.
    const QString clean = mdtest::makeMp3(dir.path(), "clean.mp3", {"-b", "96"}, 1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = dir.file("t.mp3");
        // QFile::copy does not overwrite an existing file, so the previous case's file is removed
        // first.
        QFile::remove(f);
        ASSERT_TRUE(QFile::copy(clean, f));
        run(c.program, c.args + QStringList{f});
        if (c.program == "mid3v2" && c.version == 3)
            mutagen(f, "ID3(path).save(v2_version=3)");
        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_EQ(t.VersionID(), c.version);
        EXPECT_EQ(t.Title(), utf8Title);
        EXPECT_EQ(t.Artist(), kArtist);
        EXPECT_EQ(t.Album(), "Album");
        // The number is read before the slash, so "3/12" and "03/12" both give 3.
        EXPECT_EQ(t.Track(), 3);
        EXPECT_EQ(t.TrackString(), c.trackString);
        EXPECT_EQ(t.Year(), "2004");
        EXPECT_EQ(t.Genre(), "Rock");
        EXPECT_EQ(t.Comment(), "A comment");
        TMPEGaudio m;
        ASSERT_TRUE(m.ReadFromFile(f));
        EXPECT_EQ(m.BitRate(), 96);
        // The tolerance is one frame: 1152 samples at the sample rate, about 26 ms at 44100 Hz.
        EXPECT_NEAR(m.Duration(), ffprobeDuration(f), 1152.0 / m.SampleRate());
    }

    // id3lib writes ID3v1 and Latin-1 ID3v2.3.
    const QString f = dir.file("t.mp3");
    QFile::remove(f);
    ASSERT_TRUE(QFile::copy(clean, f));
    // The first id3lib run writes only ID3v1, with genre given by number. The number must come
    // back from Genre() as the name Rock.
    run("id3v2", {"-1", "-t", "Id3v1 title", "-a", "Band", "-A", "Disc", "-y", "1999", "-c", "Note", "-T",
                  "4", "-g", "17", f});
    // The second run adds a Latin-1 ID3v2 tag to the same file. Both tags are then read
    // independently.
    run("id3v2", {"-2", "-t", QString::fromUtf8("Titlé"), "-a", "Band", "-T", "4/9", f});
    TID3v1 v1;
    ASSERT_TRUE(v1.ReadFromFile(f));
    EXPECT_EQ(v1.Title(), "Id3v1 title");
    EXPECT_EQ(v1.Artist(), "Band");
    EXPECT_EQ(v1.Album(), "Disc");
    EXPECT_EQ(v1.Year(), "1999");
    EXPECT_EQ(v1.Comment(), "Note");
    EXPECT_EQ(v1.Track(), 4);
    EXPECT_EQ(v1.VersionID(), 2);
    EXPECT_EQ(v1.Genre(), "Rock");
    TID3v2 v2;
    ASSERT_TRUE(v2.ReadFromFile(f));
    EXPECT_EQ(v2.Title(), QString::fromUtf8("Titlé"));
    EXPECT_EQ(v2.Track(), 4);
}

// Builds a version 2.2 tag by hand with 3-character ids. mid3v2 lists the frames under their
// longer ids, so TT2 is looked up as TIT2.
TEST(Oracles, Version22TagReadsAsMutagenReadsIt)
{
    using mdtest::frame;
    zvtest::TempDir dir;
    const QString f = dir.file("v22.mp3");
    const QByteArray clean = zvtest::readFile(mdtest::makeMp3(dir.path(), "clean.mp3", {"-b", "64"}, 0.5));
    // The data of the title and comment frames is given with an explicit length, because it holds
    // zero bytes at which a C-string constructor would stop.
    const QByteArray frames = frame(2, "TT2", QByteArray("\x01\xFF\xFET\0\xEF\0t\0", 9)) +
                              mdtest::textFrame(2, "TP1", "Band") + mdtest::textFrame(2, "TAL", "LP") +
                              mdtest::textFrame(2, "TRK", "2/5") +
                              frame(2, "COM", QByteArray("\0eng\0Old one", 12));
    // 16 bytes of padding follow the frames, and then the clean audio.
    zvtest::writeFile(f, mdtest::tag(2, frames, 16) + clean);
    const QString m = run("mid3v2", {"-l", f});
    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.VersionID(), 2);
    EXPECT_EQ(t.Title(), mid3v2Value(m, "TIT2"));
    // Checking against a fixed string as well means that mutagen and this reader agreeing on a
    // wrong title still fails.
    EXPECT_EQ(t.Title(), QString::fromUtf8("Tït"));
    EXPECT_EQ(t.Artist(), mid3v2Value(m, "TPE1"));
    EXPECT_EQ(t.Album(), mid3v2Value(m, "TALB"));
    EXPECT_EQ(t.TrackString(), mid3v2Value(m, "TRCK"));
    EXPECT_EQ("=eng=" + t.Comment(), mid3v2Value(m, "COMM"));
}

// Frames this code is not asked to edit (picture, TXXX gain, TPE2) must survive a title change
// byte for byte.
TEST(Oracles, EditedFileKeepsPictureAndReplayGain)
{
    zvtest::TempDir dir;
    const QString f = mdtest::makeMp3(dir.path(), "kept.mp3", {"-b", "128"}, 1.0);
    // The picture is 100 KiB of bytes from a formula, not a real image; only its SHA-256 is
    // compared.
    QByteArray picture(100 * 1024, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) >> 3);
    zvtest::writeFile(dir.file("cover.jpg"), picture);
    // The -p argument is path:description:type:mime.
    run("mid3v2", {"-t", "Before", "--TXXX", "REPLAYGAIN_TRACK_GAIN:-6.50 dB", "--TPE2", "Album artist", "-p",
                   dir.file("cover.jpg") + ":Cover:3:image/jpeg", f});
    // The script prints two lines. The first holds the minor tag version, then the picture's type,
    // mime, description and hash; the second holds the gain, TPE2 and TIT2 text.
    const QString script =
        "t = ID3(path)\n"
        "p = t.getall('APIC')[0]\n"
        "print(t.version[1], p.type, p.mime, p.desc, hashlib.sha256(p.data).hexdigest())\n"
        "print(t['TXXX:REPLAYGAIN_TRACK_GAIN'].text[0], t['TPE2'].text[0], t['TIT2'].text[0])\n";
    const QStringList before = mutagen(f, script).split('\n');
    ASSERT_GE(before.size(), 2);

    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.Title(), "Before");
    t.setTitle("After");
    ASSERT_TRUE(t.SaveToFile(f));

    const QStringList after = mutagen(f, script).split('\n');
    ASSERT_GE(after.size(), 2);
    // The first character is the minor version, a single digit. The tag mid3v2 wrote has one
    // value, and after the save it must be 3; everything else on the line must match.
    EXPECT_EQ(after[0], QString(before[0]).replace(0, 1, "3")); // same picture, now in a 2.3 tag
    EXPECT_EQ(after[1], "-6.50 dB Album artist After");
    // Ties the picture to the original bytes, not merely to what mutagen printed before the edit.
    EXPECT_TRUE(after[0].endsWith(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()));
}

TEST(Oracles, FrameHeadersAgreeWithFfprobe)
{
    struct Case {
        const char *name;
        QString encoder;
        QStringList args;
        int rate, channels;
        bool vbrHeader;
        // With 0, a VBR file's average bit rate is compared with ffprobe's within 2 kbit/s.
        int bitRate; // 0: compare with ffprobe's
    };
    const Case cases[] = {
        {"lame CBR with Info", "lame", {"-b", "128"}, 44100, 2, false, 128},
        {"lame VBR with Xing", "lame", {"-V", "2"}, 44100, 2, true, 0},
        {"lame mono", "lame", {"-b", "64", "-m", "m"}, 44100, 1, false, 64},
        {"lame 22.05 kHz MPEG 2 Layer III", "lame", {"-b", "32", "--resample", "22.05"}, 22050, 2, false, 32},
        {"lame MPEG 2 VBR mono", "lame", {"-V", "5", "-m", "m", "--resample", "16"}, 16000, 1, true, 0},
        {"ffmpeg CBR with an ID3v2.4 tag", "ffmpeg", {"-b:a", "192k"}, 48000, 2, false, 192},
        {"ffmpeg VBR", "ffmpeg", {"-q:a", "4"}, 44100, 2, true, 0},
    };
    zvtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString f;
        if (c.encoder == "lame") {
            // makeMp3 always generates a 44100 Hz tone; lame's --resample arguments give the
            // case's output rate.
            f = mdtest::makeMp3(dir.path(), "m.mp3", c.args, 4.0, 44100, c.channels);
        } else {
            f = dir.file("m.mp3");
            // ffmpeg encodes straight to MP3 at the case's rate, and the -metadata title puts an
            // ID3v2 tag in front of the audio.
            run("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                      QString("sine=frequency=330:sample_rate=%1:duration=4").arg(c.rate),
                                      "-ac", QString::number(c.channels), "-c:a", "libmp3lame"} +
                              c.args + QStringList{"-metadata", "title=From ffmpeg", f});
        }
        TMPEGaudio m;
        ASSERT_TRUE(m.ReadFromFile(f));
        ASSERT_TRUE(m.Frame().Found);
        EXPECT_TRUE(m.Valid());
        EXPECT_EQ(m.VBR().Found, c.vbrHeader);
        EXPECT_EQ(m.SampleRate(), ffprobeStream(f, "sample_rate").toInt());
        EXPECT_EQ(m.SampleRate(), c.rate);
        // The decoded duration: every audio frame the demuxer reads, not the count in a header.
        const double samplesPerFrame = m.SampleRate() >= 32000 ? 1152.0 : 576.0;
        // For example, 172 packets at 44100 Hz give 172 × 1152 / 44100 ≈ 4.49 s.
        const double decoded = ffprobePackets(f) * samplesPerFrame / m.SampleRate();
        // A failed ffprobe run gives 0 packets; this bound keeps such a run from passing the
        // closeness check below.
        EXPECT_GT(decoded, 3.9);
        EXPECT_NEAR(m.Duration(), decoded, samplesPerFrame / m.SampleRate());
        if (c.bitRate) {
            EXPECT_EQ(m.BitRate(), c.bitRate);
        } else {
            EXPECT_NEAR(m.BitRate(), ffprobeStream(f, "bit_rate").toDouble() / 1000, 2.0);
        }
        if (c.encoder == "ffmpeg") {
            EXPECT_EQ(m.ID3v2().Title(), "From ffmpeg");
        }
        if (c.encoder == "lame") {
            EXPECT_TRUE(m.Encoder().startsWith("LAME")) << m.Encoder().toStdString();
        }
    }
}

// Tools store the date as a version 2.4 recording time or as version 2.3 year frames. After
// setYear, every reader must show 2010 and nothing may still hold 2004.
TEST(Oracles, EditedYearIsTheYearEveryToolShows)
{
    struct Case {
        const char *name;
        QString program;
        QStringList args;
    };
    const Case cases[] = {
        {"mid3v2: ID3v2.4 recording time", "mid3v2", {"-t", "Dated", "-y", "2004-05-06"}},
        {"eyeD3: ID3v2.4 recording date",
         "eyeD3",
         {"-Q", "--to-v2.4", "-t", "Dated", "--recording-date", "2004-05-06T10:00"}},
        {"eyeD3: ID3v2.3 year and date",
         "eyeD3",
         {"-Q", "--to-v2.3", "-t", "Dated", "--recording-date", "2004-05-06"}},
    };
    zvtest::TempDir dir;
    const QString clean = mdtest::makeMp3(dir.path(), "clean.mp3", {"-b", "64"}, 0.5);
    // mutagen as its readers see the tag: the year frames of version 2.3 merged into a recording time.
    const QString script =
        "t = ID3(path)\nprint(t['TDRC'].text[0] if 'TDRC' in t else '', t['TIT2'].text[0])\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = dir.file("y.mp3");
        QFile::remove(f);
        ASSERT_TRUE(QFile::copy(clean, f));
        run(c.program, c.args + QStringList{f});
        // Confirms the tool really wrote a 2004 date, so that the later absence of 2004 means
        // something.
        ASSERT_TRUE(mutagen(f, script).startsWith("2004")) << "the tool did not write the date";

        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        // Year() keeps only the year, even from "2004-05-06T10:00".
        EXPECT_EQ(t.Year(), "2004");
        t.setYear("2010");
        ASSERT_TRUE(t.SaveToFile(f));

        EXPECT_TRUE(mutagen(f, script).startsWith("2010")) << mutagen(f, script).toStdString();
        const QString m = run("mid3v2", {"-l", f});
        const QString e = run("eyeD3", {"--no-color", "-2", f});
        const QString i = run("id3v2", {"-l", f});
        EXPECT_TRUE(
            e.contains(QRegularExpression("^recording date: 2010", QRegularExpression::MultilineOption)))
            << e.toStdString();
        // id3lib must find the new year in a TYER frame.
        EXPECT_EQ(id3v2Value(i, "TYER"), "2010");
        // Any frame still carrying the old date, in any listing, fails here.
        for (const QString &listing : {m, e, i})
            EXPECT_FALSE(listing.contains("2004")) << listing.toStdString();
        TID3v2 r;
        ASSERT_TRUE(r.ReadFromFile(f));
        EXPECT_EQ(r.Year(), "2010");
        EXPECT_EQ(r.Title(), "Dated");
    }
}
