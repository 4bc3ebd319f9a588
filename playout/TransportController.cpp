/*
 * Maps the transport strip's buttons, position bar and faders for channels k = 1 and 2 onto
 * ChannelEngine commands, and keeps the MIX1+2 and TALK modes itself. MIX1+2, FADE and Play2=Stop1
 * are written into the shared settings. AUTO lives in the engine, and the Play2=Stop1 box is
 * enabled only while neither AUTO nor MIX is on. TALK builds a TalkInput from the engine's channel
 * state, lets talkOver plan the volume slides, and stores the ducked level in the caller-owned
 * vol_final.
 */
#include "TransportController.h"

#include <optional>

#include "playout/ChannelEngine.h"
#include "playout/TransportMath.h"

namespace playout
{

TransportController::TransportController(ChannelEngine &engine, PgSettings &settings, SwitchPanel &switches,
                                         int &volFinal)
    : vol_final(volFinal), e_(engine), g_(settings), sw_(switches), mix_(settings.cfg_mix)
{
}

bool TransportController::autoOn() const
{
    return e_.autoOn();
}

bool TransportController::holdsCart(int k) const
{
    return e_.state(k).cart != 0;
}

void TransportController::bt_playClick(int k)
{
    e_.bt_playClick(k);
}

void TransportController::bt_pauseClick(int k)
{
    e_.pauseOrResume(k);
}

void TransportController::bt_stopClick(int k)
{
    e_.stopAndRewind(k);
}

void TransportController::bt_backClick(int k)
{
    e_.seekBy(k, false);
}
void TransportController::bt_stepClick(int k)
{
    e_.seekBy(k, true);
}

void TransportController::bt_nextClick(int k)
{
    // Next does nothing on an empty channel. Otherwise it acts like a click on the title, which
    // stops the channel.
    if (holdsCart(k))
        lblfileClick(k);
}

void TransportController::lblfileClick(int k)
{
    e_.stopPlaying(k);
}

void TransportController::bt_ejectClick(int k)
{
    e_.eject(k);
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
    // Releasing the fader sets the ducked level only while TALK is on. For example, a release at
    // 45 makes vol_final 45 and the talk level 0.45. With TALK off the fader acts only through
    // trackVolumeChange.
    if (talk_) {
        vol_final = value;
        e_.setTalkLevel(vol_final / 100.0f); // the next start comes in where the fader was left
    }
}

void TransportController::pbPositionMouseDown(int k, int x, int width)
{
    e_.seekToBar(k, x, width);
}

QString TransportController::pbPositionHover(int k, int x, int width) const
{
    return e_.barHover(k, x, width);
}

void TransportController::refreshStopAndPlay()
{
    sw_.setStopAndPlayEnabled(!e_.autoOn() && !mix_);
}

void TransportController::CHK_MIXClick(bool checked)
{
    mix_ = checked;
    if (checked) {
        // MIX and Play2=Stop1 exclude each other. The box is unchecked, which runs its toggled
        // handler, and is then locked.
        sw_.setStopAndPlayChecked(false);
        sw_.setStopAndPlayEnabled(false);
        g_.cfg_mix = true;
    } else {
        g_.cfg_mix = false;
    }
    // The engine hears of the change after the setting is stored. refreshStopAndPlay then unlocks
    // the box only if AUTO is off as well.
    e_.mixSwitched(checked);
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
    in.fading1 = e_.state(1).statusfade;
    in.fading2 = e_.state(2).statusfade;
    in.fader1 = e_.state(1).volume;
    in.vol_final = vol_final;
    // Example: TALK off, vol_final 30, channel 1 open, not fading, fader at 80. Channel 1 slides
    // to 0.30 over fademic ms, TALK turns on and the talk level becomes 0.3. Turning TALK off
    // clears the talk level with nullopt.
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
