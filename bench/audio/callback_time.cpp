// callback_time FILE [SECONDS] [DEVICE]: the longest period of mixing on DEVICE (1, the default
// output) while two streams of FILE play on it (two channels, each restarted at its end) and
// this thread calls the engine as a busy GUI thread does: positions, levels and states of both
// every millisecond, volume changes, slides, notices taken and dropped, damping changes, and a
// cart opened and freed every 200 ms. Prints the mixing times against the device period and
// the periods in which a playing stream ran dry.
#include "audio/System.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
constexpr int kPeriod = 512;
// Mixing times in microseconds, counted by the audio thread without allocating.
std::array<std::atomic<std::uint64_t>, 4096> histogram{};
std::atomic<std::int64_t> longestNs{0};
std::atomic<std::uint64_t> periods{0};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: callback_time FILE [SECONDS] [DEVICE]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 600;
    const int device = argc > 3 ? std::atoi(argv[3]) : 1;
    audio::Config config;
    config.periodFrames = kPeriod;
    config.renderTime = [](int, std::chrono::nanoseconds took) {
        const auto ns = took.count();
        auto was = longestNs.load(std::memory_order_relaxed);
        while (ns > was && !longestNs.compare_exchange_weak(was, ns, std::memory_order_relaxed)) {
        }
        histogram[std::min<std::size_t>(histogram.size() - 1, static_cast<std::size_t>(ns / 1000))].fetch_add(
            1, std::memory_order_relaxed);
        periods.fetch_add(1, std::memory_order_relaxed);
    };
    audio::System sys(config);
    if (!sys.init(device)) {
        std::fprintf(stderr, "cannot start device %d: error %d\n", device,
                     static_cast<int>(audio::System::lastError()));
        return 1;
    }
    std::array<audio::StreamId, 2> channel{};
    auto start = [&](std::size_t i) {
        if (channel[i])
            sys.freeStream(channel[i]);
        channel[i] = sys.open(device, argv[1], false);
        if (!channel[i]) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            std::exit(1);
        }
        sys.onEvent(channel[i], audio::Event::End, [](const audio::Notice &) {});
        sys.attachDamp(channel[i]);
        sys.play(channel[i]);
    };
    start(0);
    start(1);

    std::uint64_t dry = 0, polls = 0;
    long calls = 0;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    auto nextCart = Clock::now();
    int round = 0;
    while (Clock::now() < until) {
        for (std::size_t i = 0; i < channel.size(); ++i) {
            const auto s = channel[i];
            const auto state = sys.activity(s);
            ++polls;
            if (state == audio::Activity::Stalled)
                ++dry;
            if (state == audio::Activity::Stopped) {
                start(i);
                continue;
            }
            (void)sys.position(s);
            (void)sys.level(s);
            (void)sys.volume(s);
            sys.setVolume(s, 0.5f + 0.5f * static_cast<float>(round % 2));
            const auto sync = sys.onEvent(s, audio::Event::SlideEnd, [](const audio::Notice &) {});
            sys.removeSync(s, sync);
            if (round % 50 == 0)
                sys.slideVolume(s, 1.0f, 100);
            calls += 8;
        }
        if (Clock::now() >= nextCart) {
            // A cart loaded and dropped, as the GUI does at a click or a page change.
            const auto cart = sys.open(device, argv[1], false);
            sys.onEvent(cart, audio::Event::End, [](const audio::Notice &) {});
            sys.freeStream(cart);
            nextCart += std::chrono::milliseconds(200);
            calls += 3;
        }
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto s : channel)
        sys.freeStream(s);

    const double periodUs = 1e6 * kPeriod / audio::kRate;
    const auto total = periods.load();
    auto quantile = [&](double q) {
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < histogram.size(); ++i) {
            seen += histogram[i].load();
            if (static_cast<double>(seen) >= q * static_cast<double>(total))
                return static_cast<double>(i);
        }
        return static_cast<double>(histogram.size());
    };
    const double longest = static_cast<double>(longestNs.load()) / 1000.0;
    std::printf("run %d s  periods %llu  period %.0f us  engine calls %ld\n", seconds,
                static_cast<unsigned long long>(total), periodUs, calls);
    std::printf("mixing: median %.0f us  p99.9 %.0f us  longest %.0f us (%.3f of a period)\n", quantile(0.5),
                quantile(0.999), longest, longest / periodUs);
    std::printf("polls %llu  ran dry %llu\n", static_cast<unsigned long long>(polls),
                static_cast<unsigned long long>(dry));
    return 0;
}
