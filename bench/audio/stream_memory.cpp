// stream_memory FILE [N]: resident memory per open stream once its 5000 ms ring is full
// (N streams of FILE on the null device, 20 by default).
#include "audio/System.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stream_memory FILE [N]\n");
        return 2;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : 20;
    audio::System sys;
    sys.init(0);
    // One stream first, so that libraries and first-use allocations are not counted.
    const audio::StreamId warm = sys.open(0, argv[1], false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = residentKiB();
    std::vector<audio::StreamId> streams;
    for (int i = 0; i < n; ++i) {
        const audio::StreamId s = sys.open(0, argv[1], false);
        if (!s) {
            std::fprintf(stderr, "cannot open %s: error %d\n", argv[1],
                         static_cast<int>(audio::System::lastError()));
            return 1;
        }
        streams.push_back(s);
    }
    // The workers fill each ring to 5000 ms in well under this.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = residentKiB();
    std::printf("%d streams: %.0f KiB resident per open stream (ring of 5000 ms = %d KiB)\n", n,
                static_cast<double>(after - before) / n, 5 * 44100 * 8 / 1024);
    (void)warm;
    return 0;
}
