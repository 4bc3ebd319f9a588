/*
 * Makes test media with the ffmpeg tool. A private runner finds the executable and puts "-v error
 * -y" before the caller's arguments, so only errors are logged and outputs are overwritten. It
 * records a test failure when ffmpeg is missing, runs longer than two minutes or exits nonzero.
 * The two makers build their lavfi source arguments for it.
 */
#include "VideoFixtures.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vtest
{

namespace
{

bool ffmpeg(const QStringList &args)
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

} // namespace

bool makeClip(const QString &path, int w, int h, double seconds)
{
    // Two lavfi inputs; "-ac 2" makes the sound stereo, and "-shortest" ends the file with the
    // shorter stream.
    return ffmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds), "-f",
                   "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2",
                   "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
}

bool makePicture(const QString &path, int w, int h)
{
    // A single frame, in the format ffmpeg picks from the file's extension.
    return ffmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2").arg(w).arg(h), "-frames:v", "1", path});
}

} // namespace vtest
