#include "TransportController.h"

#include <cmath>

#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "playout/ChannelEngine.h"
#include "playout/TransportMath.h"

namespace playout
{

TransportController::TransportController(ChannelEngine &engine, PgSettings &settings, SwitchPanel &switches,
                                         int &volFinal)
    : vol_final(volFinal), e_(engine), g_(settings), sw_(switches), mix_(settings.cfg_mix),
      auto_(engine.autoOn())
{
}

bool TransportController::holdsCart(int k) const
{
    return e_.channel(k).cart != 0;
}

void TransportController::bt_playClick(int k)
{
    e_.bt_playClick(k);
}

void TransportController::bt_pauseClick(int k)
{
    if (e_.videoChannel() == k || !holdsCart(k))
        return;
    Channel &c = e_.channel(k);
    if (e_.isPlaying(k)) {
        // Under AUTO the sequence waits here until the cart resumes: its monitor, which alone
        // leads it on, is idle while the cart is paused, and the finish times stand still.
        e_.audio().pause(e_.stream(k));
        c.pausedAt = e_.clock().now();
        e_.cancelFadeOut(k);
        e_.cor_parado(k);
        c.strip->showPressed(ChannelStrip::Button::Pause);
        c.calculando = false;
    } else if (e_.isPaused(k)) {
        if (c.volume < 30)
            e_.AudioSetVol(e_.stream(k), c.vol_max, e_.dev(k));
        const bool started = e_.AudioPlay(k).ok();
        c.nextplay = false;
        if (started)
            e_.cor_play(k);
    }
}

void TransportController::bt_stopClick(int k)
{
    if (e_.videoChannel() == k) {
        e_.stopNow(k); // a video closes, and its channel ends
        return;
    }
    if (!(e_.isPlaying(k) || e_.isPaused(k)))
        return;
    Channel &c = e_.channel(k);
    if (e_.autoOn() && c.everStarted) {
        e_.passOver(k);
        return;
    }
    audio::System &a = e_.audio();
    a.setPosition(e_.stream(k), 0);
    a.pause(e_.stream(k));
    e_.cancelFadeOut(k);
    e_.cor_parado(k);
    c.calculando = false;
    c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(e_.dur(k)));
    c.strip->setElapsed(QStringLiteral("00:00"));
    c.strip->setLevels(0, 0);
    c.strip->setPositionBar(0);
    e_.closeLine(k);
}

void TransportController::seekBy(int k, bool forward)
{
    if (e_.videoChannel() == k || !holdsCart(k))
        return;
    audio::System &a = e_.audio();
    const HSTREAM s = e_.stream(k);
    const double secs = a.toSeconds(s, a.position(s));
    const double target = forward ? stepTarget(secs) : backTarget(secs);
    a.setPosition(s, a.toBytes(s, target));
    // The monitor is left as it is: a cued channel's stays off until the channel starts.
    e_.channel(k).strip->showPressed(ChannelStrip::Button::Play);
}

void TransportController::bt_backClick(int k)
{
    seekBy(k, false);
}
void TransportController::bt_stepClick(int k)
{
    seekBy(k, true);
}

void TransportController::bt_nextClick(int k)
{
    if (holdsCart(k))
        lblfileClick(k);
}

void TransportController::lblfileClick(int k)
{
    if (e_.videoChannel() == k) {
        e_.stopNow(k);
        return;
    }
    if (!e_.isPlaying(k))
        return;
    Channel &c = e_.channel(k);
    if (e_.deck().pageShown() == c.pagina) {
        c.mark = CartMark::None; // fading out: a click on the cart finds it unmarked
        e_.deck().setPanelColour(e_.cartCanal(k), platform::clBtnFace);
    }
    e_.btnStopClick(k);
}

void TransportController::bt_ejectClick(int k)
{
    Channel &c = e_.channel(k);
    if (e_.videoChannel() == k || !holdsCart(k) || c.title == QLatin1String(" "))
        return;
    if (e_.autoOn() && c.everStarted && e_.stream(k) != 0) {
        e_.passOver(k);
        return;
    }
    const HSTREAM s = e_.stream(k);
    if (s != 0) {
        e_.audio().pause(s);
        c.end->watched.store(0);
        e_.audio().freeStream(s);
    }
    e_.stream(k) = 0;
    c.sync = 0;
    e_.finaliza(k);
}

void TransportController::bt_repeatClick(int k, bool down)
{
    e_.setRepeat(k, down);
}

void TransportController::trackVolumeChange(int k, int value)
{
    e_.setVolume(k, value);
}

void TransportController::trackVolumeMouseUp(int /*k*/, int value)
{
    if (talk_) {
        vol_final = value;
        e_.setTalkLevel(vol_final / 100.0f); // the next start comes in where the fader was left
    }
}

void TransportController::pbPositionMouseDown(int k, int x, int width)
{
    if (e_.videoChannel() == k || !holdsCart(k))
        return;
    audio::System &a = e_.audio();
    const HSTREAM s = e_.stream(k);
    Channel &c = e_.channel(k);
    const std::optional<std::int64_t> at = barPosition(x, width, a.length(s));
    if (!at)
        return; // no length to seek in: never an end
    const std::int64_t pos = *at;
    if (!a.setPosition(s, pos)) {
        e_.OnEndPlayChan(k); // the seek failed (at or past the end): the cart is over
        return;
    }
    const std::int64_t ms = static_cast<std::int64_t>(a.toSeconds(s, pos) * 1000.0);
    const int dur = e_.dur(k);
    c.strip->setPositionBar(dur > 0 ? static_cast<int>(std::min<double>(100.0, std::round(ms * 100.0 / dur)))
                                    : 0);
    c.strip->setElapsed(pages::DurtoStr(ms));
    if (ms < dur)
        c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(dur - ms));
    if (e_.autoOn() && e_.deck().pageShown() == c.pagina && !e_.channel(1).calculando &&
        !e_.channel(2).calculando)
        e_.deck().refreshFinishTimes(e_.cartCanal(k), ms);
    c.strip->setLevels(0, 0);
    if (e_.isPlaying(k)) {
        c.strip->showPressed(ChannelStrip::Button::Play);
        c.strip->setNextVisible(false);
        c.nextplay = false;
    }
}

QString TransportController::pbPositionHover(int k, int x, int width) const
{
    if (e_.videoChannel() == k || !holdsCart(k))
        return {};
    const audio::System &a = e_.audio();
    const HSTREAM s = e_.stream(k);
    const std::optional<std::int64_t> at = barPosition(x, width, a.length(s));
    if (!at)
        return {};
    const auto ms = static_cast<std::int64_t>(a.toSeconds(s, *at) * 1000.0);
    return hoverText(ms, e_.dur(k));
}

void TransportController::refreshStopAndPlay()
{
    sw_.setStopAndPlayEnabled(!auto_ && !mix_);
}

void TransportController::CHK_MIXClick(bool checked)
{
    mix_ = checked;
    if (checked) {
        sw_.setStopAndPlayChecked(false);
        sw_.setStopAndPlayEnabled(false);
        g_.cfg_mix = true;
    } else {
        g_.cfg_mix = false;
    }
    for (int k = 1; k <= 2; ++k) {
        if (!holdsCart(k))
            e_.channel(k).strip->setNextVisible(!checked);
    }
    refreshStopAndPlay();
}

void TransportController::chk_fadeClick(bool checked)
{
    g_.cfg_fade = checked;
}

void TransportController::ck_stop_and_playClick(bool checked)
{
    g_.cfg_stop_and_play = checked;
}

void TransportController::CHK_AUTOClick(bool checked)
{
    auto_ = checked;
    e_.setAuto(checked);
    if (checked) {
        sw_.setStopAndPlayChecked(false);
        sw_.setStopAndPlayEnabled(false);
    }
    if (autoChanged)
        autoChanged(checked, !holdsCart(1) && !holdsCart(2));
    refreshStopAndPlay();
}

void TransportController::bt_micClick()
{
    TalkInput in;
    in.on = talk_;
    in.open1 = e_.hasSound(1); // a video's sound is its channel's
    in.open2 = e_.hasSound(2);
    in.fading1 = e_.channel(1).statusfade;
    in.fading2 = e_.channel(2).statusfade;
    in.fader1 = e_.state(1).volume;
    in.vol_final = vol_final;
    const TalkPlan plan = talkOver(in);
    const int fademic = g_.fademic;
    if (plan.slide1)
        e_.slideSound(1, *plan.slide1, fademic);
    if (plan.slide2)
        e_.slideSound(2, *plan.slide2, fademic);
    vol_final = plan.vol_final;
    talk_ = plan.on;
    e_.setTalkLevel(talk_ ? std::optional<float>(vol_final / 100.0f) : std::nullopt);
    sw_.setTalkOn(talk_);
}

} // namespace playout
