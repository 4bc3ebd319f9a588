#include "media/MediaProbe.h"
#include "platform/FileNames.h"

#include "audio/MediaInput.h"
#include "platform/WavDuration.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>

#include <utility>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media
{

namespace
{

qint64 streamsDurationUs(const AVFormatContext *ctx)
{
    qint64 best = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        if (st->duration == AV_NOPTS_VALUE || st->duration <= 0)
            continue;
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO && st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const qint64 us = av_rescale_q(st->duration, st->time_base, AVRational{1, AV_TIME_BASE});
        if (best == AV_NOPTS_VALUE || us > best)
            best = us;
    }
    return best;
}

} // namespace

MediaProbe::MediaProbe(int threads, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<media::ProbeResult>();
    qRegisterMetaType<media::MediaProbe::Kind>();
    // A few workers: probing is mostly waiting on the disk, and the GUI and the audio engine
    // need the other cores.
    if (threads <= 0)
        threads = qBound(2, QThread::idealThreadCount() / 2, 4);
    pool_.setMaxThreadCount(threads);
    pool_.setObjectName(QStringLiteral("MediaProbe"));
    // A WAV's length is two header fields; FFmpeg's demuxer is several times slower to get them.
    readers_.insert(QStringLiteral(".wav"), [](const QString &path, const std::atomic<bool> *) {
        return platform::wavDurationUs(path);
    });
}

MediaProbe::~MediaProbe()
{
    {
        QMutexLocker lock(&mutex_);
        closing_ = true;
        queue_.clear();
    }
    // A probe under way stops at its next read, so the program never waits on a file to end.
    cancel_ = true;
    pool_.waitForDone();
}

void MediaProbe::setDurationReader(const QString &ext, DurationReader reader)
{
    QMutexLocker lock(&mutex_);
    readers_.insert(ext.toLower(), std::move(reader));
}

void MediaProbe::request(const QString &path, Kind kind)
{
    {
        QMutexLocker lock(&mutex_);
        const Key key(path, kind);
        if (closing_ || inFlight_.contains(key))
            return;
        inFlight_.insert(key);
        queue_.enqueue(key);
        // Workers drain the queue; a new one starts only while fewer than the pool's size run.
        if (workers_ >= pool_.maxThreadCount())
            return;
        ++workers_;
    }
    pool_.start([this] { work(); });
}

void MediaProbe::work()
{
    for (;;) {
        Key key;
        {
            QMutexLocker lock(&mutex_);
            if (closing_ || queue_.isEmpty()) {
                --workers_;
                return;
            }
            key = queue_.dequeue();
        }
        const ProbeResult result = answer(key.first, Kind(key.second));
        bool post = false;
        {
            QMutexLocker lock(&mutex_);
            inFlight_.remove(key);
            outbox_.append(Answer{key.first, Kind(key.second), result});
            post = !deliveryPosted_;
            deliveryPosted_ = true;
        }
        // One queued call carries every answer ready by the time it runs.
        if (post)
            QMetaObject::invokeMethod(this, &MediaProbe::deliver, Qt::QueuedConnection);
    }
}

void MediaProbe::deliver()
{
    // A bounded handful per call, so input and paint events get their turn between them.
    constexpr qsizetype kPerCall = 64;
    QList<Answer> ready;
    bool more = false;
    {
        QMutexLocker lock(&mutex_);
        if (outbox_.size() <= kPerCall) {
            ready.swap(outbox_);
        } else {
            ready = outbox_.first(kPerCall);
            outbox_.remove(0, kPerCall);
        }
        more = !outbox_.isEmpty();
        deliveryPosted_ = more;
    }
    if (more)
        QMetaObject::invokeMethod(this, &MediaProbe::deliver, Qt::QueuedConnection);
    for (const Answer &a : std::as_const(ready))
        emit probed(a.path, a.kind, a.result);
}

ProbeResult MediaProbe::answer(const QString &path, Kind kind)
{
    const Key key(path, kind);
    // A plain stat: QDateTime's local-time conversion would serialise the workers.
    struct stat st;
    const bool exists = ::stat(platform::encodePath(path).constData(), &st) == 0;
    const qint64 size = exists ? qint64(st.st_size) : -1;
    const qint64 mtime = exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    {
        QMutexLocker lock(&mutex_);
        const auto it = cache_.constFind(key);
        if (it != cache_.cend() && it->size == size && it->mtimeNs == mtime)
            return it->result;
    }
    // Only regular files are opened: a FIFO or device would hold the worker on its first read.
    const ProbeResult result = exists && S_ISREG(st.st_mode) ? probe(path, kind) : ProbeResult{};
    if (size >= 0) {
        QMutexLocker lock(&mutex_);
        cache_.insert(key, Cached{size, mtime, result});
    }
    return result;
}

ProbeResult MediaProbe::probe(const QString &path, Kind kind) const
{
    if (kind == PictureSize)
        return probePictureSize(path);
    DurationReader reader;
    {
        QMutexLocker lock(&const_cast<MediaProbe *>(this)->mutex_);
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            reader = readers_.value(path.mid(dot).toLower());
    }
    if (reader) {
        if (const std::optional<qint64> us = reader(path, &cancel_); us && *us > 0)
            return ProbeResult{ProbeResult::Ok, *us, 0, 0};
    }
    return probeDurationFFmpeg(path, &cancel_);
}

ProbeResult MediaProbe::probeDurationFFmpeg(const QString &path, const std::atomic<bool> *cancel)
{
    ProbeResult r;
    const QFileInfo info(path);
    struct stat st;
    if (::stat(platform::encodePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return r;

    audio::MediaOpenOptions options;
    options.cancel = cancel;
    audio::MediaOpenStatus status;
    const std::unique_ptr<audio::MediaInput> in =
        audio::MediaInput::open(platform::encodePath(info.absoluteFilePath()), options, status);
    if (!in)
        return r;
    AVFormatContext *ctx = in->context();
    if (ctx->iformat && QByteArray(ctx->iformat->name).startsWith("image2"))
        return r; // picture demuxers are not ours to use

    // Most containers state the length in their headers; only the rest pay for a stream
    // analysis.
    qint64 us = streamsDurationUs(ctx);
    if (us == AV_NOPTS_VALUE) {
        if (!in->findStreamInfo())
            return r;
        us = ctx->duration;
    }
    if (us == AV_NOPTS_VALUE || us <= 0) {
        r.status = ProbeResult::NoDuration;
        return r;
    }
    r.status = ProbeResult::Ok;
    r.durationUs = us;
    return r;
}

ProbeResult MediaProbe::probePictureSize(const QString &path)
{
    ProbeResult r;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize s = reader.size();
    if (!s.isValid())
        return r;
    r.status = ProbeResult::Ok;
    r.width = s.width();
    r.height = s.height();
    return r;
}

} // namespace media
