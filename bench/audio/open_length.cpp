// open_length [MINUTES] [OPENS]: for a generated file of MINUTES (10) minutes of each format the
// engine plays (made with ffmpeg in a temporary folder at start), the time the calling thread
// spends in System::open (median and maximum over OPENS (20) opens, warm cache) and the error of
// the engine's length against a full decode, in samples at 44100 Hz. Beside it, for the MP3 without
// a VBR header, our frame walk against a plain C frame walk written here.
//
// Goals: open <= 5 ms for every format; error <= one codec frame; MP3 walk <= 1.5x the plain walk.
#include "audio/FileLength.h"
#include "audio/MpegWalk.h"
#include "audio/System.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using Clock = std::chrono::steady_clock;

namespace
{

// Wall time from t to now in fractional milliseconds, so opens shorter than a millisecond still
// show their size instead of rounding to zero.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

bool run(const std::string &command)
{
    const int rc = std::system(command.c_str());
    // True only when the shell ran and the command exited normally with status 0; -1 means no
    // shell could be started, and WIFEXITED rejects a command ended by a signal.
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// Samples a full decode yields at the stream's own rate, and that rate.
std::pair<std::int64_t, int> decoded(const std::string &path)
{
    // Returns {-1, 0} when the file, its stream info, its audio stream or its decoder fails, and
    // main treats any of these as a failure.
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return {-1, 0};
    std::int64_t samples = -1;
    int rate = 0;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        // The best audio stream; packets of every other stream are still read below but dropped.
        const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (si >= 0) {
            const AVCodec *codec = avcodec_find_decoder(fmt->streams[si]->codecpar->codec_id);
            AVCodecContext *ctx = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(ctx, fmt->streams[si]->codecpar);
            ctx->pkt_timebase = fmt->streams[si]->time_base;
            if (avcodec_open2(ctx, codec, nullptr) >= 0) {
                AVPacket *pkt = av_packet_alloc();
                AVFrame *frame = av_frame_alloc();
                // Counting starts only once the decoder is open, so -1 keeps marking failure until
                // then.
                samples = 0;
                // Pulls every frame the decoder has ready, since one packet can yield no frame or
                // several.
                const auto drain = [&] {
                    while (avcodec_receive_frame(ctx, frame) == 0) {
                        samples += frame->nb_samples;
                        av_frame_unref(frame);
                    }
                };
                while (av_read_frame(fmt, pkt) >= 0) {
                    // A packet the decoder refuses is skipped without draining; frames already
                    // queued are collected by the next drain.
                    if (pkt->stream_index == si && avcodec_send_packet(ctx, pkt) == 0)
                        drain();
                    av_packet_unref(pkt);
                }
                // An empty packet puts the decoder into draining mode, so the frames it still
                // holds come out and are counted too.
                avcodec_send_packet(ctx, nullptr);
                drain();
                // Read after decoding, as the decoder's output rate; main rescales the count when
                // it differs from audio::kRate.
                rate = ctx->sample_rate;
                av_frame_free(&frame);
                av_packet_free(&pkt);
            }
            avcodec_free_context(&ctx);
        }
    }
    avformat_close_input(&fmt);
    return {samples, rate};
}

// The plain walk the engine's is held against: read the file in 64 KB blocks, parse each frame
// header, add its size; no trailer or junk handling beyond stopping at a non-header.
std::int64_t plainWalk(const char *path)
{
    static const int rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int l3v1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int l3v2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    std::vector<unsigned char> buf(1 << 16);
    // base is the file offset of buf[0], len the bytes it holds, pos the offset where the next
    // header is expected.
    std::int64_t frames = 0, base = 0, pos = 0;
    std::size_t len = 0;
    for (;;) {
        // Fewer than 4 bytes left at pos: reread 64 KB starting at pos, so a header never
        // straddles two reads; under 4 bytes from the file ends the walk.
        if (pos + 4 > base + std::int64_t(len)) {
            const ssize_t got = ::pread(fd, buf.data(), buf.size(), pos);
            if (got < 4)
                break;
            base = pos;
            len = std::size_t(got);
        }
        const unsigned char *h = buf.data() + (pos - base);
        // Not a frame sync; only a tag before the first frame is skipped, and anything else ends
        // the walk.
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
            if (frames == 0 && h[0] == 'I' && h[1] == 'D' && h[2] == '3') {
                unsigned char t[10];
                if (::pread(fd, t, 10, pos) != 10)
                    break;
                // The tag size is four 7-bit bytes plus the 10-byte header: size bytes 0,0,2,1
                // give 2<<7|1 = 257, so pos moves on by 267.
                pos += 10 + (t[6] << 21 | t[7] << 14 | t[8] << 7 | t[9]);
                continue;
            }
            break;
        }
        const int version = (h[1] >> 3) & 3;
        const int rate = rates[version][(h[2] >> 2) & 3];
        const int kbps = (version == 3 ? l3v1 : l3v2)[h[2] >> 4];
        // A table entry of 0 (the first and last bitrate index, or an unused rate row) stops the
        // walk.
        if (!rate || !kbps)
            break;
        // Frame length from the header with integer division: index 9 of l3v1 (128) at 44100 Hz
        // gives 144*128*1000/44100 = 417 bytes, or 418 with the padding bit set.
        pos += (version == 3 ? 144 : 72) * kbps * 1000 / rate + ((h[2] >> 1) & 1);
        ++frames;
    }
    ::close(fd);
    return frames;
}

// One benchmark row: label, file name in the temporary folder, ffmpeg encoder options, and the
// largest length error in samples that still counts as ok.
struct Format {
    const char *name;
    const char *file;
    const char *args;
    int codecFrame; // samples at 44100 Hz
};

} // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is not a number; opens is held to at least 1 so the median and
    // maximum below always have an entry.
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int opens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    // mkdtemp replaces the XXXXXX in place, so tmpl then names the created folder.
    char tmpl[] = "/tmp/open_length-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    const Format formats[] = {
        {"MP3 CBR", "cbr.mp3", "-c:a libmp3lame -b:a 192k", 1152},
        {"MP3 VBR Xing", "vbr.mp3", "-c:a libmp3lame -q:a 2", 1152},
        {"MP3 VBR no header", "bare.mp3", "-c:a libmp3lame -q:a 2 -write_xing 0", 1152},
        {"MP2", "a.mp2", "-c:a mp2 -b:a 192k", 1152},
        {"Ogg Vorbis", "a.ogg", "-c:a libvorbis -q:a 4", 2048},
        {"Opus", "a.opus", "-c:a libopus -b:a 96k", 960},
        {"FLAC", "a.flac", "-c:a flac", 4608},
        {"WAV", "a.wav", "-c:a pcm_s16le", 1},
        {"AIFF", "a.aiff", "-c:a pcm_s16be", 1},
        {"M4A (AAC)", "a.m4a", "-c:a aac -b:a 128k", 1024},
        {"WMA", "a.wma", "-c:a wmav2 -b:a 128k", 2048},
        {"AC3", "a.ac3", "-c:a ac3", 1536},
        {"WavPack", "a.wv", "-c:a wavpack", 22050},
        {"AAC (ADTS)", "a.aac", "-c:a aac -b:a 128k -f adts", 1024},
    };
    std::printf("making %d-minute files in %s\n", minutes, dir.c_str());
    for (const Format &f : formats) {
        // Every file is the same mix: a 440 Hz tone plus noise, amix ending with the shorter
        // input, forced to two channels, then the format's options; the output path is
        // single-quoted for the shell.
        const std::string cmd =
            "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=" +
            std::to_string(minutes * 60) +
            "' -f lavfi -i 'anoisesrc=a=0.1:duration=" + std::to_string(minutes * 60) +
            "' -filter_complex amix=inputs=2:duration=shortest -ac 2 " + f.args + " '" + dir + "/" + f.file +
            "'";
        if (!run(cmd)) {
            std::fprintf(stderr, "ffmpeg failed for %s\n", f.name);
            return 1;
        }
    }

    audio::System sys;
    // Device 0 is the one the message calls the no-sound device, so opens are timed with no output
    // attached.
    if (!sys.init(0)) {
        std::fprintf(stderr, "cannot start the no-sound device: error %d\n",
                     static_cast<int>(audio::System::lastError()));
        return 1;
    }
    bool ok = true;
    std::printf("\n%-20s %12s %12s %14s %14s %10s\n", "format", "open median", "open max", "error (samples)",
                "codec frame", "verdict");
    for (const Format &f : formats) {
        const std::string path = dir + "/" + f.file;
        const auto [samples, rate] = decoded(path);
        // The reference must come from a complete decode; a file that cannot be decoded ends the
        // run with status 1.
        if (samples < 0 || rate <= 0) {
            std::fprintf(stderr, "cannot decode %s\n", path.c_str());
            return 1;
        }
        // Warm cache, then the timed opens.
        std::vector<char> warm(1 << 20);
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Reads the whole file in 1 MB blocks and throws the data away, so the timed opens find it
        // in the file cache.
        while (fd >= 0 && ::read(fd, warm.data(), warm.size()) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
        std::vector<double> times;
        audio::StreamId last = 0;
        // Only the open itself is timed; the previous stream is freed after the next open
        // succeeds, so the last one stays open for the length check.
        for (int i = 0; i < opens; ++i) {
            const auto t = Clock::now();
            const audio::StreamId s = sys.open(0, path, false);
            times.push_back(msSince(t));
            if (!s) {
                std::fprintf(stderr, "cannot open %s: error %d\n", path.c_str(),
                             static_cast<int>(audio::System::lastError()));
                return 1;
            }
            if (last)
                sys.freeStream(last);
            last = s;
        }
        // The engine's length once any count on its worker is in.
        std::int64_t length = sys.length(last) / 4;
        // Polls every 25 ms, at most 200 times (5 s), and stops once two readings in a row agree
        // after at least 21 polls (525 ms), so a length the worker raises later is still caught.
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::int64_t now = sys.length(last) / 4;
            if (now == length && i >= 20)
                break;
            length = now;
        }
        sys.freeStream(last);
        std::sort(times.begin(), times.end());
        // A decode at another rate is rescaled with rounding: with kRate 44100, 28,800,000 samples
        // at 48000 Hz become 26,460,000.
        const std::int64_t reference =
            rate == audio::kRate ? samples : av_rescale(samples, audio::kRate, rate);
        const std::int64_t error = length - reference;
        // times[size/2] is the upper middle for an even count (index 10 of 20); median and maximum
        // must both be within 5 ms, and the length within one codec frame either way.
        const bool good =
            times[times.size() / 2] <= 5.0 && times.back() <= 5.0 && std::llabs(error) <= f.codecFrame;
        ok = ok && good;
        std::printf("%-20s %9.2f ms %9.2f ms %14lld %14d %10s\n", f.name, times[times.size() / 2],
                    times.back(), static_cast<long long>(error), f.codecFrame, good ? "ok" : "MISSED");
    }

    // The walk itself: ours (with the frame index a pre-scan keeps) against the plain one.
    const std::string bare = dir + "/bare.mp3";
    std::vector<double> ours, plain;
    std::int64_t ourFrames = 0, plainFrames = 0;
    // The two walks alternate each round so both meet the same cache state; each gets 2*opens
    // timings, and only the last round's frame counts are compared.
    for (int i = 0; i < 2 * opens; ++i) {
        const int fd = ::open(bare.c_str(), O_RDONLY);
        auto t = Clock::now();
        const auto walk = audio::mpeg::walkFile(fd, true);
        ours.push_back(msSince(t));
        ::close(fd);
        // A walk that gives no result is recorded as -1 frames.
        ourFrames = walk ? walk->frames : -1;
        t = Clock::now();
        plainFrames = plainWalk(bare.c_str());
        plain.push_back(msSince(t));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(plain.begin(), plain.end());
    // Ratio of the two medians; above 1.5 misses the goal.
    const double ratio = ours[ours.size() / 2] / plain[plain.size() / 2];
    std::printf("\nMP3 frame walk, %d-minute VBR file without a header (median of %d):\n", minutes,
                2 * opens);
    std::printf("  ours  %7.2f ms  %lld frames (with the seek index)\n", ours[ours.size() / 2],
                static_cast<long long>(ourFrames));
    std::printf("  plain %7.2f ms  %lld frames\n", plain[plain.size() / 2],
                static_cast<long long>(plainFrames));
    std::printf("  ratio %.2f (goal <= 1.5)\n", ratio);
    // The walk passes only if it is fast enough and finds the same number of frames as the plain
    // walk.
    ok = ok && ratio <= 1.5 && ourFrames == plainFrames;

    run("rm -rf '" + dir + "'");
    // 3 marks a missed goal, apart from 1 for a setup failure.
    return ok ? 0 : 3;
}
