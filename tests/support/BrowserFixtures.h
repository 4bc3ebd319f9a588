#pragma once
// Small media files the browser tests make themselves.
#include <QByteArray>

#include "support/PcmWav.h"

namespace
{

// A 44.1 kHz mono 16-bit WAV of the given length.
QByteArray wav(int ms)
{
    const int frames = int(44100LL * ms / 1000);
    return zvtest::pcmWav(QByteArray(frames * 2, '\0'), 1, 44100);
}

} // namespace
