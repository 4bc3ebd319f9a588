#pragma once
// Files named like media that would make FFmpeg read other files: an HLS playlist, a concat list
// and an image-sequence pattern, each pointing at named pipes. An opener that follows them waits
// on the pipe for good; openers are run under a watchdog that frees them when it fires.
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

#include "support/testsupport.h"

namespace zvtest
{

struct HostileMedia {
    QString name;
    QString path;
    bool pattern = false; // the image-sequence pattern: a file of its own, no media
};

// In dir (ending with "/"): hang.mp3 and hang.mp4 (HLS playlists), list.mp3 (a concat list) and
// img%03d.png (a pattern whose first picture is a pipe); `pipes` gets every pipe made.
inline QList<HostileMedia> makeHostileMedia(const QString &dir, QStringList &pipes)
{
    pipes = {dir + "entry.ts", dir + "entry.mp3", dir + "img001.png", dir + "img000.png"};
    for (const QString &p : pipes)
        makeFifo(p);
    const QByteArray hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                           "#EXTINF:10.0,\n" +
                           QFile::encodeName(dir) + "entry.ts\n#EXT-X-ENDLIST\n";
    writeFile(dir + "hang.mp3", hls);
    writeFile(dir + "hang.mp4", hls);
    writeFile(dir + "list.mp3", "ffconcat version 1.0\nfile '" + QFile::encodeName(dir) + "entry.mp3'\n");
    // Not a picture itself: only the numbered files the pattern names would be.
    writeFile(dir + "img%03d.png", QByteArray(64, 'x'));
    return {{"HLS playlist named .mp3", dir + "hang.mp3"},
            {"HLS playlist named .mp4", dir + "hang.mp4"},
            {"concat list", dir + "list.mp3"},
            {"image-sequence pattern", dir + "img%03d.png", true}};
}

// Runs fn on a thread of its own; true when it returns within ms. When it does not, a writer is
// put on every pipe and then closed, so the stuck reader sees the end and the thread can end.
inline bool returnsWithin(const std::function<void()> &fn, int ms, const QStringList &pipes)
{
    std::packaged_task<void()> task(fn);
    std::future<void> done = task.get_future();
    std::thread t(std::move(task));
    const bool inTime = done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    if (!inTime) {
        for (const QString &p : pipes) {
            const int fd = ::open(QFile::encodeName(p).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    t.join();
    return inTime;
}

} // namespace zvtest
