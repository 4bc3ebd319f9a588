#pragma once
// Reads media durations and picture sizes on a small pool of worker threads.
// Callers never wait: answers come back as probed(), delivered by a queued call on the thread
// that owns the MediaProbe. Answers are kept by path + size + modification time, so an
// unchanged file is opened once.
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <optional>

namespace media
{

struct ProbeResult {
    enum Status { Ok, NoDuration, Failed };
    Status status = Failed;
    qint64 durationUs = 0; // Ok: length in microseconds
    int width = 0;         // pictures
    int height = 0;

    bool operator==(const ProbeResult &) const = default;
};

class MediaProbe : public QObject
{
    Q_OBJECT
public:
    enum Kind { Duration, PictureSize };
    Q_ENUM(Kind)

    // A reader that answers durations for some files itself (the MPEG frame reader for MP3s):
    // returns the length in microseconds, or nothing to fall back to FFmpeg. It stops early, with
    // nothing, once cancel is set (the probe is being closed).
    using DurationReader =
        std::function<std::optional<qint64>(const QString &path, const std::atomic<bool> *cancel)>;

    explicit MediaProbe(int threads = 0, QObject *parent = nullptr);
    ~MediaProbe() override;

    // Any thread. Queues a probe unless one for the same file and kind is under way. Answers
    // are emitted on the thread that owns this object.
    void request(const QString &path, Kind kind);
    // GUI thread, before the first request. Used for files whose lower-case extension
    // (".mp3") is given; replaces the built-in one (".wav" has a RIFF header reader).
    void setDurationReader(const QString &ext, DurationReader reader);

    int threadCount() const { return pool_.maxThreadCount(); }

    // The probes themselves, blocking; safe on any thread.
    // Through the guarded open (the file alone, a deadline); stops when cancel is set.
    static ProbeResult probeDurationFFmpeg(const QString &path, const std::atomic<bool> *cancel = nullptr);
    // Reads the picture header with QImageReader.
    static ProbeResult probePictureSize(const QString &path);

signals:
    void probed(const QString &path, media::MediaProbe::Kind kind, const media::ProbeResult &result);

private:
    // One answer per file and kind, valid while the file keeps its size and modification time.
    struct Cached {
        qint64 size;
        qint64 mtimeNs;
        ProbeResult result;
    };
    using Key = QPair<QString, int>;

    struct Answer {
        QString path;
        Kind kind;
        ProbeResult result;
    };
    void work();    // a pool thread: drains the queue
    void deliver(); // the owner's thread: emits the answers ready
    ProbeResult answer(const QString &path, Kind kind);
    ProbeResult probe(const QString &path, Kind kind) const;

    QThreadPool pool_;
    QMutex mutex_;
    QHash<Key, Cached> cache_;
    QSet<Key> inFlight_;
    QQueue<Key> queue_;
    QList<Answer> outbox_;
    int workers_ = 0;
    bool deliveryPosted_ = false;
    bool closing_ = false;
    std::atomic<bool> cancel_{false};
    QHash<QString, DurationReader> readers_; // written before requests start
};

} // namespace media

Q_DECLARE_METATYPE(media::ProbeResult)
