#include "audio/Device.h"

#include <algorithm>
#include <cstring>
#include <thread>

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
    // Nothing mixes any more: every stream may go.
    std::lock_guard<std::mutex> lock(commandMutex_);
    retired_.clear();
    owned_.clear();
}

std::uint64_t Device::post(Command c, std::shared_ptr<Stream> added)
{
    std::unique_lock<std::mutex> manualLock(manual_, std::defer_lock);
    if (kind == Kind::Manual)
        manualLock.lock();
    std::lock_guard<std::mutex> lock(commandMutex_);
    prune();
    if (c.op == Command::Op::Add)
        c.added = added.get();
    // The audio thread empties the queue every period; a full one means a burst of calls.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!commands_.push(c)) {
        if (kind == Kind::Manual || std::chrono::steady_clock::now() > giveUp)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::uint64_t number = nextCommand_++;
    if (c.op == Command::Op::Add) {
        owned_.push_back(std::move(added));
    } else if (c.op == Command::Op::Remove) {
        for (auto it = owned_.begin(); it != owned_.end(); ++it)
            if ((*it)->id == c.stream) {
                retired_.emplace_back(number, std::move(*it));
                owned_.erase(it);
                break;
            }
    }
    if (kind == Kind::Manual) {
        applyCommands(std::chrono::steady_clock::now());
        prune();
    }
    return number;
}

void Device::prune()
{
    const auto done = applied();
    const auto gone = std::stable_partition(retired_.begin(), retired_.end(),
                                            [done](const auto &r) { return r.first > done; });
    if (release)
        for (auto it = gone; it != retired_.end(); ++it)
            release(std::move(it->second));
    retired_.erase(gone, retired_.end());
}

std::vector<std::shared_ptr<Stream>> Device::streams()
{
    std::lock_guard<std::mutex> lock(commandMutex_);
    return owned_;
}

std::size_t Device::streamCount()
{
    std::lock_guard<std::mutex> lock(commandMutex_);
    return owned_.size();
}

void Device::setTap(OutputTap tap)
{
    std::lock_guard<std::mutex> lock(commandMutex_);
    taps_.push_back(std::make_unique<OutputTap>(std::move(tap)));
    tap_.store(*taps_.back() ? taps_.back().get() : nullptr, std::memory_order_release);
}

void Device::applyCommands(std::chrono::steady_clock::time_point now)
{
    Command c;
    bool any = false;
    // Commands were numbered in the order they were queued; the count tells which are in.
    std::uint64_t done = applied_.load(std::memory_order_relaxed);
    while (commands_.pop(c)) {
        apply(c, now);
        ++done;
        any = true;
    }
    if (any) {
        for (std::size_t i = 0; i < liveCount_; ++i)
            live_[i].stream->publish();
        applied_.store(done, std::memory_order_release);
    }
}

void Device::apply(const Command &c, std::chrono::steady_clock::time_point now)
{
    if (c.op == Command::Op::Add) {
        if (liveCount_ < kMaxStreams)
            live_[liveCount_++] = Live{c.stream, c.added};
        return;
    }
    std::size_t at = 0;
    while (at < liveCount_ && live_[at].id != c.stream)
        ++at;
    if (at == liveCount_)
        return; // removed before the command came in
    Stream &s = *live_[at].stream;
    switch (c.op) {
    case Command::Op::Add:
        break;
    case Command::Op::Remove:
        for (std::size_t i = at + 1; i < liveCount_; ++i)
            live_[i - 1] = live_[i];
        live_[--liveCount_] = Live{};
        break;
    case Command::Op::Play:
        s.start(now);
        break;
    case Command::Op::Pause:
        s.state = Stream::State::Paused;
        break;
    case Command::Op::Stop:
        s.state = Stream::State::Stopped;
        s.endPending = false;
        break;
    case Command::Op::Volume:
        s.volume = c.value;
        break;
    case Command::Op::Slide:
        if (c.frames == 0) {
            s.volume = c.value;
            s.sliding = false;
            s.slideLeft = 0;
            s.fire(Event::SlideEnd, notices);
        } else {
            s.sliding = true;
            s.slideTarget = c.value;
            s.slideLeft = c.frames;
        }
        break;
    case Command::Op::AddSync:
        // Room was reserved at the stream's start; the caller counted.
        if (s.syncs.size() < s.syncs.capacity())
            s.syncs.push_back(Stream::SyncEntry{c.sync, c.event});
        break;
    case Command::Op::RemoveSync:
        for (auto it = s.syncs.begin(); it != s.syncs.end(); ++it)
            if (it->id == c.sync) {
                s.syncs.erase(it);
                break;
            }
        break;
    case Command::Op::Seek:
        s.startSeek(c.seek, c.frames);
        break;
    case Command::Op::DampOn:
        // On the air the level glides from what is heard now (an effect still on its way out included).
        if (!s.dampOn)
            s.damp = Damp{};
        s.dampOn = true;
        s.damp.setParams(DampParams{}, s.state == Stream::State::Playing);
        break;
    case Command::Op::DampSet:
        s.damp.setParams(c.damp, s.state == Stream::State::Playing);
        break;
    case Command::Op::DampOff:
        // On the air the effect glides out first; the mixer takes it off once it no longer acts.
        if (s.dampOn && s.state == Stream::State::Playing)
            s.damp.release();
        else
            s.dampOn = false;
        break;
    }
}

void Device::sdlCallback(void *self, Uint8 *data, int len)
{
    auto *d = static_cast<Device *>(self);
    // SDL goes on calling a device that was unplugged; its streams must then stand still (still
    // playing, position frozen) so that the channel monitor sees the stall and ends the cart.
    const bool gone = d->gone_ ? d->gone_(d->number) : SDL_GetAudioDeviceStatus(d->sdl_) == SDL_AUDIO_STOPPED;
    if (gone) {
        // Commands still come in on a device that was unplugged: a stream freed there must be let go.
        d->applyCommands(std::chrono::steady_clock::now());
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
    std::unique_lock<std::mutex> manualLock(manual_, std::defer_lock);
    if (kind == Kind::Manual)
        manualLock.lock();
    const auto before = notices.written();
    const auto now = Stream::Clock::now();
    applyCommands(now);
    std::memset(out, 0, static_cast<std::size_t>(count) * 2 * sizeof(float));
    for (std::size_t i = 0; i < liveCount_; ++i) {
        Stream &s = *live_[i].stream;
        s.mix(out, count, immediateEnd, notices, now);
        s.publish();
    }
    if (const OutputTap *tap = tap_.load(std::memory_order_acquire))
        (*tap)(out, count);
    if (capturing)
        captured.insert(captured.end(), out, out + 2 * count);
    if (notices.written() != before && wakeNotices_)
        wakeNotices_();
    if (renderTime)
        renderTime(number, Stream::Clock::now() - now);
}

} // namespace audio
