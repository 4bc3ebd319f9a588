#pragma once
// Small media files the browser tests make themselves.
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace {

// A 44.1 kHz mono 16-bit WAV of the given length.
QByteArray wav(int ms)
{
    const quint32 frames = quint32(44100LL * ms / 1000);
    const quint32 data = frames * 2;
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + data);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << data;
    b.append(QByteArray(int(data), '\0'));
    return b;
}

} // namespace
