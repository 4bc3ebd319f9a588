#include "ChannelEngine.h"
#include "platform/FileNames.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/MediaKinds.h"
#include "platform/MessageService.h"
#include "playout/CartClickRules.h"
#include "playout/ChannelMonitor.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogWriter.h"

namespace playout
{

using platform::TColor;

bool InicializaDevices(audio::System &audio, platform::MessageService &messages)
{
    audio.init(0); // no sound: streams routed there advance in real time
    if (!audio.isInitialized(1) && !audio.init(1)) {
        messages.message(QStringLiteral("Can't initialize device"));
        return false;
    }
    return true;
}

// Whole milliseconds of a byte count, cut off. In integers: through seconds in floating point,
// 1150 ms of bytes came back as 1149 and a rule due at a tick waited for the next one.
static std::int64_t bytesToMs(std::int64_t bytes)
{
    constexpr std::int64_t bytesPerSecond = std::int64_t{audio::kRate} * audio::kBytesPerFrame;
    return bytes > 0 ? bytes * 1000 / bytesPerSecond : 0;
}

// The further outputs start when a channel first uses one, so no output is held open that no
// channel plays on; one that cannot start fails the opening with its code, as at start-up.
static void ensureDevice(audio::System &audio, int device)
{
    if (device >= 2 && !audio.isInitialized(device) && audio.deviceInfo(device).has_value())
        audio.init(device);
}

static bool isScreenFile(const QString &path)
{
    return mediakinds::inList(mediakinds::extensionOf(path),
                              QString::fromLatin1(mediakinds::kVideoExtensions));
}

static bool isPictureFile(const QString &path)
{
    return mediakinds::inList(mediakinds::extensionOf(path),
                              QString::fromLatin1(mediakinds::kPictureExtensions));
}

// The click rules over the engine's channels.
class ChannelEngine::ClickTarget final : public CartClickTarget
{
public:
    explicit ClickTarget(ChannelEngine &e) : e_(e) {}
    bool cartEmpty(int n) const override { return e_.deck_.row(e_.deck_.pageShown(), n).empty(); }
    bool isTimeCart(int n) const override { return e_.deck_.row(e_.deck_.pageShown(), n).isTimeCart(); }
    CartMark mark(int n) const override { return e_.mark(e_.deck_.pageShown(), n); }
    int pageShown() const override { return e_.deck_.pageShown(); }
    bool hasTimeFolder() const override { return !e_.cfg_.pasta_time.isEmpty(); }
    bool hasStream(int k) const override { return e_.stream(k) != 0; }
    bool isPlaying(int k) const override { return e_.isPlaying(k); }
    int channelCart(int k) const override { return e_.ch(k).cart; }
    int channelPage(int k) const override { return e_.ch(k).pagina; }
    int cartCanal(int k) const override { return e_.cartCanal(k); }
    bool isFading(int k) const override { return e_.ch(k).statusfade; }
    int videoChannel() const override { return e_.videoChannel(); }
    bool mixOn() const override { return e_.cfg_.cfg_mix; }
    bool fadeOn() const override { return e_.cfg_.cfg_fade; }
    bool stopAndPlayOn() const override { return e_.cfg_.cfg_stop_and_play; }
    void setCartCanal(int k, int n) override { e_.cartCanal(k) = n; }
    void startTimeAnnouncement() override
    {
        if (e_.hooks.timeAnnouncement)
            e_.hooks.timeAnnouncement();
    }
    void play(int k) override { e_.bt_playClick(k); }
    void stopPlayingCart(int k) override
    {
        const int n = e_.cartCanal(k);
        e_.ch(k).mark = CartMark::None; // fading out: a second click finds it unmarked
        e_.deck_.setPanelColour(n, platform::clBtnFace);
        e_.deck_.setButtonFrame(n, e_.ch(k).oldcolor);
        e_.btnStopClick(k);
    }
    void stop(int k) override { e_.btnStopClick(k); }
    void endNow(int k) override { e_.stopNow(k); }
    void openPlay(int k, int n) override { e_.AudioOpenPlay(k, n); }
    void cue(int k) override { e_.carrega_nextplay(k); }
    void fadeOut(int k) override
    {
        e_.ch(k).stopRequested = true;
        e_.startFadeOut(k);
    }
    void closeVideo(int k) override { e_.stopNow(k); }
    bool showsPicture(int n) const override
    {
        const std::optional<PictureShown> p = e_.picture();
        return p && p->cart == n && p->page == e_.deck_.pageShown();
    }
    void closePicture() override { e_.closePicture(); }
    void showBothBusy(int n) override
    {
        QString text = e_.hooks.bothBusyText ? e_.hooks.bothBusyText(n) : QString();
        if (text.isEmpty())
            text = QStringLiteral("O cartucho nº  %1 ainda está tocando. Aguarde-o parar.").arg(n);
        e_.messages_.message(text);
    }

private:
    ChannelEngine &e_;
};

ChannelEngine::ChannelEngine(const PgSettings &settings, PgState &state, audio::System &audio, CartDeck &deck,
                             ChannelStrip &strip1, ChannelStrip &strip2, PlayLogWriter &log,
                             const platform::Clock &clock, platform::MessageService &messages,
                             QObject *parent)
    : QObject(parent), cfg_(settings), g_(state), audio_(audio), deck_(deck), log_(log), clock_(clock),
      messages_(messages), ch1_(std::make_unique<Channel>(1, strip1)),
      ch2_(std::make_unique<Channel>(2, strip2)), clickTarget_(std::make_unique<ClickTarget>(*this)),
      guard_(clock), relay_(audio)
{
    ch1_->monitor.onTick([this] { tick(1); });
    ch2_->monitor.onTick([this] { tick(2); });
    screenWatch_.onTick([this] { watchScreen(); });
    connect(&relay_, &audio::NoticeRelay::notice, this, [this](quint32 s, quint32, int event) {
        if (event == static_cast<int>(audio::Event::OpenFailed))
            openFailed(s);
        else if (event == static_cast<int>(audio::Event::LengthFinal))
            lengthArrived(s);
    });
}

ChannelEngine::~ChannelEngine()
{
    // No notice may reach a flag of a channel that is gone: the flags are shared, but the
    // streams are freed here so nothing keeps playing on a dead channel.
    for (int k = 1; k <= 2; ++k) {
        ch(k).monitor.setRealTime(false);
        if (stream(k) != 0) {
            audio_.freeStream(stream(k));
            stream(k) = 0;
        }
    }
}

audio::NoticeCallback ChannelEngine::endNotice(const std::shared_ptr<EndFlag> &flag)
{
    return [flag](const audio::Notice &n) {
        if (n.stream != 0 && n.stream == flag->watched.load())
            flag->fimplay.store(true);
    };
}

void ChannelEngine::setRealTimers(bool on)
{
    for (int k = 1; k <= 2; ++k)
        ch(k).monitor.setRealTime(on);
    screenWatch_.setRealTime(on);
}

void ChannelEngine::enableTimer(int k, bool on)
{
    ch(k).monitor.enable(on);
}

bool ChannelEngine::isPlaying(int k) const
{
    const audio::Activity a = audio_.activity(stream(k));
    return stream(k) != 0 && (a == audio::Activity::Playing || a == audio::Activity::Stalled);
}

bool ChannelEngine::isPaused(int k) const
{
    return stream(k) != 0 && audio_.activity(stream(k)) == audio::Activity::Paused;
}

bool ChannelEngine::videoInHand() const
{
    return g_.estado_video == VideoState::Playing1 || g_.estado_video == VideoState::Playing2;
}

int ChannelEngine::videoChannel() const
{
    for (int k = 1; k <= 2; ++k) {
        const ChannelTwin &t = ch(k).twin;
        if (ch(k).video && (g_.estado_video == t.videoPlaying || g_.estado_video == t.videoEnded))
            return k;
    }
    return 0;
}

bool ChannelEngine::hasSound(int k) const
{
    return stream(k) != 0 || videoChannel() == k;
}

void ChannelEngine::slideSound(int k, float level, int ms)
{
    if (stream(k) != 0)
        audio_.slideVolume(stream(k), level, ms);
    else if (videoChannel() == k && hooks.videoLevel)
        hooks.videoLevel(level, ms);
}

void ChannelEngine::closeOwnVideo(int k)
{
    Channel &c = ch(k);
    if (!c.video)
        return;
    const ChannelTwin &t = c.twin;
    if (g_.estado_video == t.videoPlaying && hooks.closeVideo)
        hooks.closeVideo(); // picture and sound stop now; the window hands back "ended"
    if (g_.estado_video == t.videoPlaying || g_.estado_video == t.videoEnded)
        g_.estado_video = VideoState::None;
    c.video = false;
}

std::optional<ChannelEngine::PictureShown> ChannelEngine::picture() const
{
    if (!picture_)
        return std::nullopt;
    return picture_->shown;
}

void ChannelEngine::endPicture(bool closeWindow)
{
    if (!picture_)
        return;
    const OnScreen p = *picture_;
    picture_.reset();
    screenWatch_.enable(false);
    const ChannelTwin &t = twinOf(p.shown.k);
    if (closeWindow && g_.estado_video == t.videoPlaying && hooks.closeVideo)
        hooks.closeVideo();
    if (g_.estado_video == t.videoPlaying || g_.estado_video == t.videoEnded)
        g_.estado_video = VideoState::None;
    if (deck_.pageShown() == p.shown.page && mark(p.shown.page, p.shown.cart) == CartMark::None) {
        deck_.setPanelColour(p.shown.cart, platform::clBtnFace);
        deck_.setButtonColour(p.shown.cart, p.oldcolor);
    }
    if (cfg_.rec_log && p.aired)
        writeLog(playlog::finish(p.inicio, clock_.now(), p.durationLabel, p.title, p.local));
}

void ChannelEngine::closePicture()
{
    endPicture(true);
}

void ChannelEngine::watchScreen()
{
    if (!picture_) {
        screenWatch_.enable(false);
        return;
    }
    if (g_.estado_video != twinOf(picture_->shown.k).videoPlaying)
        endPicture(false); // the window closed it (Stop, its close button, a failure)
}

void ChannelEngine::videoFailed(int code, const QString &reason)
{
    g_.bass_erro = code;
    const int k = videoChannel();
    int page = 0, cart = 0;
    const char *prefix = nullptr;
    if (k != 0) {
        Channel &c = ch(k);
        c.everStarted = c.lineOpen = false; // it never aired: no log line
        page = c.pagina;
        cart = c.cart;
        prefix = c.twin.openFail;
    } else if (picture_) {
        picture_->aired = false;
        page = picture_->shown.page;
        cart = picture_->shown.cart;
        prefix = twinOf(picture_->shown.k).openFail;
    } else {
        return;
    }
    messages_.notice(QString::fromLatin1(prefix) + QString::number(code) +
                     QStringLiteral("]- opening file: ") + g_.arquivo_video + cartNamed(page, cart) +
                     QStringLiteral(": ") + reason);
}

QString ChannelEngine::cartNamed(int page, int n) const
{
    return QStringLiteral(" (cart %1: %2)").arg(n).arg(deck_.row(page, n).caption);
}

void ChannelEngine::mostra_erro(const QString &text)
{
    messages_.message(text.isEmpty()
                          ? QStringLiteral("Error code: %1").arg(static_cast<int>(audio::System::lastError()))
                          : text);
}

ChannelEngine::ChannelVars ChannelEngine::vars(int k)
{
    switch (k) {
    case 1:
        return {*ch1_, g_.stream1, g_.dur1, g_.cart_canal1, cfg_.dev_canal1};
    case 2:
        return {*ch2_, g_.stream2, g_.dur2, g_.cart_canal2, cfg_.dev_canal2};
    default:
        throw std::out_of_range("no main channel " + std::to_string(k));
    }
}

ChannelEngine::ConstChannelVars ChannelEngine::vars(int k) const
{
    switch (k) {
    case 1:
        return {*ch1_, g_.stream1, g_.dur1, g_.cart_canal1, cfg_.dev_canal1};
    case 2:
        return {*ch2_, g_.stream2, g_.dur2, g_.cart_canal2, cfg_.dev_canal2};
    default:
        throw std::out_of_range("no main channel " + std::to_string(k));
    }
}

ChannelEngine::StreamSlot ChannelEngine::streamSlot(int idx_canal)
{
    switch (idx_canal) {
    case 1:
    case 2: {
        const ChannelVars v = vars(idx_canal);
        return {v.stream, v.dur};
    }
    case 3:
        return {g_.stream3, g_.dur3};
    case 4:
        return {g_.stream_cue, g_.dur_cue};
    case 5:
        return {g_.stream_probe, g_.dur_probe};
    case 6:
        return {g_.stream_hc, dur_hc_};
    default:
        throw std::out_of_range("no stream slot " + std::to_string(idx_canal));
    }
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

float ChannelEngine::startLevel(int k) const
{
    const float own = ch(k).vol_max / 100.0f;
    return talkLevel_ ? std::min(own, *talkLevel_) : own;
}

QString PlayResult::text() const
{
    switch (failed) {
    case Failed::Sync:
        return QStringLiteral("lsync%1[%2]").arg(channel).arg(code);
    case Failed::Play:
        return QStringLiteral("play%1[%2]-").arg(channel).arg(code);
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

void ChannelEngine::paintCart(int k, CartMark m)
{
    Channel &c = ch(k);
    c.mark = m;
    // The slot of the cart the channel holds, which cart_canal may no longer name.
    if (deck_.pageShown() == c.pagina) {
        deck_.setPanelColour(c.cart, markColour(m));
        deck_.setButtonColour(c.cart, markColour(m));
    }
}

void ChannelEngine::cor_play(int k)
{
    paintCart(k, CartMark::Playing);
    ch(k).strip->showPressed(ChannelStrip::Button::Play);
}

void ChannelEngine::cor_parado(int k)
{
    paintCart(k, CartMark::Cued);
}

void ChannelEngine::showTitle(int k, const QString &title)
{
    ch(k).title = title;
    ch(k).strip->setTitle(title);
}

void ChannelEngine::showVolume(int k, int volume)
{
    ch(k).volume = volume;
    ch(k).strip->setFader(volume);
}

void ChannelEngine::setVolume(int k, int volume)
{
    ch(k).volume = volume;
    AudioSetVol(stream(k), volume, dev(k));
    if (videoChannel() == k && hooks.videoLevel)
        hooks.videoLevel(static_cast<float>(volume) / 100.0f, 0);
}

void ChannelEngine::setRepeat(int k, bool on)
{
    Channel &c = ch(k);
    c.repeat = on;
    if (videoChannel() == k)
        return; // a video does not repeat; the switch holds for the next cart
    c.loop = on;
    if (stream(k) != 0)
        audio_.setLoop(stream(k), on);
}

ChannelState ChannelEngine::state(int k) const
{
    const Channel &c = ch(k);
    ChannelState st;
    st.cart = c.cart;
    st.pagina = c.pagina;
    st.title = c.title;
    st.mark = c.cart != 0 ? c.mark : CartMark::None;
    st.loop = c.loop;
    st.repeat = c.repeat;
    st.volume = c.volume;
    st.video = c.cart != 0 && videoChannel() == k;
    if (c.cart == 0)
        st.play = ChannelState::Play::Free;
    else if (st.video || isPlaying(k))
        st.play = ChannelState::Play::Playing;
    else if (c.nextplay && !c.everStarted)
        st.play = ChannelState::Play::Cued;
    else
        st.play = ChannelState::Play::Paused;
    return st;
}

CartMark ChannelEngine::mark(int page, int n) const
{
    CartMark m = CartMark::None;
    for (int k = 1; k <= 2; ++k) {
        const Channel &c = ch(k);
        if (c.cart != 0 && c.cart == n && c.pagina == page && m != CartMark::Playing)
            m = c.mark;
    }
    if (picture_ && picture_->shown.cart == n && picture_->shown.page == page)
        m = CartMark::Playing;
    return m;
}

void ChannelEngine::Limpa_display(int k)
{
    Channel &c = ch(k);
    showTitle(k, QStringLiteral(" "));
    c.strip->setRemain(QStringLiteral("-00:00"));
    c.strip->setElapsed(QStringLiteral("00:00"));
    if (deck_.pageShown() == c.pagina && c.cart != 0) {
        deck_.setPanelColour(c.cart, platform::clBtnFace);
        deck_.setButtonColour(c.cart, c.oldcolor);
    }
    c.strip->setLevels(0, 0);
    c.strip->setPositionBar(0);
    if (!cfg_.cfg_mix && (k == 2 || ch(2).cart != 0))
        c.strip->setNextVisible(true);
    c.cart = 0;
    c.pagina = 0;
    c.mark = CartMark::None;
}

void ChannelEngine::AudioOpenPlay(int k, int indice)
{
    Channel &c = ch(k);
    const int page = deck_.pageShown();
    const CartRow row = deck_.row(page, indice);
    cartCanal(k) = indice;
    c.oldcolor = row.colour; // the cart's own colour, not the focus colour it shows now
    const QString path = row.path();

    if (isScreenFile(path)) {
        startScreen(k, indice, page, row, path);
        return;
    }

    if (AudioOpen(k, path, dev(k), false) == 0) {
        deck_.setPanelColour(indice, platform::clBtnFace);
        messages_.notice(QString::fromLatin1(c.twin.openFail) + QString::number(g_.bass_erro) +
                         QStringLiteral("]- opening file: ") + path + cartNamed(page, indice));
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
        messages_.notice(QString::fromLatin1(c.twin.playFail) + r.text() + c.title + cartNamed(page, indice));
        Limpa_display(k);
    }
}

bool ChannelEngine::startScreen(int k, int indice, int page, const CartRow &row, const QString &path)
{
    Channel &c = ch(k);
    if (videoChannel() != 0) {
        // One video at a time: the operator is told, and the sequence passes over this one.
        messages_.notice(QStringLiteral("Not started, a video is playing: ") + path +
                         cartNamed(page, indice));
        return false;
    }
    endPicture(true); // a picture on screen gives way to the next video or picture
    if (isPictureFile(path)) {
        OnScreen p;
        p.shown = {k, indice, page, ++pictureSerial_};
        p.inicio = playlog::videoOpeningPiece(clock_.now(), k);
        p.local = playlog::localPiece(row.folder);
        p.durationLabel = row.durationText;
        p.title = row.caption;
        p.oldcolor = row.colour;
        picture_ = p;
        if (deck_.pageShown() == page) {
            deck_.setPanelColour(indice, platform::clRed);
            deck_.setButtonColour(indice, platform::clRed);
        }
        g_.estado_video = c.twin.videoPlaying;
        g_.arquivo_video = path;
        screenWatch_.enable(true);
        if (hooks.playVideo)
            hooks.playVideo(k, path);
        // The channel stays free: under AUTO the cart after the picture starts with it (the
        // sequence's own walk goes on by itself).
        if (auto_ && openedFor_.by != OpenedBy::Sequence)
            startNext(k, indice, page, true, k);
        return true;
    }
    c.cart = indice;
    c.pagina = page;
    c.video = true;
    c.videoStartMs = clock_.elapsedMs();
    c.everStarted = c.lineOpen = true;
    c.preloadDone = c.mixStarted = false;
    c.timeNext = c.screenNext = c.seqAfter = 0;
    c.nextplay = false;
    c.stopRequested = false;
    c.statusfade = false;
    c.conta50ms = 0;
    head_ = k;
    c.calculando = true;
    ch(other(k)).calculando = false;
    cor_play(k);
    g_.estado_video = c.twin.videoPlaying;
    enableTimer(k, true);
    c.inicio = playlog::videoOpeningPiece(clock_.now(), k);
    c.local = playlog::localPiece(row.folder);
    c.durationLabel = row.durationText;
    showTitle(k, row.caption);
    c.strip->setNextVisible(false);
    g_.arquivo_video = path;
    // Its sound comes in as an audio cart's does: full, or ducked under TALK.
    const float level = startLevel(k);
    showVolume(k, static_cast<int>(std::lround(level * 100.0f)));
    if (hooks.videoLevel)
        hooks.videoLevel(level, 0);
    if (hooks.playVideo)
        hooks.playVideo(k, path);
    return true;
}

void ChannelEngine::AudioSetVol(HSTREAM canal, double volume, int /*device*/)
{
    if (canal != 0)
        audio_.setVolume(canal, static_cast<float>(volume / 100.0));
}

int ChannelEngine::AudioGetVol(HSTREAM canal, int /*device*/) const
{
    // Rounded to nearest: a fader that mirrors a truncated volume creeps down when written back.
    const std::optional<float> v = audio_.volume(canal);
    return v ? static_cast<int>(std::lround(*v * 100.0f)) : 0;
}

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

SlotView ChannelEngine::slotView(int page) const
{
    return {[this, page](int n) { return !deck_.row(page, n).empty(); },
            [this, page](int n) { return deck_.row(page, n).isTimeCart(); }};
}

void ChannelEngine::preload(int k)
{
    Channel &c = ch(k);
    // Once per outgoing cart: a failure is reported once, an ejected NEXT cart stays ejected.
    c.preloadDone = true;
    c.timeNext = 0;
    c.screenNext = 0;
    preloadAfter(k, sequenceAfter(k), 0);
}

void ChannelEngine::preloadAfter(int k, int after, int firstFailed)
{
    Channel &c = ch(k);
    const int o = other(k);
    const SlotView view = slotView(c.pagina);
    for (int tries = 0; tries < kCartsPerPage; ++tries) {
        const int next = playout::proximo_cart(after, view, cfg_.cfg_stopblank);
        cartCanal(o) = next;
        if (next == cartCanal(k) || next == firstFailed)
            return;
        const CartRow row = deck_.row(c.pagina, next);
        if (row.isTimeCart() && !cfg_.pasta_time.isEmpty()) {
            c.timeNext = next; // told at the mix point, in the place of a cued cart
            return;
        }
        if (!row.isTimeCart() && !row.file.isEmpty() && isScreenFile(row.path())) {
            c.screenNext = next; // never cued: started at the mix point
            c.screenAfter = after;
            return;
        }
        openedFor_ = PendingOpen{};
        openedFor_.by = OpenedBy::Preload;
        openedFor_.from = k;
        openedFor_.firstFailed = firstFailed;
        const bool cued = carrega_nextplay(o, c.pagina);
        openedFor_ = PendingOpen{};
        if (cued)
            return;
        // A cart that cannot open is passed over, so the mix still finds the next one cued.
        if (firstFailed == 0)
            firstFailed = next;
        after = cartCanal(o);
    }
}

bool ChannelEngine::freshCue(int k) const
{
    return stream(k) != 0 && ch(k).nextplay && !ch(k).everStarted && !isPlaying(k);
}

void ChannelEngine::followSequence(int k, bool preloadOther, bool startOther)
{
    Channel &c = ch(k);
    const int o = other(k);
    if (preloadOther)
        preload(k);
    if (!startOther)
        return;
    if (c.timeNext != 0) {
        const int slot = c.timeNext;
        c.timeNext = 0;
        c.mixStarted = true;
        announceTime(slot, c.pagina, k);
    } else if (c.screenNext != 0) {
        c.screenNext = 0;
        if (ch(o).cart == 0) { // else the end of this cart goes on with it
            c.mixStarted = true;
            startNext(o, c.screenAfter, c.pagina, true, k);
        }
    } else if (freshCue(o)) {
        c.mixStarted = true;
        bt_playClick(o);
    }
}

void ChannelEngine::announceTime(int slot, int page, int from)
{
    timeStep_ = TimeStep::Telling;
    afterTime_ = slot;
    afterTimePage_ = page;
    afterTimeFrom_ = from;
    head_ = 0; // a tail that ends now goes on with nothing: the announcement's end does
    if (hooks.timeAnnouncement)
        hooks.timeAnnouncement();
    else
        timeAnnounced();
}

void ChannelEngine::timeAnnounced()
{
    if (timeStep_ != TimeStep::Telling) {
        // The Clock button or a clicked time cart: AUTO goes on after the cart channel 2 points
        // at, only while nothing is on the channels.
        if (auto_ && timeStep_ == TimeStep::None && ch(1).cart == 0 && ch(2).cart == 0)
            startNext(1, cartCanal(2), deck_.pageShown(), false, 1);
        return;
    }
    timeStep_ = TimeStep::None;
    if (!auto_ || head_ != 0)
        return; // the sequence was stopped, or a cart the operator started leads it now
    // The channel that is free, not the one still playing a tail (the cart before's own when
    // both are); both busy: the first to end.
    const int from = afterTimeFrom_;
    const int to = ch(from).cart == 0 ? from : ch(other(from)).cart == 0 ? other(from) : 0;
    if (to == 0) {
        timeStep_ = TimeStep::Waiting;
        return;
    }
    startNext(to, afterTime_, afterTimePage_, false, to);
}

void ChannelEngine::startNext(int to, int after, int page, bool tellTime, int from, int firstFailed)
{
    const int shown = deck_.pageShown();
    const bool elsewhere = page != 0 && page != shown;
    if (elsewhere)
        deck_.showPage(page);
    const SlotView view = slotView(deck_.pageShown());
    int at = after;
    for (int tries = 0; tries < kCartsPerPage; ++tries) {
        const SequenceStep step =
            sequenceWalk(at, view, cfg_.cfg_stopblank, tellTime && !cfg_.pasta_time.isEmpty());
        cartCanal(to) = step.lastVisited;
        if (step.announceTime) {
            announceTime(step.lastVisited, deck_.pageShown(), from);
            break;
        }
        if (step.cart == 0 || step.cart == firstFailed)
            break;
        deck_.focusCart(step.cart);
        deck_.setPanelColour(step.cart, platform::clRed);
        openedFor_ = PendingOpen{};
        openedFor_.by = OpenedBy::Sequence;
        openedFor_.tellTime = tellTime;
        openedFor_.from = from;
        openedFor_.firstFailed = firstFailed;
        AudioOpenPlay(to, step.cart);
        openedFor_ = PendingOpen{};
        if (ch(to).cart != 0)
            break;
        // Passed over: its message is out, and AUTO goes on with the cart after it.
        if (firstFailed == 0)
            firstFailed = step.cart;
        at = step.cart;
    }
    if (elsewhere)
        deck_.showPage(shown);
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
    if (deck_.pageShown() == p.page)
        deck_.setPanelColour(p.cart, platform::clBtnFace);
    c.nextplay = false;
    c.stopRequested = false;
    c.statusfade = false;
    c.strip->showPressed(ChannelStrip::Button::Eject);
    messages_.notice(QString::fromLatin1(p.cue ? c.twin.cueFail : c.twin.openFail) +
                     QString::number(g_.bass_erro) + QStringLiteral("]- opening file: ") + p.path +
                     cartNamed(p.page, p.cart));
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
            messages_.notice(QString::fromLatin1(c.twin.loopFail) + r.text() + c.title);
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

QString ChannelEngine::finishLine(int k, const QString &title) const
{
    const Channel &c = ch(k);
    // A paused cart's sound stopped at the pause.
    return playlog::finish(c.inicio, c.pausedAt.isValid() ? c.pausedAt : clock_.now(), c.durationLabel, title,
                           c.local);
}

void ChannelEngine::closeLine(int k)
{
    Channel &c = ch(k);
    if (!c.lineOpen)
        return;
    const QString line = finishLine(k, c.title);
    c.lineOpen = false;
    c.pausedAt = {};
    c.inicio = c.openPiece; // a second play of the cart is a play of its own
    if (cfg_.rec_log)
        writeLog(line);
}

int ChannelEngine::sequenceAfter(int k) const
{
    return ch(k).seqAfter != 0 ? ch(k).seqAfter : cartCanal(k);
}

void ChannelEngine::passOver(int k)
{
    const int o = other(k);
    Channel &oc = ch(o);
    if (head_ == k && isPlaying(o)) {
        // The cart that still plays leads again, and the cart after the one passed over follows
        // it at its mix point or end.
        head_ = o;
        oc.seqAfter = sequenceAfter(k);
        oc.preloadDone = oc.mixStarted = false;
        oc.timeNext = 0;
    }
    stopNow(k);
}

void ChannelEngine::logOnAir()
{
    for (int k = 1; k <= 2; ++k) {
        Channel &c = ch(k);
        if (cfg_.rec_log && c.lineOpen && (stream(k) != 0 || videoChannel() == k))
            writeLog(finishLine(k, c.title));
        c.everStarted = c.lineOpen = false;
    }
    if (picture_) {
        OnScreen &p = *picture_;
        if (cfg_.rec_log && p.aired)
            writeLog(playlog::finish(p.inicio, clock_.now(), p.durationLabel, p.title, p.local));
        p.aired = false;
    }
}

void ChannelEngine::writeLog(const QString &line)
{
    log_.grava_log(cfg_.pasta_logs, line);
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

    const int shown = deck_.pageShown();
    const int page = c.pagina;
    if (page != 0 && shown != page)
        deck_.showPage(page);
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
            messages_.notice(QString::fromLatin1(c.twin.takeoverFail) + r.text() + oc.title);
        }
    } else if (auto_ && wasHead) {
        // The next cart goes to the other channel, or back to this one while the other still
        // plays the tail of the cart before (a cart shorter than the mix time was mixed in).
        const int to = oc.cart == 0 ? o : k;
        startNext(to, after, 0, true, k);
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
        if (ended < kCartsPerPage && !stop_manual1_ && deck_.cursorOnCart(ended)) {
            const int target = parkingTarget(ended, slotView(deck_.pageShown()));
            cartCanal(k) = target;
            deck_.parkCursorOn(target);
        }
        stop_manual1_ = false;
    }

    if (page != 0 && shown != page)
        deck_.showPage(shown);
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

int ChannelEngine::proximo_cart(int n) const
{
    return playout::proximo_cart(n, slotView(deck_.pageShown()), cfg_.cfg_stopblank);
}

void ChannelEngine::inicia_prox_canal(int k)
{
    // The other channel fades out at the operator's hand: what follows it starts now, under the
    // fade, cued or not, so the air never dips between them.
    const int o = other(k);
    if (freshCue(k) && (auto_ || cfg_.cfg_stop_and_play)) {
        bt_playClick(k);
        return;
    }
    if (!auto_ || head_ != o || ch(k).cart != 0)
        return; // a paused or held cart here waits for Play; a tail that ends starts nothing
    ch(o).mixStarted = true;
    startNext(k, sequenceAfter(o), ch(o).pagina, true, o);
}

bool ChannelEngine::carrega_nextplay(int k)
{
    return carrega_nextplay(k, deck_.pageShown());
}

bool ChannelEngine::cueCart(int k, int n)
{
    cartCanal(k) = n;
    return carrega_nextplay(k);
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
    const QString ext = mediakinds::extensionOf(path);
    if (row.file.isEmpty() || mediakinds::inList(ext, QString::fromLatin1(mediakinds::kVideoExtensions)))
        return true; // video, pictures and empty slots are never cued
    // The VBR check reads the file: the worker that opens it asks.
    std::function<bool()> prescan;
    if (hooks.isVbr)
        prescan = [isVbr = hooks.isVbr, path] { return isVbr(path); };
    const bool onScreen = deck_.pageShown() == page;
    if (AudioOpen(k, path, dev(k), false, std::move(prescan)) == 0) {
        messages_.notice(QString::fromLatin1(c.twin.cueFail) + QString::number(g_.bass_erro) +
                         QStringLiteral("]- opening file: ") + path + cartNamed(page, cartCanal(k)));
        if (onScreen)
            deck_.setPanelColour(cartCanal(k), platform::clBtnFace);
        return false;
    }
    noteOpen(k, path, page, cartCanal(k), true);
    takeStoredLength(k, row);
    c.oldcolor = row.colour;
    if (onScreen) {
        deck_.setPanelColour(cartCanal(k), platform::clYellow);
        deck_.setButtonColour(cartCanal(k), platform::clYellow);
    }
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

void ChannelEngine::bt_playClick(int k)
{
    // A video on the other channel holds nothing here: a cued cart beside it starts.
    Channel &c = ch(k);
    if (k == 2 && c.cart == 0)
        return;
    if (isPlaying(k))
        return;
    c.strip->setNextVisible(false);
    c.nextplay = false;
    if (stream(k) == 0)
        return;
    if (AudioPlay(k).ok())
        cor_play(k);
}

void ChannelEngine::bt_cart1Click(int n, bool ctrlHeld)
{
    if (ctrlHeld)
        return; // neither acts nor arms the guard
    if (!guard_.accept())
        return;
    cartClick(*clickTarget_, n);
}

} // namespace playout
