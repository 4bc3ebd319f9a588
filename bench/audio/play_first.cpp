// play_first FILE [RUNS] [DEVICE]: milliseconds from play() to the first non-silent frame handed
// to the output device, over RUNS starts (200 by default) on DEVICE (1, the default output).
#include "audio/System.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
// Shared with the output tap: main sets armed just before play(), and the tap clears it at the
// first non-silent sample after storing that moment in heard as steady_clock ticks.
std::atomic<bool> armed{false};
std::atomic<Clock::rep> heard{0};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: play_first FILE [RUNS] [DEVICE]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
    const int device = argc > 3 ? std::atoi(argv[3]) : 1;
    audio::System sys;
    if (!sys.init(device)) {
        std::fprintf(stderr, "cannot start device %d: error %d\n", device,
                     static_cast<int>(audio::System::lastError()));
        return 1;
    }
    // The tap gets count frames of two interleaved floats, hence 2*count values; heard is stored
    // before armed is released, so once main sees armed false it reads the matching time.
    sys.setOutputTap(device, [](const float *frames, int count) {
        if (!armed.load(std::memory_order_acquire))
            return;
        for (int i = 0; i < 2 * count; ++i) {
            if (frames[i] != 0.0f) {
                heard.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
                armed.store(false, std::memory_order_release);
                return;
            }
        }
    });

    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const audio::StreamId s = sys.open(device, argv[1], false);
        if (!s) {
            std::fprintf(stderr, "cannot open %s: error %d\n", argv[1],
                         static_cast<int>(audio::System::lastError()));
            return 1;
        }
        heard = 0;
        // Starts at a random point of the device period, as an operator's click does.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 12000));
        // start is taken before arming and before play(), so the measure includes the whole play()
        // call.
        const auto start = Clock::now();
        armed.store(true, std::memory_order_release);
        sys.play(s);
        // Polls every 200 µs until the tap disarms.
        while (armed.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto at = Clock::time_point(Clock::duration(heard.load()));
        ms.push_back(std::chrono::duration<double, std::milli>(at - start).count());
        sys.freeStream(s);
    }
    std::sort(ms.begin(), ms.end());
    // Index q*size clamped to the last entry: of 200 starts, the median is ms[100] and p99 is
    // ms[198].
    const auto pick = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
    };
    std::printf("starts %zu  median %.2f ms  p99 %.2f ms  min %.2f ms  max %.2f ms\n", ms.size(), pick(0.5),
                pick(0.99), ms.front(), ms.back());
    return 0;
}
