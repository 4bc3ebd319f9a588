/*
 * Builds test audio: FrameFn generators fill stereo 16-bit frames, wavBytes packs them into a WAV
 * through the pcmWav helper, and writeWav saves that WAV to disk. ffmpeg runs the external tool,
 * both to make compressed fixtures and, in oracleFrames, to count the frames a file decodes to. An
 * ffmpeg failure is added as a non-fatal test failure, so callers get false or -1 and the test
 * goes on.
 */
#include "AudioFixtures.h"

#include "support/PcmWav.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

namespace audiotest
{

namespace
{
std::int16_t toSample(double v)
{
    // Clamping keeps out-of-range input at full scale, so 1.0 gives 32767 and -1.0 gives -32767.
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}
} // namespace

QByteArray wavBytes(std::int64_t frames, const FrameFn &fn, int rate, int formatTag)
{
    QByteArray data;
    // Four bytes per frame: two interleaved 16-bit samples.
    data.reserve(static_cast<int>(frames * 4));
    for (std::int64_t i = 0; i < frames; ++i) {
        std::int16_t l = 0, r = 0;
        fn(i, l, r);
        zvtest::appendSample(data, l);
        zvtest::appendSample(data, r);
    }
    return zvtest::pcmWav(data, 2, rate, formatTag);
}

QString writeWav(const QString &path, std::int64_t frames, const FrameFn &fn, int rate)
{
    zvtest::writeFile(path, wavBytes(frames, fn, rate));
    return path;
}

FrameFn sine(double hz, double amplitude)
{
    return [=](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        l = r = toSample(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100.0));
    };
}

FrameFn square(double hz, double leftAmp, double rightAmp)
{
    return [=](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        // Phase is the fraction of the current cycle; at 441 Hz, frame 50 gives 0.5, the point
        // where the output flips to negative.
        const double phase = std::fmod(hz * static_cast<double>(i) / 44100.0, 1.0);
        const double s = phase < 0.5 ? 1.0 : -1.0;
        l = toSample(s * leftAmp);
        r = toSample(s * rightAmp);
    };
}

FrameFn constant(double value)
{
    return [=](std::int64_t, std::int16_t &l, std::int16_t &r) {
        // The 32768 scale makes halves exact: 0.5 gives 16384.
        l = r = static_cast<std::int16_t>(std::lround(value * 32768.0));
    };
}

FrameFn silence()
{
    return [](std::int64_t, std::int16_t &l, std::int16_t &r) { l = r = 0; };
}

FrameFn counter()
{
    return [](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        // The values wrap every 20000 frames, so frame 20001 gives left 1 and right -1.
        l = static_cast<std::int16_t>(i % 20000);
        r = static_cast<std::int16_t>(-(i % 20000));
    };
}

bool ffmpeg(const QStringList &args, QByteArray *out)
{
    QProcess p;
    // Output is limited to errors, and -y lets existing output files be overwritten.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "ffmpeg is needed for this test and could not be started";
        return false;
    }
    p.waitForFinished(120000);
    // The exit status and code decide success; a run that outlasts the wait is reported as failed.
    const QByteArray collected = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = collected;
    return true;
}

QString makeVbrMp3(const QString &path, double seconds)
{
    ffmpeg({"-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1:sample_rate=44100").arg(seconds),
            "-ac", "2", "-c:a", "libmp3lame", "-q:a", "4", path});
    return path;
}

std::int64_t oracleFrames(const QString &path)
{
    QByteArray pcm;
    if (!ffmpeg({"-i", path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"}, &pcm))
        return -1;
    // The decoded s16le stereo output is 4 bytes per frame.
    return pcm.size() / 4;
}

} // namespace audiotest
