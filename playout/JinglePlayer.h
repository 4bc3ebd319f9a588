#pragma once
// Channel 3, the jingles: the click rules of the 18 jingle buttons, the start on the jingle
// device, the 200 ms monitor that runs only while a jingle plays, the end with its play-log line,
// the jingle fader and the pick modes acting on jingles. Widget-free: the buttons come in as
// JingleButtons, the pick modes as JinglePicks, sound through the channel engine's slot 3.
#include <QObject>
#include <QString>
#include <optional>

#include "pages/JinglePage.h"
#include "platform/TColor.h"
#include "playout/ClickGuard.h"
#include "playout/MonitorTimer.h"
#include "settings/Pgglobal.h"

namespace platform
{
class Clock;
class MessageService;
} // namespace platform

namespace playout
{

class ChannelEngine;
class PlayLogWriter;

// The jingle buttons, the jingle fader and the jingle progress bar as channel 3 sees them.
class JingleButtons : public pages::JingleSlotsView
{
public:
    // The Down state: the red-to-yellow face of the jingle on the air.
    virtual void setDown(int n, bool down) = 0;
    // The normal border (black; the pick highlight while a pick mode is on).
    virtual void setBorder(int n, platform::TColor c) = 0;
    virtual void setProgress(int percent) = 0; // pb_jingle
    // trackVolume3 follows the volume; moving it from here does not set the volume again.
    virtual void setFader(int value) = 0;
};

// The pick modes of the main window as far as jingles take part in them.
class JinglePicks
{
public:
    enum class Mode { None, Clear, Colour, Prelisten };
    virtual ~JinglePicks() = default;
    // The first mode that is on, in the order clear, colour, pre-listen.
    virtual Mode mode() const = 0;
    virtual std::optional<platform::TColor> chooseColour(platform::TColor current) = 0;
    // The cue window closes; with a path it opens again and plays it.
    virtual void prelisten(const QString &path) = 0;
    // The pointer takes its default shape again (the mode stays on).
    virtual void restoreCursor() = 0;
};

class JinglePlayer final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 200;

    // settings: read only; state: channel 3's file and jingle, the file to cue (its stream and
    // length are the engine's).
    JinglePlayer(const PgSettings &settings, PgState &state, ChannelEngine &engine, pages::JinglePage &page,
                 JingleButtons &buttons, PlayLogWriter &log, const platform::Clock &clock,
                 platform::MessageService &messages, QObject *parent = nullptr);
    ~JinglePlayer() override;

    void setPicks(JinglePicks *picks) { picks_ = picks; }
    // Runs the monitor on a real 200 ms timer (the program); tests tick it by hand.
    void setRealTimer(bool on);

    // A click on jingle n (AGB1Click).
    void AGB1Click(int n, bool ctrlHeld = false);
    void play_canal3();
    void Timer_jingleTimer();
    bool timerOn() const { return timer_.on(); }
    void OnEndPlayChan_3();
    void trackVolume3Change(int value);
    // The pick highlight of the jingle borders, all but the playing jingle's.
    void marca_jingles(bool ativo);
    // Shutdown: the monitor stops and the jingle's stream is freed.
    void stopAudio();

    bool playing() const; // channel 3 is in the playing state

private:
    void enableTimer(bool on);
    void restoreDownStates();
    void pick(JinglePicks::Mode mode, int n);
    // Channel 3 stops at once: stream stopped and freed, bar 0, monitor off.
    void stopChannel3();
    QString logLine() const; // the line of the jingle on the air, built now
    void writeLog(const QString &line);

    const PgSettings &cfg_;
    PgState &g_;
    ChannelEngine &engine_;
    pages::JinglePage &page_;
    JingleButtons &buttons_;
    PlayLogWriter &log_;
    const platform::Clock &clock_;
    platform::MessageService &messages_;
    JinglePicks *picks_ = nullptr;
    ClickGuard guard_; // a double-click is one click, as on the carts
    MonitorTimer timer_{kTickMs};
    qint64 lastMoveMs_ = 0; // when the position last moved
};

} // namespace playout
