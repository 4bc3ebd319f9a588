/*
 * Tests MediaProbe, which measures media durations with FFmpeg and reads picture sizes from image
 * headers, both through static calls and through queued requests answered by the probed signal.
 * The fixtures are made on the spot by running ffmpeg, found on the PATH, with a lavfi source. An
 * injected per-extension duration reader is tried first. Answers are cached until the file
 * changes, and a reader that declines passes the file on to FFmpeg.
 */
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "platform/MediaProbe.h"
#include "support/testsupport.h"

using platform::MediaProbe;
using platform::ProbeResult;

namespace {

// Encodes a sine tone of the given length with ffmpeg; the test fails when ffmpeg is missing.
void makeTone(const QString &path, double seconds, const QStringList &codecArgs = {})
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    // The lavfi sine source makes a 440 Hz tone sampled at 44100 Hz for the given seconds.
    // codecArgs choose the encoder, and the extension of path chooses the container.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
    args << codecArgs << path;
    QProcess p;
    p.start(ffmpeg, args);
    // Waits up to 60 s for the encoder, and a nonzero exit prints ffmpeg's stderr.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

void makeVideo(const QString &path, double seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    QProcess p;
    // testsrc draws a 64x48 test picture at 10 frames per second for the given seconds.
    p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("testsrc=size=64x48:rate=10:duration=%1").arg(seconds), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

} // namespace

TEST(MediaProbe, DurationsOfEveryAudioKindAndVideo)
{
    zvtest::TempDir dir;
    struct Case {
        const char *name;
        QStringList codec;
    };
    // An empty codec list leaves ffmpeg's default encoder for the extension. The two mp3 cases
    // cover constant and variable bit rate.
    const Case cases[] = {
        {"a.wav", {}},
        {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}},
        {"a.flac", {}},
        {"a.ogg", {"-c:a", "libvorbis"}},
        {"a.opus", {"-c:a", "libopus"}},
        {"a.m4a", {"-c:a", "aac"}},
        {"odd%d name: 50%.wav", {}}, // printf-like and colon in the name stay literal
    };
    for (const Case &c : cases) {
        const QString path = dir.file(QString::fromUtf8(c.name));
        makeTone(path, 2.5, c.codec);
        const ProbeResult r = MediaProbe::probeDurationFFmpeg(path);
        ASSERT_EQ(r.status, ProbeResult::Ok) << c.name;
        // durationUs is in microseconds, so dividing by 1e6 compares seconds with the 2.5 s tone,
        // within 0.1 s.
        EXPECT_NEAR(r.durationUs / 1e6, 2.5, 0.1) << c.name;
    }
    const QString video = dir.file("clip.mkv");
    makeVideo(video, 3.0);
    const ProbeResult v = MediaProbe::probeDurationFFmpeg(video);
    ASSERT_EQ(v.status, ProbeResult::Ok);
    EXPECT_NEAR(v.durationUs / 1e6, 3.0, 0.15);
}

TEST(MediaProbe, CorruptMissingAndPictureFilesFailCleanly)
{
    zvtest::TempDir dir;
    // The bytes follow a fixed arithmetic pattern, so the corrupt file is the same on every run.
    QByteArray junk(20000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    zvtest::writeFile(dir.file("corrupt.mp3"), junk);
    zvtest::writeFile(dir.file("empty.wav"), QByteArray());
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("corrupt.mp3")).status, ProbeResult::Failed);
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("empty.wav")).status, ProbeResult::Failed);
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("missing.mp3")).status, ProbeResult::Failed);
    // A folder passed as the file fails too.
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.path()).status, ProbeResult::Failed);

    // A picture named like an image sequence: "img%03d.png" must be this one file, read by its
    // header; img001.png beside it must not be picked up.
    QImage(32, 16, QImage::Format_RGB32).save(dir.file("img%03d.png"));
    // img001.png is what the %03d pattern would match, and its different size would show if it
    // were read instead.
    QImage(640, 480, QImage::Format_RGB32).save(dir.file("img001.png"));
    const ProbeResult pic = MediaProbe::probePictureSize(dir.file("img%03d.png"));
    ASSERT_EQ(pic.status, ProbeResult::Ok);
    EXPECT_EQ(pic.width, 32);
    EXPECT_EQ(pic.height, 16);
    EXPECT_EQ(MediaProbe::probePictureSize(dir.file("corrupt.mp3")).status, ProbeResult::Failed);
    // The FFmpeg path refuses pictures outright rather than treating the name as a pattern.
    EXPECT_NE(MediaProbe::probeDurationFFmpeg(dir.file("img%03d.png")).status, ProbeResult::Ok);
}

TEST(MediaProbe, AnswersByQueuedCallAndCachesUntilTheFileChanges)
{
    zvtest::TempDir dir;
    const QString path = dir.file("t.wav");
    makeTone(path, 1.0);
    MediaProbe probe(2);
    int readerCalls = 0;
    // The reader answers every .wav with a fixed 1234000 µs, so that value proves the reader
    // answered, not FFmpeg.
    probe.setDurationReader(".wav", [&readerCalls](const QString &) -> std::optional<qint64> {
        ++readerCalls; // counted only on the pool; read after the answers arrived
        return 1'234'000;
    });
    QSignalSpy spy(&probe, &MediaProbe::probed);

    probe.request(path, MediaProbe::Duration);
    ASSERT_TRUE(spy.wait(10000));
    // The signal's arguments are the path, the kind and the ProbeResult.
    auto r = spy.takeFirst();
    EXPECT_EQ(r.at(0).toString(), path);
    EXPECT_EQ(r.at(1).value<MediaProbe::Kind>(), MediaProbe::Duration);
    EXPECT_EQ(r.at(2).value<ProbeResult>().durationUs, 1'234'000); // the injected reader answered
    EXPECT_EQ(readerCalls, 1);

    // Same file again: answered from the cache.
    probe.request(path, MediaProbe::Duration);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.takeFirst().at(2).value<ProbeResult>().durationUs, 1'234'000);
    // The reader count is still 1, so this answer came from the cache.
    EXPECT_EQ(readerCalls, 1);

    // A rewritten file (other size) is read again.
    makeTone(path, 2.0);
    probe.request(path, MediaProbe::Duration);
    ASSERT_TRUE(spy.wait(10000));
    spy.takeFirst();
    // The 2 s tone changes the file's size, so the reader runs again.
    EXPECT_EQ(readerCalls, 2);

    // A reader that declines hands the file to FFmpeg.
    probe.setDurationReader(".wav", [](const QString &) { return std::optional<qint64>(); });
    makeTone(path, 1.5);
    probe.request(path, MediaProbe::Duration);
    ASSERT_TRUE(spy.wait(10000));
    // FFmpeg now measures the real 1.5 s tone.
    EXPECT_NEAR(spy.takeFirst().at(2).value<ProbeResult>().durationUs / 1e6, 1.5, 0.05);

    QImage(7, 5, QImage::Format_RGB32).save(dir.file("p.png"));
    probe.request(dir.file("p.png"), MediaProbe::PictureSize);
    ASSERT_TRUE(spy.wait(10000));
    const ProbeResult pic = spy.takeFirst().at(2).value<ProbeResult>();
    EXPECT_EQ(pic.width, 7);
    EXPECT_EQ(pic.height, 5);
}
