// decode_null [--ffmpeg] FILE...: decodes and mixes all files at once to a null device as fast
// as it can, and prints the CPU time as a fraction of one core over the files' playing time.
// With --ffmpeg, `ffmpeg -i FILE... -f null -` decodes the same files in one run, for the ratio.
#include "audio/System.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    bool withFfmpeg = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ffmpeg") == 0)
            withFfmpeg = true;
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: decode_null [--ffmpeg] FILE...\n");
        return 2;
    }

    const double before = cpuSeconds(RUSAGE_SELF);
    double playing = 0; // seconds of the longest file: the streams play side by side
    {
        audio::System sys{audio::Config{.manualClock = true}};
        sys.init(0);
        std::vector<audio::StreamId> streams;
        for (const auto &f : files) {
            const audio::StreamId s = sys.open(0, f, false);
            if (!s) {
                std::fprintf(stderr, "cannot open %s: error %d\n", f.c_str(),
                             static_cast<int>(audio::System::lastError()));
                return 1;
            }
            playing = std::max(playing, sys.toSeconds(s, sys.length(s)));
            sys.play(s);
            streams.push_back(s);
        }
        auto anyPlaying = [&] {
            return std::any_of(streams.begin(), streams.end(), [&](audio::StreamId s) {
                return sys.activity(s) != audio::Activity::Stopped;
            });
        };
        while (anyPlaying())
            sys.advance(1000);
    }
    const double ours = cpuSeconds(RUSAGE_SELF) - before;
    std::printf("engine: %zu streams, %.1f s of audio, CPU %.3f s = %.4f of one core\n", files.size(),
                playing, ours, ours / playing);

    if (withFfmpeg) {
        // One ffmpeg process for all files, so that its start-up is paid once as ours is.
        std::string cmd = "ffmpeg -nostdin -v error -threads 1";
        for (const auto &f : files)
            cmd += " -i '" + f + "'";
        for (std::size_t i = 0; i < files.size(); ++i)
            cmd += " -map " + std::to_string(i) + ":a -f null -";
        const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
        std::printf("ffmpeg -f null: CPU %.3f s = %.4f of one core; engine / ffmpeg = %.2f\n", theirs,
                    theirs / playing, ours / theirs);
    }
    return 0;
}
