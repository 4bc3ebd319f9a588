#pragma once
// The cue window's behaviour: one file pre-listened on the cue device, apart from the programme
// channels and never logged: play, pause, stop, 5 s back and forward, seeking on the bar, repeat,
// volume, the 50 ms display tick and the end of the file. Widget-free: the window is reached
// through CueView, the main window's channel engine through CueHost.
#include <QObject>
#include <QString>

#include "audio/NoticeRelay.h"
#include "audio/System.h"
#include "playout/MonitorTimer.h"
#include "settings/Pgglobal.h"

namespace platform
{
class MessageService;
}
namespace playout
{
class ChannelEngine;
}

namespace windows
{

// What the cue window needs of the main window: the open and volume routines of the channel
// engine for the cue slot, and the sound engine they work on.
class CueHost
{
public:
    virtual ~CueHost() = default;
    // Opens Arquivo on device, not playing, into stream_cue and dur_cue; 0 on failure.
    virtual HSTREAM AudioOpen(const QString &Arquivo, int device, bool faz_prescan) = 0;
    virtual void AudioSetVol(HSTREAM canal, double volume, int device) = 0; // volume 0..100
    virtual int AudioGetVol(HSTREAM canal, int device) const = 0;           // 0..100
    virtual audio::System &audio() = 0;
};

// The host over the main window's channel engine (its slot 4) and the sound engine it plays on.
class EngineCueHost final : public CueHost
{
public:
    EngineCueHost(playout::ChannelEngine &engine, audio::System &audio) : e_(engine), audio_(audio) {}
    HSTREAM AudioOpen(const QString &Arquivo, int device, bool faz_prescan) override;
    void AudioSetVol(HSTREAM canal, double volume, int device) override;
    int AudioGetVol(HSTREAM canal, int device) const override;
    audio::System &audio() override;

private:
    playout::ChannelEngine &e_;
    audio::System &audio_;
};

class CueView
{
public:
    virtual ~CueView() = default;
    virtual void setFileName(const QString &name) = 0; // lblfile3
    virtual void setRemain(const QString &text) = 0;   // lblPosition3
    virtual void setLevels(int left, int right) = 0;   // VrIndicator31, VrIndicator32
    virtual void setPositionBar(int percent) = 0;      // pbPosition3
    virtual void setFader(int value) = 0;              // trackVolume_cue, without its change handler
    virtual void showPlayPressed() = 0;                // bt_play3 down in its group
};

class CuePlayer final : public QObject
{
    Q_OBJECT
public:
    // FormCreate.
    CuePlayer(const PgSettings &settings, PgState &state, CueHost &host, CueView &view,
              platform::MessageService &messages, QObject *parent = nullptr);
    // FormDestroy: frees the cue stream. The devices are left to the main window, which may
    // share one with a channel.
    ~CuePlayer() override;

    // Runs Timer_cue on a real 50 ms timer (the program); tests tick it by hand.
    void setRealTimer(bool on);
    bool timerOn() const { return Timer_cue.on(); }

    void FormShow();  // opens and plays arquivo_cue
    void FormClose(); // stops and frees the stream
    bool showing() const { return showing_; }

    void AudioPlayCue();
    void bt_play3Click();
    void bt_pause3Click();
    void bt_stop3Click();
    void bt_back3Click();
    void bt_step3Click();
    void pbPosition3MouseDown(int x, int barWidth);
    void trackVolume_cueChange(int position); // the operator moved the fader
    void bt_repeat3Click(bool down);
    void Timer_cueTimer();
    // The end notice of stream s, on the GUI thread; one for a stream that is no longer the cue's,
    // or reaching a closed window, does nothing.
    void cueEnded(HSTREAM s);

    bool loop_cue = false;
    // The end notice the stream holds, 0 while none is set (it fires once).
    audio::SyncId sync_cue() const { return sync_cue_; }

private:
    audio::System &audio() { return host_.audio(); }
    bool playing(HSTREAM s);
    void enableTimer(bool on);
    void seekBy(bool forward);
    void freeStream();

    const PgSettings &cfg_;
    PgState &g_;
    CueHost &host_;
    CueView &view_;
    platform::MessageService &messages_;
    audio::NoticeRelay relay_;
    playout::MonitorTimer Timer_cue{50};
    bool showing_ = false;
    audio::SyncId sync_cue_ = 0;
};

} // namespace windows
