#include "audio/Device.h"

#include <algorithm>
#include <cstring>

namespace audio
{

Device::Device(int number_, Kind kind_, int periodFrames, std::function<void()> wakeNotices,
               std::function<bool(int)> gone)
    : number(number_), kind(kind_), periodFrames_(periodFrames), wakeNotices_(std::move(wakeNotices)),
      gone_(std::move(gone)), scratch_(static_cast<std::size_t>(periodFrames) * 2)
{
}

Device::~Device()
{
    stop();
}

bool Device::start(const char *sdlName)
{
    switch (kind) {
    case Kind::Manual:
        return true;
    case Kind::Null:
        thread_ = std::thread([this] { nullLoop(); });
        return true;
    case Kind::Sdl: {
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(periodFrames_);
        want.callback = &Device::sdlCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        sdl_ = SDL_OpenAudioDevice(sdlName, 0, &want, &have, 0);
        if (sdl_ == 0)
            return false;
        SDL_PauseAudioDevice(sdl_, 0);
        return true;
    }
    }
    return false;
}

void Device::stop()
{
    if (sdl_ != 0) {
        SDL_CloseAudioDevice(sdl_); // returns once the callback has finished
        sdl_ = 0;
    }
    if (thread_.joinable()) {
        quit_ = true;
        thread_.join();
    }
}

void Device::sdlCallback(void *self, Uint8 *data, int len)
{
    auto *d = static_cast<Device *>(self);
    // SDL goes on calling a device that was unplugged; its streams must then stand still (still
    // playing, position frozen) so that the channel monitor sees the stall and ends the cart.
    const bool gone = d->gone_ ? d->gone_(d->number) : SDL_GetAudioDeviceStatus(d->sdl_) == SDL_AUDIO_STOPPED;
    if (gone) {
        std::memset(data, 0, static_cast<std::size_t>(len));
        return;
    }
    const int frames = len / static_cast<int>(2 * sizeof(float));
    d->render(reinterpret_cast<float *>(data), frames, false);
}

// Device 0 keeps real time without a sound card: streams on it advance and end as if heard.
void Device::nullLoop()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(periodFrames_) / kRate));
    auto next = Clock::now();
    while (!quit_.load()) {
        render(scratch_.data(), periodFrames_, false);
        next += period;
        std::this_thread::sleep_until(next);
    }
}

void Device::render(float *out, int count, bool immediateEnd)
{
    std::memset(out, 0, static_cast<std::size_t>(count) * 2 * sizeof(float));
    const auto before = notices.written();
    {
        std::lock_guard<std::mutex> lock(mix);
        const auto now = Stream::Clock::now();
        for (const auto &s : streams)
            s->mix(out, count, immediateEnd, notices, now);
        if (tap)
            tap(out, count);
        if (capturing)
            captured.insert(captured.end(), out, out + 2 * count);
    }
    if (notices.written() != before && wakeNotices_)
        wakeNotices_();
}

} // namespace audio
