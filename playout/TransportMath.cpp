/*
 * Pure arithmetic for the transport strip: the 5-second seek targets, the bar's step and the byte
 * position a click stands for, the hover text and the TALK plan. Nothing here touches a stream.
 * Callers pass in lengths and states and apply the results themselves.
 */
#include "TransportMath.h"

#include <algorithm>

#include "pages/TimeFormats.h"

namespace playout
{

double backTarget(double seconds)
{
    // Example: 3.2 s goes back to 0, and 12 s goes back to 7 s. The result never drops below zero.
    return seconds > 5.0 ? seconds - 5.0 : 0.0;
}
double stepTarget(double seconds)
{
    return seconds + 5.0;
}

std::optional<std::int64_t> barStep(std::int64_t lengthBytes, int barWidth, std::int64_t bytesOf20ms)
{
    if (lengthBytes <= 0 || barWidth <= 0)
        return std::nullopt;
    // Example: 1,000,000 bytes on a 200-pixel bar give 5000 bytes per pixel. For a short stream
    // whose quotient is below bytesOf20ms, the step is raised to that.
    const std::int64_t step = lengthBytes / barWidth;
    return step < bytesOf20ms ? bytesOf20ms : step;
}

std::optional<std::int64_t> barPosition(int x, int barWidth, std::int64_t lengthBytes)
{
    constexpr std::int64_t frame = 4;
    if (lengthBytes < frame || barWidth <= 0)
        return std::nullopt;
    // Positions stay on 4-byte frames, and x is clamped to the bar first. Example: length 1000 and
    // width 100. x 100 gives 1000, which is capped at the last frame, 996. x 37 gives 370, which
    // is rounded down to 368.
    const std::int64_t last = (lengthBytes / frame - 1) * frame;
    const std::int64_t atX = std::clamp<std::int64_t>(x, 0, barWidth) * lengthBytes / barWidth;
    return std::min(atX / frame * frame, last);
}

QString hoverText(std::int64_t ms, std::int64_t dur)
{
    return QStringLiteral("[") + pages::DurtoStr(ms) + QStringLiteral(" -") +
           (ms < dur ? pages::DurtoStr(dur - ms) : QString()) + QStringLiteral("]");
}

TalkPlan talkOver(const TalkInput &in)
{
    TalkPlan p;
    p.vol_final = in.vol_final;
    if (in.on) {
        // Back to full volume, not to the fader positions from before; a fading cart keeps fading.
        if (in.open1 && !in.fading1)
            p.slide1 = 1.0f;
        if (in.open2 && !in.fading2)
            p.slide2 = 1.0f;
        p.on = false;
        return p;
    }
    // A level outside the fader's scale (the settings default -2000 among them) ducks to 30.
    if (p.vol_final < 0 || p.vol_final > 100)
        p.vol_final = 30;
    // When channel 1's fader already sits at the ducked level, ducking to it would change nothing,
    // so 30 is used instead.
    if (in.open1 && !in.fading1 && in.fader1 == p.vol_final)
        p.vol_final = 30;
    // Exactly 100 would not duck at all, so it becomes 30 too.
    if (p.vol_final >= 100)
        p.vol_final = 30;
    if (in.open1 && !in.fading1)
        p.slide1 = p.vol_final / 100.0f;
    if (in.open2 && !in.fading2)
        p.slide2 = p.vol_final / 100.0f;
    p.on = true;
    return p;
}

} // namespace playout
