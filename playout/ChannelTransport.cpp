// The channel engine's transport: the operator's pause, stop, seeks, stop by the title, eject
// and the MIX switch, acting on the channels the engine owns.
#include "playout/ChannelEngine.h"

#include <algorithm>
#include <cmath>

#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "playout/TransportMath.h"

namespace playout
{

void ChannelEngine::pauseOrResume(int k)
{
    Channel &c = ch(k);
    if (videoChannel() == k || c.cart == 0)
        return;
    if (isPlaying(k)) {
        // Under AUTO the sequence waits here until the cart resumes: its monitor, which alone
        // leads it on, is idle while the cart is paused, and the finish times stand still.
        audio_.pause(stream(k));
        c.pausedAt = clock_.now();
        cancelFadeOut(k);
        cor_parado(k);
        c.strip->showPressed(ChannelStrip::Button::Pause);
        c.calculando = false;
    } else if (isPaused(k)) {
        if (c.volume < 30)
            AudioSetVol(stream(k), c.vol_max, dev(k));
        const bool started = AudioPlay(k).ok();
        c.nextplay = false;
        if (started)
            cor_play(k);
    }
}

void ChannelEngine::stopAndRewind(int k)
{
    if (videoChannel() == k) {
        stopNow(k); // a video closes, and its channel ends
        return;
    }
    if (!(isPlaying(k) || isPaused(k)))
        return;
    Channel &c = ch(k);
    if (auto_ && c.everStarted) {
        passOver(k);
        return;
    }
    audio_.setPosition(stream(k), 0);
    audio_.pause(stream(k));
    cancelFadeOut(k);
    cor_parado(k);
    c.calculando = false;
    c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(dur(k)));
    c.strip->setElapsed(QStringLiteral("00:00"));
    c.strip->setLevels(0, 0);
    c.strip->setPositionBar(0);
    closeLine(k);
}

void ChannelEngine::seekBy(int k, bool forward)
{
    if (videoChannel() == k || ch(k).cart == 0)
        return;
    const HSTREAM s = stream(k);
    const double secs = audio_.toSeconds(s, audio_.position(s));
    const double target = forward ? stepTarget(secs) : backTarget(secs);
    audio_.setPosition(s, audio_.toBytes(s, target));
    // The monitor is left as it is: a cued channel's stays off until the channel starts.
    ch(k).strip->showPressed(ChannelStrip::Button::Play);
}

void ChannelEngine::seekToBar(int k, int x, int width)
{
    Channel &c = ch(k);
    if (videoChannel() == k || c.cart == 0)
        return;
    const HSTREAM s = stream(k);
    const std::optional<std::int64_t> at = barPosition(x, width, audio_.length(s));
    if (!at)
        return; // no length to seek in: never an end
    const std::int64_t pos = *at;
    if (!audio_.setPosition(s, pos)) {
        OnEndPlayChan(k); // the seek failed (at or past the end): the cart is over
        return;
    }
    const std::int64_t ms = static_cast<std::int64_t>(audio_.toSeconds(s, pos) * 1000.0);
    const int length = dur(k);
    c.strip->setPositionBar(
        length > 0 ? static_cast<int>(std::min<double>(100.0, std::round(ms * 100.0 / length))) : 0);
    c.strip->setElapsed(pages::DurtoStr(ms));
    if (ms < length)
        c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(length - ms));
    if (auto_ && deck_.pageShown() == c.pagina && !ch(1).calculando && !ch(2).calculando)
        deck_.refreshFinishTimes(cartCanal(k), ms);
    c.strip->setLevels(0, 0);
    if (isPlaying(k)) {
        c.strip->showPressed(ChannelStrip::Button::Play);
        c.strip->setNextVisible(false);
        c.nextplay = false;
    }
}

QString ChannelEngine::barHover(int k, int x, int width) const
{
    if (videoChannel() == k || ch(k).cart == 0)
        return {};
    const HSTREAM s = stream(k);
    const std::optional<std::int64_t> at = barPosition(x, width, audio_.length(s));
    if (!at)
        return {};
    const auto ms = static_cast<std::int64_t>(audio_.toSeconds(s, *at) * 1000.0);
    return hoverText(ms, dur(k));
}

void ChannelEngine::stopPlaying(int k)
{
    if (videoChannel() == k) {
        stopNow(k);
        return;
    }
    if (!isPlaying(k))
        return;
    Channel &c = ch(k);
    if (deck_.pageShown() == c.pagina) {
        c.mark = CartMark::None; // fading out: a click on the cart finds it unmarked
        deck_.setPanelColour(c.pagina, cartCanal(k), platform::clBtnFace);
    }
    btnStopClick(k);
}

void ChannelEngine::eject(int k)
{
    Channel &c = ch(k);
    if (videoChannel() == k || c.cart == 0 || c.title == QLatin1String(" "))
        return;
    if (auto_ && c.everStarted && stream(k) != 0) {
        passOver(k);
        return;
    }
    const HSTREAM s = stream(k);
    if (s != 0) {
        audio_.pause(s);
        c.end->watched.store(0);
        audio_.freeStream(s);
    }
    stream(k) = 0;
    c.sync = 0;
    finaliza(k);
}

void ChannelEngine::mixSwitched(bool on)
{
    for (int k = 1; k <= 2; ++k) {
        if (ch(k).cart == 0)
            ch(k).strip->setNextVisible(!on);
    }
}

void ChannelEngine::silence()
{
    for (int k = 1; k <= 2; ++k) {
        if (stream(k) != 0)
            audio_.stop(stream(k));
    }
}

} // namespace playout
