#include "audio/System.h"

#include "audio/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace audio
{

namespace
{

thread_local Error t_lastError = Error::Ok;

bool fail(Error e)
{
    t_lastError = e;
    return false;
}
bool ok()
{
    t_lastError = Error::Ok;
    return true;
}

// Frames buffered inline at open and after a seek, so that play() sounds in the next period
// even before the worker has run.
constexpr std::uint64_t kPrefillFrames = 8192;

// The preamble of most calls: the stream (or the stream of an effect) looked up by its id and
// its device's mix lock held for the rest of the call. An unknown id records Error::Handle.
struct LockedStream : Engine::Handle {
    static LockedStream of(const Engine &e, StreamId id)
    {
        LockedStream l;
        l.take(e.find(id, l));
        return l;
    }
    static LockedStream ofEffect(const Engine &e, FxId fx)
    {
        LockedStream l;
        l.take(e.findFx(fx, l));
        return l;
    }
    explicit operator bool() const { return lock.owns_lock(); }

    std::unique_lock<std::mutex> lock; // released before the handle's references

private:
    void take(bool found)
    {
        if (found)
            lock = std::unique_lock<std::mutex>(device->mix);
        else
            fail(Error::Handle);
    }
};

} // namespace

const char *errorText(Error e)
{
    switch (e) {
    case Error::Ok:
        return "no error";
    case Error::Memory:
        return "out of memory";
    case Error::FileOpen:
        return "the file cannot be opened";
    case Error::Driver:
        return "the output device cannot be started";
    case Error::Handle:
        return "invalid handle";
    case Error::Position:
        return "position out of range";
    case Error::Init:
        return "the device is not initialised";
    case Error::Already:
        return "the device is already initialised";
    case Error::IllegalParam:
        return "illegal parameter";
    case Error::Device:
        return "no such device";
    case Error::NotPlaying:
        return "the stream is not playing";
    case Error::NotAvailable:
        return "not available";
    case Error::FileFormat:
        return "unsupported file format";
    case Error::Codec:
        return "unsupported codec";
    case Error::Unknown:
        return "unknown error";
    }
    return "unknown error";
}

// ---------------------------------------------------------------------------------------------
// System

System::System(Config config) : engine_(std::make_unique<Engine>(config)) {}

System::~System() = default;

Error System::lastError()
{
    return t_lastError;
}

std::optional<DeviceInfo> System::deviceInfo(int device) const
{
    if (device < 0)
        return std::nullopt;
    if (engine_->config.manualClock) {
        if (device >= engine_->config.manualDevices)
            return std::nullopt;
        return DeviceInfo{device == 0 ? "No sound" : "Manual output " + std::to_string(device), true};
    }
    if (device == 0)
        return DeviceInfo{"No sound", true};
    if (!engine_->sdlReady)
        return std::nullopt;
    if (device == 1)
        return DeviceInfo{"Default", true};
    const int index = device - 2;
    if (index >= SDL_GetNumAudioDevices(0))
        return std::nullopt;
    const char *name = SDL_GetAudioDeviceName(index, 0);
    return DeviceInfo{name ? name : "", true};
}

bool System::init(int device)
{
    const auto info = deviceInfo(device);
    if (!info)
        return fail(Error::Device);
    if (isInitialized(device))
        return fail(Error::Already);
    Device::Kind kind = Device::Kind::Sdl;
    if (engine_->config.manualClock)
        kind = Device::Kind::Manual;
    else if (device == 0)
        kind = Device::Kind::Null;
    Engine *engine = engine_.get();
    auto d = std::make_shared<Device>(
        device, kind, engine_->config.periodFrames, [engine] { engine->wake(); }, engine_->config.deviceGone);
    std::string name;
    if (kind == Device::Kind::Sdl && device >= 2)
        name = info->name;
    if (!d->start(name.empty() ? nullptr : name.c_str()))
        return fail(Error::Driver);
    std::lock_guard<std::mutex> lock(engine_->registry);
    if (engine_->devices.count(device))
        return fail(Error::Already);
    engine_->devices[device] = std::move(d);
    return ok();
}

bool System::free(int device)
{
    const auto d = engine_->device(device);
    if (!d)
        return fail(Error::Init);
    std::vector<Engine::Handle> handles;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        for (const auto &[id, h] : engine_->streams)
            if (h.device == d)
                handles.push_back(h);
    }
    for (const auto &h : handles)
        engine_->freeStream(h);
    d->stop();
    std::lock_guard<std::mutex> lock(engine_->registry);
    engine_->devices.erase(device);
    return ok();
}

bool System::isInitialized(int device) const
{
    return engine_->device(device) != nullptr;
}

StreamId System::open(int device, const std::string &path, bool prescan)
{
    const auto d = engine_->device(device);
    if (!d) {
        fail(deviceInfo(device) ? Error::Init : Error::Device);
        return 0;
    }
    Error error = Error::Unknown;
    auto decoder = Decoder::open(path, prescan, error);
    if (!decoder) {
        fail(error);
        return 0;
    }
    const auto ringFrames = static_cast<std::size_t>(std::max(1, engine_->config.ringMs)) * kRate / 1000;
    StreamId id = 0;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        id = engine_->nextStream++;
    }
    auto s = std::make_shared<Stream>(id, device, std::move(decoder), ringFrames);
    if (!engine_->config.manualClock) {
        std::lock_guard<std::mutex> lock(s->decodeMutex);
        s->fillUntil(kPrefillFrames);
    }
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        if (!engine_->devices.count(device)) { // freed meanwhile
            fail(Error::Init);
            return 0;
        }
        engine_->streams[id] = Engine::Handle{s, d};
    }
    {
        std::lock_guard<std::mutex> lock(d->mix);
        d->streams.push_back(s);
    }
    if (!engine_->config.manualClock) {
        s->startWorker();
        s->startLengthCount(path);
    } else if (s->lengthPending()) {
        std::lock_guard<std::mutex> lock(engine_->registry);
        engine_->pendingLengths.push_back({s, path});
    }
    ok();
    return id;
}

bool System::play(StreamId id)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    {
        std::lock_guard<std::mutex> lock(h.device->mix);
        Stream &s = *h.stream;
        if (s.state != Stream::State::Playing) {
            s.state = Stream::State::Playing;
            s.everPlayed = true;
            s.periodPos = s.consumedFrame();
            s.periodFrames = 0;
            s.periodTime = Stream::Clock::now();
        }
    }
    h.stream->kick();
    return ok();
}

bool System::pause(StreamId id)
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return false;
    Stream &s = *h.stream;
    // A stream that was never started stays stopped, so that its first start fades in.
    if (!s.everPlayed)
        return fail(Error::NotPlaying);
    s.state = Stream::State::Paused;
    return ok();
}

bool System::stop(StreamId id)
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return false;
    h.stream->state = Stream::State::Stopped;
    h.stream->endPending = false;
    return ok();
}

bool System::freeStream(StreamId id)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    engine_->freeStream(h);
    return ok();
}

bool System::exists(StreamId id) const
{
    Engine::Handle h;
    return engine_->find(id, h);
}

Activity System::activity(StreamId id) const
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return Activity::Stopped;
    ok();
    switch (h.stream->state) {
    case Stream::State::Playing:
        return h.stream->stalled ? Activity::Stalled : Activity::Playing;
    case Stream::State::Paused:
        return Activity::Paused;
    case Stream::State::Stopped:
        break;
    }
    return Activity::Stopped;
}

std::int64_t System::length(StreamId id) const
{
    Engine::Handle h;
    if (!engine_->find(id, h)) {
        fail(Error::Handle);
        return -1;
    }
    ok();
    return h.stream->lengthFrames.load(std::memory_order_acquire) * kBytesPerFrame;
}

std::int64_t System::position(StreamId id) const
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return -1;
    ok();
    return h.stream->positionFrame(!engine_->config.manualClock) * kBytesPerFrame;
}

bool System::setPosition(StreamId id, std::int64_t bytes)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    Stream &s = *h.stream;
    if (bytes < 0 || bytes > s.lengthFrames.load() * kBytesPerFrame)
        return fail(Error::Position);
    const std::int64_t frame = bytes / kBytesPerFrame;
    s.seekWanted.store(true);
    {
        std::lock_guard<std::mutex> decodeLock(s.decodeMutex);
        s.seekWanted.store(false);
        if (!s.decoder().seek(frame))
            return fail(Error::Position);
        {
            std::lock_guard<std::mutex> lock(h.device->mix);
            s.resetTo(frame);
        }
        if (!engine_->config.manualClock)
            s.fillUntil(kPrefillFrames);
    }
    s.kick();
    return ok();
}

bool System::setLoop(StreamId id, bool on)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    Stream &s = *h.stream;
    s.seekWanted.store(true);
    {
        std::lock_guard<std::mutex> decodeLock(s.decodeMutex);
        s.seekWanted.store(false);
        std::lock_guard<std::mutex> lock(h.device->mix);
        s.setLoop(on);
    }
    s.kick();
    return ok();
}

double System::toSeconds(StreamId id, std::int64_t bytes) const
{
    if (!exists(id)) {
        fail(Error::Handle);
        return -1;
    }
    ok();
    return static_cast<double>(bytes / kBytesPerFrame) / kRate;
}

std::int64_t System::toBytes(StreamId id, double seconds) const
{
    if (!exists(id)) {
        fail(Error::Handle);
        return -1;
    }
    ok();
    return std::llround(seconds * kRate) * kBytesPerFrame;
}

Level System::level(StreamId id) const
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return {};
    ok();
    const Stream &s = *h.stream;
    if (s.state != Stream::State::Playing)
        return {};
    auto scale = [](float peak) { return static_cast<int>(std::lround(std::min(1.0f, peak) * 32768.0f)); };
    return Level{scale(s.meter.left()), scale(s.meter.right())};
}

bool System::setVolume(StreamId id, float volume)
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return false;
    h.stream->volume = std::clamp(volume, 0.0f, 1.0f);
    return ok();
}

std::optional<float> System::volume(StreamId id) const
{
    const auto h = LockedStream::of(*engine_, id);
    if (!h)
        return std::nullopt;
    ok();
    return h.stream->volume;
}

bool System::slideVolume(StreamId id, float target, int ms)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    target = std::clamp(target, 0.0f, 1.0f);
    const std::int64_t frames = static_cast<std::int64_t>(std::max(0, ms)) * kRate / 1000;
    NoticeQueue now;
    {
        std::lock_guard<std::mutex> lock(h.device->mix);
        Stream &s = *h.stream;
        if (frames == 0) {
            s.volume = target;
            s.sliding = false;
            s.slideLeft = 0;
            s.fire(Event::SlideEnd, now);
        } else {
            s.sliding = true;
            s.slideTarget = target;
            s.slideLeft = frames;
        }
    }
    engine_->post(now);
    return ok();
}

SyncId System::onEvent(StreamId id, Event event, NoticeCallback callback)
{
    Engine::Handle h;
    if (!engine_->find(id, h)) {
        fail(Error::Handle);
        return 0;
    }
    if (event != Event::End && event != Event::SlideEnd) {
        fail(Error::IllegalParam);
        return 0;
    }
    SyncId sync = 0;
    {
        std::lock_guard<std::mutex> registryLock(engine_->registry);
        sync = engine_->nextSync++;
    }
    std::lock_guard<std::mutex> syncLock(engine_->syncs);
    std::lock_guard<std::mutex> lock(h.device->mix);
    if (h.stream->syncs.size() >= Stream::kMaxSyncs) {
        fail(Error::Memory);
        return 0;
    }
    engine_->callbacks[sync] = Engine::Callback{id, std::move(callback)};
    h.stream->syncs.push_back(Stream::SyncEntry{sync, event});
    ok();
    return sync;
}

bool System::removeSync(StreamId id, SyncId sync)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    std::lock_guard<std::mutex> syncLock(engine_->syncs);
    const auto it = engine_->callbacks.find(sync);
    if (it == engine_->callbacks.end() || it->second.stream != id)
        return fail(Error::Handle);
    engine_->callbacks.erase(it);
    std::lock_guard<std::mutex> lock(h.device->mix);
    auto &list = h.stream->syncs;
    list.erase(std::remove_if(list.begin(), list.end(), [sync](const auto &e) { return e.id == sync; }),
               list.end());
    return ok();
}

FxId System::attachDamp(StreamId id)
{
    Engine::Handle h;
    if (!engine_->find(id, h)) {
        fail(Error::Handle);
        return 0;
    }
    FxId fx = 0;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        fx = engine_->nextFx++;
        engine_->effects[fx] = id;
    }
    FxId replaced = 0;
    {
        std::lock_guard<std::mutex> lock(h.device->mix);
        Stream &s = *h.stream;
        // One damping effect per stream: a new one takes the place of the old. On the air the
        // level glides from what is heard now (an effect still on its way out included).
        replaced = s.dampOn ? s.dampId : 0;
        if (!s.dampOn)
            s.damp = Damp{};
        s.dampOn = true;
        s.dampId = fx;
        s.damp.setParams(DampParams{}, s.state == Stream::State::Playing);
    }
    if (replaced) {
        std::lock_guard<std::mutex> lock(engine_->registry);
        engine_->effects.erase(replaced);
    }
    ok();
    return fx;
}

std::optional<DampParams> System::damp(FxId fx) const
{
    const auto h = LockedStream::ofEffect(*engine_, fx);
    if (!h)
        return std::nullopt;
    ok();
    return h.stream->damp.params();
}

bool System::setDamp(FxId fx, const DampParams &params)
{
    const auto h = LockedStream::ofEffect(*engine_, fx);
    if (!h)
        return false;
    h.stream->damp.setParams(params, h.stream->state == Stream::State::Playing);
    return ok();
}

bool System::removeDamp(StreamId id)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    FxId removed = 0;
    {
        std::lock_guard<std::mutex> lock(h.device->mix);
        Stream &s = *h.stream;
        removed = s.dampOn ? s.dampId : 0;
        // On the air the effect glides out first; the mixer takes it off once it no longer acts.
        if (s.dampOn && s.state == Stream::State::Playing)
            s.damp.release();
        else
            s.dampOn = false;
        s.dampId = 0;
    }
    if (removed) {
        std::lock_guard<std::mutex> lock(engine_->registry);
        engine_->effects.erase(removed);
    }
    return ok();
}

bool System::advance(int ms)
{
    if (!engine_->config.manualClock)
        return fail(Error::NotAvailable);
    if (ms < 0)
        return fail(Error::IllegalParam);
    // Lengths that only a count tells arrive here, after the open, as a worker's would.
    std::vector<std::pair<std::weak_ptr<Stream>, std::string>> lengths;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        lengths.swap(engine_->pendingLengths);
    }
    for (const auto &[weak, path] : lengths)
        if (const auto s = weak.lock())
            s->countLengthNow(path);
    // Whole frames of the running total, so that many small steps add up exactly.
    const std::int64_t from = engine_->manualMs * kRate / 1000;
    engine_->manualMs += ms;
    std::int64_t left = engine_->manualMs * kRate / 1000 - from;
    const int period = std::max(1, engine_->config.periodFrames);
    std::vector<float> buffer(static_cast<std::size_t>(period) * 2);
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        for (const auto &[n, d] : engine_->devices)
            devices.push_back(d);
    }
    do {
        const int count = static_cast<int>(std::min<std::int64_t>(left, period));
        for (const auto &d : devices) {
            std::vector<std::shared_ptr<Stream>> playing;
            {
                std::lock_guard<std::mutex> lock(d->mix);
                for (const auto &s : d->streams)
                    if (s->state == Stream::State::Playing)
                        playing.push_back(s);
            }
            for (const auto &s : playing) {
                std::lock_guard<std::mutex> lock(s->decodeMutex);
                // One frame more than needed, so that the end of the file is seen with its last frame.
                s->fillUntil(static_cast<std::uint64_t>(count) + 1);
            }
            d->render(buffer.data(), count, true);
        }
        engine_->drain();
        left -= count;
    } while (left > 0);
    return ok();
}

bool System::capture(int device, bool on)
{
    const auto d = engine_->device(device);
    if (!d)
        return fail(Error::Init);
    if (!engine_->config.manualClock)
        return fail(Error::NotAvailable);
    std::lock_guard<std::mutex> lock(d->mix);
    d->capturing = on;
    if (!on)
        d->captured.clear();
    return ok();
}

std::vector<float> System::takeCaptured(int device)
{
    const auto d = engine_->device(device);
    if (!d) {
        fail(Error::Init);
        return {};
    }
    std::lock_guard<std::mutex> lock(d->mix);
    ok();
    return std::exchange(d->captured, {});
}

bool System::setOutputTap(int device, OutputTap tap)
{
    const auto d = engine_->device(device);
    if (!d)
        return fail(Error::Init);
    std::lock_guard<std::mutex> lock(d->mix);
    d->tap = std::move(tap);
    return ok();
}

} // namespace audio
