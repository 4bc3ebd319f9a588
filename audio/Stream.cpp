#include "audio/Stream.h"

#include <algorithm>

namespace audio
{

namespace
{
constexpr std::uint64_t kChunk = 4096; // frames decoded per lock hold: a seek never waits long
}

Stream::Stream(StreamId id_, int device_, std::unique_ptr<Decoder> decoder, std::size_t ringFrames)
    : id(id_), device(device_), lengthFrames(decoder->lengthFrames()), decoder_(std::move(decoder)),
      ring_(ringFrames)
{
    syncs.reserve(kMaxSyncs);
    lengthPending_.store(!decoder_->exactLength());
}

Stream::Stream(StreamId id_, int device_, std::string path, bool prescan, std::size_t ringFrames,
               std::function<bool()> prescanIf)
    : id(id_), device(device_), lengthFrames(0), path_(std::move(path)), prescan_(prescan),
      prescanIf_(std::move(prescanIf)), ring_(ringFrames)
{
    syncs.reserve(kMaxSyncs);
    opening_.store(static_cast<int>(Opening::Pending));
}

Stream::~Stream()
{
    lengthQuit_.store(true);
    // The worker may still start the length count: it goes first.
    stopWorker();
    if (lengthThread_.joinable())
        lengthThread_.join();
}

void Stream::markFailed(Error e)
{
    openError_.store(static_cast<int>(e), std::memory_order_release);
    opening_.store(static_cast<int>(Opening::Failed), std::memory_order_release);
}

void Stream::openNow(std::uint64_t prefill)
{
    if (opening() != Opening::Pending || cancel_.load())
        return;
    Error error = Error::Unknown;
    const bool prescan = prescan_ || (prescanIf_ && prescanIf_());
    auto d = Decoder::open(path_, prescan, error, &cancel_, true);
    if (!d) {
        if (cancel_.load())
            return; // the stream is being freed: nobody is told
        if (onOpenFailed)
            onOpenFailed(*this, error);
        else
            markFailed(error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(decodeMutex);
        decoder_ = std::move(d);
        lengthFrames.store(decoder_->lengthFrames(), std::memory_order_release);
        lengthPending_.store(!decoder_->exactLength(), std::memory_order_release);
        serveSeek(); // asked while the file opened: the start is buffered from there
        if (prefill > 0)
            fillUntil(prefill);
    }
    opening_.store(static_cast<int>(Opening::Ready), std::memory_order_release);
    if (lengthFinal() && onLengthFinal)
        onLengthFinal(*this);
}

void Stream::countLengthNow(const std::string &path)
{
    if (!lengthPending_.load(std::memory_order_acquire))
        return;
    // The decoder was installed before the count was started, and its walk reads on its own.
    const auto counted = decoder_ && decoder_->walkPending() ? decoder_->walkLength(&lengthQuit_)
                                                             : countLength(path, &lengthQuit_);
    if (counted)
        lengthFrames.store(counted->frames44100(), std::memory_order_release);
    lengthPending_.store(false, std::memory_order_release);
    if (!lengthQuit_.load() && lengthFinal() && onLengthFinal)
        onLengthFinal(*this);
}

void Stream::startLengthCount(const std::string &path)
{
    if (lengthPending_.load())
        lengthThread_ = std::thread([this, path] { countLengthNow(path); });
}

bool Stream::pushLoopPoint(std::uint64_t index)
{
    const std::uint64_t tail = loopTail_.load(std::memory_order_relaxed);
    if (tail - loopHead_.load(std::memory_order_acquire) >= kMaxLoopPoints)
        return false;
    loopPoints_[tail % kMaxLoopPoints].store(index, std::memory_order_relaxed);
    loopTail_.store(tail + 1, std::memory_order_release);
    return true;
}

bool Stream::nextLoopPoint(std::uint64_t &index) const
{
    const std::uint64_t head = loopHead_.load(std::memory_order_relaxed);
    if (head == loopTail_.load(std::memory_order_acquire))
        return false;
    index = loopPoints_[head % kMaxLoopPoints].load(std::memory_order_relaxed);
    return true;
}

bool Stream::fill(std::uint64_t maxFrames)
{
    if (!decoder_)
        return false;
    if (loop_.load(std::memory_order_acquire))
        reopenEnd();
    if (endIndex_.load(std::memory_order_acquire) != kNoEnd)
        return false;
    bool progressed = false;
    while (maxFrames > 0) {
        std::uint64_t room = 0;
        float *span = ring_.writeSpan(maxFrames, room);
        if (room == 0)
            break;
        const int got = decoder_->read(span, static_cast<int>(room));
        ring_.commitWrite(static_cast<std::uint64_t>(got));
        passFrames_ += got;
        maxFrames -= static_cast<std::uint64_t>(got);
        progressed = progressed || got > 0;
        if (static_cast<std::uint64_t>(got) < room) {
            // The file ends here. Repeating (and not an empty pass), it starts over right after;
            // with every loop point still ahead of the mixer it waits for the next call.
            if (loop_.load(std::memory_order_acquire) && passFrames_ > 0) {
                if (loopTail_.load() - loopHead_.load() >= kMaxLoopPoints)
                    break;
                if (decoder_->seek(0)) {
                    pushLoopPoint(ring_.writeIndex());
                    passFrames_ = 0;
                    continue;
                }
            }
            endIndex_.store(ring_.writeIndex(), std::memory_order_release);
            break;
        }
    }
    return progressed;
}

void Stream::reopenEnd()
{
    // An end already decoded becomes a loop point, unless its last frame is already out.
    const std::uint64_t end = endIndex_.load(std::memory_order_acquire);
    if (end == kNoEnd || ring_.readIndex() == end || passFrames_ == 0)
        return;
    if (loopTail_.load() - loopHead_.load() >= kMaxLoopPoints || !decoder_->seek(0))
        return;
    pushLoopPoint(end);
    passFrames_ = 0;
    endIndex_.store(kNoEnd, std::memory_order_release);
}

void Stream::fillUntil(std::uint64_t frames)
{
    frames = std::min(frames, ring_.capacity());
    // What lies before the last seek's start is of the old place: the mixer drops it.
    const auto buffered = [this] { return ring_.writeIndex() - std::max(ring_.readIndex(), servedIndex_); };
    while (buffered() < frames)
        if (!fill(std::min(kChunk, frames - buffered())))
            break;
}

std::uint32_t Stream::askSeek(std::int64_t frame)
{
    if (++lastAsked_ == 0) // 0 is no seek
        ++lastAsked_;
    const auto seq = askSeq_.load(std::memory_order_relaxed);
    askSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    askNumber_.store(lastAsked_, std::memory_order_relaxed);
    askFrame_.store(frame, std::memory_order_relaxed);
    askSeq_.store(seq + 2, std::memory_order_release);
    return lastAsked_;
}

bool Stream::readAsk(SeekAsk &a) const
{
    // The writer holds the odd count for two stores only.
    for (;;) {
        const auto before = askSeq_.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        a.number = askNumber_.load(std::memory_order_relaxed);
        a.frame = askFrame_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (askSeq_.load(std::memory_order_relaxed) == before)
            return a.number != 0;
    }
}

void Stream::publishPoint(const SeekPoint &p)
{
    const auto seq = pointSeq_.load(std::memory_order_relaxed);
    pointSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pointNumber_.store(p.number, std::memory_order_relaxed);
    pointIndex_.store(p.index, std::memory_order_relaxed);
    pointLoops_.store(p.loops, std::memory_order_relaxed);
    pointRefused_.store(p.refused, std::memory_order_relaxed);
    pointSeq_.store(seq + 2, std::memory_order_release);
}

bool Stream::readPoint(SeekPoint &p) const
{
    // One try: the mixer never waits, it looks again next period.
    const auto before = pointSeq_.load(std::memory_order_acquire);
    if (before & 1)
        return false;
    p.number = pointNumber_.load(std::memory_order_relaxed);
    p.index = pointIndex_.load(std::memory_order_relaxed);
    p.loops = pointLoops_.load(std::memory_order_relaxed);
    p.refused = pointRefused_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return pointSeq_.load(std::memory_order_relaxed) == before;
}

bool Stream::serveSeek()
{
    SeekAsk a;
    if (!decoder_ || !readAsk(a) || a.number == served_)
        return false;
    served_ = a.number;
    SeekPoint p;
    p.number = a.number;
    p.index = ring_.writeIndex();
    p.loops = loopTail_.load(std::memory_order_relaxed);
    // Asked while the file opened, before its length was known: past the end nothing moves, as
    // for a stream that was open.
    if (!lengthPending() && a.frame > lengthFrames.load(std::memory_order_acquire)) {
        p.refused = true;
        publishPoint(p);
        return true;
    }
    const bool moved = decoder_->seek(a.frame);
    passFrames_ = a.frame;
    // A place the decoder cannot reach has nothing to play: the stream ends there.
    endIndex_.store(moved ? kNoEnd : p.index, std::memory_order_release);
    servedIndex_ = p.index;
    publishPoint(p);
    return true;
}

void Stream::startWorker(std::uint64_t prefill)
{
    // An opener thread may start it while the stream is being freed: a stopped stream stays so.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    if (quit_)
        return;
    thread_ = std::thread([this, prefill] { worker(prefill); });
}

void Stream::stopWorker(bool join)
{
    cancel_.store(true);
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        quit_ = true;
        if (join)
            worker = std::move(thread_);
    }
    wake_.notify_one();
    if (worker.joinable())
        worker.join();
}

void Stream::kick()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        kicked_ = true;
    }
    wake_.notify_one();
}

void Stream::worker(std::uint64_t prefill)
{
    if (opening() == Opening::Pending) {
        openNow(prefill);
        if (opening() == Opening::Ready)
            startLengthCount(path_);
    }
    // After a seek the ring has room once the mixer has let the old place go, within a period or
    // two: until then the worker looks again every millisecond, not every 20.
    Clock::time_point hurryUntil{};
    for (;;) {
        bool progressed = false;
        {
            std::lock_guard<std::mutex> lock(decodeMutex);
            if (serveSeek())
                hurryUntil = Clock::now() + std::chrono::milliseconds(200);
            progressed = fill(kChunk);
        }
        if (progressed)
            hurryUntil = {};
        std::unique_lock<std::mutex> lock(wakeMutex_);
        if (quit_)
            return;
        if (progressed)
            continue;
        // The ring holds seconds; a relaxed wake-up keeps it topped up without any signal from
        // the audio callback.
        const auto nap =
            Clock::now() < hurryUntil ? std::chrono::milliseconds(1) : std::chrono::milliseconds(20);
        wake_.wait_for(lock, nap, [this] { return quit_ || kicked_; });
        kicked_ = false;
        if (quit_)
            return;
    }
}

std::int64_t Stream::positionFrame(const Status &st, bool interpolate) const
{
    if (!interpolate || st.state != State::Playing || st.seeking)
        return st.consumed;
    const auto elapsed = std::chrono::duration<double>(Clock::now() - st.periodTime).count();
    const auto ahead = static_cast<std::int64_t>(elapsed * kRate);
    // At least one frame into a delivered period, so that every period the device takes moves
    // the position, even for a read that comes a microsecond after the callback.
    const std::int64_t at =
        st.periodPos +
        std::clamp<std::int64_t>(ahead, std::min<std::int64_t>(1, st.periodFrames), st.periodFrames);
    // A period that ran through a loop point started near the end: it stays there until the next.
    return std::min(at, lengthFrames.load(std::memory_order_relaxed));
}

void Stream::seekTo(std::int64_t frame, std::uint64_t index, std::uint64_t loops)
{
    // Frames before the index are of the old position. Past it the mixer may already have played
    // a few new ones in the period the seek came in: they count from the new position.
    const std::uint64_t r = ring_.readIndex();
    if (r < index)
        ring_.commitRead(index - r);
    segmentIndex = index;
    segmentPos = frame;
    // Loop points the producer had pushed before the seek are of the old position.
    if (loopHead_.load(std::memory_order_relaxed) < loops)
        loopHead_.store(loops, std::memory_order_release);
    endPending = false;
    stalled = false;
    periodPos = consumedFrame();
    periodFrames = 0;
    meter.reset();
}

void Stream::startSeek(std::uint32_t number, std::int64_t frame)
{
    seeking = true;
    seekNumber = number;
    seekFrame = frame;
    endPending = false; // an end of the old place is not heard
    periodPos = frame;
    periodFrames = 0;
    meter.reset();
}

bool Stream::takeSeek()
{
    // The write index first: the producer publishes a seek's point before it writes the frames
    // after it, so what lies below this index is of an earlier place unless that point is seen.
    const std::uint64_t w = ring_.writeIndex();
    std::uint64_t drop = w;
    SeekPoint p;
    if (readPoint(p)) {
        if (p.number == seekNumber) {
            seeking = false;
            if (!p.refused)
                seekTo(seekFrame, p.index, p.loops);
            return true;
        }
        // A later seek's frames, whose command is on its way: kept for it.
        if (static_cast<std::int32_t>(p.number - seekNumber) > 0)
            drop = std::min(w, p.index);
    }
    const std::uint64_t r = ring_.readIndex();
    if (drop > r)
        ring_.commitRead(drop - r);
    return false;
}

void Stream::start(Clock::time_point now)
{
    if (state == State::Playing)
        return;
    state = State::Playing;
    periodPos = heardFrame();
    periodFrames = 0;
    periodTime = now;
}

void Stream::publish()
{
    const auto seq = pubSeq_.load(std::memory_order_relaxed);
    pubSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pubState_.store(static_cast<int>(state), std::memory_order_relaxed);
    pubStalled_.store(stalled, std::memory_order_relaxed);
    pubVolume_.store(volume, std::memory_order_relaxed);
    pubConsumed_.store(heardFrame(), std::memory_order_relaxed);
    pubPeriodPos_.store(periodPos, std::memory_order_relaxed);
    pubPeriodFrames_.store(periodFrames, std::memory_order_relaxed);
    pubPeriodTime_.store(periodTime.time_since_epoch().count(), std::memory_order_relaxed);
    pubLeft_.store(meter.left(), std::memory_order_relaxed);
    pubRight_.store(meter.right(), std::memory_order_relaxed);
    pubSeeking_.store(seeking, std::memory_order_relaxed);
    pubSeq_.store(seq + 2, std::memory_order_release);
}

Stream::Status Stream::status() const
{
    Status st;
    for (;;) {
        const auto before = pubSeq_.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        st.state = static_cast<State>(pubState_.load(std::memory_order_relaxed));
        st.stalled = pubStalled_.load(std::memory_order_relaxed);
        st.volume = pubVolume_.load(std::memory_order_relaxed);
        st.consumed = pubConsumed_.load(std::memory_order_relaxed);
        st.periodPos = pubPeriodPos_.load(std::memory_order_relaxed);
        st.periodFrames = pubPeriodFrames_.load(std::memory_order_relaxed);
        st.periodTime = Clock::time_point(Clock::duration(pubPeriodTime_.load(std::memory_order_relaxed)));
        st.left = pubLeft_.load(std::memory_order_relaxed);
        st.right = pubRight_.load(std::memory_order_relaxed);
        st.seeking = pubSeeking_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (pubSeq_.load(std::memory_order_relaxed) == before)
            return st;
    }
}

void Stream::fire(Event event, NoticeQueue &notices)
{
    for (std::size_t i = 0; i < syncs.size();) {
        if (syncs[i].event == event) {
            notices.push(Notice{id, syncs[i].id, event});
            syncs.erase(syncs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Stream::mix(float *out, int count, bool immediateEnd, NoticeQueue &notices, Clock::time_point now)
{
    if (opening_.load(std::memory_order_acquire) != static_cast<int>(Opening::Ready)) {
        // Not open yet (or never): the stream waits at its start, its slide with it, so that
        // nothing of the file or of a fade-in is lost to the open.
        if (state == State::Playing) {
            stalled = true;
            periodPos = heardFrame();
            periodFrames = 0;
            periodTime = now;
        }
        return;
    }
    if (seeking && !takeSeek()) {
        // The new place is not decoded yet: silent where it was asked, slides waiting with it.
        if (state == State::Playing) {
            stalled = true;
            periodPos = seekFrame;
            periodFrames = 0;
            periodTime = now;
        }
        return;
    }
    if (state == State::Playing && endPending) {
        endPending = false;
        state = State::Stopped;
        fire(Event::End, notices);
    }

    // The slide runs on the device clock whatever the stream is doing.
    const float v0 = volume;
    const bool slideActive = sliding;
    const std::int64_t slideSpan = slideLeft;
    const float slideTo = slideTarget;
    bool slideEnded = false;
    if (sliding) {
        if (slideLeft <= count) {
            volume = slideTarget;
            sliding = false;
            slideLeft = 0;
            slideEnded = true;
        } else {
            volume = v0 + (slideTarget - v0) * static_cast<float>(count) / static_cast<float>(slideLeft);
            slideLeft -= count;
        }
    }
    auto volumeAt = [&](std::int64_t i) {
        if (!slideActive)
            return v0;
        if (i + 1 >= slideSpan)
            return slideTo;
        return v0 + (slideTo - v0) * static_cast<float>(i + 1) / static_cast<float>(slideSpan);
    };

    if (state == State::Playing) {
        periodPos = consumedFrame();
        periodTime = now;
        std::int64_t done = 0;
        bool passEnded = false; // repeat went off: the stream ends at the loop point
        while (done < count) {
            std::uint64_t got = 0;
            float *span = ring_.readSpan(static_cast<std::uint64_t>(count - done), got);
            // Read after the span: frames past a loop point are written only after it is pushed.
            std::uint64_t loopAt = 0;
            if (nextLoopPoint(loopAt)) {
                const std::uint64_t r = ring_.readIndex();
                if (r == loopAt) {
                    if (!loop_.load(std::memory_order_acquire)) {
                        passEnded = true;
                        break;
                    }
                    // The file starts over here, in the same period: no gap.
                    segmentIndex = loopAt;
                    segmentPos = 0;
                    loopHead_.fetch_add(1, std::memory_order_release);
                    continue;
                }
                got = std::min(got, loopAt - r);
            }
            if (got == 0)
                break;
            if (dampOn)
                damp.process(span, static_cast<int>(got));
            for (std::uint64_t i = 0; i < got; ++i) {
                const float l = span[2 * i], r = span[2 * i + 1];
                meter.add(l, r);
                const float v = volumeAt(done + static_cast<std::int64_t>(i));
                out[2 * (done + i)] += l * v;
                out[2 * (done + i) + 1] += r * v;
            }
            ring_.commitRead(got);
            done += static_cast<std::int64_t>(got);
        }
        if (dampOn && damp.released())
            dampOn = false;
        periodFrames = done;
        stalled = false;
        if (passEnded || ring_.readIndex() == endIndex_.load(std::memory_order_acquire)) {
            if (immediateEnd) {
                state = State::Stopped;
                fire(Event::End, notices);
            } else {
                endPending = true;
            }
        } else if (done < count) {
            stalled = true;
        }
    }
    if (slideEnded)
        fire(Event::SlideEnd, notices);
}

} // namespace audio
