#include "FuzzFile.h"
#include "metadata/MPEGaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    metadata::TMPEGaudio mpeg;
    mpeg.ReadFromFile(file.put(data, size));
    // Every derived property is computed from the fields, so touch them all.
    volatile double d = mpeg.Duration();
    volatile int n = mpeg.BitRate() + mpeg.SampleRate() + mpeg.Frames() + mpeg.EncoderID() + mpeg.Valid();
    (void)d;
    (void)n;
    const QString names =
        mpeg.Version() + mpeg.Layer() + mpeg.ChannelMode() + mpeg.Emphasis() + mpeg.Encoder();
    if (names.isEmpty())
        std::abort();
    return 0;
}
