// Transport, positions, seeks, lengths and open errors, on the manual clock.
#include "AudioFixtures.h"

#include "audio/FileLength.h"
#include "audio/System.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace audio;
using namespace audiotest;

namespace
{

struct ManualSystem {
    System sys{Config{.manualClock = true}};
    ManualSystem() { EXPECT_TRUE(sys.init(1)); }
};

struct Recorder {
    std::vector<Notice> notices;
    NoticeCallback callback()
    {
        return [this](const Notice &n) { notices.push_back(n); };
    }
};

} // namespace

TEST(AudioStream, EndFiresOnceAfterTheLastFrameWithPositionAtLength)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s =
        m.sys.open(1, writeWav(dir.file("one.wav"), 44100, sine(440, 0.5)).toStdString(), false);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(m.sys.length(s), 176400);
    Recorder rec, removed;
    const SyncId kept = m.sys.onEvent(s, Event::End, rec.callback());
    ASSERT_NE(kept, 0u);
    const SyncId dropped = m.sys.onEvent(s, Event::End, removed.callback());
    ASSERT_TRUE(m.sys.removeSync(s, dropped));
    EXPECT_FALSE(m.sys.removeSync(s, dropped));
    EXPECT_EQ(System::lastError(), Error::Handle);
    ASSERT_TRUE(m.sys.play(s));

    m.sys.advance(999);
    EXPECT_TRUE(rec.notices.empty());
    EXPECT_EQ(m.sys.activity(s), Activity::Playing);
    m.sys.advance(1);
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(rec.notices[0].stream, s);
    EXPECT_EQ(rec.notices[0].sync, kept);
    EXPECT_EQ(rec.notices[0].event, Event::End);
    EXPECT_TRUE(removed.notices.empty());
    // One-time: gone once it fired.
    EXPECT_FALSE(m.sys.removeSync(s, kept));
    EXPECT_EQ(m.sys.position(s), m.sys.length(s));
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);
    m.sys.advance(500);
    EXPECT_EQ(rec.notices.size(), 1u);

    // Back to the start: plays again and ends again with a fresh notice.
    ASSERT_TRUE(m.sys.setPosition(s, 0));
    ASSERT_NE(m.sys.onEvent(s, Event::End, rec.callback()), 0u);
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(500);
    EXPECT_EQ(m.sys.position(s), 88200);
    m.sys.advance(500);
    EXPECT_EQ(rec.notices.size(), 2u);
}

// Repeat loops inside the stream: the first frame follows the last in the same period, with no
// End; off again, the stream ends at the next end of the file.
TEST(AudioStream, RepeatPlaysThroughTheLoopPointWithoutAGapAndOffEndsAtTheNextEnd)
{
    zvtest::TempDir dir;
    ManualSystem m;
    ASSERT_TRUE(m.sys.capture(1, true));
    const int n = 10000; // frames of the file, not a multiple of the period
    const StreamId s = m.sys.open(1, writeWav(dir.file("c.wav"), n, counter()).toStdString(), false);
    ASSERT_NE(s, 0u);
    Recorder rec;
    ASSERT_NE(m.sys.onEvent(s, Event::End, rec.callback()), 0u);
    ASSERT_TRUE(m.sys.setLoop(s, true));
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(1000); // 44100 frames: four loop points and a part of the fifth pass
    EXPECT_TRUE(rec.notices.empty());
    EXPECT_EQ(m.sys.activity(s), Activity::Playing);
    EXPECT_EQ(m.sys.position(s), (44100 % n) * 4);
    const std::vector<float> out = m.sys.takeCaptured(1);
    ASSERT_EQ(out.size(), 2u * 44100);
    int wrong = 0; // frames that are not the file's frame at their place
    for (int i = 0; i < 44100; ++i)
        wrong += std::fabs(out[2 * i] - (i % n) / 32768.0f) > 0.25f / 32768 ? 1 : 0;
    EXPECT_EQ(wrong, 0);

    ASSERT_TRUE(m.sys.setLoop(s, false)); // 5900 frames of this pass left
    m.sys.advance(133);
    EXPECT_TRUE(rec.notices.empty());
    m.sys.advance(2);
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(m.sys.position(s), m.sys.length(s));
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);
    EXPECT_FALSE(m.sys.setLoop(0, true));
    EXPECT_EQ(System::lastError(), Error::Handle);
}

TEST(AudioStream, PauseFreezesAndPlayResumes)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s = m.sys.open(1, writeWav(dir.file("a.wav"), 88200, sine(440, 0.5)).toStdString(), false);
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(300);
    ASSERT_TRUE(m.sys.pause(s));
    EXPECT_EQ(m.sys.activity(s), Activity::Paused);
    const auto frozen = m.sys.position(s);
    EXPECT_EQ(frozen, 300 * 441 * 4 / 10);
    m.sys.advance(400);
    EXPECT_EQ(m.sys.position(s), frozen);
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(100);
    EXPECT_EQ(m.sys.position(s), frozen + 100 * 441 * 4 / 10);
}

TEST(AudioStream, FreshStreamReadsStoppedAndAnEndedOneCanBePaused)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s = m.sys.open(1, writeWav(dir.file("a.wav"), 4410, silence()).toStdString(), false);
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);
    // Opening code pauses at once; the stream must stay stopped so that its first start fades in.
    EXPECT_FALSE(m.sys.pause(s));
    EXPECT_EQ(System::lastError(), Error::NotPlaying);
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);

    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(200);
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);
    ASSERT_TRUE(m.sys.setPosition(s, 0));
    ASSERT_TRUE(m.sys.pause(s));
    EXPECT_EQ(m.sys.activity(s), Activity::Paused);
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(50);
    EXPECT_EQ(m.sys.position(s), 50 * 441 * 4 / 10);
    EXPECT_EQ(m.sys.activity(s), Activity::Playing);
}

TEST(AudioStream, StopHoldsThePositionAndSendsNoEnd)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s = m.sys.open(1, writeWav(dir.file("a.wav"), 44100, sine(440, 0.5)).toStdString(), false);
    Recorder rec;
    m.sys.onEvent(s, Event::End, rec.callback());
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(200);
    ASSERT_TRUE(m.sys.stop(s));
    EXPECT_EQ(m.sys.activity(s), Activity::Stopped);
    m.sys.advance(2000);
    EXPECT_EQ(m.sys.position(s), 200 * 441 * 4 / 10);
    EXPECT_EQ(m.sys.level(s).left, 0);
    EXPECT_TRUE(rec.notices.empty());
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(800);
    EXPECT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(m.sys.position(s), m.sys.length(s));
}

TEST(AudioStream, FreedAndInvalidHandlesAnswerWithTheHandleError)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s = m.sys.open(1, writeWav(dir.file("a.wav"), 44100, sine(440, 0.5)).toStdString(), false);
    Recorder rec;
    m.sys.onEvent(s, Event::End, rec.callback());
    m.sys.onEvent(s, Event::SlideEnd, rec.callback());
    m.sys.play(s);
    m.sys.slideVolume(s, 0.0f, 2000);
    m.sys.advance(100);
    ASSERT_TRUE(m.sys.freeStream(s));
    m.sys.advance(3000);
    EXPECT_TRUE(rec.notices.empty());

    for (StreamId bad : {s, StreamId{0}, StreamId{12345}}) {
        EXPECT_EQ(m.sys.position(bad), -1);
        EXPECT_EQ(System::lastError(), Error::Handle);
        EXPECT_EQ(m.sys.activity(bad), Activity::Stopped);
        EXPECT_EQ(m.sys.length(bad), -1);
        EXPECT_FALSE(m.sys.play(bad));
        EXPECT_EQ(System::lastError(), Error::Handle);
        EXPECT_FALSE(m.sys.volume(bad).has_value());
        EXPECT_EQ(m.sys.onEvent(bad, Event::End, rec.callback()), 0u);
    }
    // Handles are never reused.
    const StreamId again = m.sys.open(1, dir.file("a.wav").toStdString(), false);
    EXPECT_GT(again, s);
}

TEST(AudioStream, EachThreadKeepsItsOwnLastError)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s = m.sys.open(1, writeWav(dir.file("a.wav"), 4410, silence()).toStdString(), false);
    EXPECT_FALSE(m.sys.play(StreamId{999}));
    ASSERT_EQ(System::lastError(), Error::Handle);
    // The notice thread's calls must not change what the GUI thread reads after its own failure.
    Error there = Error::Ok;
    std::thread other([&] {
        EXPECT_FALSE(m.sys.setPosition(s, 1 << 30));
        there = System::lastError();
        EXPECT_TRUE(m.sys.play(s));
    });
    other.join();
    EXPECT_EQ(there, Error::Position);
    EXPECT_EQ(System::lastError(), Error::Handle);
}

TEST(AudioStream, SeeksAreSampleExactOnWav)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const StreamId s =
        m.sys.open(1, writeWav(dir.file("count.wav"), 3 * 44100, counter()).toStdString(), false);
    ASSERT_TRUE(m.sys.capture(1, true));
    ASSERT_TRUE(m.sys.play(s));
    m.sys.advance(100);
    for (std::int64_t frame : {0LL, 1LL, 12345LL, 44099LL, 99999LL, 3LL * 44100 - 441}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(m.sys.setPosition(s, frame * 4));
        EXPECT_EQ(m.sys.position(s), frame * 4);
        m.sys.takeCaptured(1);
        m.sys.advance(10);
        const auto out = m.sys.takeCaptured(1);
        ASSERT_GE(out.size(), 2u * 441);
        for (int i : {0, 1, 440}) {
            EXPECT_EQ(std::lround(out[2 * i] * 32768.0f), (frame + i) % 20000);
            EXPECT_EQ(std::lround(out[2 * i + 1] * 32768.0f), -((frame + i) % 20000));
        }
    }
    // Past the end nothing moves.
    const auto before = m.sys.position(s);
    EXPECT_FALSE(m.sys.setPosition(s, m.sys.length(s) + 4));
    EXPECT_EQ(System::lastError(), Error::Position);
    EXPECT_EQ(m.sys.position(s), before);
    EXPECT_FALSE(m.sys.setPosition(s, -4));
    EXPECT_EQ(System::lastError(), Error::Position);
}

// A seek whose decoder moves a moment after the call, as the stream's worker moves it (here at the
// end of the next advance): from the call on the stream reads the new place and stands silent
// there, nothing more of the old place heard and never taken for ended; then every frame from
// there plays. Playing (asked twice, the later place wins), paused and started at once, and
// still opening.
TEST(AudioStream, ASeekLeftToTheWorkerStandsSilentAtTheNewPlaceThenPlaysEveryFrameFromIt)
{
    enum class Before { Playing, Paused, Opening };
    struct Case {
        const char *name;
        Before before;
        std::int64_t frame;
    };
    for (const Case &c : {Case{"playing", Before::Playing, 100001}, Case{"paused", Before::Paused, 20},
                          Case{"opening", Before::Opening, 77777}}) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        System sys{Config{
            .manualClock = true, .opensOnAdvance = c.before == Before::Opening, .seeksOnAdvance = true}};
        ASSERT_TRUE(sys.init(1));
        ASSERT_TRUE(sys.capture(1, true));
        const std::string path = writeWav(dir.file("count.wav"), 3 * 44100, counter()).toStdString();
        const StreamId s =
            c.before == Before::Opening ? sys.openAsync(1, path, false) : sys.open(1, path, false);
        ASSERT_NE(s, 0u);
        Recorder ended;
        ASSERT_NE(sys.onEvent(s, Event::End, ended.callback()), 0u);
        if (c.before != Before::Opening) {
            ASSERT_TRUE(sys.play(s));
            sys.advance(100);
        }
        if (c.before == Before::Paused) {
            ASSERT_TRUE(sys.pause(s));
        }
        if (c.before == Before::Playing) {
            ASSERT_TRUE(sys.setPosition(s, 50000 * 4));
        }
        sys.takeCaptured(1);

        ASSERT_TRUE(sys.setPosition(s, c.frame * 4));
        EXPECT_EQ(sys.position(s), c.frame * 4);
        if (c.before != Before::Playing) {
            ASSERT_TRUE(sys.play(s));
        }
        sys.advance(50); // the decoder moves at its end
        EXPECT_EQ(sys.position(s), c.frame * 4);
        EXPECT_EQ(sys.activity(s), Activity::Stalled);
        const std::vector<float> held = sys.takeCaptured(1);
        EXPECT_EQ(held.size(), 2u * 2205);
        EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](float v) { return v == 0.0f; }));

        sys.advance(200);
        EXPECT_EQ(sys.position(s), (c.frame + 8820) * 4);
        EXPECT_EQ(sys.activity(s), Activity::Playing);
        const std::vector<float> out = sys.takeCaptured(1);
        ASSERT_EQ(out.size(), 2u * 8820);
        int wrong = 0; // frames that are not the file's frame at their place
        for (int i = 0; i < 8820; ++i)
            wrong += std::lround(out[2 * i] * 32768.0f) != (c.frame + i) % 20000 ||
                             std::lround(out[2 * i + 1] * 32768.0f) != -((c.frame + i) % 20000)
                         ? 1
                         : 0;
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(ended.notices.empty());
    }
}

// Asked while the file still opens, the place is checked once the length is known: past the end
// nothing moves, as for an open stream.
TEST(AudioStream, ASeekPastTheEndAskedWhileOpeningMovesNothing)
{
    zvtest::TempDir dir;
    System sys{Config{.manualClock = true, .opensOnAdvance = true}};
    ASSERT_TRUE(sys.init(1));
    ASSERT_TRUE(sys.capture(1, true));
    const StreamId s =
        sys.openAsync(1, writeWav(dir.file("count.wav"), 44100, counter()).toStdString(), false);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(sys.setPosition(s, 5 * 44100 * 4));
    ASSERT_TRUE(sys.play(s));
    sys.advance(50); // opens at its end
    sys.takeCaptured(1);
    sys.advance(100);
    EXPECT_EQ(sys.position(s), 4410 * 4);
    const std::vector<float> out = sys.takeCaptured(1);
    ASSERT_EQ(out.size(), 2u * 4410);
    EXPECT_EQ(std::lround(out[0] * 32768.0f), 0);
    EXPECT_EQ(std::lround(out[2 * 4409] * 32768.0f), 4409);
}

TEST(AudioStream, PrescannedVbrLengthMatchesTheDecodedLength)
{
    zvtest::TempDir dir;
    const QString mp3 = makeVbrMp3(dir.file("vbr.mp3"), 3.3);
    const std::int64_t decoded = oracleFrames(mp3);
    ASSERT_GT(decoded, 44100 * 3);
    ManualSystem m;
    const StreamId s = m.sys.open(1, mp3.toStdString(), true);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(m.sys.length(s), decoded * 4);

    // Playing it through ends exactly there, and a seek lands on the very samples heard at 2 s.
    Recorder rec;
    m.sys.onEvent(s, Event::End, rec.callback());
    ASSERT_TRUE(m.sys.capture(1, true));
    m.sys.play(s);
    m.sys.advance(4000);
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(m.sys.position(s), decoded * 4);
    const auto straight = m.sys.takeCaptured(1);
    ASSERT_TRUE(m.sys.setPosition(s, m.sys.toBytes(s, 2.0)));
    m.sys.play(s);
    m.sys.advance(500);
    EXPECT_EQ(m.sys.position(s), (88200 + 22050) * 4);
    const auto seeked = m.sys.takeCaptured(1);
    ASSERT_EQ(seeked.size(), 2u * 22050);
    double worst = 0;
    for (std::size_t i = 0; i < seeked.size(); ++i)
        worst = std::max(worst, double(std::fabs(seeked[i] - straight[2 * 88200 + i])));
    EXPECT_LT(worst, 1e-4);
}

TEST(AudioStream, OtherRatesAreMeasuredAt44100)
{
    zvtest::TempDir dir;
    ManualSystem m;
    zvtest::writeFile(dir.file("48k.wav"), wavBytes(48000, sine(440, 0.5), 48000));
    const StreamId s = m.sys.open(1, dir.file("48k.wav").toStdString(), true);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(m.sys.length(s), 176400);
    EXPECT_DOUBLE_EQ(m.sys.toSeconds(s, m.sys.length(s)), 1.0);
    Recorder rec;
    m.sys.onEvent(s, Event::End, rec.callback());
    m.sys.play(s);
    m.sys.advance(1000);
    EXPECT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(m.sys.position(s), 176400);
}

TEST(AudioStream, OpenErrorsGiveTheirCodes)
{
    zvtest::TempDir dir;
    ManualSystem m;
    const QByteArray wav = wavBytes(44100, sine(440, 0.5));
    zvtest::writeFile(dir.file("text.mp3"), QByteArray("this is a play list, not a sound\n").repeated(200));
    zvtest::writeFile(dir.file("cut.wav"), wav.left(30));
    zvtest::writeFile(dir.file("odd.wav"), wavBytes(4410, silence(), 44100, 0x3333));
    struct Case {
        QString path;
        Error error;
    };
    const std::vector<Case> cases = {
        {dir.file("missing.mp3"), Error::FileOpen},
        {QString(), Error::FileOpen},
        {dir.path(), Error::FileOpen},
        {dir.file("text.mp3"), Error::FileFormat},
        {dir.file("cut.wav"), Error::FileFormat},
        {dir.file("odd.wav"), Error::Codec},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(m.sys.open(1, c.path.toStdString(), false), 0u);
        EXPECT_EQ(System::lastError(), c.error);
    }
    // Names are whatever the file system holds, accents and symbols included.
    const QString named = writeWav(dir.file(QStringLiteral("Canção ♪ #1.wav")), 4410, silence());
    EXPECT_NE(m.sys.open(1, named.toStdString(), false), 0u);

    // A file cut short in its data opens and ends where the data does.
    zvtest::writeFile(dir.file("short.wav"), wav.left(44 + 88200));
    const StreamId s = m.sys.open(1, dir.file("short.wav").toStdString(), false);
    ASSERT_NE(s, 0u);
    Recorder rec;
    m.sys.onEvent(s, Event::End, rec.callback());
    m.sys.play(s);
    m.sys.advance(1000);
    EXPECT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(m.sys.position(s), 88200);
}

TEST(AudioStream, OddFilesAreRefusedWithoutReadingThemWhole)
{
    zvtest::TempDir dir;
    ManualSystem m;
    zvtest::makeFifo(dir.file("pipe.mp3"));
    zvtest::makeSparseFile(dir.file("zeros.mp3"), qint64(2) << 30);
    zvtest::makeSparseFile(dir.file("zeros.wav"), qint64(2) << 30);
    // A pipe would block the open for good, 2 GB of zeros would be read to their end (minutes
    // under the sanitizers). The format probe over the first megabytes is real work, so the guard
    // leaves room for a loaded machine: it catches a hang, it does not time the open.
    zvtest::Watchdog watchdog(30000, "opening a pipe and 2 GB of zeros");
    for (const char *name : {"pipe.mp3", "zeros.mp3", "zeros.wav"}) {
        SCOPED_TRACE(name);
        for (const bool prescan : {false, true}) {
            EXPECT_EQ(m.sys.open(1, dir.file(name).toStdString(), prescan), 0u);
            EXPECT_EQ(System::lastError(),
                      name == std::string("pipe.mp3") ? Error::FileOpen : Error::FileFormat);
        }
        // Nor does measuring them read them whole.
        EXPECT_FALSE(exactLength(dir.file(name).toStdString()).has_value());
    }
}

TEST(AudioStream, PlaylistsCannotReachOtherFiles)
{
    zvtest::TempDir dir;
    ManualSystem m;
    writeWav(dir.file("other.wav"), 44100, sine(440, 0.5));
    // An HLS playlist and a concat script naming a real file beside them.
    zvtest::writeFile(dir.file("list.mp3"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nother.wav\n#EXT-X-ENDLIST\n");
    zvtest::writeFile(dir.file("concat.mp3"), "ffconcat version 1.0\nfile other.wav\n");
    for (const char *name : {"list.mp3", "concat.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m.sys.open(1, dir.file(name).toStdString(), false), 0u);
        EXPECT_EQ(System::lastError(), Error::FileFormat);
    }
}

TEST(AudioDevices, InitFreeAndDeviceErrors)
{
    zvtest::TempDir dir;
    System sys{Config{.manualClock = true, .manualDevices = 3}};
    ASSERT_TRUE(sys.deviceInfo(0).has_value());
    EXPECT_TRUE(sys.deviceInfo(2).has_value());
    EXPECT_FALSE(sys.deviceInfo(3).has_value());

    const std::string path = writeWav(dir.file("a.wav"), 4410, silence()).toStdString();
    EXPECT_EQ(sys.open(2, path, false), 0u);
    EXPECT_EQ(System::lastError(), Error::Init);
    EXPECT_EQ(sys.open(7, path, false), 0u);
    EXPECT_EQ(System::lastError(), Error::Device);
    EXPECT_FALSE(sys.init(3));
    EXPECT_EQ(System::lastError(), Error::Device);

    ASSERT_TRUE(sys.init(2));
    EXPECT_FALSE(sys.init(2));
    EXPECT_EQ(System::lastError(), Error::Already);
    const StreamId s = sys.open(2, path, false);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(sys.free(2));
    EXPECT_FALSE(sys.exists(s));
    EXPECT_FALSE(sys.free(2));
    EXPECT_EQ(System::lastError(), Error::Init);
    EXPECT_TRUE(sys.init(2));
}

// openAsync on a manual clock that leaves the open to the end of the next advance, as a worker
// does a moment after the click: the stream takes every call meanwhile, then sounds from its
// first frame with its fade-in whole; a file that cannot open is told by an OpenFailed notice,
// also to a sync set after the failure, and leaves the stream standing still.
TEST(AudioStream, AnOpenLeftForLaterPlaysFromTheFirstFrameOrTellsItsFailure)
{
    zvtest::TempDir dir;
    System sys{Config{.manualClock = true, .opensOnAdvance = true}};
    ASSERT_TRUE(sys.init(1));
    ASSERT_TRUE(sys.capture(1, true));
    const StreamId s = sys.openAsync(1, writeWav(dir.file("c.wav"), 44100, counter()).toStdString(), false);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(sys.openState(s), OpenState::Opening);
    EXPECT_EQ(sys.length(s), 0);
    ASSERT_TRUE(sys.setVolume(s, 0.0f));
    ASSERT_TRUE(sys.slideVolume(s, 1.0f, 100)); // 4410 frames of fade-in
    Recorder rec, final;
    sys.onEvent(s, Event::SlideEnd, rec.callback());
    sys.onEvent(s, Event::LengthFinal, final.callback());
    ASSERT_TRUE(sys.play(s));

    sys.advance(200); // opens at its end
    EXPECT_EQ(sys.openState(s), OpenState::Open);
    EXPECT_EQ(sys.length(s), 176400);
    EXPECT_TRUE(sys.lengthFinal(s));
    EXPECT_EQ(final.notices.size(), 1u);
    EXPECT_EQ(sys.position(s), 0);
    EXPECT_TRUE(rec.notices.empty()); // the fade waited with the file
    const std::vector<float> waiting = sys.takeCaptured(1);
    EXPECT_EQ(waiting.size(), 2u * 8820);
    EXPECT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](float v) { return v == 0.0f; }));

    sys.advance(200);
    EXPECT_EQ(sys.position(s), 8820 * 4);
    EXPECT_EQ(rec.notices.size(), 1u);
    const std::vector<float> out = sys.takeCaptured(1);
    ASSERT_EQ(out.size(), 2u * 8820);
    for (const int i : {0, 1, 100, 2205, 4408, 4409, 4410, 8000}) {
        SCOPED_TRACE(i);
        const float ramp = std::min(1.0f, static_cast<float>(i + 1) / 4410.0f);
        EXPECT_NEAR(out[2 * i], ramp * static_cast<float>(i) / 32768.0f, 1e-4f);
    }

    struct Case {
        QString path;
        Error error;
    };
    zvtest::writeFile(dir.file("text.mp3"), QByteArray("not a sound\n").repeated(500));
    for (const Case &c :
         {Case{dir.file("missing.wav"), Error::FileOpen}, Case{dir.file("text.mp3"), Error::FileFormat}}) {
        SCOPED_TRACE(c.path.toStdString());
        const StreamId bad = sys.openAsync(1, c.path.toStdString(), false);
        ASSERT_NE(bad, 0u);
        Recorder failed, late;
        const SyncId sync = sys.onEvent(bad, Event::OpenFailed, failed.callback());
        ASSERT_NE(sync, 0u);
        sys.play(bad);
        EXPECT_EQ(sys.openError(bad), Error::Ok);
        sys.advance(50);
        ASSERT_EQ(failed.notices.size(), 1u);
        EXPECT_EQ(failed.notices[0].stream, bad);
        EXPECT_EQ(failed.notices[0].sync, sync);
        EXPECT_EQ(failed.notices[0].event, Event::OpenFailed);
        EXPECT_EQ(sys.openState(bad), OpenState::Failed);
        EXPECT_EQ(sys.openError(bad), c.error);
        sys.onEvent(bad, Event::OpenFailed, late.callback());
        sys.advance(100);
        EXPECT_EQ(late.notices.size(), 1u);
        EXPECT_EQ(failed.notices.size(), 1u);
        EXPECT_EQ(sys.position(bad), 0);
        EXPECT_EQ(sys.setPosition(bad, 0), false);
        EXPECT_TRUE(sys.freeStream(bad));
    }
    // On the manual clock proper the open is made at once, and a failure is the call's.
    System now{Config{.manualClock = true}};
    ASSERT_TRUE(now.init(1));
    EXPECT_EQ(now.openAsync(1, dir.file("missing.wav").toStdString(), false), 0u);
    EXPECT_EQ(System::lastError(), Error::FileOpen);
    const StreamId at = now.openAsync(1, dir.file("c.wav").toStdString(), false);
    EXPECT_EQ(now.openState(at), OpenState::Open);
    EXPECT_EQ(now.length(at), 176400);
}
