// The channel engine's monitors and ends: the 50 ms tick over the pure ChannelMonitor, fades, the
// end of play and its continuation.
#include "playout/ChannelEngine.h"

#include <algorithm>

#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/CartClickRules.h"
#include "playout/ChannelEngineHelpers.h"
#include "playout/ChannelMonitor.h"

namespace playout
{

int ChannelEngine::fadeLength(int k, int ms) const
{
    // A fade takes at most a third of the cart, so a short cart still reaches its level.
    return dur(k) > 0 ? std::min(ms, dur(k) / 3) : ms;
}

void ChannelEngine::startFadeOut(int k)
{
    Channel &c = ch(k);
    const HSTREAM s = stream(k);
    // The stream's own end notice stays armed: a file that ends before the slide is taken then.
    if (c.slideSync != 0)
        audio_.removeSync(s, c.slideSync);
    c.end->watched.store(s);
    c.slideSync = audio_.onEvent(s, audio::Event::SlideEnd, endNotice(c.end));
    c.statusfade = true;
    // Never longer than what is left of the file: a late fade ends with it.
    int ms = fadeLength(k, cfg_.timefadeout);
    const std::int64_t left = dur(k) - bytesToMs(audio_.position(s));
    if (left > 0 && left < ms)
        ms = static_cast<int>(left);
    audio_.slideVolume(s, 0.0f, ms);
}

void ChannelEngine::fillSequenceView(int k, MonitorSnapshot &snap) const
{
    const Channel &c = ch(k);
    const int o = other(k);
    // A video's time is the player's: since its start.
    snap.ms = c.video ? clock_.elapsedMs() - c.videoStartMs : bytesToMs(audio_.position(stream(k)));
    snap.dur = dur(k);
    snap.loop = c.loop;
    snap.autoOn = auto_;
    snap.mixOn = cfg_.cfg_mix;
    snap.fadeOn = cfg_.cfg_fade;
    snap.fading = c.statusfade;
    snap.timeMix = cfg_.time_mix;
    snap.timeFadeOut = cfg_.timefadeout;
    snap.otherHasCart = ch(o).cart != 0;
    snap.otherCued = freshCue(o);
    // A time cart or a video or picture next: started at the mix point without a cue.
    snap.timeNext = c.timeNext != 0 || c.screenNext != 0;
    snap.isHead = head_ == k;
    snap.preloadDone = c.preloadDone;
    snap.mixStarted = c.mixStarted;
}

void ChannelEngine::tick(int k)
{
    Channel &c = ch(k);
    enableTimer(k, false); // a message box inside the tick cannot run it again

    const HSTREAM s = stream(k);
    if (s != 0 && audio_.openState(s) != audio::OpenState::Open) {
        // The file is still opening (or its failure is on its way here): nothing to watch yet.
        c.lastMoveMs = clock_.elapsedMs();
        enableTimer(k, true);
        return;
    }
    MonitorSnapshot snap;
    snap.endFlag = c.end->fimplay.load();
    snap.loop = c.loop;
    snap.stopRequested = c.stopRequested;
    if (g_.estado_video == VideoState::None)
        snap.video = VideoView::None;
    else if (c.video && g_.estado_video == c.twin.videoPlaying)
        snap.video = VideoView::OwnPlaying;
    else if (c.video && g_.estado_video == c.twin.videoEnded)
        snap.video = VideoView::OwnEnded;
    else
        snap.video = VideoView::OtherInHand;
    const audio::Activity a = audio_.activity(s);
    snap.paused = a == audio::Activity::Paused;
    snap.playing = a == audio::Activity::Playing;
    snap.pos = audio_.position(s);
    snap.oldPos = c.oldpos;
    const qint64 now = clock_.elapsedMs();
    if (snap.pos != c.oldpos || !snap.playing)
        c.lastMoveMs = now;
    snap.frozenMs = now - c.lastMoveMs;
    takeLength(k);
    fillSequenceView(k, snap);
    snap.channelPageShown = deck_.pageShown() == c.pagina;
    snap.drivesFinishTimes = c.calculando;
    snap.finishTick = c.conta50ms;

    const MonitorDecision d = decideMonitorTick(snap);
    switch (d.step) {
    case MonitorStep::RestartLoop: {
        audio_.setPosition(s, 0);
        c.statusfade = false; // the slide is over: the next pass may fade again
        const PlayResult r = AudioPlay(k);
        c.end->fimplay.store(false);
        if (!r.ok())
            messages_.notice(QString::fromLatin1(c.twin.loopFail) + r.text() + c.title,
                             failureOf(c.pagina, c.cart, deck_.row(c.pagina, c.cart).path()));
        return;
    }
    case MonitorStep::EndOfPlay:
        for (const audio::SyncId id : {c.sync, c.slideSync})
            if (id != 0)
                audio_.removeSync(s, id);
        c.sync = c.slideSync = 0;
        c.statusfade = false;
        c.end->fimplay.store(false);
        OnEndPlayChan(k);
        return;
    case MonitorStep::VideoEnded:
        g_.estado_video = VideoState::None;
        OnEndPlayChan(k);
        return;
    case MonitorStep::Idle:
        c.conta50ms = d.finishTick; // a video's finish times go on ticking
        if (d.refreshFinishTimes)
            deck_.refreshFinishTimes(cartCanal(k), snap.ms);
        enableTimer(k, true);
        return;
    case MonitorStep::Monitor:
        break;
    }

    showVolume(k, AudioGetVol(s, dev(k)));
    const audio::Level lv = audio_.level(s);
    c.strip->setLevels(static_cast<int>(100LL * lv.left / 32768), static_cast<int>(100LL * lv.right / 32768));
    c.strip->setElapsed(pages::DurtoStr(snap.ms));
    c.strip->setPositionBar(d.positionBar);
    if (d.showRemain)
        c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(d.remainMs));
    c.conta50ms = d.finishTick;
    if (d.refreshFinishTimes)
        deck_.refreshFinishTimes(cartCanal(k), snap.ms);
    if (d.startFadeOut)
        startFadeOut(k);
    followSequence(k, d.preloadOther, d.startOther);
    if (d.stalled)
        c.end->fimplay.store(true);
    c.oldpos = d.oldPos;
    enableTimer(k, true);
}

void ChannelEngine::OnEndPlayChan(int k)
{
    Channel &c = ch(k);
    const int o = other(k);
    Channel &oc = ch(o);
    closeOwnVideo(k);
    enableTimer(k, false);
    c.calculando = false;
    if (!oc.end->fimplay.load())
        oc.calculando = true;

    if (stream(k) != 0)
        audio_.stop(stream(k));
    freeStream(k);
    c.strip->showPressed(ChannelStrip::Button::Eject);

    // What follows works on the page the ended cart came from, shown or not.
    const int page = c.pagina != 0 ? c.pagina : deck_.pageShown();
    c.strip->setPositionBar(0);
    // The line is built now (the title still shows the cart) and written after the
    // continuation, so a slow or failing log never delays the next cart.
    // A cued cart that never played has not aired: no line.
    const bool logOn = cfg_.rec_log && c.lineOpen;
    const QString line = logOn ? finishLine(k, c.title) : QString();
    c.lineOpen = false;
    const bool wasHead = head_ == k;
    const int after = sequenceAfter(k);
    Limpa_display(k);
    c.stopRequested = false;
    c.statusfade = false;

    const bool stopAndPlay = cfg_.cfg_stop_and_play;
    if (oc.nextplay && (auto_ || stopAndPlay)) {
        paintCart(o, CartMark::Playing);
        oc.strip->setNextVisible(false);
        AudioSetVol(stream(o), oc.vol_max, dev(o));
        const PlayResult r = AudioPlay(o);
        if (r.ok()) {
            oc.strip->showPressed(ChannelStrip::Button::Play);
            oc.nextplay = false;
        } else {
            messages_.notice(QString::fromLatin1(c.twin.takeoverFail) + r.text() + oc.title,
                             failureOf(oc.pagina, oc.cart, deck_.row(oc.pagina, oc.cart).path()));
        }
    } else if (auto_ && wasHead) {
        // The next cart goes to the other channel, or back to this one while the other still
        // plays the tail of the cart before (a cart shorter than the mix time was mixed in).
        const int to = oc.cart == 0 ? o : k;
        startNext(to, after, page, true, k);
    } else if (auto_ && timeStep_ == TimeStep::Waiting) {
        // The announcement ended while both channels were busy: this one is free now.
        timeStep_ = TimeStep::None;
        startNext(k, afterTime_, afterTimePage_, false, k);
    } else if (auto_) {
        // A tail ended: the cart that started last may now pre-load and start the next one
        // on this channel, at this tick whichever channel ticks first.
        if (head_ == o && isPlaying(o)) {
            MonitorSnapshot snap;
            fillSequenceView(o, snap);
            const SequenceDecision q = decideSequence(snap);
            followSequence(o, q.preloadOther, q.startOther);
        }
    } else if (c.twin.parksCursor) {
        const int ended = cartCanal(k);
        if (ended < kCartsPerPage && !stop_manual1_ && deck_.cursorOnCart(page, ended)) {
            const int target = parkingTarget(ended, slotView(page));
            cartCanal(k) = target;
            deck_.parkCursorOn(page, target);
        }
        stop_manual1_ = false;
    }

    if (logOn)
        writeLog(line);
}

void ChannelEngine::btnStopClick(int k)
{
    if (k == 1)
        stop_manual1_ = true;
    ch(k).stopRequested = true;
    if (!cfg_.cfg_fade)
        OnEndPlayChan(k);
    else
        fade_canal(k);
}

void ChannelEngine::finaliza(int k)
{
    Channel &c = ch(k);
    closeOwnVideo(k);
    // Built while the title still shows the cart; an ejected NEXT cart never aired.
    const QString line = cfg_.rec_log && c.lineOpen ? finishLine(k, c.title) : QString();
    c.lineOpen = false;
    Limpa_display(k);
    enableTimer(k, false);
    c.calculando = false;
    if (!ch(other(k)).end->fimplay.load())
        ch(other(k)).calculando = true;
    if (!line.isEmpty())
        writeLog(line);
    c.cart = 0;
    c.pagina = 0;
    c.nextplay = false;
    c.statusfade = false;
    c.stopRequested = false;
    c.strip->showPressed(ChannelStrip::Button::Eject);
    // The cart that started last is gone: the sequence goes on after the other channel's cart,
    // as it would had this one never started.
    if (head_ == k && ch(other(k)).cart != 0)
        head_ = other(k);
}

void ChannelEngine::fade_canal(int k)
{
    Channel &c = ch(k);
    if (videoChannel() == k) {
        stopNow(k); // a video has no fade: it closes at once
        return;
    }
    if (!isPlaying(k) || c.statusfade)
        return;
    if (k == 2 && c.cart == 0)
        return;
    c.stopRequested = true;
    startFadeOut(k);
    inicia_prox_canal(other(k));
}

void ChannelEngine::cancelFadeOut(int k)
{
    Channel &c = ch(k);
    const HSTREAM s = stream(k);
    if (!c.statusfade || s == 0 || c.end->fimplay.load())
        return; // no fade, or it has already ended the cart
    if (c.slideSync != 0)
        audio_.removeSync(s, c.slideSync);
    c.slideSync = 0;
    // A slide of no time to where the volume is now replaces the fade; its end reaches no one.
    const float v = audio_.volume(s).value_or(0.0f);
    audio_.slideVolume(s, v, 0);
    c.statusfade = false;
    c.stopRequested = false;
    if (k == 1)
        stop_manual1_ = false;
    showVolume(k, AudioGetVol(s, dev(k)));
}

void ChannelEngine::stopNow(int k)
{
    if (k == 1)
        stop_manual1_ = true;
    ch(k).stopRequested = true;
    OnEndPlayChan(k);
}

} // namespace playout
