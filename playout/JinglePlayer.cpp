/*
 * Runs channel 3, the jingles: a button click plays, replaces or stops a jingle through the
 * engine's slot 3, or applies a pick mode to it. The engine starts the monitor through its
 * startJingleTimer hook; each tick asks the engine for the jingle's state, moves fader and
 * progress bar, and ends the jingle when told it ended. g_.jingle_ativo holds the jingle on the
 * air, 0 for none, and decides which button shows down. A jingle that ended or was cut gets its
 * play-log line, built before its stream is stopped.
 */
#include "playout/JinglePlayer.h"

#include "audio/ErrorText.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogWriter.h"

namespace playout
{

namespace
{
constexpr platform::TColor kPickBorder = 0x327EFA;
} // namespace

JinglePlayer::JinglePlayer(const PgSettings &settings, PgState &state, ChannelEngine &engine,
                           pages::JinglePage &page, JingleButtons &buttons, PlayLogWriter &log,
                           const platform::Clock &clock, platform::MessageService &messages, QObject *parent)
    : QObject(parent), cfg_(settings), g_(state), engine_(engine), page_(page), buttons_(buttons), log_(log),
      clock_(clock), messages_(messages), guard_(clock)
{
    // The destructor clears this hook, so the engine cannot start a destroyed player's timer.
    timer_.onTick([this] { Timer_jingleTimer(); });
    engine_.hooks.startJingleTimer = [this] {
        // Reset on each start, so the first tick measures the time without movement from the
        // start.
        lastMoveMs_ = clock_.elapsedMs();
        enableTimer(true);
    };
}

JinglePlayer::~JinglePlayer()
{
    engine_.hooks.startJingleTimer = nullptr;
    stopAudio();
}

void JinglePlayer::setRealTimer(bool on)
{
    timer_.setRealTime(on);
}

void JinglePlayer::enableTimer(bool on)
{
    timer_.enable(on);
}

bool JinglePlayer::playing() const
{
    return engine_.jingle().playing;
}

void JinglePlayer::restoreDownStates()
{
    // A click toggles its button by itself: every button but the active jingle's shows up.
    for (int n = 1; n <= pages::kJingles; ++n)
        if (n != g_.jingle_ativo)
            buttons_.setDown(n, false);
    if (g_.jingle_ativo != 0)
        buttons_.setDown(g_.jingle_ativo, true);
}

void JinglePlayer::AGB1Click(int n, bool ctrlHeld)
{
    if (n < 1 || n > pages::kJingles)
        return;
    // A rejected click only undoes the toggle the button made by itself.
    if (ctrlHeld || !guard_.accept()) {
        restoreDownStates();
        return;
    }
    const JinglePicks::Mode mode = picks_ ? picks_->mode() : JinglePicks::Mode::None;
    // Pick modes act on every jingle but the one on the air; a click on that one falls through to
    // stop it.
    if (n != g_.jingle_ativo && mode != JinglePicks::Mode::None) {
        restoreDownStates();
        pick(mode, n);
        picks_->restoreCursor();
        return;
    }
    if (!page_.playable(n)) {
        restoreDownStates();
        return;
    }
    // No stream loaded: the jingle starts with no log line, since nothing aired before it.
    if (engine_.jingle().stream == 0) {
        g_.jingle_ativo = n;
        restoreDownStates();
        play_canal3();
        return;
    }
    // Whatever was on the air did play: it gets its line whether this click replaces it or
    // stops it.
    const QString line = cfg_.rec_log ? logLine() : QString();
    // Another jingle, or this one not playing: the old one is replaced. The same jingle playing:
    // it is stopped and no button stays down.
    if (!playing() || n != g_.jingle_ativo) {
        stopChannel3();
        g_.jingle_ativo = n;
        restoreDownStates();
        writeLog(line);
        play_canal3();
        return;
    }
    stopChannel3();
    buttons_.setDown(n, false);
    writeLog(line);
    g_.jingle_ativo = 0;
}

void JinglePlayer::pick(JinglePicks::Mode mode, int n)
{
    switch (mode) {
    case JinglePicks::Mode::Clear:
        page_.clearJingle(n);
        break;
    case JinglePicks::Mode::Colour:
        if (const std::optional<platform::TColor> c = picks_->chooseColour(buttons_.faceColour(n)))
            page_.setJingleColour(n, *c);
        break;
    case JinglePicks::Mode::Prelisten:
        g_.arquivo_cue = page_.path(n);
        picks_->prelisten(g_.arquivo_cue);
        break;
    case JinglePicks::Mode::None:
        break;
    }
}

void JinglePlayer::play_canal3()
{
    const int n = g_.jingle_ativo;
    g_.arquivo_canal3 = page_.path(n);
    // A zero from AudioOpen is a failure whose code is in g_.bass_erro; the button comes up and no
    // jingle is active.
    if (engine_.AudioOpen(3, g_.arquivo_canal3, cfg_.dev_canal3, false) == 0) {
        messages_.notice(QStringLiteral("E5179[%1] %3- opening file[%2]: ")
                                 .arg(g_.bass_erro)
                                 .arg(n)
                                 .arg(audio::errorText(g_.bass_erro, g_.arquivo_canal3)) +
                             g_.arquivo_canal3,
                         QStringLiteral("jingle %1 %2").arg(n).arg(g_.arquivo_canal3));
        buttons_.setDown(n, false);
        g_.jingle_ativo = 0;
        return;
    }
    const PlayResult r = engine_.AudioPlay3();
    if (!r.ok()) {
        messages_.notice(QStringLiteral("E5188- ") + r.text() + g_.arquivo_canal3,
                         QStringLiteral("jingle %1 %2").arg(n).arg(g_.arquivo_canal3));
        buttons_.setDown(n, false);
        g_.jingle_ativo = 0;
    }
}

void JinglePlayer::stopChannel3()
{
    // The monitor stops with the stream: no tick may read a freed stream.
    enableTimer(false);
    engine_.stopJingle();
    buttons_.setProgress(0);
}

void JinglePlayer::Timer_jingleTimer()
{
    // Re-enabled at the end only for a paused or shown jingle; an ended or gone one leaves the
    // monitor off.
    enableTimer(false); // a message box inside the tick cannot run it again
    const qint64 now = clock_.elapsedMs();
    // The engine gets the time since the position last moved, measured from lastMoveMs_.
    const ChannelEngine::JingleTick t = engine_.watchJingle(now - lastMoveMs_);
    using Step = ChannelEngine::JingleTick::Step;
    switch (t.step) {
    case Step::Ended:
        OnEndPlayChan_3();
        return;
    case Step::Gone:
        return; // nothing on the air: the monitor has nothing to watch
    case Step::Paused:
        break;
    case Step::Shown:
        buttons_.setFader(t.fader);
        buttons_.setProgress(t.progress);
        if (t.moved)
            lastMoveMs_ = now;
        break;
    }
    enableTimer(true);
}

QString JinglePlayer::logLine() const
{
    const ChannelEngine::JingleState j = engine_.jingle();
    return playlog::jingleFinish(j.inicio3, clock_.now(), page_.label(g_.jingle_ativo), j.local3);
}

void JinglePlayer::writeLog(const QString &line)
{
    if (cfg_.rec_log && !line.isEmpty())
        log_.grava_log(cfg_.pasta_logs, line);
}

void JinglePlayer::OnEndPlayChan_3()
{
    enableTimer(false);
    // The line is built before the stop, as in AGB1Click, while the engine still reports the
    // jingle.
    const QString line = cfg_.rec_log ? logLine() : QString();
    stopChannel3();
    if (g_.jingle_ativo != 0)
        buttons_.setDown(g_.jingle_ativo, false);
    g_.jingle_ativo = 0;
    writeLog(line);
}

void JinglePlayer::trackVolume3Change(int value)
{
    // The value goes to whichever stream the engine holds for channel 3 now.
    engine_.AudioSetVol(engine_.jingle().stream, value, cfg_.dev_canal3);
}

void JinglePlayer::marca_jingles(bool ativo)
{
    for (int n = 1; n <= pages::kJingles; ++n) {
        // Turning marks on skips the active jingle; turning them off gives every border its black
        // back.
        if (ativo && n == g_.jingle_ativo)
            continue;
        buttons_.setBorder(n, ativo ? kPickBorder : platform::clBlack);
    }
}

void JinglePlayer::stopAudio()
{
    enableTimer(false);
    engine_.stopJingle();
}

} // namespace playout
