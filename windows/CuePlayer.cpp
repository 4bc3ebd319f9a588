#include "CuePlayer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "audio/ErrorText.h"
#include "pages/TimeFormats.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/TransportMath.h"

namespace windows
{

namespace
{
constexpr int kCueSlot = 4;

// A level of 0..32768 on the 0..100 scale of the meters, rounded.
int meterValue(int level)
{
    return static_cast<int>((100LL * level + 0x4000) / 0x8000);
}
} // namespace

HSTREAM EngineCueHost::AudioOpen(const QString &Arquivo, int device, bool faz_prescan)
{
    return e_.AudioOpen(kCueSlot, Arquivo, device, faz_prescan);
}
void EngineCueHost::AudioSetVol(HSTREAM canal, double volume, int device)
{
    e_.AudioSetVol(canal, volume, device);
}
int EngineCueHost::AudioGetVol(HSTREAM canal, int device) const
{
    return e_.AudioGetVol(canal, device);
}
audio::System &EngineCueHost::audio()
{
    return audio_;
}

CuePlayer::CuePlayer(const PgSettings &settings, PgState &state, CueHost &host, CueView &view,
                     platform::MessageService &messages, QObject *parent)
    : QObject(parent), cfg_(settings), g_(state), host_(host), view_(view), messages_(messages),
      relay_(host.audio())
{
    g_.stream_cue = 0;
    Timer_cue.onTick([this] { Timer_cueTimer(); });
    connect(&relay_, &audio::NoticeRelay::notice, this, [this](quint32 stream, quint32, int event) {
        if (event == static_cast<int>(audio::Event::End))
            cueEnded(stream);
    });
}

CuePlayer::~CuePlayer()
{
    enableTimer(false);
    freeStream();
}

void CuePlayer::setRealTimer(bool on)
{
    Timer_cue.setRealTime(on);
}

void CuePlayer::enableTimer(bool on)
{
    Timer_cue.enable(on);
}

bool CuePlayer::playing(HSTREAM s)
{
    const audio::Activity a = audio().activity(s);
    return s != 0 && (a == audio::Activity::Playing || a == audio::Activity::Stalled);
}

void CuePlayer::freeStream()
{
    // Only the cue's own stream: the device may be a main channel's too.
    if (g_.stream_cue != 0)
        audio().freeStream(g_.stream_cue);
    g_.stream_cue = 0;
    sync_cue_ = 0;
}

void CuePlayer::FormShow()
{
    showing_ = true;
    freeStream(); // never two cue streams, should a caller show the window twice
    view_.setFileName(QFileInfo(g_.arquivo_cue).fileName());
    if (host_.AudioOpen(g_.arquivo_cue, cfg_.dev_cue, true) == 0) {
        enableTimer(false);
        messages_.message(QStringLiteral("Error opening file: ") + g_.arquivo_cue + QStringLiteral(": ") +
                          audio::errorText(g_.bass_erro, g_.arquivo_cue));
        return;
    }
    view_.setFader(100);
    host_.AudioSetVol(g_.stream_cue, 100, cfg_.dev_cue);
    AudioPlayCue();
    view_.showPlayPressed();
}

void CuePlayer::FormClose()
{
    enableTimer(false);
    showing_ = false;
    freeStream();
}

void CuePlayer::AudioPlayCue()
{
    const HSTREAM s = g_.stream_cue;
    if (s == 0)
        return; // no stream: nothing to watch
    // One end notice per stream: a new one only after the last has fired, so the end is
    // handled once however often play is pressed. Watched before it starts: a short file
    // cannot end unseen.
    if (sync_cue_ == 0)
        sync_cue_ = audio().onEvent(s, audio::Event::End, relay_.callback());
    if (!audio().play(s))
        return;
    enableTimer(true);
}

void CuePlayer::bt_play3Click()
{
    AudioPlayCue();
    view_.showPlayPressed();
}

void CuePlayer::bt_pause3Click()
{
    const HSTREAM s = g_.stream_cue;
    if (s == 0)
        return;
    const audio::Activity a = audio().activity(s);
    if (a == audio::Activity::Playing || a == audio::Activity::Stalled) {
        audio().pause(s);
    } else if (a == audio::Activity::Paused) {
        view_.showPlayPressed();
        AudioPlayCue();
    }
}

void CuePlayer::bt_stop3Click()
{
    const HSTREAM s = g_.stream_cue;
    const audio::Activity a = audio().activity(s);
    if (s == 0 || a == audio::Activity::Stopped)
        return;
    audio().setPosition(s, 0);
    audio().pause(s);
    view_.setRemain(pages::DurtoStr(g_.dur_cue));
    view_.setLevels(0, 0);
    view_.setPositionBar(0);
}

void CuePlayer::seekBy(bool forward)
{
    const HSTREAM s = g_.stream_cue;
    if (s == 0)
        return;
    enableTimer(false);
    const double secs = audio().toSeconds(s, audio().position(s));
    const double target = forward ? playout::stepTarget(secs) : playout::backTarget(secs);
    audio().setPosition(s, audio().toBytes(s, target)); // past the end: refused, nothing moves
    view_.showPlayPressed();
    enableTimer(true);
}

void CuePlayer::bt_back3Click()
{
    seekBy(false);
}
void CuePlayer::bt_step3Click()
{
    seekBy(true);
}

void CuePlayer::pbPosition3MouseDown(int x, int barWidth)
{
    const HSTREAM s = g_.stream_cue;
    if (s == 0)
        return;
    enableTimer(false);
    if (const auto step = playout::barStep(audio().length(s), barWidth, audio().toBytes(s, 0.02)))
        audio().setPosition(s, playout::barPosition(x, *step)); // past the end: refused
    view_.showPlayPressed();
    enableTimer(true);
}

void CuePlayer::trackVolume_cueChange(int position)
{
    host_.AudioSetVol(g_.stream_cue, position, cfg_.dev_cue);
}

void CuePlayer::bt_repeat3Click(bool down)
{
    loop_cue = down;
}

void CuePlayer::Timer_cueTimer()
{
    enableTimer(false); // a message box inside the tick cannot run it again
    const HSTREAM s = g_.stream_cue;
    if (playing(s)) {
        // Shown only: writing the rounded value back would move the volume.
        view_.setFader(host_.AudioGetVol(s, cfg_.dev_cue));
        const audio::Level lv = audio().level(s);
        view_.setLevels(meterValue(lv.left), meterValue(lv.right));
        const double secs = audio().toSeconds(s, audio().position(s));
        const qint64 elapsed = secs > 0 ? static_cast<qint64>(secs * 1000.0) : 0;
        const qint64 dur = g_.dur_cue;
        if (elapsed < dur)
            view_.setRemain(pages::DurtoStr(dur - elapsed));
        // A file too short to have a length in ms has nothing to show on the bar.
        view_.setPositionBar(
            dur > 0 ? static_cast<int>(std::min<qint64>(100, std::llround(elapsed * 100.0 / dur))) : 0);
    }
    enableTimer(true);
}

void CuePlayer::cueEnded(HSTREAM s)
{
    if (!showing_ || s == 0 || s != g_.stream_cue)
        return;    // a notice that was on its way while the stream was freed or replaced
    sync_cue_ = 0; // it fired; the next play sets a new one
    audio().setPosition(s, 0);
    if (loop_cue) {
        AudioPlayCue();
        return;
    }
    view_.setPositionBar(0);
    view_.setRemain(QStringLiteral("00:00"));
    audio().pause(s);
}

} // namespace windows
