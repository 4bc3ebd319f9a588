// The channel engine's opens: streams opened on the sound engine's workers, their starts, the
// lengths they bring, and the failures found after a click.
#include "playout/ChannelEngine.h"

#include <QFileInfo>
#include <cmath>
#include <string>
#include <utility>

#include "audio/ErrorText.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/MessageService.h"
#include "playout/CartClickRules.h"
#include "playout/ChannelEngineHelpers.h"
#include "playout/PlayLog.h"

namespace playout
{

QString ChannelEngine::cartNamed(int page, int n) const
{
    return QStringLiteral(" (cart %1: %2)").arg(n).arg(deck_.row(page, n).caption);
}

void ChannelEngine::attachAgc(audio::StreamId s)
{
    fxACGhandle_ = audio_.attachDamp(s);
    if (fxACGhandle_ != 0) {
        audio::DampParams p = audio_.damp(fxACGhandle_).value_or(audio::DampParams{});
        p.target = cfg_.agc_target;
        p.quiet = cfg_.agc_quiet;
        p.rate = cfg_.agc_rate;
        p.gain = cfg_.agc_gain;
        p.delay = cfg_.agc_delay;
        audio_.setDamp(fxACGhandle_, p);
    }
}

void ChannelEngine::applyAgc()
{
    for (const HSTREAM s : {g_.stream1, g_.stream2}) {
        if (s == 0)
            continue;
        if (cfg_.cfg_agc)
            attachAgc(s);
        else
            audio_.removeDamp(s);
    }
}

HSTREAM ChannelEngine::AudioOpen(int idx_canal, const QString &Arquivo, int device, bool faz_prescan,
                                 std::function<bool()> prescanIf)
{
    const StreamSlot slot = streamSlot(idx_canal);
    if (idx_canal >= 1 && idx_canal <= 3) {
        QString folder = QFileInfo(Arquivo).path();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QString opening = playlog::openingPiece(clock_.now(), idx_canal);
        const QString local = playlog::localPiece(folder);
        if (idx_canal == 3) {
            ch3_.inicio3 = opening;
            ch3_.local3 = local;
        } else {
            ch(idx_canal).inicio = ch(idx_canal).openPiece = opening;
            ch(idx_canal).local = local;
        }
    }
    // Every stream on its slot's device, by name: no current device to get wrong.
    ensureDevice(audio_, device);
    // A cart's file opens on the engine's worker: the click only posts its start.
    const bool cart = idx_canal == 1 || idx_canal == 2;
    const std::string path = platform::encodePath(Arquivo).toStdString();
    const audio::StreamId s = cart ? audio_.openAsync(device, path, faz_prescan, std::move(prescanIf))
                                   : audio_.open(device, path, faz_prescan);
    if (s == 0) {
        g_.bass_erro = static_cast<int>(audio::System::lastError());
        return 0;
    }
    if (cart && audio_.openState(s) != audio::OpenState::Open)
        audio_.onEvent(s, audio::Event::OpenFailed, relay_.callback());
    if (cart && !audio_.lengthFinal(s))
        audio_.onEvent(s, audio::Event::LengthFinal, relay_.callback());
    if (cfg_.cfg_agc && (idx_canal == 1 || idx_canal == 2))
        attachAgc(s);
    const int duration = static_cast<int>(bytesToMs(audio_.length(s)));
    if (cart) {
        Channel &c = ch(idx_canal);
        // A length still to come (an open, a walk or a count on the worker) is taken by the
        // monitor when it is there; until then the cart's stored length stands.
        c.engineLength = audio_.lengthFinal(s) ? audio_.length(s) : 0;
        c.everStarted = c.preloadDone = c.mixStarted = c.lineOpen = false;
        c.timeNext = c.seqAfter = c.screenNext = 0;
        c.pausedAt = {};
    }
    slot.stream = s;
    slot.dur = duration;
    return s;
}

void ChannelEngine::freeStream(int k)
{
    Channel &c = ch(k);
    opening_[k] = PendingOpen{};
    c.end->watched.store(0);
    if (stream(k) != 0)
        audio_.freeStream(stream(k));
    stream(k) = 0;
    c.sync = c.slideSync = 0;
}

QString PlayResult::text() const
{
    switch (failed) {
    case Failed::Sync:
        return QStringLiteral("lsync%1[%2] %3").arg(channel).arg(code).arg(audio::errorText(code));
    case Failed::Play:
        return QStringLiteral("play%1[%2] %3-").arg(channel).arg(code).arg(audio::errorText(code));
    case Failed::None:
        break;
    }
    return {};
}

PlayResult ChannelEngine::AudioPlay(int k)
{
    Channel &c = ch(k);
    const HSTREAM s = stream(k);
    const bool fade = cfg_.cfg_fade;
    const bool resume = audio_.activity(s) == audio::Activity::Paused;
    const float level = startLevel(k);
    if (!fade)
        audio_.setVolume(s, level);
    else if (!resume)
        audio_.setVolume(s, 0.0f);
    else if (talkLevel_ && audio_.volume(s).value_or(0.0f) > level)
        audio_.setVolume(s, level); // resumed under talk-over: never above the ducked level

    audio_.setLoop(s, c.loop); // repeat loops inside the stream: no gap at the loop point
    // Watched and the flag cleared before the sound starts: a file that ends at once is seen.
    c.end->watched.store(s);
    c.end->fimplay.store(false);
    if (c.sync != 0)
        audio_.removeSync(s, c.sync); // a resume arms it again
    c.sync = audio_.onEvent(s, audio::Event::End, endNotice(c.end));
    if (c.sync == 0) {
        const int code = static_cast<int>(audio::System::lastError());
        freeStream(k);
        return {PlayResult::Failed::Sync, k, code};
    }
    if (!audio_.play(s)) {
        const int code = static_cast<int>(audio::System::lastError());
        freeStream(k);
        return {PlayResult::Failed::Play, k, code};
    }
    if (hooks.started)
        hooks.started(s);
    if (fade && !resume)
        audio_.slideVolume(s, level, fadeLength(k, cfg_.timefadein));
    c.inicio = playlog::withPlayTime(c.inicio, clock_.now(), c.loop);
    c.lineOpen = true;
    c.pausedAt = {};
    if (!c.everStarted) {
        c.everStarted = true;
        head_ = k;
    }
    c.oldpos = -1;
    c.lastMoveMs = clock_.elapsedMs();
    c.calculando = true;
    ch(other(k)).calculando = false;
    enableTimer(k, true);
    return {};
}

PlayResult ChannelEngine::AudioPlay3()
{
    const HSTREAM s = g_.stream3;
    audio_.setVolume(s, ch3_.vol_max3 / 100.0f);
    ch3_.fimplay3->watched.store(s);
    const auto fail = [&](PlayResult::Failed step) {
        const int code = static_cast<int>(audio::System::lastError());
        ch3_.fimplay3->watched.store(0);
        audio_.freeStream(s);
        g_.stream3 = 0;
        return PlayResult{step, 3, code};
    };
    ch3_.fimplay3->fimplay.store(false);
    ch3_.sync_canal3 = audio_.onEvent(s, audio::Event::End, endNotice(ch3_.fimplay3));
    if (ch3_.sync_canal3 == 0)
        return fail(PlayResult::Failed::Sync);
    if (!audio_.play(s))
        return fail(PlayResult::Failed::Play);
    if (hooks.started)
        hooks.started(s);
    ch3_.inicio3 += pages::TimeToStr(clock_.now());
    ch3_.oldpos3 = -1;
    if (hooks.startJingleTimer)
        hooks.startJingleTimer();
    return {};
}

void ChannelEngine::AudioOpenPlay(int k, int page, int indice)
{
    Channel &c = ch(k);
    const CartRow row = deck_.row(page, indice);
    cartCanal(k) = indice;
    c.oldcolor = row.colour; // the cart's own colour, not the focus colour it shows now
    const QString path = row.path();

    if (isScreenFile(path)) {
        startScreen(k, indice, page, row, path);
        return;
    }

    if (AudioOpen(k, path, dev(k), false) == 0) {
        deck_.setPanelColour(page, indice, platform::clBtnFace);
        messages_.notice(QString::fromLatin1(c.twin.openFail) + QString::number(g_.bass_erro) + "] " +
                             audio::errorText(g_.bass_erro, path) + "- opening file: " + path +
                             cartNamed(page, indice),
                         failureOf(page, indice, path));
        return;
    }
    noteOpen(k, path, page, indice, false);
    takeStoredLength(k, row);
    c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(dur(k)));
    c.strip->setElapsed(QStringLiteral("00:00"));
    c.loop = c.repeat;
    showTitle(k, row.caption);
    c.cart = indice;
    c.pagina = page;
    // The file's own length, not the one stored with the cart: a file replaced by a longer one
    // under the same name plays to its end. The page keeps the length it now has.
    storeMeasuredLength(k, page, indice, row);
    c.nextplay = false;
    c.stopRequested = false;
    c.statusfade = false;
    c.strip->setNextVisible(false);
    cor_play(k);
    const PlayResult r = AudioPlay(k);
    if (!r.ok()) {
        messages_.notice(QString::fromLatin1(c.twin.playFail) + r.text() + c.title + cartNamed(page, indice),
                         failureOf(page, indice, path));
        Limpa_display(k);
    }
}

void ChannelEngine::noteOpen(int k, const QString &path, int page, int n, bool cue)
{
    PendingOpen p = openedFor_;
    p.stream = stream(k);
    p.path = path;
    p.page = page;
    p.cart = n;
    p.cue = cue;
    p.headBefore = head_;
    opening_[k] = p;
}

void ChannelEngine::takeStoredLength(int k, const CartRow &row)
{
    if (!audio_.lengthFinal(stream(k)))
        dur(k) = static_cast<int>(std::lround(row.durationMs));
}

void ChannelEngine::openFailed(audio::StreamId s)
{
    int k = 0;
    for (int i = 1; i <= 2; ++i)
        if (s != 0 && stream(i) == s && opening_[i].stream == s)
            k = i;
    if (k == 0)
        return; // freed, or another cart took the channel meanwhile
    Channel &c = ch(k);
    const PendingOpen p = std::exchange(opening_[k], PendingOpen{});
    g_.bass_erro = static_cast<int>(audio_.openError(s));
    // Taken off as a cart that never opened: no log line, not held red, the channel free, and
    // the cart the sequence went on from leads it again.
    const bool started = c.everStarted;
    c.everStarted = c.lineOpen = false;
    if (head_ == k)
        head_ = p.headBefore;
    enableTimer(k, false);
    c.calculando = false;
    freeStream(k);
    Limpa_display(k);
    deck_.setPanelColour(p.page, p.cart, platform::clBtnFace);
    c.nextplay = false;
    c.stopRequested = false;
    c.statusfade = false;
    c.strip->showPressed(ChannelStrip::Button::Eject);
    messages_.notice(QString::fromLatin1(p.cue ? c.twin.cueFail : c.twin.openFail) +
                         QString::number(g_.bass_erro) + "] " + audio::errorText(g_.bass_erro, p.path) +
                         "- opening file: " + p.path + cartNamed(p.page, p.cart),
                     failureOf(p.page, p.cart, p.path));
    if (!auto_)
        return;
    // The sequence passes over it, as over a cart whose open fails at once.
    const int firstFailed = p.firstFailed != 0 ? p.firstFailed : p.cart;
    if (p.by == OpenedBy::Preload && !started) {
        if (head_ == p.from && ch(p.from).cart != 0)
            preloadAfter(p.from, p.cart, firstFailed);
    } else if (p.by == OpenedBy::Sequence) {
        startNext(k, p.cart, p.page, p.tellTime, p.from, firstFailed);
    } else if (p.by == OpenedBy::Preload) {
        startNext(k, p.cart, p.page, true, p.from, firstFailed); // the mix had started it already
    }
}

bool ChannelEngine::takeLength(int k)
{
    Channel &c = ch(k);
    const HSTREAM s = stream(k);
    // Where only the worker tells the exact length (an open, a frame walk or a packet count), it
    // arrives after the start.
    const std::int64_t length = audio_.lengthFinal(s) ? audio_.length(s) : 0;
    if (length == c.engineLength)
        return false;
    const bool taken = c.engineLength >= 0 && length > 0;
    if (taken) {
        dur(k) = static_cast<int>(bytesToMs(length));
        if (c.cart != 0)
            deck_.storeLength(c.pagina, c.cart, dur(k));
        c.durationLabel = pages::DurtoStr(dur(k));
    }
    c.engineLength = length;
    return taken;
}

void ChannelEngine::lengthArrived(audio::StreamId s)
{
    for (int k = 1; k <= 2; ++k) {
        // A playing channel's monitor shows it at its next tick; a cued one shows it now.
        if (s != 0 && stream(k) == s && takeLength(k) && !isPlaying(k))
            ch(k).strip->setRemain(QStringLiteral("-") + pages::DurtoStr(dur(k)));
    }
}

void ChannelEngine::storeMeasuredLength(int k, int page, int n, const CartRow &row)
{
    if (std::lround(row.durationMs) != dur(k))
        deck_.storeLength(page, n, dur(k));
    ch(k).durationLabel = deck_.row(page, n).durationText;
}

bool ChannelEngine::carrega_nextplay(int k, int page)
{
    Channel &c = ch(k);
    // Time carts are skipped while no time folder is set, for one round of the page at most.
    CartRow row = deck_.row(page, cartCanal(k));
    for (int round = 0; row.isTimeCart(); ++round) {
        if (!cfg_.pasta_time.isEmpty() || round >= kCartsPerPage)
            return true;
        cartCanal(k) = playout::proximo_cart(cartCanal(k), slotView(page), cfg_.cfg_stopblank);
        row = deck_.row(page, cartCanal(k));
    }
    const QString path = row.path();
    if (row.file.isEmpty() || isScreenFile(path))
        return true; // video, pictures and empty slots are never cued
    // The VBR check reads the file: the worker that opens it asks.
    std::function<bool()> prescan;
    if (hooks.isVbr)
        prescan = [isVbr = hooks.isVbr, path] { return isVbr(path); };
    if (AudioOpen(k, path, dev(k), false, std::move(prescan)) == 0) {
        messages_.notice(QString::fromLatin1(c.twin.cueFail) + QString::number(g_.bass_erro) + "] " +
                             audio::errorText(g_.bass_erro, path) + "- opening file: " + path +
                             cartNamed(page, cartCanal(k)),
                         failureOf(page, cartCanal(k), path));
        deck_.setPanelColour(page, cartCanal(k), platform::clBtnFace);
        return false;
    }
    noteOpen(k, path, page, cartCanal(k), true);
    takeStoredLength(k, row);
    c.oldcolor = row.colour;
    deck_.setPanelColour(page, cartCanal(k), platform::clYellow);
    deck_.setButtonColour(page, cartCanal(k), platform::clYellow);
    c.strip->setRemain(QStringLiteral("-") + pages::DurtoStr(dur(k)));
    c.strip->setElapsed(QStringLiteral("00:00"));
    c.loop = c.repeat;
    showTitle(k, row.caption);
    AudioSetVol(stream(k), c.volume, dev(k));
    c.strip->showPressed(ChannelStrip::Button::Pause);
    c.inicio = playlog::cued(c.inicio);
    c.cart = cartCanal(k);
    c.pagina = page;
    storeMeasuredLength(k, page, c.cart, row);
    c.mark = CartMark::Cued;
    c.nextplay = true;
    c.stopRequested = false;
    c.statusfade = false;
    c.strip->setNextVisible(true);
    return true;
}

} // namespace playout
