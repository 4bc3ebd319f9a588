#pragma once
// The program's video player: one file at a time, pictures decoded by FFmpeg on a worker thread
// and run through a libavfilter graph (buffer -> the filters -> format -> buffersink) whose hue,
// saturation and brightness change live by filter commands; the file's sound plays as an
// audio::System stream on the channel's device. The sound's position is the clock; pictures wait
// for it and the late ones are dropped. Still pictures show until the player is stopped.
//
// Threads: every public call is made on the thread the Player lives on (the GUI thread). The
// worker never waits for that thread: it hands pictures over through latestFrame() and posts its
// events queued, each tagged with the session of its file, so events of a stopped file are dropped.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace audio
{
class System;
}

namespace video
{

// A decoded picture ready to paint, with its pixel aspect ratio.
struct Frame {
    QImage image;
    double pixelAspect = 1.0;
};

// What a played file cost and how well it kept time (benchmarks read them).
struct Stats {
    std::int64_t presented = 0;
    std::int64_t dropped = 0;
    double lastDriftMs = 0; // clock minus the last presented picture's time
};

class Player : public QObject
{
    Q_OBJECT
public:
    explicit Player(audio::System &sound, QObject *parent = nullptr);
    ~Player() override;
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Filters of the next file opened, in libavfilter's syntax ("hue=b=0:s=1:h=0").
    void setVideoFilters(const QString &filters) { filters_ = filters; }
    QString videoFilters() const { return filters_; }

    // Opens a file and plays it, its sound on `device`; the outcome comes as fileOpened or
    // openFailed. A file already open is stopped first.
    void open(const QString &path, int device);
    // Stops the file and waits for the worker; events already posted for it are dropped.
    // Safe inside the handler of any of this player's events.
    void stop();
    bool isOpen() const { return impl_ != nullptr; }

    void pause();
    void resume();
    void togglePause();
    bool isPaused() const;
    // Moves to `us` microseconds from the file's start; the pictures before it are skipped.
    void seek(std::int64_t us);

    // Changes a running filter ("hue", "s", "0"); commands sent while no file plays are lost.
    void sendVideoFilterCommand(const QString &target, const QString &command, const QString &arg);

    // The sound's gain, 0..1: the window's own fader.
    void setAudioVolume(float gain);
    float audioVolume() const { return volume_; }
    // The level of the channel the video plays for, 0..1, reached over ms (its fader, TALK);
    // the sound plays at gain x level. Kept for the next file.
    void setChannelLevel(float level, int ms = 0);
    // Repeat: a file with sound loops inside its sound stream, without a gap at the loop point,
    // the pictures starting again as the sound does; ended() does not come while it is on.
    // Kept for the next file.
    void setRepeat(bool on);
    bool repeat() const { return repeat_; }

    // Kept from one file to the next; the view reads them when it paints.
    double aspectRatio = 0; // 0 the file's own ratio, -1 fill the view, else width / height
    bool verticalFlip = false;

    // The newest picture; null before the first one.
    std::shared_ptr<const Frame> latestFrame() const;
    Stats stats() const;

signals:
    void fileOpened(std::int64_t durationUs, int width, int height);
    // code: the sound engine's error number for the cause (2 file, 41 format, 44 codec...).
    void openFailed(const QString &message, int code);
    void position(std::int64_t us);
    void ended();
    void frameReady();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<std::uint64_t> session_{0};
    audio::System &sound_;
    QString filters_ = QStringLiteral("null");
    mutable std::mutex frameMutex_;
    std::shared_ptr<const Frame> frame_;
    std::atomic<bool> framePending_{false};
    Stats lastStats_;
    float volume_ = 1.0f;
    float level_ = 1.0f;
    bool repeat_ = false;
};

} // namespace video
