#pragma once
// The one builder of the 16-bit PCM WAV files tests and benchmarks make for themselves.
// Header-only and Qt-only, so benchmark programs can use it without the test runner.
#include <QByteArray>
#include <QtEndian>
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

} // namespace zvtest
