#pragma once
// A header-less MP3 (no Xing/Info frame, no ID3 tag) whose bit rate drops after its first
// second: FFmpeg's estimate from the first frame's rate comes out far too short, and only a
// walk over its frames tells its length.
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdint>

#include "support/VideoClips.h"

namespace zvtest
{

// `loudMs` at 320 kbit/s, then `quietMs` at 32 kbit/s, both 44100 Hz stereo; false when ffmpeg
// is missing or fails (the test has failed then).
inline bool makeBareMp3(const QString &path, int loudMs, int quietMs)
{
    const auto part = [&](const QString &out, int ms, const char *rate, int hz) {
        return vtest::ffmpeg(
            {"-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=44100").arg(hz).arg(ms / 1000.0),
             "-ac", "2", "-c:a", "libmp3lame", "-b:a", rate, "-write_xing", "0", "-id3v2_version", "0", out});
    };
    const QString a = path + ".a.mp3", b = path + ".b.mp3";
    if (!part(a, loudMs, "320k", 440) || !part(b, quietMs, "32k", 660))
        return false;
    QFile fa(a), fb(b), out(path);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const bool written = out.write(fa.readAll() + fb.readAll()) > 0 && out.flush();
    fa.remove();
    fb.remove();
    return written;
}

// Frames the file decodes to at 44100 Hz stereo, as the ffmpeg tool decodes it; -1 (and a
// failed test) when ffmpeg is missing or fails.
inline std::int64_t decodedFrames(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "ffmpeg missing (scripts/setup installs it)";
        return -1;
    }
    p.waitForFinished(120000);
    const QByteArray pcm = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
        return -1;
    }
    return pcm.size() / 4;
}

} // namespace zvtest
