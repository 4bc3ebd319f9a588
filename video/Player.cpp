/*
 * Plays a video, picture or sound file on a worker thread. Player owns an Impl whose constructor
 * starts the thread, and each open replaces the Impl. The worker opens the file through
 * MediaInput, decodes pictures with libavcodec, runs them through a libavfilter graph that ends in
 * bgra, and times each picture against the sound engine's position for the file, or against the
 * wall clock when there is no sound. The GUI thread writes requests into a mutex-guarded Control
 * that the worker copies each step. Results come back as queued events, which are dropped once the
 * session number has moved on. The newest picture is shared through frame_ under frameMutex_.
 */
#include "video/Player.h"

#include "audio/MediaInput.h"

#include "audio/System.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace video
{

namespace
{

using WallClock = std::chrono::steady_clock;

// Position events are limited by wall time: at most one per 50 ms however fast pictures come.
constexpr double kPositionEvery = 0.05; // s between position events
// Every wait is capped at this, so a control change or quit is seen within about 10 ms even if a
// notify is missed.
constexpr double kMaxWait = 0.01;       // s: the worker looks at its controls this often
// A picture shown no later than this keeps the screen moving when every picture is late.
constexpr double kShowAtLeastEvery = 0.1;

double seconds(WallClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

// Holds one open file. Everything under "worker only" is touched by the worker thread alone, so it
// needs no lock.
class Player::Impl
{
public:
    // Volume, level and repeat are copied into control_ before the thread starts, so openFile
    // finds the player's settings already in place.
    Impl(Player *q, std::uint64_t session, audio::System &sound, QString path, int device, QString filters,
         float volume, float level, bool repeat)
        : q_(q), session_(session), sound_(sound), path_(std::move(path)), device_(device),
          filters_(std::move(filters))
    {
        control_.volume = volume;
        control_.level = level;
        control_.repeat = repeat;
        // The thread starts last, because run reads every member initialised above.
        thread_ = std::thread([this] { run(); });
    }
    // quit_ is set under m_ so waitFor's predicate cannot miss it. quitting_ is atomic because
    // MediaInput polls it during an open that may not reach waitFor yet.
    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        quitting_ = true; // an open under way stops at its next read
        cv_.notify_all();
        thread_.join();
    }

    // The GUI thread writes this through change, and the worker reads it in applyControl.
    // seekPending, volumeChanged, levelMs and commands are one-shot: applyControl clears them once
    // copied.
    struct Control {
        bool paused = false;
        bool seekPending = false;
        std::int64_t seekUs = 0;
        float volume = 1.0f;
        float level = 1.0f;
        int levelMs = 0; // the next change of level slides over this long
        // Starts true, but openFile applies the volume itself and clears it, so the first
        // applyControl does not set the volume again.
        bool volumeChanged = true;
        bool repeat = false;
        std::vector<std::array<std::string, 3>> commands;
    };
    // Runs f under the lock, then wakes the worker so it acts at once instead of after kMaxWait.
    template <typename F> void change(F &&f)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            f(control_);
        }
        cv_.notify_all();
    }
    // Reports the requested state, which the worker may not have applied yet.
    bool paused() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return control_.paused;
    }
    // The counters are atomics, so this reads them without m_ while the worker runs.
    Stats stats() const
    {
        Stats s;
        s.presented = presented_.load();
        s.dropped = dropped_.load();
        s.lastDriftMs = driftMs_.load();
        return s;
    }

private:
    void run();
    bool openFile(QString &reason, audio::Error &code);
    void closeFile();
    bool decodeNext();
    void rewindPictures(); // back to the first picture, for the next pass of a repeat
    bool buildGraph(const AVFrame *f);
    std::shared_ptr<Frame> filter(AVFrame *f);
    bool applyControl(double &skipUntil); // true after a seek
    double clockNow();
    bool waitFor(double s);
    // Queues f onto q's thread. The session is captured by value, and f runs only while q's
    // session_ still equals it, so anything posted by a worker from a stopped open is dropped.
    template <typename F> void post(F &&f)
    {
        Player *q = q_;
        const std::uint64_t session = session_;
        QMetaObject::invokeMethod(
            q_,
            [q, session, f = std::forward<F>(f)]() {
                if (q->session_.load() == session)
                    f(q);
            },
            Qt::QueuedConnection);
    }

    Player *const q_;
    const std::uint64_t session_;
    audio::System &sound_;
    const QString path_;
    const int device_;
    const QString filters_;

    mutable std::mutex m_;
    std::condition_variable cv_;
    bool quit_ = false;
    // Atomic rather than under m_, because openFile hands its address to MediaInput as the cancel
    // flag.
    std::atomic<bool> quitting_{false};
    Control control_;
    std::thread thread_;

    std::atomic<std::int64_t> presented_{0};
    std::atomic<std::int64_t> dropped_{0};
    std::atomic<double> driftMs_{0};

    // --- worker only ---
    std::unique_ptr<audio::MediaInput> input_;
    AVFormatContext *fmt_ = nullptr; // input_'s
    AVCodecContext *codec_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVFrame *filtered_ = nullptr;
    AVFrame *firstPicture_ = nullptr; // a still's only picture, filtered again when a slider moves
    bool commandsSent_ = false;       // the last applyControl changed a filter
    AVFilterGraph *graph_ = nullptr;
    AVFilterContext *src_ = nullptr;
    AVFilterContext *sink_ = nullptr;
    // The shape of the frames the graph was built for. filter rebuilds the graph when a frame
    // differs in any of these or in graphSar_.
    int graphW_ = 0, graphH_ = 0, graphFormat_ = -1;
    AVRational graphSar_{0, 1};
    // The last argument sent for each target and command pair. buildGraph replays these onto a new
    // graph so slider settings survive a rebuild.
    std::map<std::pair<std::string, std::string>, std::string> lastCommands_;
    int videoIndex_ = -1;
    // Set once av_read_frame fails and the decoder has been sent the drain packet.
    bool inputEof_ = false;
    double fileStart_ = 0;    // s
    double frameStep_ = 0.04; // s between pictures
    audio::StreamId audio_ = 0;
    double audioOffset_ = 0; // s from the file's start to the sound's first sample
    // The pause state the worker has applied, compared against control_.paused to find a change.
    bool paused_ = false;
    bool audioEnded_ = false;
    bool repeat_ = false; // the sound loops; the pictures follow it round
    // The clock: the sound's position while it plays, else the wall clock from the last reading.
    double anchorMedia_ = 0;
    WallClock::time_point anchorWall_{};
};

// If the open fails, the partial state is freed, openFailed is posted and the thread ends.
// Otherwise fileOpened goes out first, then the loop runs until quit_.
void Player::Impl::run()
{
    QString reason;
    audio::Error code = audio::Error::FileOpen;
    if (!openFile(reason, code)) {
        closeFile();
        post([reason, code](Player *q) { emit q->openFailed(reason, static_cast<int>(code)); });
        return;
    }
    // The duration is in AV_TIME_BASE units, which are microseconds. An unknown or negative
    // duration is reported as 0.
    const std::int64_t durationUs = fmt_->duration > 0 ? fmt_->duration : 0;
    const int w = videoIndex_ >= 0 ? fmt_->streams[videoIndex_]->codecpar->width : 0;
    const int h = videoIndex_ >= 0 ? fmt_->streams[videoIndex_]->codecpar->height : 0;
    post([durationUs, w, h](Player *q) { emit q->fileOpened(durationUs, w, h); });

    double skipUntil = -1; // after a seek: pictures before it are not shown
    // A file with sound only starts with its pictures already ended.
    bool videoEof = videoIndex_ < 0;
    bool haveFrame = false;
    std::shared_ptr<Frame> ready;
    // lastPts -1 means no picture has been shown since the open, a seek or a new pass. The next
    // picture is then shown at once, whatever the clock says.
    double framePts = 0, lastPts = -1, lastPositionWall = -1;
    // One decoded picture and no sound marks the file as a still.
    std::int64_t decodedSinceOpen = 0;
    bool still = false, endedSent = false;
    // Repeat: the pictures of the next pass wait until the sound has gone round (its clock
    // falls back below the last picture of the pass before).
    double wrapFrom = -1;
    WallClock::time_point lastShown = WallClock::now();
    const WallClock::time_point start = WallClock::now();
    anchorWall_ = start;

    // Each pass does one step (decode, wait, show or end) and goes round, so the controls and
    // quit_ are checked between any two steps.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (quit_)
                break;
        }
        // After a seek, the picture held and the one filtered are from before it. endedSent is
        // cleared so the end can be reported again.
        if (applyControl(skipUntil)) {
            videoEof = videoIndex_ < 0;
            haveFrame = false;
            ready.reset();
            lastPts = -1;
            endedSent = false;
        }
        // commandsSent_ is true only on the pass whose applyControl carried commands, so each
        // batch re-filters the still once.
        if (still && commandsSent_ && firstPicture_) {
            // A still gets no further pictures: show its one picture again through the changed filter.
            if (AVFrame *again = av_frame_clone(firstPicture_)) {
                if (std::shared_ptr<Frame> shown = filter(again)) {
                    std::lock_guard<std::mutex> lock(q_->frameMutex_);
                    q_->frame_ = std::move(shown);
                }
                av_frame_free(&again);
                // At most one frameReady is queued at a time. The GUI reads latestFrame, so a
                // burst of pictures costs one event.
                if (!q_->framePending_.exchange(true))
                    post([](Player *q) {
                        q->framePending_ = false;
                        emit q->frameReady();
                    });
            }
        }
        // now is the media clock that pictures are timed by. wallNow only spaces out position
        // events.
        const double now = clockNow();
        const double wallNow = seconds(WallClock::now() - start);

        if (!videoEof && !haveFrame) {
            if (decodeNext()) {
                haveFrame = true;
                ++decodedSinceOpen;
                // Only the first picture is kept, and only while it is the only one. The second
                // decode frees it.
                av_frame_free(&firstPicture_);
                if (decodedSinceOpen == 1 && audio_ == 0)
                    firstPicture_ = av_frame_clone(frame_);
                const std::int64_t ts = frame_->best_effort_timestamp;
                const AVRational tb = fmt_->streams[videoIndex_]->time_base;
                // Seconds from the file's start. For example, a timestamp of 90000 in a 1/90000
                // time base with fileStart_ 0 gives 1.0 s. A picture without a timestamp follows
                // the previous one by frameStep_, or is placed at 0.
                framePts = ts != AV_NOPTS_VALUE ? ts * av_q2d(tb) - fileStart_
                                                : (lastPts < 0 ? 0 : lastPts + frameStep_);
            } else if (repeat_ && audio_ != 0 && !audioEnded_ && decodedSinceOpen > 1) {
                rewindPictures();
                wrapFrom = std::max(lastPts, 0.0);
            } else {
                videoEof = true;
                // One picture and no sound: a still that stays until the player stops.
                if (decodedSinceOpen == 1 && audio_ == 0)
                    still = true;
            }
            continue;
        }

        // The next pass's first picture is held while the clock is still at or past the old pass's
        // end. For example, with the last picture at 0.96 s, the hold lasts until the looping
        // sound reports about 0.02 s.
        if (haveFrame && wrapFrom >= 0) {
            if (now >= wrapFrom && repeat_ && !audioEnded_) {
                waitFor(kMaxWait);
                continue;
            }
            wrapFrom = -1; // the sound went round (or stopped repeating): a new pass
            lastPts = -1;
        }
        // The quarter-second margin keeps ordinary clock jitter from counting as a wrap. Only a
        // jump back past the last shown picture starts a new pass early.
        if (haveFrame && repeat_ && lastPts >= 0 && now + 0.25 < lastPts) {
            // The sound went round before the last pictures had their time: on with the next pass.
            rewindPictures();
            haveFrame = false;
            ready.reset();
            lastPts = -1;
            continue;
        }

        if (haveFrame) {
            // Half a frame step of tolerance: with a step of 0.04 s and a seek to 1.0 s, a picture
            // at 0.97 s is skipped and one at 0.98 s is kept.
            if (skipUntil >= 0 && framePts + frameStep_ / 2 < skipUntil) {
                haveFrame = false;
                continue;
            }
            if (!ready) {
                // A picture is late once its whole slot has passed. It is dropped only if another
                // picture was shown in the last kShowAtLeastEvery. The first picture after a reset
                // is never dropped.
                const bool late = framePts + frameStep_ < now;
                if (late && lastPts >= 0 && seconds(WallClock::now() - lastShown) < kShowAtLeastEvery) {
                    ++dropped_;
                    haveFrame = false;
                    continue;
                }
                // Filtered once and kept in ready while it waits for its time, so a wait never
                // filters the same picture twice.
                ready = filter(frame_);
                if (!ready) {
                    haveFrame = false;
                    continue;
                }
            }
            if (framePts <= now || lastPts < 0) {
                skipUntil = -1;
                {
                    std::lock_guard<std::mutex> lock(q_->frameMutex_);
                    q_->frame_ = std::move(ready);
                }
                ready.reset();
                ++presented_;
                // A positive drift means the picture went up late.
                driftMs_ = (now - framePts) * 1000.0;
                lastPts = framePts;
                lastShown = WallClock::now();
                haveFrame = false;
                if (!q_->framePending_.exchange(true))
                    post([](Player *q) {
                        q->framePending_ = false;
                        emit q->frameReady();
                    });
                if (lastPositionWall < 0 || wallNow - lastPositionWall >= kPositionEvery) {
                    lastPositionWall = wallNow;
                    const auto us = static_cast<std::int64_t>(std::llround(framePts * 1e6));
                    post([us](Player *q) { emit q->position(us); });
                }
                continue;
            }
            // Sleeps until the picture is due, but never longer than kMaxWait, so controls stay
            // responsive.
            waitFor(std::min(framePts - now, kMaxWait));
            continue;
        }

        // Every picture shown: the end once the sound has ended and the last picture had its time.
        const bool audioDone = audio_ == 0 || audioEnded_;
        // Without pictures, or before any has shown, the video side counts as done. Otherwise the
        // last picture must have had its full step.
        const bool videoDone = videoIndex_ < 0 || lastPts < 0 || now >= lastPts + frameStep_;
        // With sound only, position events come from the clock, and none are sent while paused.
        if (videoIndex_ < 0 && !paused_ &&
            (lastPositionWall < 0 || wallNow - lastPositionWall >= kPositionEvery)) {
            lastPositionWall = wallNow;
            const auto us = static_cast<std::int64_t>(std::llround(now * 1e6));
            post([us](Player *q) { emit q->position(us); });
        }
        // ended is posted once per run of the file (a seek allows it again). A still never ends
        // and stays until the player stops.
        if (!still && !endedSent && audioDone && videoDone) {
            endedSent = true;
            post([](Player *q) { emit q->ended(); });
        }
        waitFor(kMaxWait);
    }
    closeFile();
}

// Seeks to the file's start, accepting any earlier point, and flushes the decoder. Clearing
// inputEof_ lets decodeNext read again. The sound is left alone, because the engine loops it
// itself through setLoop.
void Player::Impl::rewindPictures()
{
    avformat_seek_file(fmt_, -1, std::numeric_limits<std::int64_t>::min(),
                       static_cast<std::int64_t>(std::llround(fileStart_ * AV_TIME_BASE)),
                       static_cast<std::int64_t>(std::llround(fileStart_ * AV_TIME_BASE)), 0);
    if (codec_)
        avcodec_flush_buffers(codec_);
    inputEof_ = false;
}

// Wakes early on any change applyControl would act on. The pause and repeat requests are compared
// with the applied state. The result is unused by the callers, because the loop checks quit_
// itself.
bool Player::Impl::waitFor(double s)
{
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::duration<double>(std::max(s, 0.0)), [this] {
        return quit_ || control_.seekPending || control_.paused != paused_ || !control_.commands.empty() ||
               control_.volumeChanged || control_.repeat != repeat_;
    });
    return !quit_;
}

// While paused, the clock stays at its anchor. While the sound plays, its byte position sets the
// clock and resets the anchor. Otherwise the clock runs on from the last anchor by wall time. For
// example, kRate * kBytesPerFrame bytes with audioOffset_ 0.5 read as 1.5 s.
double Player::Impl::clockNow()
{
    if (paused_)
        return anchorMedia_;
    const WallClock::time_point now = WallClock::now();
    if (audio_ != 0 && !audioEnded_) {
        const audio::Activity a = sound_.activity(audio_);
        if (a == audio::Activity::Stopped) {
            // A stream reported in any state other than stopped or playing falls through to the
            // wall clock.
            audioEnded_ = true; // it played to its end
        } else if (a == audio::Activity::Playing) {
            const std::int64_t bytes = sound_.position(audio_);
            if (bytes >= 0) {
                anchorMedia_ =
                    audioOffset_ + static_cast<double>(bytes) / audio::kBytesPerFrame / audio::kRate;
                anchorWall_ = now;
                return anchorMedia_;
            }
        }
    }
    return anchorMedia_ + seconds(now - anchorWall_);
}

// The controls are copied and the one-shot fields cleared under m_. All sound and seek work then
// happens outside the lock, so the GUI thread never waits on it. The result is true only when a
// seek was applied.
bool Player::Impl::applyControl(double &skipUntil)
{
    Control c;
    {
        std::lock_guard<std::mutex> lock(m_);
        c = control_;
        control_.seekPending = false;
        control_.volumeChanged = false;
        control_.levelMs = 0;
        control_.commands.clear();
    }
    if (c.volumeChanged && audio_ != 0) {
        // Fader volume times channel level, clamped: 0.5 with a level of 0.8 gives 0.4.
        const float v = std::clamp(c.volume * c.level, 0.0f, 1.0f);
        if (c.levelMs > 0)
            sound_.slideVolume(audio_, v, c.levelMs);
        else
            sound_.setVolume(audio_, v);
    }
    if (c.repeat != repeat_) {
        repeat_ = c.repeat;
        if (audio_ != 0)
            sound_.setLoop(audio_, repeat_);
    }
    commandsSent_ = !c.commands.empty();
    for (const auto &cmd : c.commands) {
        // Commands are recorded even before a graph exists, so the first buildGraph applies them.
        lastCommands_[{cmd[0], cmd[1]}] = cmd[2];
        if (graph_)
            avfilter_graph_send_command(graph_, cmd[0].c_str(), cmd[1].c_str(), cmd[2].c_str(), nullptr, 0,
                                        0);
    }
    // The clock is read before paused_ flips. Once paused, clockNow returns the anchor, so this
    // order freezes the clock at the moment of the pause.
    if (c.paused != paused_) {
        const double t = clockNow();
        paused_ = c.paused;
        anchorMedia_ = t;
        anchorWall_ = WallClock::now();
        if (audio_ != 0 && !audioEnded_) {
            if (paused_)
                sound_.pause(audio_);
            else
                sound_.play(audio_);
        }
    }
    if (c.seekPending) {
        // The target is clamped to 0 or more seconds from the file's start, then turned into an
        // absolute AV_TIME_BASE timestamp. The seek lands at or before it.
        const double target = std::max<double>(0.0, static_cast<double>(c.seekUs) / 1e6);
        const auto ts = static_cast<std::int64_t>(std::llround((target + fileStart_) * AV_TIME_BASE));
        avformat_seek_file(fmt_, -1, std::numeric_limits<std::int64_t>::min(), ts, ts, 0);
        if (codec_)
            avcodec_flush_buffers(codec_);
        inputEof_ = false;
        skipUntil = target;
        if (audio_ != 0) {
            const std::int64_t length = sound_.length(audio_);
            // The target is measured from the sound's first sample, never below 0, rounded to
            // whole frames so the offset stays frame-aligned, and clamped to the stream's length
            // when that is known.
            std::int64_t bytes =
                std::llround(std::max(0.0, target - audioOffset_) * audio::kRate) * audio::kBytesPerFrame;
            if (length >= 0)
                bytes = std::min(bytes, length);
            sound_.setPosition(audio_, bytes);
            // A stream that had played out is followed again, and restarted unless the player is
            // paused.
            audioEnded_ = false;
            if (!paused_)
                sound_.play(audio_);
        }
        anchorMedia_ = target;
        anchorWall_ = WallClock::now();
    }
    return c.seekPending;
}

// reason and code are set before each step, so a failure returns the text and code of the step
// that failed.
bool Player::Impl::openFile(QString &reason, audio::Error &code)
{
    reason = QStringLiteral("cannot open the file");
    code = audio::Error::FileOpen;
    const QByteArray name = platform::encodePath(path_); // the name's own bytes, UTF-8 or not
    audio::MediaOpenOptions options;
    // The format is found from the content, not from the name's extension.
    options.guessByName = false;
    options.cancel = &quitting_;
    audio::MediaOpenStatus status;
    input_ = audio::MediaInput::open(name, options, status);
    if (!input_) {
        // A missing file keeps "cannot open the file". Any other failure to open is reported as a
        // format error.
        if (status != audio::MediaOpenStatus::NotFound) {
            reason = QStringLiteral("not a video or picture file");
            code = audio::Error::FileFormat;
        }
        return false;
    }
    fmt_ = input_->context();
    reason = QStringLiteral("not a video or picture file");
    code = audio::Error::FileFormat;
    if (!input_->findStreamInfo())
        return false;
    input_->formatFound();
    fileStart_ =
        fmt_->start_time != AV_NOPTS_VALUE ? static_cast<double>(fmt_->start_time) / AV_TIME_BASE : 0.0;

    const AVCodec *vcodec = nullptr;
    videoIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
    // The audio stream is only looked up here. The engine decodes the sound from its own open of
    // the file.
    const int audioIndex = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A picture stream whose size the analysis could not find holds no picture (a text file
    // named .png).
    if (videoIndex_ < 0 || fmt_->streams[videoIndex_]->codecpar->width <= 0 ||
        fmt_->streams[videoIndex_]->codecpar->height <= 0)
        videoIndex_ = -1;
    if (videoIndex_ < 0 && audioIndex < 0)
        return false;
    // Every stream but the picture stream is discarded, so this demuxer does not hand over their
    // packets.
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex_)
            fmt_->streams[i]->discard = AVDISCARD_ALL;

    if (videoIndex_ >= 0) {
        AVStream *stream = fmt_->streams[videoIndex_];
        reason = QStringLiteral("no decoder for its pictures");
        code = audio::Error::Codec;
        codec_ = avcodec_alloc_context3(vcodec);
        if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
            return false;
        codec_->pkt_timebase = stream->time_base;
        codec_->thread_count = 0; // as many as the machine has
        if (avcodec_open2(codec_, vcodec, nullptr) < 0)
            return false;
        // The step comes from the guessed frame rate, clamped to 1 ms to 1 s: 25/1 gives 0.04. An
        // unknown rate keeps the 0.04 default.
        const AVRational rate = av_guess_frame_rate(fmt_, stream, nullptr);
        if (rate.num > 0 && rate.den > 0)
            frameStep_ = std::clamp(av_q2d(av_inv_q(rate)), 0.001, 1.0);
    }
    reason = QStringLiteral("out of memory");
    code = audio::Error::Memory;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    filtered_ = av_frame_alloc();
    if (!packet_ || !frame_ || !filtered_)
        return false;

    // The sound: an engine stream of its own over the same file, on the channel's device.
    if (audioIndex >= 0) {
        if (!sound_.isInitialized(device_))
            sound_.init(device_);
        audio_ = sound_.open(device_, name.toStdString(), false);
        // Sound that cannot be opened is fatal only when there are no pictures. A video with
        // unplayable sound plays silent.
        if (audio_ != 0) {
            const AVStream *a = fmt_->streams[audioIndex];
            const double aStart =
                a->start_time != AV_NOPTS_VALUE ? a->start_time * av_q2d(a->time_base) : fileStart_;
            // For example, a file starting at 1.0 s with sound from 1.2 s gives an offset of 0.2
            // s.
            audioOffset_ = aStart - fileStart_;
            anchorMedia_ = 0;
        } else if (videoIndex_ < 0) {
            reason = QStringLiteral("its sound cannot be played");
            code = audio::System::lastError();
            return false;
        }
    }
    // Picks up anything the GUI changed since the constructor, and clears volumeChanged so the
    // first applyControl does not repeat it.
    float volume = 1.0f;
    {
        std::lock_guard<std::mutex> lock(m_);
        paused_ = control_.paused;
        volume = std::clamp(control_.volume * control_.level, 0.0f, 1.0f);
        repeat_ = control_.repeat;
        control_.volumeChanged = false;
    }
    if (audio_ != 0) {
        sound_.setVolume(audio_, volume);
        sound_.setLoop(audio_, repeat_);
        if (!paused_)
            sound_.play(audio_);
    }
    return true;
}

// Also frees the partial state of a failed openFile. The av_*_free calls accept members that are
// still null. fmt_ belongs to input_, so it is only cleared.
void Player::Impl::closeFile()
{
    if (audio_ != 0)
        sound_.freeStream(audio_);
    audio_ = 0;
    avfilter_graph_free(&graph_);
    av_frame_free(&filtered_);
    av_frame_free(&frame_);
    av_frame_free(&firstPicture_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    fmt_ = nullptr;
    input_.reset();
}

// A frame is returned as soon as the decoder has one. On EAGAIN, one more packet is read. When
// reading fails, the decoder is drained with a null packet. The result is false at the decoder's
// end, on a decoder error, or on EAGAIN after the drain.
bool Player::Impl::decodeNext()
{
    for (;;) {
        const int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0)
            return true;
        if (r != AVERROR(EAGAIN))
            return false; // the end, or a decoder that gave up
        if (inputEof_)
            return false;
        const int rr = av_read_frame(fmt_, packet_);
        if (rr < 0) {
            inputEof_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        // Packets of any other stream are dropped unread.
        if (packet_->stream_index == videoIndex_)
            avcodec_send_packet(codec_, packet_); // a damaged packet costs a picture, not the file
        av_packet_unref(packet_);
    }
}

// Records the frame's shape for filter's comparison, then builds buffer source, the filter
// description, a bgra format stage and buffersink.
bool Player::Impl::buildGraph(const AVFrame *f)
{
    avfilter_graph_free(&graph_);
    src_ = sink_ = nullptr;
    graphW_ = f->width;
    graphH_ = f->height;
    graphFormat_ = f->format;
    graphSar_ = f->sample_aspect_ratio;
    const auto tryBuild = [&](const std::string &filters) {
        avfilter_graph_free(&graph_);
        graph_ = avfilter_graph_alloc();
        if (!graph_)
            return false;
        const AVRational tb = fmt_->streams[videoIndex_]->time_base;
        // An unknown sample aspect is passed as square pixels.
        const AVRational sar = graphSar_.num > 0 ? graphSar_ : AVRational{1, 1};
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                      graphW_, graphH_, graphFormat_, tb.num, tb.den, sar.num, sar.den);
        if (avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_) <
                0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_) < 0)
            return false;
        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            return false;
        }
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        // Forcing bgra gives four bytes a pixel, which QImage::Format_RGB32 reads.
        const std::string desc = filters + ",format=pix_fmts=bgra";
        const int r = avfilter_graph_parse_ptr(graph_, desc.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return r >= 0 && avfilter_graph_config(graph_, nullptr) >= 0;
    };
    // A filter description that does not build falls back to none, so the picture still shows.
    if (!tryBuild(filters_.isEmpty() ? std::string("null") : filters_.toStdString()) && !tryBuild("null")) {
        avfilter_graph_free(&graph_);
        return false;
    }
    for (const auto &[key, arg] : lastCommands_)
        avfilter_graph_send_command(graph_, key.first.c_str(), key.second.c_str(), arg.c_str(), nullptr, 0,
                                    0);
    return true;
}

// The input is added with KEEP_REF, then unreferenced at the end, so the caller's frame is emptied
// but not freed. The sink is drained, and if it yields several pictures only the last is returned.
std::shared_ptr<Frame> Player::Impl::filter(AVFrame *f)
{
    if (!graph_ || f->width != graphW_ || f->height != graphH_ || f->format != graphFormat_ ||
        av_cmp_q(f->sample_aspect_ratio, graphSar_) != 0) {
        if (!buildGraph(f))
            return nullptr;
    }
    if (av_buffersrc_add_frame_flags(src_, f, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return nullptr;
    std::shared_ptr<Frame> out;
    while (av_buffersink_get_frame(sink_, filtered_) >= 0) {
        // The picture keeps the filter's buffer instead of a copy of it.
        AVFrame *kept = av_frame_alloc();
        if (!kept) {
            av_frame_unref(filtered_);
            continue;
        }
        av_frame_move_ref(kept, filtered_);
        auto fr = std::make_shared<Frame>();
        // The QImage wraps the filter's buffer directly. Its cleanup frees kept when the last copy
        // of the image goes.
        fr->image = QImage(
            kept->data[0], kept->width, kept->height, kept->linesize[0], QImage::Format_RGB32,
            [](void *p) {
                auto *frame = static_cast<AVFrame *>(p);
                av_frame_free(&frame);
            },
            kept);
        // A buffer QImage cannot wrap is dropped.
        if (fr->image.isNull()) {
            av_frame_free(&kept);
            continue;
        }
        const AVRational sar = kept->sample_aspect_ratio;
        // A missing or invalid sample aspect counts as square pixels.
        fr->pixelAspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
        out = std::move(fr);
    }
    av_frame_unref(f);
    return out;
}

// ---- Player ----

Player::Player(audio::System &sound, QObject *parent) : QObject(parent), sound_(sound) {}

// Stopping joins the worker before the members it posts to are destroyed.
Player::~Player()
{
    stop();
}

// The old picture is cleared so latestFrame never shows the previous file. The new Impl takes the
// filters, volume, level and repeat set on the player beforehand.
void Player::open(const QString &path, int device)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        frame_.reset();
    }
    framePending_ = false;
    const std::uint64_t session = ++session_;
    impl_ = std::make_unique<Impl>(this, session, sound_, path, device, filters_, volume_, level_, repeat_);
}

void Player::stop()
{
    ++session_; // whatever the worker posted from now on is dropped
    if (impl_) {
        // Kept so stats() still reports the last file after it stops.
        lastStats_ = impl_->stats();
        impl_.reset(); // the worker never waits for this thread, so this join ends
    }
}

// Pause requests, like the resume and toggle below, do nothing without an open file and are not
// kept for the next open, unlike volume, level and repeat.
void Player::pause()
{
    if (impl_)
        impl_->change([](Impl::Control &c) { c.paused = true; });
}

void Player::resume()
{
    if (impl_)
        impl_->change([](Impl::Control &c) { c.paused = false; });
}

void Player::togglePause()
{
    if (impl_)
        impl_->change([](Impl::Control &c) { c.paused = !c.paused; });
}

bool Player::isPaused() const
{
    return impl_ && impl_->paused();
}

// A second seek before the worker reads the first replaces its target.
void Player::seek(std::int64_t us)
{
    if (impl_)
        impl_->change([us](Impl::Control &c) {
            c.seekPending = true;
            c.seekUs = us;
        });
}

// Commands queue in order, and applyControl sends all of them in that order.
void Player::sendVideoFilterCommand(const QString &target, const QString &command, const QString &arg)
{
    if (impl_)
        impl_->change([&](Impl::Control &c) {
            c.commands.push_back({target.toStdString(), command.toStdString(), arg.toStdString()});
        });
}

// Kept in volume_, so the next open starts at this gain too.
void Player::setAudioVolume(float gain)
{
    volume_ = std::clamp(gain, 0.0f, 1.0f);
    if (impl_)
        impl_->change([this](Impl::Control &c) {
            c.volume = volume_;
            c.volumeChanged = true;
        });
}

// The level slides over ms milliseconds. A negative time counts as 0, which sets the level at
// once.
void Player::setChannelLevel(float level, int ms)
{
    level_ = std::clamp(level, 0.0f, 1.0f);
    if (impl_)
        impl_->change([this, ms](Impl::Control &c) {
            c.level = level_;
            c.levelMs = std::max(ms, 0);
            c.volumeChanged = true;
        });
}

void Player::setRepeat(bool on)
{
    repeat_ = on;
    if (impl_)
        impl_->change([on](Impl::Control &c) { c.repeat = on; });
}

// The shared pointer keeps the picture valid while the caller holds it, even after the worker
// replaces it.
std::shared_ptr<const Frame> Player::latestFrame() const
{
    std::lock_guard<std::mutex> lock(frameMutex_);
    return frame_;
}

Stats Player::stats() const
{
    return impl_ ? impl_->stats() : lastStats_;
}

} // namespace video
