// Any bytes as a sound file: the header readers and the MPEG frame walk never crash or read past
// the file, and what they give is possible for a file of that size.
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "audio/FileLength.h"
#include "audio/MpegWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create("fuzz_filelength", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size))
        std::abort();
    if (const auto len = audio::readHeaderLength(fd, true)) {
        if (len->samples < 0 || len->sampleRate <= 0)
            std::abort();
    }
    if (const auto walk = audio::mpeg::walkFile(fd, true)) {
        // The smallest frame is 24 bytes (MPEG 2 Layer III at 8 kbit/s, 24 kHz); a last one may
        // be cut short.
        if (walk->frames < 0 || walk->frames > std::int64_t(size) / 24 + 1 || walk->samples < 0 ||
            std::int64_t(walk->offsets.size()) < walk->frames)
            std::abort();
        for (std::size_t i = 0; i < walk->offsets.size(); ++i)
            if (walk->offsets[i] < 0 || walk->offsets[i] >= std::int64_t(size) ||
                (i > 0 && walk->offsets[i] <= walk->offsets[i - 1]))
                std::abort();
    }
    ::close(fd);
    return 0;
}
