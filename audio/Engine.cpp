/*
 * Ties devices, streams and sync callbacks together for audio::System. Outside manual-clock mode a
 * notice thread wakes on the semaphore, or every 100 ms, delivers the notices queued by opening
 * threads and then those each device queued, and drops the streams devices let go. Opener threads
 * take queued file opens. Freeing a stream removes it from the maps and posts Remove to its
 * device, which keeps it until the mixer has applied that command. The destructor tears down in
 * order: streams, openers, devices, notice thread, SDL.
 */
#include "audio/Engine.h"

#include <SDL.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

namespace audio
{

Engine::Engine(Config config_) : config(config_)
{
    // FFmpeg's notes on odd files would flood the terminal; the engine reports what matters.
    static std::once_flag quietFfmpeg;
    // The flag is static, so the log level is set once per process, by whichever Engine is built
    // first.
    std::call_once(quietFfmpeg, [] { av_log_set_level(AV_LOG_ERROR); });
    // In manual-clock mode no SDL is started and no thread is made: draining notices and opening
    // files fall to advance().
    if (!config.manualClock) {
        // SDL would otherwise catch SIGTERM and SIGINT and turn them into quit events nobody
        // reads, leaving a program that ignores kill.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A failed init leaves sdlReady false, and the destructor then skips SDL_QuitSubSystem.
        sdlReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        thread_ = std::thread([this] { noticeLoop(); });
        // The openers start now, so that one is already waiting when the first stream is opened.
        for (int i = 0; i < kOpeners; ++i)
            openerThreads_.emplace_back([this] { openerLoop(); });
    }
}

Engine::~Engine()
{
    // Only the numbers are kept here; each device is taken out of the map later, once the openers
    // are gone.
    std::vector<int> numbers;
    {
        std::lock_guard<std::mutex> lock(registry);
        for (const auto &[n, d] : devices)
            numbers.push_back(n);
    }
    // A copy, because freeStream() erases from streams and takes registry itself.
    std::map<StreamId, Handle> open;
    {
        std::lock_guard<std::mutex> lock(registry);
        open = streams;
    }
    for (const auto &[id, h] : open)
        freeStream(h);
    {
        std::lock_guard<std::mutex> lock(openers_);
        // Set only after every stream was freed; opens still queued are never run, and joining
        // waits for any opener that is inside openNow().
        openersQuit_ = true;
    }
    openWork_.notify_all();
    for (auto &t : openerThreads_)
        t.join();
    // Devices stop after the openers are joined; stop() closes the output, joins the null thread
    // and drops the streams the device still held.
    for (int n : numbers) {
        std::shared_ptr<Device> d;
        {
            std::lock_guard<std::mutex> lock(registry);
            d = devices[n];
            devices.erase(n);
        }
        d->stop();
    }
    // The release wakes the notice thread at once rather than after its 100 ms wait.
    if (thread_.joinable()) {
        quit_ = true;
        wakeup_.release();
        thread_.join();
    }
    {
        // Streams retired after the notice thread's last pass are dropped here.
        std::lock_guard<std::mutex> lock(retiredMutex_);
        retired_.clear();
    }
    if (sdlReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The Handle copies the shared pointers, so the caller keeps stream and device alive after the
// lock is gone.
bool Engine::find(StreamId id, Handle &h) const
{
    std::lock_guard<std::mutex> lock(registry);
    const auto it = streams.find(id);
    if (it == streams.end())
        return false;
    h = it->second;
    return true;
}

bool Engine::findFx(FxId fx, Handle &h) const
{
    StreamId id = 0;
    {
        std::lock_guard<std::mutex> lock(registry);
        const auto it = effects.find(fx);
        if (it == effects.end())
            return false;
        id = it->second.stream;
    }
    // registry is released before find(), which locks the same non-recursive mutex again.
    return find(id, h);
}

std::shared_ptr<Device> Engine::device(int number) const
{
    std::lock_guard<std::mutex> lock(registry);
    const auto it = devices.find(number);
    return it == devices.end() ? nullptr : it->second;
}

void Engine::freeStream(const Handle &h)
{
    // Holding the delivery lock: once this returns no notice of the stream is running or will run.
    std::lock_guard<std::recursive_mutex> deliveryLock(delivery_);
    {
        // registry before syncs, as the lock order demands; effects of the stream go with it.
        std::lock_guard<std::mutex> lock(registry);
        streams.erase(h.stream->id);
        for (auto it = effects.begin(); it != effects.end();)
            it = it->second.stream == h.stream->id ? effects.erase(it) : std::next(it);
    }
    {
        // With its callbacks gone, deliver() drops any notice of this stream that is still queued
        // or comes later.
        std::lock_guard<std::mutex> lock(syncs);
        for (auto it = callbacks.begin(); it != callbacks.end();)
            it = it->second.stream == h.stream->id ? callbacks.erase(it) : std::next(it);
    }
    // The device keeps the stream until its mixer has let it go; its threads are told to stop
    // now and joined when it goes.
    Command remove;
    remove.op = Command::Op::Remove;
    remove.stream = h.stream->id;
    // The stream's worker is told to stop only after Remove is queued.
    h.device->post(remove);
    h.stream->stopWorker(false);
}

void Engine::open(const std::shared_ptr<Stream> &s, std::uint64_t prefill)
{
    {
        std::lock_guard<std::mutex> lock(openers_);
        // The idle count falls here, under the lock the opener raises it with, so each queued open
        // is matched by a thread that was waiting.
        if (idleOpeners_ > 0) {
            --idleOpeners_;
            opens_.emplace_back(s, prefill);
            openWork_.notify_one();
            return;
        }
    }
    // With no idle opener, a hung open holds only this stream's own worker.
    s->startWorker(prefill); // the worker opens first
}

void Engine::openerLoop()
{
    std::unique_lock<std::mutex> lock(openers_);
    for (;;) {
        // Raised on every return to waiting, the first included, and lowered by open() when it
        // hands over work.
        ++idleOpeners_;
        openWork_.wait(lock, [this] { return openersQuit_ || !opens_.empty(); });
        if (openersQuit_)
            return;
        // Opens run in the order open() queued them.
        const auto [weak, prefill] = opens_.front();
        opens_.erase(opens_.begin());
        // Unlocked while opening, so open() and the other opener never wait for a file.
        lock.unlock();
        // The queue keeps weak pointers: a stream freed while waiting is skipped.
        if (const auto s = weak.lock()) {
            s->openNow(prefill);
            // The prefill went to openNow(), so the worker starts with 0; a stream that failed to
            // open gets neither worker nor length count.
            if (s->opening() == Stream::Opening::Ready) {
                s->startLengthCount(s->path());
                s->startWorker(0);
            }
        }
        lock.lock();
    }
}

void Engine::deliver(const Notice &n)
{
    // Held across the callback, so freeStream() waits for a callback that is running.
    std::lock_guard<std::recursive_mutex> deliveryLock(delivery_);
    NoticeCallback fn;
    {
        std::lock_guard<std::mutex> lock(syncs);
        const auto it = callbacks.find(n.sync);
        // A notice whose stream differs from the callback's is dropped.
        if (it == callbacks.end() || it->second.stream != n.stream)
            return; // removed, or its stream was freed
        // Erased before it runs, so each callback fires at most once; it runs outside syncs, free
        // to add or remove syncs.
        fn = std::move(it->second.fn);
        callbacks.erase(it);
    }
    if (fn)
        fn(n);
}

void Engine::openFailed(Stream &s, Error e)
{
    // Marking and reading the callbacks happen under one syncs lock; the notices are only queued,
    // and drain() delivers them.
    std::lock_guard<std::mutex> lock(syncs);
    s.markFailed(e);
    for (const auto &[sync, c] : callbacks)
        if (c.stream == s.id && c.event == Event::OpenFailed)
            queueNotice(Notice{s.id, sync, Event::OpenFailed});
}

void Engine::lengthFinal(Stream &s)
{
    std::lock_guard<std::mutex> lock(syncs);
    // Only callbacks of this stream that wait for LengthFinal get a notice.
    for (const auto &[sync, c] : callbacks)
        if (c.stream == s.id && c.event == Event::LengthFinal)
            queueNotice(Notice{s.id, sync, Event::LengthFinal});
}

void Engine::queueNotice(const Notice &n)
{
    {
        // queued_ is a leaf lock, so taking it under syncs keeps the lock order.
        std::lock_guard<std::mutex> lock(queued_);
        queuedNotices_.push_back(n);
    }
    wake();
}

void Engine::drain()
{
    std::vector<Notice> queued;
    {
        std::lock_guard<std::mutex> lock(queued_);
        // Swapped out so the lock is held briefly; notices queued meanwhile wait for the next
        // drain.
        queued.swap(queuedNotices_);
    }
    // Notices queued by opening threads go before those the devices queued.
    for (const Notice &n : queued)
        deliver(n);
    std::vector<std::shared_ptr<Device>> list;
    {
        // The list is copied so registry is not held while delivering: deliver() takes delivery_,
        // which comes before registry.
        std::lock_guard<std::mutex> lock(registry);
        for (const auto &[number, d] : devices)
            list.push_back(d);
    }
    Notice n;
    // Each device's queue is emptied before the next device's.
    for (const auto &d : list)
        while (d->notices.pop(n))
            deliver(n);
}

void Engine::retire(std::shared_ptr<Stream> s)
{
    {
        std::lock_guard<std::mutex> lock(retiredMutex_);
        retired_.push_back(std::move(s));
    }
    wake();
}

void Engine::noticeLoop()
{
    // The timeout makes the loop drain at least every 100 ms even when nobody wakes it.
    while (!quit_.load()) {
        (void)wakeup_.try_acquire_for(std::chrono::milliseconds(100));
        if (quit_.load())
            break;
        drain();
        // gone is destroyed at the end of each pass, outside retiredMutex_, so streams are dropped
        // and their threads joined without holding that lock.
        std::vector<std::shared_ptr<Stream>> gone;
        {
            std::lock_guard<std::mutex> lock(retiredMutex_);
            gone.swap(retired_);
        }
    }
}

} // namespace audio
