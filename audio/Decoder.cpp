/*
 * Opens one audio file through MediaInput, picks its best audio stream and opens a decoder for it,
 * then measures the length from an MPEG frame walk, the file's header or the container, in that
 * order of preference. read() hands out frames from pending_, and decodeMore() refills it by
 * feeding packets to the codec; convert() resamples each decoded frame to 44100 Hz interleaved
 * stereo float. seek() flushes the codec, drops the resampler and sets discardUntil_, so the next
 * decoded frames are trimmed to the exact sample. count() opens without the first decode and sums
 * packet durations, decoding only when those cannot be trusted.
 */
#include "audio/Decoder.h"

#include "audio/MediaInput.h"
#include "audio/MpegWalk.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace audio
{

namespace
{

// A cap on the probe for a lone 16-bit PCM stream; it only ever lowers FFmpeg's own probesize,
// never raises it.
constexpr std::int64_t kPcmProbeBytes = 16 * 1024;

} // namespace

std::unique_ptr<Decoder> Decoder::open(const std::string &path, bool prescan, Error &error)
{
    // The plain open has no cancel flag and never leaves the MPEG walk for later.
    return open(path, prescan, error, nullptr, false);
}

std::unique_ptr<Decoder> Decoder::open(const std::string &path, bool prescan, Error &error,
                                       const std::atomic<bool> *cancel, bool walkLater)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Decoder> d(new Decoder);
    if (!d->openFile(path, prescan, error, true, cancel, walkLater))
        return nullptr;
    // Ok is set only here; on failure the error keeps the code of the stage in openFile that
    // failed.
    error = Error::Ok;
    return d;
}

std::optional<FileLength> Decoder::walkLength(const std::atomic<bool> *cancel) const
{
    // A cancelled or failed walk gives nullopt, and the caller keeps the estimate it opened with.
    if (const auto walk = mpeg::walkFile(fd_, mpeg::WalkOptions{.cancel = cancel}))
        return FileLength{walk->samples, walk->sampleRate, true};
    return std::nullopt;
}

Decoder::~Decoder()
{
    // fmt_ is not freed here: it belongs to input_, which member destruction releases after this
    // body.
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
}

bool Decoder::openFile(const std::string &path, bool prescan, Error &error, bool decodeFirst,
                       const std::atomic<bool> *cancel, bool walkLater)
{
    // Each stage sets error before its checks, so a false return carries the code of the stage
    // that stopped the open.
    error = Error::FileOpen;
    if (path.empty())
        return false;
    audio::MediaOpenOptions options;
    options.guessByName = false;
    options.cancel = cancel;
    // Without the VBR table of contents seeks go through the index built while pre-scanning.
    options.noToc = prescan;
    audio::MediaOpenStatus status;
    input_ = audio::MediaInput::open(QByteArray::fromStdString(path), options, status);
    if (!input_) {
        // Only a missing file and an allocation failure get their own codes; every other status
        // counts as an unreadable format.
        error = status == audio::MediaOpenStatus::NotFound   ? Error::FileOpen
                : status == audio::MediaOpenStatus::NoMemory ? Error::Memory
                                                             : Error::FileFormat;
        return false;
    }
    fmt_ = input_->context();
    error = Error::FileFormat;
    // FFmpeg looks for DTS hidden in 16-bit PCM by probing every format over the first 128 KB of
    // a WAV file's data: 5 ms of every cart start. 16 KB still holds several DTS frames.
    if (fmt_->nb_streams == 1 && fmt_->streams[0]->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE)
        fmt_->probesize = std::min<std::int64_t>(fmt_->probesize, kPcmProbeBytes);
    // The probe cap above must be set before this call, since the stream-info probe is what reads
    // the file.
    if (!input_->findStreamInfo())
        return false;

    const AVCodec *codec = nullptr;
    // AVERROR_DECODER_NOT_FOUND means an audio stream exists but no decoder exists for it,
    // reported as Codec; any other negative value means no audio stream, reported as FileFormat.
    streamIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex_ == AVERROR_DECODER_NOT_FOUND) {
        error = Error::Codec;
        return false;
    }
    if (streamIndex_ < 0)
        return false;
    // The other streams are discarded so the demuxer drops their packets; both read loops still
    // filter on stream_index.
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex_)
            fmt_->streams[i]->discard = AVDISCARD_ALL;
    AVStream *stream = fmt_->streams[streamIndex_];

    error = Error::Codec;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
        return false;
    // Frame timestamps come back in the stream's time base, which decodeMore rescales against
    // startPts_.
    codec_->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec_, codec, nullptr) < 0)
        return false;
    error = Error::FileFormat;
    srcRate_ = codec_->sample_rate;
    // A rate of zero would divide in every rescale below, and zero channels leave nothing to
    // resample.
    if (srcRate_ <= 0 || codec_->ch_layout.nb_channels <= 0)
        return false;
    // Positions are counted from the stream's first timestamp, so frame 0 is its first sample
    // wherever the container starts.
    startPts_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    error = Error::Memory;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_)
        return false;

    input_->formatFound(); // measuring and playing read what they need, as long as they need
    fd_ = input_->fd();
    // The length is measured before the first decode, so read() already clamps to it.
    measure(prescan, walkLater);
    if (!decodeFirst)
        return true;

    // A file that decodes to nothing at all is not audio, whatever its header claimed.
    while (pending_.size() == pendingPos_ && !drained_)
        if (!decodeMore())
            break;
    // decodedAny_ turns true only when the codec returns a frame, so a file made only of broken
    // packets fails to open. What decoded stays in pending_ for the first read().
    if (!decodedAny_)
        return false;
    error = Error::Ok;
    return true;
}

void Decoder::measure(bool prescan, bool walkLater)
{
    AVStream *stream = fmt_->streams[streamIndex_];
    // An unknown input format gives an empty name and falls through to the container's estimate.
    const std::string format = fmt_->iformat && fmt_->iformat->name ? fmt_->iformat->name : "";
    std::optional<FileLength> len;
    // With a header that counts frames the length is exact at once; otherwise a walk that found
    // MPEG frames at all marks the full walk as pending for walkLength().
    if (format == "mp3" && walkLater && !prescan) {
        // A walk of an hour-long file takes tens of milliseconds: the start does not wait for it.
        if (auto walk = mpeg::walkFile(fd_, mpeg::WalkOptions{.headerOnly = true}); walk && walk->counted)
            len = FileLength{walk->samples, walk->sampleRate, true};
        else
            walkPending_ = walk.has_value();
    } else if (format == "mp3") {
        // A full walk: the prescan flag is passed through to the walker.
        if (auto walk = mpeg::walkFile(fd_, prescan)) {
            len = FileLength{walk->samples, walk->sampleRate, true};
            // Every frame in the index: seeks land on the frame itself, not on a guess from
            // the VBR table or the bit rate.
            const AVRational frameRate{1, walk->sampleRate};
            // Entry i sits at i·samplesPerFrame samples; for example, frame 10 of 1152-sample
            // frames at 44100 Hz is sample 11520, rescaled to the stream's time base.
            for (std::size_t i = 0; i < walk->offsets.size(); ++i)
                av_add_index_entry(
                    stream, walk->offsets[i],
                    av_rescale_q(std::int64_t(i) * walk->samplesPerFrame, frameRate, stream->time_base), 0, 0,
                    AVINDEX_KEYFRAME);
        }
    } else if (format == "flac" || format == "ogg" ||
               ((format == "wav" || format == "aiff") &&
                av_get_exact_bits_per_sample(codec_->codec_id) > 0)) {
        // Header lengths are used for FLAC, Ogg, and WAV or AIFF holding fixed-width PCM.
        len = readHeaderLength(input_->fd());
    }
    // The container's figure replaces the header's only when there is none, or when the
    // container's is exact.
    if (!len || !len->exact)
        if (auto c = containerLength(fmt_, streamIndex_); c && (!len || c->exact))
            len = c;
    // With no figure at all the length is 0 and not exact, so read() runs until the decode ends.
    fileLength_ = len.value_or(FileLength{0, srcRate_, false});
    lengthFrames_ = fileLength_.frames44100();
    exactLength_ = fileLength_.exact;
}

std::optional<std::int64_t> Decoder::countPackets(const std::atomic<bool> *cancel)
{
    AVStream *stream = fmt_->streams[streamIndex_];
    std::int64_t samples = 0;
    // Codecs whose every packet decodes to exactly its duration, trimmed by the skip side data;
    // the others (Vorbis, Opus, WMA...) are decoded.
    bool trusted = av_get_exact_bits_per_sample(codec_->codec_id) > 0; // PCM
    // These codecs join PCM in the packet count; any other codec is decoded.
    switch (codec_->codec_id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_WAVPACK:
        trusted = true;
        break;
    default:
        break;
    }
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (trusted) {
        while (av_read_frame(fmt_, packet_) >= 0) {
            if (cancelled()) {
                av_packet_unref(packet_);
                return std::nullopt;
            }
            if (packet_->stream_index == streamIndex_) {
                // A packet without a duration makes the count untrusted; the loop still reads to
                // the end, then the file is decoded from the start.
                if (packet_->duration <= 0)
                    trusted = false;
                // The duration in source samples, less the skip side data: four bytes for the
                // samples trimmed at the start, then four for the end, both little-endian. For
                // example, a 1152-sample packet that skips 529 at the start counts 623.
                std::int64_t n = av_rescale_q(packet_->duration, stream->time_base, AVRational{1, srcRate_});
                size_t size = 0;
                const std::uint8_t *skip = av_packet_get_side_data(packet_, AV_PKT_DATA_SKIP_SAMPLES, &size);
                if (skip && size >= 8)
                    n -= static_cast<std::int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
                samples += std::max<std::int64_t>(0, n);
            }
            av_packet_unref(packet_);
        }
        if (trusted)
            return srcRate_ == kRate ? samples : av_rescale(samples, kRate, srcRate_);
        // The packet loop read to the end, so the decode must start again from the first packet.
        if (!seek(0))
            return std::nullopt;
    }
    // No end clamp while counting what a decode yields.
    exactLength_ = false;
    // 4096 stereo frames per read, matching the count passed to read().
    std::vector<float> scratch(2 * 4096);
    std::int64_t total = 0;
    for (int n; (n = read(scratch.data(), 4096)) > 0;) {
        if (cancelled())
            return std::nullopt;
        total += n;
    }
    return total;
}

std::optional<FileLength> Decoder::count(const std::string &path, const std::atomic<bool> *cancel)
{
    Error error = Error::Ok;
    std::unique_ptr<Decoder> d(new Decoder);
    if (!d->openFile(path, false, error, false, cancel))
        return std::nullopt;
    // Frames at 44100 Hz: for a decode the resampler's count, for packets the source's rescaled.
    const auto frames = d->countPackets(cancel);
    if (!frames)
        return std::nullopt;
    return FileLength{*frames, kRate, true};
}

bool Decoder::seek(std::int64_t frame)
{
    AVStream *stream = fmt_->streams[streamIndex_];
    // The target is in source samples: frame 44100 of a 48000 Hz file is sample 48000.
    const std::int64_t target = av_rescale(frame, srcRate_, kRate);
    // Start half a second early: the MP3 decoder needs a few hundred ms after a flush before its
    // output matches a straight decode (bit reservoir, overlap).
    const std::int64_t preroll = target > 0 ? srcRate_ / 2 : 0;
    std::int64_t ts = av_rescale_q(std::max<std::int64_t>(0, target - preroll), AVRational{1, srcRate_},
                                   stream->time_base) +
                      startPts_;
    // For the start of the file the timestamp never passes the first packet, so nothing before
    // sample 0 is missed.
    if (target == 0)
        ts = std::min<std::int64_t>(ts, startPts_);
    int r = av_seek_frame(fmt_, streamIndex_, ts, AVSEEK_FLAG_BACKWARD);
    // When a plain seek to the start fails, the general seek is tried with any timestamp up to ts.
    if (r < 0 && target == 0)
        r = avformat_seek_file(fmt_, streamIndex_, INT64_MIN, INT64_MIN, ts, 0);
    if (r < 0)
        return false;
    // Only after the demuxer has moved are the codec and the buffers reset; the resampler is
    // rebuilt on the next frame.
    avcodec_flush_buffers(codec_);
    swr_free(&swr_);
    swrInFormat_ = -1;
    pending_.clear();
    pendingPos_ = 0;
    sentEof_ = false;
    drained_ = false;
    // discardUntil_ is in source samples, outPos_ in 44100 Hz frames: the preroll frames are
    // decoded and then dropped.
    discardUntil_ = target;
    outPos_ = frame;
    return true;
}

int Decoder::read(float *out, int maxFrames)
{
    int done = 0;
    while (done < maxFrames) {
        // With an exact length, frames past it are never handed out, even if the decoder yields
        // more.
        if (exactLength_ && outPos_ >= lengthFrames_)
            break;
        // pending_ holds two floats per frame, so avail counts frames.
        const std::size_t avail = (pending_.size() - pendingPos_) / 2;
        if (avail > 0) {
            std::int64_t n = std::min<std::int64_t>(avail, maxFrames - done);
            if (exactLength_)
                n = std::min(n, lengthFrames_ - outPos_);
            std::memcpy(out + 2 * done, pending_.data() + pendingPos_,
                        static_cast<size_t>(n) * 2 * sizeof(float));
            pendingPos_ += static_cast<std::size_t>(n) * 2;
            done += static_cast<int>(n);
            outPos_ += n;
            continue;
        }
        // All pending frames are handed out: the buffer restarts empty instead of growing through
        // the file.
        pending_.clear();
        pendingPos_ = 0;
        if (drained_ || !decodeMore()) {
            // The resampler may fall a frame short of the counted length: pad the last sliver.
            if (exactLength_ && outPos_ < lengthFrames_ && lengthFrames_ - outPos_ <= 64) {
                const auto n = std::min<std::int64_t>(lengthFrames_ - outPos_, maxFrames - done);
                std::memset(out + 2 * done, 0, static_cast<size_t>(n) * 2 * sizeof(float));
                done += static_cast<int>(n);
                outPos_ += n;
                continue;
            }
            break;
        }
    }
    return done;
}

// Decodes until some frames are pending or the file is drained; false when nothing more comes.
bool Decoder::decodeMore()
{
    while (!drained_) {
        const int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0) {
            decodedAny_ = true;
            int offset = 0;
            // start is the frame's first sample in source samples, counted from startPts_.
            const bool stamped = frame_->best_effort_timestamp != AV_NOPTS_VALUE;
            std::int64_t start = 0;
            if (stamped)
                start = av_rescale_q(frame_->best_effort_timestamp - startPts_,
                                     fmt_->streams[streamIndex_]->time_base, AVRational{1, srcRate_});
            if (discardUntil_ >= 0) {
                if (stamped) {
                    const std::int64_t skip = discardUntil_ - start;
                    // For example, with discardUntil_ 24000 a frame at 23040 of 1152 samples keeps
                    // its last 192 samples (offset 960); a frame ending before 24000 is dropped
                    // whole.
                    if (skip >= frame_->nb_samples) {
                        av_frame_unref(frame_);
                        continue;
                    }
                    offset = static_cast<int>(std::max<std::int64_t>(0, skip));
                }
                // A frame without a timestamp ends the discard untrimmed, and so does the first
                // stamped frame that reaches the target.
                discardUntil_ = -1;
            }
            convert(frame_, offset);
            av_frame_unref(frame_);
            // The resampler may hold a whole frame back, so the loop goes on until some output
            // arrives.
            if (pending_.size() > pendingPos_)
                return true;
            continue;
        }
        if (r == AVERROR_EOF) {
            drained_ = true;
            flushResampler();
            return pending_.size() > pendingPos_;
        }
        // Any other error is a broken frame: go on with the next packet.
        if (sentEof_) {
            drained_ = true;
            flushResampler();
            return pending_.size() > pendingPos_;
        }
        const int rr = av_read_frame(fmt_, packet_);
        if (rr < 0) {
            // The null packet sends the decoder into draining, which ends in AVERROR_EOF.
            avcodec_send_packet(codec_, nullptr);
            sentEof_ = true;
            continue;
        }
        if (packet_->stream_index == streamIndex_)
            avcodec_send_packet(codec_, packet_); // a damaged packet is skipped
        av_packet_unref(packet_);
    }
    return false;
}

bool Decoder::setupResampler(AVFrame *frame)
{
    const int channels = frame->ch_layout.nb_channels;
    // The resampler is reused for as long as the input's format, rate and channel count stay the
    // same.
    if (swr_ && frame->format == swrInFormat_ && frame->sample_rate == swrInRate_ &&
        channels == swrInChannels_)
        return true;
    swr_free(&swr_);
    AVChannelLayout in{};
    // A layout without channel order gets the default layout for its channel count.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
        return false;
    // Mono goes to both sides at full level, as a mono cart is expected to sound.
    swrOutChannels_ = channels == 1 ? 1 : 2;
    AVChannelLayout out{};
    av_channel_layout_default(&out, swrOutChannels_);
    const int r =
        swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, kRate, &in,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
    }
    swrInFormat_ = frame->format;
    swrInRate_ = frame->sample_rate;
    swrInChannels_ = channels;
    return true;
}

void Decoder::convert(AVFrame *frame, int offset)
{
    if (!setupResampler(frame))
        return;
    const int count = frame->nb_samples - offset;
    // The extra 16 frames of room keep swr_convert from leaving output behind in its buffer.
    const int capacity = swr_get_out_samples(swr_, count) + 16;
    convertBuf_.resize(static_cast<std::size_t>(capacity) * swrOutChannels_);

    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    const std::uint8_t *in[64] = {};
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? std::min(channels, 64) : 1;
    for (int c = 0; c < planes; ++c)
        in[c] =
            frame->extended_data[c] + static_cast<std::ptrdiff_t>(offset) * bytes * (planar ? 1 : channels);
    std::uint8_t *out[1] = {reinterpret_cast<std::uint8_t *>(convertBuf_.data())};
    const int got = swr_convert(swr_, out, capacity, in, count);
    if (got <= 0)
        return;
    const std::size_t base = pending_.size();
    pending_.resize(base + static_cast<std::size_t>(got) * 2);
    // Stereo output is copied as it is, and mono is written to both sides.
    if (swrOutChannels_ == 2) {
        std::memcpy(pending_.data() + base, convertBuf_.data(), static_cast<size_t>(got) * 2 * sizeof(float));
    } else {
        for (int i = 0; i < got; ++i)
            pending_[base + 2 * i] = pending_[base + 2 * i + 1] = convertBuf_[i];
    }
}

void Decoder::flushResampler()
{
    if (!swr_)
        return;
    // Converting with no input drains the samples the resampler still holds from its filter delay.
    const int capacity = swr_get_out_samples(swr_, 0) + 16;
    convertBuf_.resize(static_cast<std::size_t>(capacity) * swrOutChannels_);
    std::uint8_t *out[1] = {reinterpret_cast<std::uint8_t *>(convertBuf_.data())};
    const int got = swr_convert(swr_, out, capacity, nullptr, 0);
    if (got <= 0)
        return;
    const std::size_t base = pending_.size();
    pending_.resize(base + static_cast<std::size_t>(got) * 2);
    // The first and last output channels are taken: the same sample for mono, left and right for
    // stereo.
    for (int i = 0; i < got; ++i) {
        pending_[base + 2 * i] = convertBuf_[static_cast<std::size_t>(i) * swrOutChannels_];
        pending_[base + 2 * i + 1] =
            convertBuf_[static_cast<std::size_t>(i) * swrOutChannels_ + swrOutChannels_ - 1];
    }
}

} // namespace audio
