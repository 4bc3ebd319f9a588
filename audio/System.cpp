/*
 * Public calls reach the engine and the stream's device here, and each call records its outcome in
 * a per-thread error that lastError() reads back. Each stream call looks up the stream's handle in
 * the engine's registry, stores what was asked in the stream's atomics, and posts a Command whose
 * number the device's applied() count reaches once its mixer has taken it; readers answer with the
 * asked value until then. In real-time mode (SDL or null devices) stream workers decode, open
 * files and count lengths. In manual-clock mode advance() does that work in a fixed order:
 * lengths, seeks, rendered periods, then opens left for later. The engine's registry lock guards
 * devices, streams, effects and the id counters, and its syncs lock guards the callbacks.
 */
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

// Kept per thread, so a caller reads its own call's outcome from lastError() even while other
// threads are making calls.
thread_local Error t_lastError = Error::Ok;

// Returns false so a bool call can end with `return fail(...)`; calls with other results call it
// for its effect and return their own value (0, -1, nullopt).
bool fail(Error e)
{
    t_lastError = e;
    return false;
}
// Calls that succeed clear the error, so an error from an earlier call on this thread does not
// linger.
bool ok()
{
    t_lastError = Error::Ok;
    return true;
}

// Frames buffered inline at open and after a seek, so that play() sounds in the next period
// even before the worker has run.
constexpr std::uint64_t kPrefillFrames = 8192;

// A command to the stream's device. A full queue (the device stopped taking them) is Memory.
bool send(const Engine::Handle &h, Command c, std::uint64_t *number = nullptr)
{
    c.stream = h.stream->id;
    // post() returns the command's number on the device, or 0 when the queue is full; ask() keeps
    // that number to compare with the device's applied() count.
    const auto n = h.device->post(c);
    if (number)
        *number = n;
    return n != 0 ? ok() : fail(Error::Memory);
}

bool lookup(const Engine &e, StreamId id, Engine::Handle &h)
{
    return e.find(id, h) ? true : fail(Error::Handle);
}

// What the stream's callers asked for and its mixer has not taken yet.
bool pending(const Engine::Handle &h, const std::atomic<std::uint64_t> &asked)
{
    // asked holds the device command number that set the value. For example, asked 12 with
    // applied() at 11 is pending, and it stops being pending once applied() reaches 12. While
    // ask() is sending, asked holds the largest value, which is above any count.
    return asked.load(std::memory_order_acquire) > h.device->applied();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// System

System::System(Config config) : engine_(std::make_unique<Engine>(config)) {}

System::~System() = default;

Error System::lastError()
{
    return t_lastError;
}

// Numbering: in manual-clock mode the devices run 0 to manualDevices-1; otherwise 0 is the null
// device, 1 the default output, and n ≥ 2 the SDL output device n-2. For example, device 3 is SDL
// index 1.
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
    // The 0 argument asks SDL for output devices only.
    if (index >= SDL_GetNumAudioDevices(0))
        return std::nullopt;
    const char *name = SDL_GetAudioDeviceName(index, 0);
    // A null name from SDL becomes an empty string.
    return DeviceInfo{name ? name : "", true};
}

bool System::init(int device)
{
    const auto info = deviceInfo(device);
    if (!info)
        return fail(Error::Device);
    // This early check saves starting a device for nothing. The check under the registry lock
    // below is the one that settles two inits racing for the same number.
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
    d->renderTime = engine_->config.renderTime;
    // Only real-time devices get release, which hands each stream leaving the device to the
    // engine's retire().
    if (kind != Device::Kind::Manual)
        d->release = [engine](std::shared_ptr<Stream> s) { engine->retire(std::move(s)); };
    std::string name;
    // Only an SDL device numbered 2 or higher is opened by name; the default output passes no name
    // to start().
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
    // Handles are copied under the lock so the registry is not held while each stream is freed.
    // The streams are freed before the device stops, and the device leaves the registry last.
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

namespace
{
// The device a new stream goes on, or null with the error set.
std::shared_ptr<Device> deviceForStream(const System &sys, const Engine &e, int device)
{
    const auto d = e.device(device);
    if (!d) {
        // Init when the number names a real device that is not initialized; Device when no such
        // device exists.
        fail(sys.deviceInfo(device) ? Error::Init : Error::Device);
        return nullptr;
    }
    if (d->streamCount() >= Device::kMaxStreams) {
        fail(Error::Memory);
        return nullptr;
    }
    return d;
}

StreamId newStreamId(Engine &e)
{
    std::lock_guard<std::mutex> lock(e.registry);
    return e.nextStream++;
}

std::size_t ringFrames(const Engine &e)
{
    // ringMs below 1 counts as 1 ms; the ring holds ringMs * kRate / 1000 frames.
    return static_cast<std::size_t>(std::max(1, e.config.ringMs)) * kRate / 1000;
}

// Puts the stream in the registry and on its device; false (with the error) when either is gone.
bool enlist(Engine &e, const std::shared_ptr<Stream> &s, const std::shared_ptr<Device> &d)
{
    {
        std::lock_guard<std::mutex> lock(e.registry);
        // The device may have been freed since deviceForStream() returned it.
        if (!e.devices.count(s->device)) // freed meanwhile
            return fail(Error::Init);
        e.streams[s->id] = Engine::Handle{s, d};
    }
    Command add;
    add.op = Command::Op::Add;
    add.stream = s->id;
    // The Add command carries the stream itself. If the command cannot be posted, the registry
    // entry is taken back, so no stream stays listed that its mixer never received.
    if (d->post(add, s) == 0) {
        std::lock_guard<std::mutex> lock(e.registry);
        e.streams.erase(s->id);
        return fail(Error::Memory);
    }
    return true;
}
} // namespace

// Opens on the caller's thread. The id is drawn only after the decoder opened, so a failed open
// uses up no id.
StreamId System::open(int device, const std::string &path, bool prescan)
{
    const auto d = deviceForStream(*this, *engine_, device);
    if (!d)
        return 0;
    Error error = Error::Unknown;
    auto decoder = Decoder::open(path, prescan, error);
    if (!decoder) {
        fail(error);
        return 0;
    }
    const StreamId id = newStreamId(*engine_);
    auto s = std::make_shared<Stream>(id, device, std::move(decoder), ringFrames(*engine_));
    // In real-time mode prefill happens before enlisting, so play() sounds in the next period even
    // before the worker runs. Manual-clock mode leaves the filling to advance().
    if (!engine_->config.manualClock) {
        std::lock_guard<std::mutex> lock(s->decodeMutex);
        s->fillUntil(kPrefillFrames);
    }
    if (!enlist(*engine_, s, d))
        return 0;
    // A length that only a count can tell is counted on a thread in real-time mode, and in
    // manual-clock mode it waits for the next advance().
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

StreamId System::openAsync(int device, const std::string &path, bool prescan, std::function<bool()> prescanIf)
{
    const auto d = deviceForStream(*this, *engine_, device);
    if (!d)
        return 0;
    // The id is drawn before the open, so an open that fails below still uses one up.
    auto s = std::make_shared<Stream>(newStreamId(*engine_), device, path, prescan, ringFrames(*engine_),
                                      std::move(prescanIf));
    Engine *engine = engine_.get();
    s->onOpenFailed = [engine](Stream &stream, Error e) { engine->openFailed(stream, e); };
    s->onLengthFinal = [engine](Stream &stream) { engine->lengthFinal(stream); };
    const bool manual = engine_->config.manualClock;
    // In manual-clock mode without opensOnAdvance, the file opens right here with no prefill, and
    // a failure returns 0 with the stream's own error.
    if (manual && !engine_->config.opensOnAdvance) {
        s->openNow(0);
        if (s->opening() != Stream::Opening::Ready) {
            fail(s->openError());
            return 0;
        }
    }
    if (!enlist(*engine_, s, d))
        return 0;
    if (!manual) {
        // In real-time mode the engine opens the stream and buffers kPrefillFrames of it.
        engine_->open(s, kPrefillFrames);
    } else {
        std::lock_guard<std::mutex> lock(engine_->registry);
        // In manual-clock mode a stream still Pending waits for advance() to open it; an opened
        // one whose length is still pending waits for its count there.
        if (s->opening() == Stream::Opening::Pending)
            engine_->pendingOpens.push_back(s);
        else if (s->lengthPending())
            engine_->pendingLengths.push_back({s, path});
    }
    ok();
    return s->id;
}

OpenState System::openState(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return OpenState::Failed;
    ok();
    switch (h.stream->opening()) {
    case Stream::Opening::Ready:
        return OpenState::Open;
    case Stream::Opening::Pending:
        return OpenState::Opening;
    case Stream::Opening::Failed:
        break;
    }
    return OpenState::Failed;
}

Error System::openError(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return Error::Handle;
    ok();
    // Ok for any stream that has not failed, including one still opening.
    return h.stream->opening() == Stream::Opening::Failed ? h.stream->openError() : Error::Ok;
}

namespace
{
// Sends a command whose effect callers read back at once: until the mixer has applied it, the
// reads answer with what was asked.
bool ask(const Engine::Handle &h, Command::Op op, std::atomic<std::uint64_t> &asked, float value = 0.0f,
         std::int64_t frames = 0)
{
    Command c;
    c.op = op;
    c.value = value;
    c.frames = frames;
    // Between these stores, pending() is true for this value (the largest number exceeds any
    // applied count), so readers already see the asked value before the command has a number. If
    // the send fails, n stays 0, pending() turns false, and readers fall back to the mixer's
    // status.
    asked.store(~std::uint64_t{0}, std::memory_order_release);
    std::uint64_t n = 0;
    const bool sent = send(h, c, &n);
    asked.store(n, std::memory_order_release);
    return sent;
}

void askState(Stream &s, Stream::State state)
{
    // A relaxed store is enough: the release store of stateAsked in ask() that follows it
    // publishes the value to readers, which load stateAsked with acquire first.
    s.askedState.store(static_cast<int>(state), std::memory_order_relaxed);
}
} // namespace

bool System::play(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    h.stream->everPlayed.store(true);
    askState(*h.stream, Stream::State::Playing);
    if (!ask(h, Command::Op::Play, h.stream->stateAsked))
        return false;
    // Wakes the stream's worker so decoding goes on without waiting.
    h.stream->kick();
    return true;
}

bool System::pause(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    // A stream that was never started stays stopped, so that its first start fades in.
    if (!h.stream->everPlayed.load())
        return fail(Error::NotPlaying);
    askState(*h.stream, Stream::State::Paused);
    return ask(h, Command::Op::Pause, h.stream->stateAsked);
}

bool System::stop(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    askState(*h.stream, Stream::State::Stopped);
    return ask(h, Command::Op::Stop, h.stream->stateAsked);
}

bool System::freeStream(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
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
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return Activity::Stopped;
    ok();
    const Stream &s = *h.stream;
    const auto st = s.status();
    // While a state change is pending, the asked state wins over the mixer's published one.
    const auto state = pending(h, s.stateAsked) ? static_cast<Stream::State>(s.askedState.load()) : st.state;
    switch (state) {
    case Stream::State::Playing:
        // Stalled is reported only when the mixer itself publishes Playing, so a stalled flag left
        // over from before a pending play is not shown.
        return st.state == Stream::State::Playing && st.stalled ? Activity::Stalled : Activity::Playing;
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
    if (!lookup(*engine_, id, h))
        return -1;
    ok();
    // In bytes, from lengthFrames, which may still be the container's estimate (see lengthFinal).
    return h.stream->lengthFrames.load(std::memory_order_acquire) * kBytesPerFrame;
}

bool System::lengthFinal(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    ok();
    return h.stream->lengthFinal();
}

std::int64_t System::position(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return -1;
    ok();
    const Stream &s = *h.stream;
    // During a pending seek the asked place is the answer, since the mixer has not moved there
    // yet.
    if (pending(h, s.seekAsked))
        return s.askedFrame.load() * kBytesPerFrame;
    // Positions between periods are interpolated from the clock only in real-time mode, and only
    // while no state change is pending.
    const bool interpolate = !engine_->config.manualClock && !pending(h, s.stateAsked);
    return s.positionFrame(s.status(), interpolate) * kBytesPerFrame;
}

bool System::setPosition(StreamId id, std::int64_t bytes)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    Stream &s = *h.stream;
    const Stream::Opening opening = s.opening();
    if (opening == Stream::Opening::Failed)
        return fail(Error::NotAvailable); // no file to move in
    // While the file opens its length is not known: the producer checks the place once it is.
    if (bytes < 0 || (opening == Stream::Opening::Ready && bytes > s.lengthFrames.load() * kBytesPerFrame))
        return fail(Error::Position);
    // A byte count that is not a multiple of kBytesPerFrame rounds down to a whole frame.
    const std::int64_t frame = bytes / kBytesPerFrame;
    {
        // The decoder moves on the stream's producer; the mixer stands silent at the new place
        // from this command until the producer's frames for it are there.
        std::lock_guard<std::mutex> askLock(s.askMutex);
        Command c;
        c.op = Command::Op::Seek;
        c.frames = frame;
        c.seek = s.askSeek(frame);
        s.askedFrame.store(frame);
        // The same largest-value marker as in ask(): position() reports askedFrame from here on,
        // and also after a failed send, until seekAsked is set to n.
        s.seekAsked.store(~std::uint64_t{0}, std::memory_order_release);
        std::uint64_t n = 0;
        const bool sent = send(h, c, &n);
        s.seekAsked.store(n, std::memory_order_release);
        if (!sent)
            return false;
    }
    // Wakes the producer so it serves the seek.
    s.kick();
    return ok();
}

bool System::setLoop(StreamId id, bool on)
{
    Engine::Handle h;
    if (!engine_->find(id, h))
        return fail(Error::Handle);
    // No command is sent: the producer and the mixer read the loop flag directly.
    h.stream->setLoop(on);
    h.stream->kick(); // an end already decoded is reopened by the producer
    return ok();
}

double System::toSeconds(StreamId id, std::int64_t bytes) const
{
    if (!exists(id)) {
        fail(Error::Handle);
        return -1;
    }
    ok();
    // The partial frame is dropped before dividing by the rate.
    return static_cast<double>(bytes / kBytesPerFrame) / kRate;
}

std::int64_t System::toBytes(StreamId id, double seconds) const
{
    if (!exists(id)) {
        fail(Error::Handle);
        return -1;
    }
    ok();
    // Rounded to the nearest whole frame, then turned into bytes.
    return std::llround(seconds * kRate) * kBytesPerFrame;
}

Level System::level(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return {};
    ok();
    const Stream &s = *h.stream;
    const auto st = s.status();
    // Zero unless the mixer publishes Playing and no pending state change asks for anything else.
    if (st.state != Stream::State::Playing ||
        (pending(h, s.stateAsked) && s.askedState.load() != static_cast<int>(Stream::State::Playing)))
        return {};
    // The peak is clamped to 1 and scaled, so 0.5 gives 16384, and 1.2 gives 32768.
    auto scale = [](float peak) { return static_cast<int>(std::lround(std::min(1.0f, peak) * 32768.0f)); };
    return Level{scale(st.left), scale(st.right)};
}

bool System::setVolume(StreamId id, float volume)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    volume = std::clamp(volume, 0.0f, 1.0f);
    h.stream->askedVolume.store(volume);
    return ask(h, Command::Op::Volume, h.stream->volumeAsked, volume);
}

std::optional<float> System::volume(StreamId id) const
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return std::nullopt;
    ok();
    const Stream &s = *h.stream;
    if (pending(h, s.volumeAsked))
        return s.askedVolume.load();
    return s.status().volume;
}

bool System::slideVolume(StreamId id, float target, int ms)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    target = std::clamp(target, 0.0f, 1.0f);
    // A negative ms counts as 0. frames = ms * kRate / 1000, truncated.
    const std::int64_t frames = static_cast<std::int64_t>(std::max(0, ms)) * kRate / 1000;
    // A real slide leaves volumeAsked alone, so volume() reports the mixer's changing volume while
    // the slide runs. A slide of 0 is recorded like setVolume.
    if (frames > 0) {
        Command c;
        c.op = Command::Op::Slide;
        c.value = target;
        c.frames = frames;
        return send(h, c);
    }
    h.stream->askedVolume.store(target);
    if (!ask(h, Command::Op::Slide, h.stream->volumeAsked, target, 0))
        return false;
    // Without a device clock the notices of a slide of 0 ms go out before the call returns.
    if (engine_->config.manualClock)
        engine_->drain();
    return ok();
}

SyncId System::onEvent(StreamId id, Event event, NoticeCallback callback)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return 0;
    // OpenFailed and LengthFinal live only in the engine's callbacks; End and SlideEnd are also
    // sent to the mixer as AddSync.
    const bool told =
        event == Event::OpenFailed || event == Event::LengthFinal; // by the engine, not the mixer
    if (event != Event::End && event != Event::SlideEnd && !told) {
        fail(Error::IllegalParam);
        return 0;
    }
    SyncId sync = 0;
    {
        std::lock_guard<std::mutex> registryLock(engine_->registry);
        sync = engine_->nextSync++;
    }
    {
        // The mixer keeps room for kMaxSyncs; a sync still here may not have fired there yet.
        std::lock_guard<std::mutex> syncLock(engine_->syncs);
        // Each stream is capped at kMaxSyncs callbacks, the capacity the mixer reserves for its
        // syncs.
        const auto held = std::count_if(engine_->callbacks.begin(), engine_->callbacks.end(),
                                        [id](const auto &c) { return c.second.stream == id; });
        if (static_cast<std::size_t>(held) >= Stream::kMaxSyncs) {
            fail(Error::Memory);
            return 0;
        }
        engine_->callbacks[sync] = Engine::Callback{id, std::move(callback), event};
        if (told) {
            // What has already happened is told now.
            const bool past = event == Event::OpenFailed ? h.stream->opening() == Stream::Opening::Failed
                                                         : h.stream->lengthFinal();
            // An event that has already happened gets its notice queued at once, since the engine
            // will not tell it again.
            if (past)
                engine_->queueNotice(Notice{id, sync, event});
            return sync;
        }
    }
    Command c;
    c.op = Command::Op::AddSync;
    c.sync = sync;
    c.event = event;
    // If the mixer never receives the sync, its callback is taken back out.
    if (!send(h, c)) {
        std::lock_guard<std::mutex> syncLock(engine_->syncs);
        engine_->callbacks.erase(sync);
        return 0;
    }
    return sync;
}

bool System::removeSync(StreamId id, SyncId sync)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    {
        std::lock_guard<std::mutex> syncLock(engine_->syncs);
        const auto it = engine_->callbacks.find(sync);
        // A sync that belongs to another stream counts as unknown.
        if (it == engine_->callbacks.end() || it->second.stream != id)
            return fail(Error::Handle);
        engine_->callbacks.erase(it);
    }
    Command c;
    c.op = Command::Op::RemoveSync;
    c.sync = sync;
    return send(h, c);
}

FxId System::attachDamp(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return 0;
    FxId fx = 0;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        // One damping effect per stream: a new one takes the place of the old.
        for (auto it = engine_->effects.begin(); it != engine_->effects.end();)
            it = it->second.stream == id ? engine_->effects.erase(it) : std::next(it);
        fx = engine_->nextFx++;
        engine_->effects[fx] = Engine::Effect{id, DampParams{}};
    }
    Command c;
    c.op = Command::Op::DampOn;
    if (!send(h, c))
        return 0;
    return fx;
}

std::optional<DampParams> System::damp(FxId fx) const
{
    std::lock_guard<std::mutex> lock(engine_->registry);
    const auto it = engine_->effects.find(fx);
    if (it == engine_->effects.end()) {
        fail(Error::Handle);
        return std::nullopt;
    }
    ok();
    // Returns the stored parameters, which are DampParams{} until setDamp() changes them.
    return it->second.params;
}

bool System::setDamp(FxId fx, const DampParams &params)
{
    Engine::Handle h;
    if (!engine_->findFx(fx, h))
        return fail(Error::Handle);
    {
        // Looked up again under the lock, since removeDamp() may have erased the effect after
        // findFx().
        std::lock_guard<std::mutex> lock(engine_->registry);
        const auto it = engine_->effects.find(fx);
        if (it == engine_->effects.end())
            return fail(Error::Handle);
        it->second.params = params;
    }
    Command c;
    c.op = Command::Op::DampSet;
    c.damp = params;
    return send(h, c);
}

bool System::removeDamp(StreamId id)
{
    Engine::Handle h;
    if (!lookup(*engine_, id, h))
        return false;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        for (auto it = engine_->effects.begin(); it != engine_->effects.end();)
            it = it->second.stream == id ? engine_->effects.erase(it) : std::next(it);
    }
    Command c;
    c.op = Command::Op::DampOff;
    return send(h, c);
}

bool System::advance(int ms)
{
    if (!engine_->config.manualClock)
        return fail(Error::NotAvailable);
    if (ms < 0)
        return fail(Error::IllegalParam);
    // Lengths that only a count tells arrive here, after the open, as a worker's would.
    std::vector<std::pair<std::weak_ptr<Stream>, std::string>> lengths;
    std::vector<std::weak_ptr<Stream>> opens;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        lengths.swap(engine_->pendingLengths);
        opens.swap(engine_->pendingOpens);
    }
    for (const auto &[weak, path] : lengths)
        if (const auto s = weak.lock())
            s->countLengthNow(path);
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard<std::mutex> lock(engine_->registry);
        for (const auto &[n, d] : engine_->devices)
            devices.push_back(d);
    }
    // Seeks asked since the last advance move the decoders here, as a worker would.
    const auto serveSeeks = [&devices] {
        for (const auto &d : devices)
            for (const auto &s : d->streams())
                if (s->opening() == Stream::Opening::Ready) {
                    std::lock_guard<std::mutex> lock(s->decodeMutex);
                    s->serveSeek();
                }
    };
    if (!engine_->config.seeksOnAdvance)
        serveSeeks();
    // Whole frames of the running total, so that many small steps add up exactly.
    const std::int64_t from = engine_->manualMs * kRate / 1000;
    engine_->manualMs += ms;
    std::int64_t left = engine_->manualMs * kRate / 1000 - from;
    const int period = std::max(1, engine_->config.periodFrames);
    std::vector<float> buffer(static_cast<std::size_t>(period) * 2);
    // A do-while, so an advance of 0 ms still makes one pass of 0 frames and drains notices.
    do {
        const int count = static_cast<int>(std::min<std::int64_t>(left, period));
        for (const auto &d : devices) {
            for (const auto &s : d->streams()) {
                // Only streams that the mixer publishes as Playing are filled before the period.
                if (s->status().state != Stream::State::Playing)
                    continue;
                std::lock_guard<std::mutex> lock(s->decodeMutex);
                // One frame more than needed, so that the end of the file is seen with its last frame.
                s->fillUntil(static_cast<std::uint64_t>(count) + 1);
            }
            d->render(buffer.data(), count, true);
        }
        // Notices due in each period go out before the next one renders.
        engine_->drain();
        left -= count;
    } while (left > 0);
    if (engine_->config.seeksOnAdvance)
        serveSeeks();
    // Opens left for later complete after these periods, as a worker's take a moment; their
    // lengths still to count come at the next advance.
    for (const auto &weak : opens) {
        const auto s = weak.lock();
        if (!s)
            continue;
        // Opens with no prefill; the next advance() fills the stream as it plays.
        s->openNow(0);
        if (s->lengthPending()) {
            std::lock_guard<std::mutex> lock(engine_->registry);
            engine_->pendingLengths.push_back({s, s->path()});
        }
    }
    engine_->drain();
    return ok();
}

bool System::capture(int device, bool on)
{
    const auto d = engine_->device(device);
    if (!d)
        return fail(Error::Init);
    if (!engine_->config.manualClock)
        return fail(Error::NotAvailable);
    std::lock_guard<std::mutex> lock(d->manual());
    d->capturing = on;
    // Turning capture off also drops what was captured.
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
    std::lock_guard<std::mutex> lock(d->manual());
    ok();
    // Hands over the captured samples and leaves the buffer empty.
    return std::exchange(d->captured, {});
}

bool System::setOutputTap(int device, OutputTap tap)
{
    const auto d = engine_->device(device);
    if (!d)
        return fail(Error::Init);
    d->setTap(std::move(tap));
    return ok();
}

} // namespace audio
