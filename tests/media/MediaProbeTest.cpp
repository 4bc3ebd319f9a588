#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

#include "audio/MediaInput.h"
#include "media/MediaProbe.h"
#include "platform/WavDuration.h"
#include "support/HostileMedia.h"
#include "support/testsupport.h"

using media::MediaProbe;
using media::ProbeResult;

namespace
{

// Encodes a sine tone of the given length with ffmpeg; the test fails when ffmpeg is missing.
void makeTone(const QString &path, double seconds, const QStringList &codecArgs = {})
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
    args << codecArgs << path;
    QProcess p;
    p.start(ffmpeg, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

void makeVideo(const QString &path, double seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    QProcess p;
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
    QByteArray junk(20000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    zvtest::writeFile(dir.file("corrupt.mp3"), junk);
    zvtest::writeFile(dir.file("empty.wav"), QByteArray());
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("corrupt.mp3")).status, ProbeResult::Failed);
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("empty.wav")).status, ProbeResult::Failed);
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.file("missing.mp3")).status, ProbeResult::Failed);
    EXPECT_EQ(MediaProbe::probeDurationFFmpeg(dir.path()).status, ProbeResult::Failed);

    // A picture named like an image sequence: "img%03d.png" must be this one file, read by its
    // header; img001.png beside it must not be picked up.
    QImage(32, 16, QImage::Format_RGB32).save(dir.file("img%03d.png"));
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
    std::atomic<int> readerCalls{0};
    probe.setDurationReader(
        ".wav", [&readerCalls](const QString &, const std::atomic<bool> *) -> std::optional<qint64> {
            ++readerCalls;
            return 1'234'000;
        });
    // Answers are collected on this (the GUI) thread, where the queued calls land.
    struct Answer {
        QString path;
        MediaProbe::Kind kind;
        ProbeResult result;
        bool onGuiThread;
    };
    QList<Answer> answers;
    QObject receiver;
    QObject::connect(&probe, &MediaProbe::probed, &receiver,
                     [&](const QString &p, MediaProbe::Kind k, const ProbeResult &r) {
                         answers.append({p, k, r, QThread::currentThread() == receiver.thread()});
                     });
    const auto next = [&]() -> Answer {
        const qsizetype before = answers.size();
        const bool arrived = QTest::qWaitFor([&] { return answers.size() > before; }, 10000);
        EXPECT_TRUE(arrived) << "no answer from the probe";
        return arrived ? answers.last() : Answer{};
    };

    probe.request(path, MediaProbe::Duration);
    Answer a = next();
    EXPECT_EQ(a.path, path);
    EXPECT_EQ(a.kind, MediaProbe::Duration);
    EXPECT_TRUE(a.onGuiThread);
    EXPECT_EQ(a.result.durationUs, 1'234'000); // the injected reader answered
    EXPECT_EQ(readerCalls, 1);

    // Same file again: answered from the cache.
    probe.request(path, MediaProbe::Duration);
    EXPECT_EQ(next().result.durationUs, 1'234'000);
    EXPECT_EQ(readerCalls, 1);

    // A rewritten file (other size) is read again.
    makeTone(path, 2.0);
    probe.request(path, MediaProbe::Duration);
    next();
    EXPECT_EQ(readerCalls, 2);

    // A reader that declines hands the file to FFmpeg.
    probe.setDurationReader(
        ".wav", [](const QString &, const std::atomic<bool> *) { return std::optional<qint64>(); });
    makeTone(path, 1.5);
    probe.request(path, MediaProbe::Duration);
    EXPECT_NEAR(next().result.durationUs / 1e6, 1.5, 0.05);

    QImage(7, 5, QImage::Format_RGB32).save(dir.file("p.png"));
    probe.request(dir.file("p.png"), MediaProbe::PictureSize);
    const Answer pic = next();
    EXPECT_EQ(pic.kind, MediaProbe::PictureSize);
    EXPECT_EQ(pic.result.width, 7);
    EXPECT_EQ(pic.result.height, 5);
}

TEST(MediaProbe, OnlyRegularFilesAreOpened)
{
    zvtest::TempDir dir;
    const QString fifo = dir.file("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    MediaProbe probe(1);
    std::atomic<int> readerCalls{0};
    probe.setDurationReader(
        ".mp3", [&readerCalls](const QString &, const std::atomic<bool> *) -> std::optional<qint64> {
            ++readerCalls;
            return std::nullopt;
        });
    QList<ProbeResult> answers;
    QObject::connect(&probe, &MediaProbe::probed, &probe,
                     [&](const QString &, MediaProbe::Kind, const ProbeResult &r) { answers.append(r); });
    // The reader is never asked (a real one would block opening the FIFO).
    probe.request(fifo, MediaProbe::Duration);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 10000));
    EXPECT_EQ(answers.at(0).status, ProbeResult::Failed);
    EXPECT_EQ(readerCalls, 0);
}

// Playlists, concat lists and image-sequence patterns named like media point at named pipes: the
// guarded open refuses them without reading anything but the file itself, on the caller's thread
// and on the probe's workers.
TEST(MediaProbe, FilesThatPullInOtherFilesAreRefusedWithoutBlocking)
{
    zvtest::TempDir dir;
    QStringList pipes;
    const QList<zvtest::HostileMedia> files = zvtest::makeHostileMedia(dir.file(""), pipes);
    MediaProbe probe(2); // FFmpeg's own probe for every kind
    QHash<QString, ProbeResult> answers;
    QObject::connect(&probe, &MediaProbe::probed, &probe,
                     [&](const QString &p, MediaProbe::Kind, const ProbeResult &r) { answers.insert(p, r); });
    for (const zvtest::HostileMedia &f : files) {
        audio::MediaOpenStatus status = audio::MediaOpenStatus::Ok;
        bool opened = true;
        ProbeResult direct;
        EXPECT_TRUE(zvtest::returnsWithin(
            [&] {
                opened = audio::MediaInput::open(QFile::encodeName(f.path), {}, status) != nullptr;
                direct = MediaProbe::probeDurationFFmpeg(f.path);
            },
            20000, pipes))
            << f.name.toStdString();
        // Playlists and lists are refused for what they are; the pattern is the named file alone,
        // which is no media.
        if (!f.pattern) {
            EXPECT_FALSE(opened) << f.name.toStdString();
            EXPECT_EQ(status, audio::MediaOpenStatus::Refused) << f.name.toStdString();
        }
        EXPECT_EQ(direct.status, ProbeResult::Failed) << f.name.toStdString();
        probe.request(f.path, MediaProbe::Duration);
    }
    const bool answered = QTest::qWaitFor([&] { return answers.size() == files.size(); }, 20000);
    if (!answered)
        zvtest::returnsWithin([] {}, 0, pipes); // frees stuck workers so the probe can close
    ASSERT_TRUE(answered);
    for (const zvtest::HostileMedia &f : files)
        EXPECT_EQ(answers.value(f.path).status, ProbeResult::Failed) << f.name.toStdString();
}

TEST(MediaProbe, ACancelledOpenStopsAndClosingStopsAProbeUnderWay)
{
    zvtest::TempDir dir;
    const QString path = dir.file("t.wav");
    makeTone(path, 1.0);
    std::atomic<bool> cancel{true};
    audio::MediaOpenOptions options;
    options.cancel = &cancel;
    audio::MediaOpenStatus status = audio::MediaOpenStatus::Ok;
    EXPECT_EQ(audio::MediaInput::open(QFile::encodeName(path), options, status), nullptr);
    EXPECT_EQ(status, audio::MediaOpenStatus::Interrupted);
    cancel = false;
    EXPECT_NE(audio::MediaInput::open(QFile::encodeName(path), options, status), nullptr);
    EXPECT_EQ(status, audio::MediaOpenStatus::Ok);

    // A reader that would run until it is told to stop (a long count): closing the probe tells it.
    std::promise<void> started;
    std::atomic<bool> sawCancel{false};
    auto probe = std::make_unique<MediaProbe>(1);
    probe->setDurationReader(".wav",
                             [&](const QString &, const std::atomic<bool> *c) -> std::optional<qint64> {
                                 started.set_value();
                                 while (!c->load())
                                     std::this_thread::yield();
                                 sawCancel = true;
                                 return std::nullopt;
                             });
    probe->request(path, MediaProbe::Duration);
    started.get_future().wait();
    EXPECT_TRUE(zvtest::returnsWithin([&] { probe.reset(); }, 20000, {}));
    EXPECT_TRUE(sawCancel);
}

// The probe answers WAVs through the header reader by default, and what the reader declines
// (a compressed WAV, a FLAC named .wav) still gets its length from FFmpeg.
TEST(WavDuration, ProbeUsesItAndFallsBackToFFmpeg)
{
    zvtest::TempDir dir;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    struct Case {
        const char *name;
        QStringList codec;
        bool headerReader;
    };
    const Case cases[] = {
        {"pcm.wav", {"-c:a", "pcm_s16le"}, true},
        {"float.wav", {"-c:a", "pcm_f32le"}, true},
        {"adpcm.wav", {"-c:a", "adpcm_ms"}, false},
        {"flac-inside.wav", {"-f", "flac"}, false},
    };
    media::MediaProbe probe(1);
    QHash<QString, media::ProbeResult> got;
    QObject::connect(
        &probe, &media::MediaProbe::probed, &probe,
        [&](const QString &p, media::MediaProbe::Kind, const media::ProbeResult &r) { got.insert(p, r); });
    for (const Case &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        QProcess p;
        p.start(ffmpeg, QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=44100:duration=1.75"}
                            << c.codec << path);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_EQ(platform::wavDurationUs(path).has_value(), c.headerReader) << c.name;
        probe.request(path, media::MediaProbe::Duration);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == qsizetype(std::size(cases)); }, 20000));
    for (const Case &c : cases) {
        const media::ProbeResult r = got.value(dir.file(QString::fromLatin1(c.name)));
        ASSERT_EQ(r.status, media::ProbeResult::Ok) << c.name;
        EXPECT_NEAR(r.durationUs / 1e6, 1.75, 0.05) << c.name;
    }
    EXPECT_EQ(got.value(dir.file("pcm.wav")).durationUs, 1'750'000); // exact: 77175 frames at 44.1 kHz
}
