/*
 * Builds ID3 tag bytes and fake MPEG audio in memory for the metadata tests, and drives external
 * command-line tools. A test composes the bytes inside out: it makes frames with frame or
 * textFrame, wraps them with tag, then appends audio. Sizes are encoded through be32 or synchsafe.
 * run reports any tool problem as a non-fatal test failure and returns empty text, and makeMp3
 * chains two run calls through a temporary WAV file.
 */
#include "MetadataFixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace mdtest
{

QByteArray be32(quint32 v)
{
    QByteArray b;
    // Most significant byte first, so 0x01020304 gives the bytes 01 02 03 04; char() keeps only
    // the low 8 bits of each shift.
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return b;
}

QByteArray synchsafe(quint32 v)
{
    QByteArray b;
    // Seven bits per byte with the top bit always clear, so 200 gives 00 00 01 48; values of 2^28
    // or more lose their high bits.
    b.append(char((v >> 21) & 0x7F))
        .append(char((v >> 14) & 0x7F))
        .append(char((v >> 7) & 0x7F))
        .append(char(v & 0x7F));
    return b;
}

QByteArray frame(int version, const QByteArray &id, const QByteArray &data, quint8 flags1, quint8 flags2)
{
    const quint32 n = quint32(data.size());
    if (version == 2)
        return id + be32(n).mid(1) + data;
    QByteArray out = id + (version == 4 ? synchsafe(n) : be32(n));
    out.append(char(flags1)).append(char(flags2));
    return out + data;
}

QByteArray textFrame(int version, const QByteArray &id, const QByteArray &text)
{
    return frame(version, id, QByteArray(1, '\0') + text);
}

QByteArray tag(int version, const QByteArray &frames, int padding, quint8 flags)
{
    QByteArray out("ID3");
    out.append(char(version)).append('\0').append(char(flags));
    // The size counts the frames plus the padding, never the 10-byte header in front of them.
    out += synchsafe(quint32(frames.size() + padding));
    return out + frames + QByteArray(padding, '\0');
}

QByteArray mpegFrames(int n)
{
    QByteArray one(417, '\x55');
    one[0] = char(0xFF);
    one[1] = char(0xFB);
    one[2] = char(0x90);
    one[3] = char(0x00);
    return one.repeated(n);
}

QString run(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed (scripts/setup installs it)";
        return {};
    }
    QProcess p;
    p.start(program, args);
    // Waits up to 60 seconds. A timeout, a crash or a non-zero exit code all count as failure, and
    // the tool's stderr goes into the message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString makeMp3(const QString &dir, const QString &name, const QStringList &lameArgs, double seconds,
                int rate, int channels)
{
    const QString wav = dir + "/" + name + ".wav";
    const QString mp3 = dir + "/" + name;
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                   QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-ac",
                   QString::number(channels), wav});
    run("lame", QStringList{"--quiet"} + lameArgs + QStringList{wav, mp3});
    QFile::remove(wav);
    return mp3;
}

} // namespace mdtest
