#pragma once
// The transport strips of both main channels and the mode switches: play, pause, stop, back and
// forward, next, eject, repeat, the title click, the position bar, the faders, MIX1+2 / FADE /
// Play2=Stop1 / AUTO and TALK. One controller for both twins, on top of the channel engine: it
// holds the modes and hands the channels' transport to the engine's commands.
#include <QString>
#include <functional>

struct PgSettings;

namespace playout
{

class ChannelEngine;

// What the controller shows on the switches and TALK; MIX1+2 is its own state and AUTO the
// engine's, the boxes only show them.
class SwitchPanel
{
public:
    virtual ~SwitchPanel() = default;
    virtual void setStopAndPlayChecked(bool on) = 0; // its handler runs (toggled)
    virtual void setStopAndPlayEnabled(bool on) = 0;
    virtual void setTalkOn(bool on) = 0; // the TALK button's look
};

class TransportController
{
public:
    // settings: the MIX1+2, FADE and Play2=Stop1 switches it sets, the TALK slide time it reads.
    // vol_final: the ducked TALK level, kept with the settings (MainSettings).
    TransportController(ChannelEngine &engine, PgSettings &settings, SwitchPanel &switches, int &vol_final);

    // Raised when AUTO changes: the page view shows or hides the finish times (with both
    // channels free it computes them from the page's first cart).
    std::function<void(bool on, bool bothFree)> autoChanged;

    void bt_playClick(int k);
    void bt_pauseClick(int k);
    void bt_stopClick(int k);
    void bt_backClick(int k);
    void bt_stepClick(int k);
    void bt_nextClick(int k);
    void lblfileClick(int k);
    void bt_ejectClick(int k);
    void bt_repeatClick(int k, bool down);
    void trackVolumeChange(int k, int value);
    void trackVolumeMouseUp(int k, int value);
    // A click at x on a bar of the given width; the hover text for a mouse at x.
    void pbPositionMouseDown(int k, int x, int width);
    QString pbPositionHover(int k, int x, int width) const;

    void CHK_MIXClick(bool checked);
    void chk_fadeClick(bool checked);
    void ck_stop_and_playClick(bool checked);
    void CHK_AUTOClick(bool checked);
    void bt_micClick();
    bool talkOn() const { return talk_; }
    bool mixOn() const { return mix_; }
    bool autoOn() const;

    int &vol_final;

private:
    bool holdsCart(int k) const;
    void refreshStopAndPlay();

    ChannelEngine &e_;
    PgSettings &g_;
    SwitchPanel &sw_;
    bool talk_ = false;
    bool mix_ = false;
};

} // namespace playout
