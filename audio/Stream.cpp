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

Stream::Stream(StreamId id_, int device_, std::string path, bool prescan, std::size_t ringFrames)
    : id(id_), device(device_), lengthFrames(0), path_(std::move(path)), prescan_(prescan), ring_(ringFrames)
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
    auto d = Decoder::open(path_, prescan_, error, &cancel_, true);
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
    if (!decoder_ || endIndex_.load(std::memory_order_acquire) != kNoEnd)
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

void Stream::setLoop(bool on)
{
    loop_.store(on, std::memory_order_release);
    // An end already decoded becomes a loop point, unless its last frame is already out.
    const std::uint64_t end = endIndex_.load(std::memory_order_acquire);
    if (!on || end == kNoEnd || ring_.readIndex() == end || passFrames_ == 0)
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
    while (ring_.writeIndex() - ring_.readIndex() < frames)
        if (!fill(std::min(kChunk, frames - (ring_.writeIndex() - ring_.readIndex()))))
            break;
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
    for (;;) {
        bool progressed = false;
        if (!seekWanted.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(decodeMutex);
            progressed = fill(kChunk);
        }
        std::unique_lock<std::mutex> lock(wakeMutex_);
        if (quit_)
            return;
        if (progressed && !seekWanted.load(std::memory_order_acquire))
            continue;
        // The ring holds seconds; a relaxed wake-up keeps it topped up without any signal from
        // the audio callback.
        wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return quit_ || kicked_; });
        kicked_ = false;
        if (quit_)
            return;
    }
}

std::int64_t Stream::positionFrame(const Status &st, bool interpolate) const
{
    if (!interpolate || st.state != State::Playing)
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

void Stream::start(Clock::time_point now)
{
    if (state == State::Playing)
        return;
    state = State::Playing;
    periodPos = consumedFrame();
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
    pubConsumed_.store(consumedFrame(), std::memory_order_relaxed);
    pubPeriodPos_.store(periodPos, std::memory_order_relaxed);
    pubPeriodFrames_.store(periodFrames, std::memory_order_relaxed);
    pubPeriodTime_.store(periodTime.time_since_epoch().count(), std::memory_order_relaxed);
    pubLeft_.store(meter.left(), std::memory_order_relaxed);
    pubRight_.store(meter.right(), std::memory_order_relaxed);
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
            periodPos = consumedFrame();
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
