#pragma once
// One output: an SDL device, the real-time null output (device 0), or a manual-clock output.
// The mixer of its streams runs here. The audio thread takes no lock: other threads queue
// commands, which it applies at the start of each period, and read what each stream publishes.
// In manual-clock mode a command is applied at once, under a lock that render() also takes.
#include "audio/NoticeQueue.h"
#include "audio/SpscQueue.h"
#include "audio/Stream.h"
#include "audio/System.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio
{

struct Command {
    enum class Op : std::uint8_t {
        Add,
        Remove,
        Play,
        Pause,
        Stop,
        Volume,
        Slide,
        AddSync,
        RemoveSync,
        Seek,
        DampOn,
        DampSet,
        DampOff,
    };
    Op op = Op::Play;
    StreamId stream = 0;
    Stream *added = nullptr; // Add
    float value = 0.0f;      // Volume, Slide
    std::int64_t frames = 0; // Slide, Seek
    std::uint32_t seek = 0;  // Seek: its number (Stream::askSeek)
    SyncId sync = 0;         // AddSync, RemoveSync
    Event event = Event::End;
    DampParams damp; // DampSet
};

class Device
{
public:
    enum class Kind { Null, Sdl, Manual };
    Device(int number, Kind kind, int periodFrames, std::function<void()> wakeNotices,
           std::function<bool(int)> gone = {});
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    const int number;
    const Kind kind;

    // sdlName empty = the system default output.
    bool start(const char *sdlName);
    void stop();

    // Applies the queued commands, then mixes every stream into out (count frames, interleaved stereo).
    void render(float *out, int count, bool immediateEnd);

    // Any thread. Returns the command's number (0 when the queue stayed full). Add hands the
    // device a stream to keep until its Remove has been applied.
    std::uint64_t post(Command c, std::shared_ptr<Stream> added = nullptr);
    // The number of the last command the audio thread applied.
    std::uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
    // The streams on the device, for advance().
    std::vector<std::shared_ptr<Stream>> streams();
    std::size_t streamCount();

    static constexpr std::size_t kMaxStreams = 256;
    // Set before start(): told each period's mixing time (benchmarks).
    std::function<void(int, std::chrono::nanoseconds)> renderTime;
    // Set before start(): takes the streams the mixer has let go, to drop them elsewhere (their
    // threads are joined as they go); unset, they are dropped in the call that finds them.
    std::function<void(std::shared_ptr<Stream>)> release;

    NoticeQueue notices; // producer: render()
    // Manual-clock mode only, under manual().
    bool capturing = false;
    std::vector<float> captured;
    std::mutex &manual() { return manual_; }
    // Set before streams play (benchmarks); earlier taps stay allocated until the device goes.
    void setTap(OutputTap tap);

private:
    static void sdlCallback(void *self, Uint8 *data, int len);
    void nullLoop();
    void applyCommands(std::chrono::steady_clock::time_point now);
    void apply(const Command &c, std::chrono::steady_clock::time_point now);
    void prune(); // under commandMutex_

    struct Live {
        StreamId id = 0;
        Stream *stream = nullptr;
    };
    // Audio thread only.
    std::array<Live, kMaxStreams> live_{};
    std::size_t liveCount_ = 0;

    std::mutex commandMutex_; // callers among themselves; never the audio thread
    std::uint64_t nextCommand_ = 1;
    SpscQueue<Command, 1024> commands_;
    std::atomic<std::uint64_t> applied_{0};
    std::vector<std::shared_ptr<Stream>> owned_;                             // under commandMutex_
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Stream>>> retired_; // under commandMutex_
    std::vector<std::unique_ptr<OutputTap>> taps_;                           // under commandMutex_
    std::atomic<OutputTap *> tap_{nullptr};
    std::mutex manual_;

    const int periodFrames_;
    std::function<void()> wakeNotices_;
    std::function<bool(int)> gone_;
    SDL_AudioDeviceID sdl_ = 0;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::vector<float> scratch_;
};

} // namespace audio
