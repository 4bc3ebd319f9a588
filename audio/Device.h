#pragma once
// One output: an SDL device, the real-time null output (device 0), or a manual-clock output.
// The mixer of its streams runs here; `mix` is the only lock the audio thread takes, and callers
// hold it just long enough to update a few fields of a stream.
#include "audio/NoticeQueue.h"
#include "audio/Stream.h"
#include "audio/System.h"

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio
{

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

    // Mixes every stream into out (count frames, interleaved stereo); takes the mix lock.
    void render(float *out, int count, bool immediateEnd);

    std::mutex mix;
    std::vector<std::shared_ptr<Stream>> streams; // under mix
    NoticeQueue notices;                          // producer: render()
    bool capturing = false;                       // under mix
    std::vector<float> captured;                  // under mix
    OutputTap tap;                                // under mix

private:
    static void sdlCallback(void *self, Uint8 *data, int len);
    void nullLoop();

    const int periodFrames_;
    std::function<void()> wakeNotices_;
    std::function<bool(int)> gone_;
    SDL_AudioDeviceID sdl_ = 0;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::vector<float> scratch_;
};

} // namespace audio
