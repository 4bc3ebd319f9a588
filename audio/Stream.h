#pragma once
// One open file on one device: its decoder and ring (producer side, under decodeMutex), and its
// playing state, volume, slide, damping and level (mixer side: the device's audio thread alone
// touches them, applying the commands other threads queue, and publishes what they read).
#include "audio/Damp.h"
#include "audio/Decoder.h"
#include "audio/FrameRing.h"
#include "audio/LevelMeter.h"
#include "audio/NoticeQueue.h"
#include "audio/System.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio
{

class Stream
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};

    Stream(StreamId id, int device, std::unique_ptr<Decoder> decoder, std::size_t ringFrames);
    // A stream whose file opens later (openNow(), or the worker of startWorker()): until then it
    // has no decoder, and the mixer holds it where it is (position 0, slides waiting).
    // prescanIf, when given, is asked on the opening thread whether to pre-scan as well (a check
    // that reads the file keeps off the caller's thread).
    Stream(StreamId id, int device, std::string path, bool prescan, std::size_t ringFrames,
           std::function<bool()> prescanIf = {});
    ~Stream();

    enum class Opening : int { Ready, Pending, Failed };
    Opening opening() const { return static_cast<Opening>(opening_.load(std::memory_order_acquire)); }
    Error openError() const { return static_cast<Error>(openError_.load(std::memory_order_acquire)); }
    // Told of a failed open on the opening thread, before the stream is marked Failed; the
    // engine marks it under its own lock (markFailed) so no notice is lost.
    std::function<void(Stream &, Error)> onOpenFailed;
    void markFailed(Error e);
    // Told once the length is final (see lengthFinal()), on the thread that made it so.
    std::function<void(Stream &)> onLengthFinal;
    bool lengthFinal() const { return opening() == Opening::Ready && !lengthPending(); }
    // Opens the file and buffers prefill frames; the stream is Ready or Failed after it.
    void openNow(std::uint64_t prefill);
    const std::string &path() const { return path_; }

    const StreamId id;
    const int device;
    // Exact from the start, or the container's estimate until countLength() has run.
    std::atomic<std::int64_t> lengthFrames;
    bool lengthPending() const { return lengthPending_.load(std::memory_order_acquire); }
    // Counts the file's length on a thread of its own (real-time mode).
    void startLengthCount(const std::string &path);
    // Counts it on the calling thread (manual-clock mode, from advance()). An MPEG file opened
    // without its walk gets the walk; the others a packet count.
    void countLengthNow(const std::string &path);

    // --- producer side: hold decodeMutex (the opening thread, the worker, advance()) ---
    std::mutex decodeMutex;
    // Decodes up to maxFrames into the ring; false when the ring is full or the file ended.
    bool fill(std::uint64_t maxFrames);
    // Decodes inline until `frames` are buffered past the last seek's start, or the file ended.
    void fillUntil(std::uint64_t frames);
    // Moves the decoder to the place last asked (askSeek) and tells the mixer where in the ring
    // that place starts; true when there was a seek to serve.
    bool serveSeek();

    // Repeat: at the file's end decoding goes on from its start, so the mixer plays through the
    // loop point with no gap and sends no End; off again, the stream ends at the next end of the
    // file. Any thread: an end already decoded is reopened by the producer's next fill(). A last
    // frame the mixer plays meanwhile still ends the stream.
    void setLoop(bool on) { loop_.store(on, std::memory_order_release); }

    // --- callers' side: a seek takes no lock the producer or the mixer holds ---
    // Records the place for the producer and returns the seek's number for the mixer's command.
    // Callers among themselves hold askMutex, so requests and commands keep one order.
    std::mutex askMutex;
    std::uint32_t askSeek(std::int64_t frame);

    // Background decoding ahead (real-time mode); a stream made to open later opens there first,
    // buffers prefill frames and then starts its length count where one is needed.
    void startWorker(std::uint64_t prefill = 0);
    // join false: told to stop, joined when the stream goes.
    void stopWorker(bool join = true);
    void kick();

    // --- mixer side: the audio thread (in manual-clock mode whoever holds the device's lock) ---
    enum class State { Stopped, Playing, Paused };
    State state = State::Stopped;
    bool endPending = false; // all data handed to the device; End goes out at the next period
    bool stalled = false;
    std::int64_t segmentPos = 0; // stream frame of ring index segmentIndex
    std::uint64_t segmentIndex = 0;
    float volume = 1.0f;
    bool sliding = false;
    float slideTarget = 0.0f;
    std::int64_t slideLeft = 0; // frames
    bool dampOn = false;
    Damp damp;
    LevelMeter meter;
    struct SyncEntry {
        SyncId id;
        Event event;
    };
    std::vector<SyncEntry> syncs; // capacity reserved up front: the mixer only erases
    static constexpr std::size_t kMaxSyncs = 64;

    // Where the last period started and how much it delivered, for smooth positions between periods.
    std::int64_t periodPos = 0;
    std::int64_t periodFrames = 0;
    Clock::time_point periodTime{};

    std::int64_t consumedFrame() const
    {
        return segmentPos + static_cast<std::int64_t>(ring_.readIndex() - segmentIndex);
    }
    // A seek, from its command on: the stream stands at `frame`, silent, dropping what the ring
    // holds of the old place, until the producer has moved there (see takeSeek()).
    bool seeking = false;
    std::uint32_t seekNumber = 0;
    std::int64_t seekFrame = 0;
    void startSeek(std::uint32_t number, std::int64_t frame);
    // The frame the stream stands at: the one asked while a seek is under way.
    std::int64_t heardFrame() const { return seeking ? seekFrame : consumedFrame(); }
    void start(Clock::time_point now);
    // Mixes `count` frames into out and queues the notices that fall due in this period.
    void mix(float *out, int count, bool immediateEnd, NoticeQueue &notices, Clock::time_point now);
    // Fires and forgets the one-time syncs of an event.
    void fire(Event event, NoticeQueue &notices);

    // --- what the mixer last published, for any thread (a sequence lock the mixer never waits on) ---
    struct Status {
        State state = State::Stopped;
        bool stalled = false;
        float volume = 1.0f;
        std::int64_t consumed = 0;
        std::int64_t periodPos = 0;
        std::int64_t periodFrames = 0;
        Clock::time_point periodTime{};
        float left = 0.0f;
        float right = 0.0f;
        bool seeking = false;
    };
    void publish(); // mixer side
    Status status() const;
    std::int64_t positionFrame(const Status &st, bool interpolate) const;

    // --- callers' side: what they asked for and the mixer may not have applied yet ---
    // Each holds the device's command number that set it; applied when the device's count reaches it.
    std::atomic<bool> everPlayed{false};
    std::atomic<std::uint64_t> stateAsked{0};
    std::atomic<int> askedState{0};
    std::atomic<std::uint64_t> volumeAsked{0};
    std::atomic<float> askedVolume{1.0f};
    std::atomic<std::uint64_t> seekAsked{0};
    std::atomic<std::int64_t> askedFrame{0};

private:
    void worker(std::uint64_t prefill);
    // The mixer's part of a seek: what lies before ring index `index`, and loop points before
    // number `loops`, are of the old position.
    void seekTo(std::int64_t frame, std::uint64_t index, std::uint64_t loops);
    // True once the producer has moved to the place asked last; until then the old place's
    // frames are dropped, so the ring has room for the new ones.
    bool takeSeek();
    // Producer: an end already decoded becomes a loop point once repeat is on.
    void reopenEnd();
    std::string path_;
    bool prescan_ = false;
    std::function<bool()> prescanIf_;

    // A seek asked (callers write, the producer reads) and served (the producer writes, the mixer
    // reads), each under a sequence lock whose writer never waits.
    struct SeekAsk {
        std::uint32_t number = 0;
        std::int64_t frame = 0;
    };
    struct SeekPoint {
        std::uint32_t number = 0;
        std::uint64_t index = 0; // ring index where the new place starts
        std::uint64_t loops = 0; // loop points pushed before it
        bool refused = false;    // past the end of the file once it opened: nothing moves
    };
    bool readAsk(SeekAsk &a) const;
    bool readPoint(SeekPoint &p) const;
    void publishPoint(const SeekPoint &p);
    std::uint32_t lastAsked_ = 0; // under askMutex
    std::atomic<std::uint64_t> askSeq_{0};
    std::atomic<std::uint32_t> askNumber_{0};
    std::atomic<std::int64_t> askFrame_{0};
    std::uint32_t served_ = 0;      // producer
    std::uint64_t servedIndex_ = 0; // producer: where the last seek's frames start
    std::atomic<std::uint64_t> pointSeq_{0};
    std::atomic<std::uint32_t> pointNumber_{0};
    std::atomic<std::uint64_t> pointIndex_{0};
    std::atomic<std::uint64_t> pointLoops_{0};
    std::atomic<bool> pointRefused_{false};
    std::atomic<int> opening_{static_cast<int>(Opening::Ready)};
    std::atomic<int> openError_{0};
    std::atomic<bool> cancel_{false}; // the stream is going: an open or walk under way stops
    // Loop points: ring indices where the file starts over, oldest first. The producer pushes
    // one before it writes the frames after it; the mixer pops it once it has played up to it.
    static constexpr std::uint64_t kMaxLoopPoints = 8;
    bool pushLoopPoint(std::uint64_t index);
    bool nextLoopPoint(std::uint64_t &index) const;
    std::array<std::atomic<std::uint64_t>, kMaxLoopPoints> loopPoints_{};
    std::atomic<std::uint64_t> loopHead_{0}; // next to pop (mixer)
    std::atomic<std::uint64_t> loopTail_{0}; // next to push (producer)
    std::atomic<bool> loop_{false};
    std::int64_t passFrames_ = 0; // decoded since the file last started (producer)

    std::unique_ptr<Decoder> decoder_;
    FrameRing ring_;
    std::atomic<bool> lengthPending_{false};
    std::atomic<bool> lengthQuit_{false};
    std::thread lengthThread_;
    std::atomic<std::uint64_t> endIndex_{kNoEnd}; // ring index where the file's data ends

    std::atomic<std::uint64_t> pubSeq_{0};
    std::atomic<int> pubState_{0};
    std::atomic<bool> pubStalled_{false};
    std::atomic<float> pubVolume_{1.0f};
    std::atomic<std::int64_t> pubConsumed_{0};
    std::atomic<std::int64_t> pubPeriodPos_{0};
    std::atomic<std::int64_t> pubPeriodFrames_{0};
    std::atomic<Clock::rep> pubPeriodTime_{0};
    std::atomic<float> pubLeft_{0.0f};
    std::atomic<float> pubRight_{0.0f};
    std::atomic<bool> pubSeeking_{false};

    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool kicked_ = false;
    bool quit_ = false;
};

} // namespace audio
