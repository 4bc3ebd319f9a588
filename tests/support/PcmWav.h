#pragma once
// The one builder of the 16-bit PCM WAV files tests and benchmarks make for themselves.
// Header-only and Qt-only, so benchmark programs can use it without the test runner.
#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <cstdint>

namespace zvtest
{

// A canonical 44-byte RIFF header followed by `samples`: interleaved little-endian 16-bit
// samples of `channels` channels. `formatTag` 1 is PCM; tests of odd files pass others.
inline QByteArray pcmWav(const QByteArray &samples, int channels, int rate, int formatTag = 1)
{
    auto put32 = [](QByteArray &b, std::uint32_t v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto put16 = [](QByteArray &b, std::uint16_t v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
    QByteArray b("RIFF");
    put32(b, static_cast<std::uint32_t>(36 + samples.size()));
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, static_cast<std::uint16_t>(formatTag));
    put16(b, static_cast<std::uint16_t>(channels));
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate) * blockAlign);
    put16(b, blockAlign);
    put16(b, 16);
    b.append("data");
    put32(b, static_cast<std::uint32_t>(samples.size()));
    return b + samples;
}

// One 16-bit sample appended little-endian.
inline void appendSample(QByteArray &b, std::int16_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

// A stereo 16-bit 44100 Hz WAV of a sine: ms milliseconds of freq Hz at amplitude (0..1 of full
// scale).
inline QByteArray sineWav(int ms, double amplitude = 0.5, double freq = 440.0)
{
    const int frames = static_cast<int>(44100LL * ms / 1000);
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto v =
            static_cast<qint16>(std::lround(32767.0 * amplitude * std::sin(2 * M_PI * freq * i / 44100.0)));
        appendSample(data, v);
        appendSample(data, v);
    }
    return pcmWav(data, 2, 44100);
}

} // namespace zvtest
