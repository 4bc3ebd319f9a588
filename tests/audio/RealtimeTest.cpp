// The engine on real time: SDL's dummy and disk drivers and the null device, with notices
// reaching the Qt thread through the relay.
#include "AudioFixtures.h"

#include "audio/NoticeRelay.h"
#include "audio/System.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace audio;
using namespace audiotest;

// Polls every 40 ms, as the channel monitor does, until the end notice arrives on this thread.
static void playAndPoll(int device)
{
    zvtest::TempDir dir;
    System sys;
    ASSERT_TRUE(sys.deviceInfo(device).has_value());
    ASSERT_TRUE(sys.init(device)) << static_cast<int>(System::lastError());
    const StreamId s =
        sys.open(device, writeWav(dir.file("a.wav"), 3 * 44100, sine(440, 0.5)).toStdString(), false);
    ASSERT_NE(s, 0u);
    NoticeRelay relay(sys);
    QSignalSpy ended(&relay, &NoticeRelay::notice);
    ASSERT_NE(sys.onEvent(s, Event::End, relay.callback()), 0u);

    // Counts the device's periods: on a starved machine the device itself may pause, and then
    // the position rightly waits with it.
    static std::atomic<int> periods{0};
    periods = 0;
    ASSERT_TRUE(sys.setOutputTap(device, [](const float *, int) { periods.fetch_add(1); }));
    std::vector<std::int64_t> polls;
    std::vector<Activity> states;
    std::vector<int> before, after; // device periods counted around each read
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        before.push_back(periods.load());
        polls.push_back(sys.position(s));
        states.push_back(sys.activity(s));
        after.push_back(periods.load());
    });
    ASSERT_TRUE(sys.play(s));
    poll.start(40);
    ASSERT_TRUE(ended.wait(10000));
    poll.stop();

    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toUInt(), s);
    EXPECT_EQ(ended.at(0).at(2).toInt(), static_cast<int>(Event::End));
    EXPECT_EQ(sys.position(s), sys.length(s));
    EXPECT_EQ(sys.activity(s), Activity::Stopped);
    // 3 s at 40 ms: some polls may be late, never many missing.
    ASSERT_GT(polls.size(), 50u);
    std::size_t compared = 0;
    for (std::size_t i = 1; i < polls.size(); ++i) {
        EXPECT_LE(polls[i], sys.length(s));
        EXPECT_GE(polls[i], polls[i - 1]);
        EXPECT_NE(states[i], Activity::Stalled) << "ran dry at poll " << i;
        const bool deviceRan = before[i] > after[i - 1];
        if (states[i] != Activity::Playing || states[i - 1] != Activity::Playing || !deviceRan)
            continue;
        ++compared;
        EXPECT_GT(polls[i], polls[i - 1]) << "stalled at poll " << i;
    }
    EXPECT_GT(compared, polls.size() / 2);
}

TEST(AudioRealtime, PositionRisesAcrossPollsOnTheDummyDriver)
{
    playAndPoll(1);
}

TEST(AudioRealtime, TheNullDeviceKeepsRealTime)
{
    playAndPoll(0);
}

TEST(AudioRealtime, StreamsOfAnUnpluggedDeviceStandStillPlaying)
{
    zvtest::TempDir dir;
    std::atomic<bool> gone{false};
    std::atomic<int> asked{0}; // one question a device period
    System sys{Config{.deviceGone = [&](int) {
        asked.fetch_add(1);
        return gone.load();
    }}};
    ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
    const StreamId s =
        sys.open(1, writeWav(dir.file("a.wav"), 5 * 44100, sine(440, 0.5)).toStdString(), false);
    ASSERT_TRUE(sys.play(s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sys.position(s) > 4 * 4410; }, 5000));

    gone = true;
    // A period may have been under way; two more have surely seen the device gone.
    const int from = asked.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load() >= from + 2; }, 5000));
    const auto frozen = sys.position(s);
    const int at = asked.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load() >= at + 20; }, 5000));
    EXPECT_EQ(sys.position(s), frozen);
    // Still playing: the channel monitor, not the engine, decides that the cart is over.
    EXPECT_EQ(sys.activity(s), Activity::Playing);
    EXPECT_LT(frozen, sys.length(s));
}

TEST(AudioRealtime, RelayDropsNoticesOfStreamsFreedOnTheWay)
{
    zvtest::TempDir dir;
    System sys;
    ASSERT_TRUE(sys.init(0));
    const StreamId s = sys.open(0, writeWav(dir.file("a.wav"), 441, silence()).toStdString(), false);
    NoticeRelay relay(sys);
    QSignalSpy spy(&relay, &NoticeRelay::notice);
    sys.onEvent(s, Event::SlideEnd, relay.callback());
    sys.slideVolume(s, 0.0f, 0); // queued to this thread at once
    sys.freeStream(s);
    const StreamId t = sys.open(0, dir.file("a.wav").toStdString(), false);
    sys.onEvent(t, Event::SlideEnd, relay.callback());
    sys.slideVolume(t, 0.5f, 0);
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), t);
}

// Repeat switched on after the whole file was decoded ahead (a short bed): the loop point still
// adds no gap on a real device, and off again the stream ends once, at its end.
TEST(AudioRealtime, RepeatOnAFileDecodedAheadLoopsWithoutAGap)
{
    zvtest::TempDir dir;
    System sys;
    ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
    const int n = 8820; // 0.2 s, decoded whole by the open
    const StreamId s = sys.open(1, writeWav(dir.file("bed.wav"), n, counter()).toStdString(), false);
    ASSERT_NE(s, 0u);
    NoticeRelay relay(sys);
    QSignalSpy ended(&relay, &NoticeRelay::notice);
    ASSERT_NE(sys.onEvent(s, Event::End, relay.callback()), 0u);

    // What the device takes, kept without allocating on the audio thread.
    static std::vector<float> heard(2 * 44100 * 4);
    static std::atomic<std::size_t> frames{0};
    frames = 0;
    ASSERT_TRUE(sys.setOutputTap(1, [](const float *out, int count) {
        const std::size_t at = frames.load();
        const std::size_t take = std::min<std::size_t>(count, heard.size() / 2 - at);
        std::copy(out, out + 2 * take, heard.begin() + 2 * static_cast<std::ptrdiff_t>(at));
        frames.store(at + take);
    }));
    ASSERT_TRUE(sys.setLoop(s, true));
    ASSERT_TRUE(sys.play(s));
    ASSERT_TRUE(QTest::qWaitFor([] { return frames.load() >= 5u * 8820; }, 10000));
    ASSERT_TRUE(sys.setLoop(s, false));
    ASSERT_TRUE(ended.wait(10000));
    ASSERT_TRUE(sys.setOutputTap(1, {}));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(sys.position(s), sys.length(s));

    // From the file's first frame on, every frame is the file's frame at its place.
    std::size_t first = 0;
    while (first < frames.load() && heard[2 * first + 2] != 1 / 32768.0f)
        ++first;
    ASSERT_LT(first + 4u * n, frames.load());
    int wrong = 0;
    for (int i = 0; i < 4 * n; ++i)
        wrong += std::fabs(heard[2 * (first + i)] - (i % n) / 32768.0f) > 0.25f / 32768 ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

TEST(AudioRealtime, DiskDriverWritesTheFilesAudio)
{
    zvtest::TempDir dir;
    const QString out = dir.file("device.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", out.toLocal8Bit());
    {
        System sys;
        ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
        const StreamId s =
            sys.open(1, writeWav(dir.file("a.wav"), 44100, sine(1000, 0.5)).toStdString(), false);
        NoticeRelay relay(sys);
        QSignalSpy ended(&relay, &NoticeRelay::notice);
        sys.onEvent(s, Event::End, relay.callback());
        sys.play(s);
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(sys.free(1));
    }
    qputenv("SDL_AUDIODRIVER", "dummy");

    // The device took 32-bit float stereo: the written audio holds the sine at its level.
    const QByteArray raw = zvtest::readFile(out);
    const auto *f = reinterpret_cast<const float *>(raw.constData());
    const std::size_t frames = static_cast<std::size_t>(raw.size()) / 8;
    ASSERT_GE(frames, 44100u);
    double peak = 0, energy = 0;
    std::size_t loud = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        peak = std::max<double>(peak, std::fabs(f[2 * i]));
        energy += double(f[2 * i]) * f[2 * i];
        loud += std::fabs(f[2 * i]) > 0.1f ? 1 : 0;
        EXPECT_EQ(f[2 * i], f[2 * i + 1]);
    }
    EXPECT_NEAR(peak, 0.5, 0.01);
    // A sine at 0.5 has an RMS of 0.354 over its second; the rest is the silence around it.
    EXPECT_NEAR(std::sqrt(energy / 44100.0), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_GT(loud, 44100u * 8 / 10);
}

// The program must still end on SIGTERM and SIGINT once sound is up.
TEST(AudioRealtime, StartingSoundLeavesTheTerminationSignalsAlone)
{
    System sys;
    ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction now {
        };
        ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    }
}

// The device takes calls in at its next period. Until then every read answers with what was
// asked: a start polled at once is playing, a new volume and position are there.
TEST(AudioRealtime, ReadsAnswerWithWhatWasAskedBeforeTheDeviceTakesItIn)
{
    zvtest::TempDir dir;
    System sys{Config{.periodFrames = 44100}}; // a period of a second: the calls come well inside one
    ASSERT_TRUE(sys.init(0));
    std::atomic<int> periods{0};
    ASSERT_TRUE(sys.setOutputTap(0, [&](const float *, int) { periods.fetch_add(1); }));
    const StreamId s =
        sys.open(0, writeWav(dir.file("a.wav"), 10 * 44100, sine(440, 0.5)).toStdString(), false);
    ASSERT_NE(s, 0u);
    const int from = periods.load();
    ASSERT_TRUE(sys.setPosition(s, 44100 * 4));
    EXPECT_EQ(sys.position(s), 44100 * 4);
    ASSERT_TRUE(sys.play(s));
    EXPECT_EQ(sys.activity(s), Activity::Playing);
    ASSERT_TRUE(sys.setVolume(s, 0.25f));
    EXPECT_EQ(sys.volume(s), 0.25f);
    ASSERT_TRUE(sys.slideVolume(s, 0.75f, 0));
    EXPECT_EQ(sys.volume(s), 0.75f);
    const bool inOnePeriod = periods.load() == from;

    // Taken in: the device's own figures agree.
    ASSERT_TRUE(QTest::qWaitFor([&] { return periods.load() >= from + 2; }, 10000));
    EXPECT_EQ(sys.activity(s), Activity::Playing);
    EXPECT_EQ(sys.volume(s), 0.75f);
    EXPECT_GT(sys.position(s), 44100 * 4);
    ASSERT_TRUE(sys.stop(s));
    EXPECT_EQ(sys.activity(s), Activity::Stopped);
    const auto at = sys.position(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return periods.load() >= from + 4; }, 10000));
    EXPECT_EQ(sys.activity(s), Activity::Stopped);
    EXPECT_EQ(sys.position(s), at);
    EXPECT_TRUE(inOnePeriod) << "a period passed during the calls; the first reads may have seen the device";
}

// A start whose file opens on the stream's worker: every frame of the file reaches the device
// once, from the first; a file that cannot open is told on this thread through the relay.
TEST(AudioRealtime, AStartOpenedOnTheWorkerPlaysEveryFrameOrTellsItsFailure)
{
    zvtest::TempDir dir;
    System sys;
    ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
    static std::atomic<int> heard{0};
    heard = 0;
    ASSERT_TRUE(sys.setOutputTap(1, [](const float *frames, int count) {
        for (int i = 0; i < count; ++i)
            if (std::fabs(frames[2 * i] - 0.5f) < 1e-3f)
                heard.fetch_add(1, std::memory_order_relaxed);
    }));
    NoticeRelay relay(sys);
    QSignalSpy spy(&relay, &NoticeRelay::notice);
    const StreamId s =
        sys.openAsync(1, writeWav(dir.file("a.wav"), 22050, constant(0.5)).toStdString(), false);
    ASSERT_NE(s, 0u);
    ASSERT_NE(sys.onEvent(s, Event::End, relay.callback()), 0u);
    ASSERT_TRUE(sys.play(s));
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(2).toInt(), static_cast<int>(Event::End));
    EXPECT_EQ(heard.load(), 22050);
    EXPECT_EQ(sys.length(s), 22050 * 4);

    spy.clear();
    const StreamId bad = sys.openAsync(1, dir.file("gone.wav").toStdString(), false);
    ASSERT_NE(bad, 0u);
    ASSERT_NE(sys.onEvent(bad, Event::OpenFailed, relay.callback()), 0u);
    ASSERT_TRUE(sys.play(bad));
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), bad);
    EXPECT_EQ(spy.at(0).at(2).toInt(), static_cast<int>(Event::OpenFailed));
    EXPECT_EQ(sys.openError(bad), Error::FileOpen);
    EXPECT_TRUE(sys.freeStream(bad));

    // Streams freed while their files open, on an opener or on their own worker: nothing of
    // them is told any more, and starts after them play.
    spy.clear();
    for (int i = 0; i < 20; ++i) {
        const StreamId gone = sys.openAsync(1, dir.file(i % 2 ? "a.wav" : "gone.wav").toStdString(), false);
        ASSERT_NE(gone, 0u);
        sys.onEvent(gone, Event::OpenFailed, relay.callback());
        sys.onEvent(gone, Event::LengthFinal, relay.callback());
        sys.play(gone);
        EXPECT_TRUE(sys.freeStream(gone));
    }
    heard = 0;
    const StreamId last = sys.openAsync(1, dir.file("a.wav").toStdString(), false);
    ASSERT_NE(sys.onEvent(last, Event::End, relay.callback()), 0u);
    ASSERT_TRUE(sys.play(last));
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), last);
    EXPECT_EQ(heard.load(), 22050);
}

namespace
{

// Frame i of a file holds i mod 20000 + 1 on the left: never silent, so what the device took
// reads back as runs of the file's frames.
FrameFn countFromOne()
{
    return [](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        l = static_cast<std::int16_t>(i % 20000 + 1);
        r = static_cast<std::int16_t>(-l);
    };
}

// What the device takes that is not silence, as runs of consecutive frames of such a file:
// (first frame mod 20000, length). Kept without allocating on the audio thread.
struct Heard {
    static constexpr std::size_t kMax = 44100 * 8;
    static inline std::vector<int> lefts = std::vector<int>(kMax);
    static inline std::atomic<std::size_t> count{0};
    static void tap(const float *frames, int n)
    {
        std::size_t at = count.load(std::memory_order_relaxed);
        for (int i = 0; i < n && at < kMax; ++i)
            if (frames[2 * i] != 0.0f)
                lefts[at++] = static_cast<int>(std::lround(frames[2 * i] * 32768.0f));
        count.store(at, std::memory_order_release);
    }
    static std::vector<std::pair<int, int>> runs()
    {
        std::vector<std::pair<int, int>> out;
        const std::size_t n = count.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < n; ++i) {
            const int frame = lefts[i] - 1;
            if (!out.empty() && frame == (out.back().first + out.back().second) % 20000)
                ++out.back().second;
            else
                out.emplace_back(frame, 1);
        }
        return out;
    }
};

} // namespace

// Seeks are left to the stream's producer. An opener held inside the open of a file (a slow check
// of it before the decoder opens) holds no call on its stream: they return, and the place asked
// meanwhile is where the sound starts once the file is open. A playing stream's worker moves it:
// nothing more of the old place is heard, every frame from the new one is.
TEST(AudioRealtime, CallsReturnWhileTheOpenerIsHeldAndSeeksPlayEveryFrameFromTheirPlace)
{
    zvtest::TempDir dir;
    System sys;
    ASSERT_TRUE(sys.init(1)) << static_cast<int>(System::lastError());
    const int n = 2 * 44100;
    const std::string path = writeWav(dir.file("count.wav"), n, countFromOne()).toStdString();
    NoticeRelay relay(sys);
    QSignalSpy spy(&relay, &NoticeRelay::notice);
    Heard::count = 0;
    ASSERT_TRUE(sys.setOutputTap(1, &Heard::tap));

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inside{false};
    const StreamId s = sys.openAsync(1, path, false, [released, &inside] {
        inside = true;
        released.wait();
        return false;
    });
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 10000));
    std::packaged_task<bool()> calls([&] {
        return sys.setLoop(s, true) && sys.setLoop(s, false) && sys.setPosition(s, 70001 * 4) &&
               sys.position(s) == 70001 * 4 && sys.onEvent(s, Event::End, relay.callback()) != 0 &&
               sys.play(s) && sys.setVolume(s, 1.0f) && sys.activity(s) != Activity::Stopped &&
               sys.position(s) == 70001 * 4;
    });
    std::future<bool> answered = calls.get_future();
    std::thread caller(std::move(calls));
    const bool returned = answered.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    caller.join();
    ASSERT_TRUE(returned) << "a call waited for the opener";
    EXPECT_TRUE(answered.get());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(0).at(2).toInt(), static_cast<int>(Event::End));
    EXPECT_EQ(Heard::runs(), (std::vector<std::pair<int, int>>{{10001, n - 70001}}));

    spy.clear();
    Heard::count = 0;
    const StreamId p = sys.open(1, path, false);
    ASSERT_NE(p, 0u);
    ASSERT_NE(sys.onEvent(p, Event::End, relay.callback()), 0u);
    ASSERT_TRUE(sys.play(p));
    ASSERT_TRUE(QTest::qWaitFor([] { return Heard::count.load() >= 13230; }, 10000));
    ASSERT_TRUE(sys.setPosition(p, 70001 * 4));
    EXPECT_EQ(sys.position(p), 70001 * 4);
    ASSERT_TRUE(spy.wait(10000));
    const auto runs = Heard::runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_GE(runs[0].second, 13230);
    EXPECT_EQ(runs[1], std::make_pair(10001, n - 70001));
    ASSERT_TRUE(sys.setOutputTap(1, {}));
}
