#pragma once
// The state behind audio::System: devices, the stream registry, sync callbacks and the notice
// thread. Lock order: delivery -> registry -> syncs -> a stream's askMutex -> a device's command
// lock. A stream's decodeMutex belongs to its producers alone (the opening thread, its worker,
// advance()): no call waits for a file. The audio thread takes none of them.
#include "audio/Device.h"
#include "audio/Stream.h"
#include "audio/System.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace audio
{

class Engine
{
public:
    explicit Engine(Config config);
    ~Engine();

    struct Handle {
        std::shared_ptr<Stream> stream;
        std::shared_ptr<Device> device;
    };
    bool find(StreamId id, Handle &h) const;
    bool findFx(FxId fx, Handle &h) const;
    std::shared_ptr<Device> device(int number) const;

    void freeStream(const Handle &h);
    // Real-time mode: a stream its device let go is dropped on the notice thread, where its
    // threads are joined; no caller waits for them.
    void retire(std::shared_ptr<Stream> s);
    // Real-time mode: opens the stream's file, buffers prefill frames and starts its worker and
    // length count, on an opener thread that is waiting for work, else on the stream's own worker.
    void open(const std::shared_ptr<Stream> &s, std::uint64_t prefill);
    // Delivers whatever the devices queued; the notice thread's work, or advance()'s.
    void drain();
    void wake() { wakeup_.release(); }

    const Config config;
    bool sdlReady = false;
    std::int64_t manualMs = 0;

    mutable std::mutex registry;
    std::map<int, std::shared_ptr<Device>> devices;
    std::map<StreamId, Handle> streams;
    struct Effect {
        StreamId stream;
        DampParams params;
    };
    std::map<FxId, Effect> effects;
    // Manual-clock mode: streams whose length the next advance() counts.
    std::vector<std::pair<std::weak_ptr<Stream>, std::string>> pendingLengths;
    // Manual-clock mode with opensOnAdvance: streams the next advance() opens.
    std::vector<std::weak_ptr<Stream>> pendingOpens;
    StreamId nextStream = 1;
    SyncId nextSync = 1;
    FxId nextFx = 1;

    struct Callback {
        StreamId stream;
        NoticeCallback fn;
        Event event = Event::End;
    };
    std::mutex syncs;
    std::map<SyncId, Callback> callbacks;

    // A stream's open failed on its opening thread: marks it and queues the OpenFailed notices
    // of its callbacks for the notice thread (advance() in manual-clock mode).
    void openFailed(Stream &s, Error e);
    // A stream's length became final: queues its LengthFinal notices.
    void lengthFinal(Stream &s);
    // Under syncs: queues the notice for delivery by drain().
    void queueNotice(const Notice &n);

private:
    void deliver(const Notice &n);
    void noticeLoop();
    void openerLoop();

    // Threads made before the click: one made at a click waits behind busy ones before it first
    // runs. An open that hangs holds only its own thread: with none idle, the stream opens alone.
    static constexpr int kOpeners = 2;
    std::mutex openers_;
    std::condition_variable openWork_;
    std::vector<std::pair<std::weak_ptr<Stream>, std::uint64_t>> opens_; // under openers_
    int idleOpeners_ = 0;                                                // under openers_
    bool openersQuit_ = false;                                           // under openers_
    std::vector<std::thread> openerThreads_;

    std::recursive_mutex delivery_;
    std::mutex queued_; // a leaf lock: opening threads take it while freeStream() waits for them
    std::vector<Notice> queuedNotices_;
    std::mutex retiredMutex_; // a leaf lock
    std::vector<std::shared_ptr<Stream>> retired_;
    std::counting_semaphore<> wakeup_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_;

    friend class System;
};

} // namespace audio
