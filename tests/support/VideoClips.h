#pragma once
// Clips and pictures made by the ffmpeg tool for the video tests. A missing or failing ffmpeg
// fails the test.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace vtest
{

inline bool ffmpeg(const QStringList &args)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "ffmpeg missing (scripts/setup installs it)";
        return false;
    }
    QProcess p;
    p.start(tool, QStringList{"-v", "error", "-y"} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// testsrc2 pictures of w x h at 25 fps with a 440 Hz tone, `seconds` long, H.264 + AAC in MP4.
inline bool makeClip(const QString &path, int w, int h, double seconds)
{
    return ffmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds), "-f",
                   "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2",
                   "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
}

// The same in Matroska with PCM sound: no codec's padding at the sound's ends, so a silence at
// a loop point is the player's own.
inline bool makePcmClip(const QString &path, int w, int h, double seconds)
{
    return ffmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds), "-f",
                   "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2",
                   "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest", path});
}

// One w x h picture of testsrc2, in the format its extension names.
inline bool makePicture(const QString &path, int w, int h)
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2").arg(w).arg(h), "-frames:v", "1",
                   "-f", "image2", path});
}

} // namespace vtest
