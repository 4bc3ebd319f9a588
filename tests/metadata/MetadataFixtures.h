#pragma once
// Builders for tags and MPEG frames made in code, and the oracle tools the tests call.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

namespace mdtest
{

QByteArray be32(quint32 v);
QByteArray synchsafe(quint32 v);

// One frame: version 2 (3-byte id and size), 3 (plain size), 4 (synchsafe size).
QByteArray frame(int version, const QByteArray &id, const QByteArray &data, quint8 flags1 = 0,
                 quint8 flags2 = 0);
// Text frame in encoding 0 (Windows-1252 bytes as given).
QByteArray textFrame(int version, const QByteArray &id, const QByteArray &text);
// A whole tag around the frames, with padding zero bytes after them.
QByteArray tag(int version, const QByteArray &frames, int padding = 0, quint8 flags = 0);

// n MPEG 1 Layer III frames at 128 kbit/s, 44100 Hz, stereo, each 417 bytes.
QByteArray mpegFrames(int n);

// Runs a tool; fails the test (and returns empty) when it can't start or exits non-zero.
QString run(const QString &program, const QStringList &args);
// Makes a short MP3 with lame from a generated tone; extra lame options as given.
QString makeMp3(const QString &dir, const QString &name, const QStringList &lameArgs, double seconds = 2.0,
                int rate = 44100, int channels = 2);

} // namespace mdtest
