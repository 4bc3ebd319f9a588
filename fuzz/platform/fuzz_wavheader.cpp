// Any bytes as a .wav file: the header reader never crashes or reads past the file, and a
// length it gives is that of the frames the file can hold.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "fuzz/ScratchFolder.h"

#include "platform/WavDuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = scratchFolder() + QStringLiteral("/fuzz_wavheader-%1.wav").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const std::optional<qint64> us = platform::wavDurationUs(path);
    QFile::remove(path);
    if (!us)
        return 0;
    // At least a byte a frame and a frame a second at the slowest: never more than the file's
    // size in seconds (and 0 for a few frames at an absurd rate).
    if (*us < 0 || *us > qint64(size) * 1'000'000)
        std::abort();
    return 0;
}
