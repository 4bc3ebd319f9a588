#pragma once
// Small helpers the channel engine's files share.
#include <QString>
#include <cstdint>

#include "audio/System.h"
#include "platform/MediaKinds.h"

namespace playout
{

// Whole milliseconds of a byte count, cut off. In integers: through seconds in floating point,
// 1150 ms of bytes came back as 1149 and a rule due at a tick waited for the next one.
inline std::int64_t bytesToMs(std::int64_t bytes)
{
    constexpr std::int64_t bytesPerSecond = std::int64_t{audio::kRate} * audio::kBytesPerFrame;
    return bytes > 0 ? bytes * 1000 / bytesPerSecond : 0;
}

// The further outputs start when a channel first uses one, so no output is held open that no
// channel plays on; one that cannot start fails the opening with its code, as at start-up.
inline void ensureDevice(audio::System &audio, int device)
{
    if (device >= 2 && !audio.isInitialized(device) && audio.deviceInfo(device).has_value())
        audio.init(device);
}

inline bool isScreenFile(const QString &path)
{
    return mediakinds::inList(mediakinds::extensionOf(path),
                              QString::fromLatin1(mediakinds::kVideoExtensions));
}

inline bool isPictureFile(const QString &path)
{
    return mediakinds::inList(mediakinds::extensionOf(path),
                              QString::fromLatin1(mediakinds::kPictureExtensions));
}

// What a failure is about: one box per cart and file, however often it fails.
inline QString failureOf(int page, int n, const QString &path)
{
    return QStringLiteral("cart %1/%2 %3").arg(page).arg(n).arg(path);
}

} // namespace playout
