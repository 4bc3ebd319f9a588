// The channel engine's own part: the state of both channels, the commands the window and the
// controllers send (play, volume, repeat, cue, cart clicks, the time announcement's stream) and
// the snapshots they read. The other jobs live beside it: ChannelOpener, ChannelWalk, ChannelEnds,
// ChannelView, ChannelPlayLog, ChannelVideo, ChannelTransport, ChannelJingle.
#include "ChannelEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "audio/ErrorText.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/CartClickRules.h"
#include "playout/ChannelMonitor.h"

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
        // The clicked cart: its channel's cart of the page on screen.
        e_.deck_.setPanelColour(e_.ch(k).pagina, n, platform::clBtnFace);
        e_.deck_.setButtonFrame(e_.ch(k).pagina, n, e_.ch(k).oldcolor);
        e_.btnStopClick(k);
    }
    void stop(int k) override { e_.btnStopClick(k); }
    void endNow(int k) override { e_.stopNow(k); }
    // A click acts on the page on screen; from here on the engine carries that page.
    void openPlay(int k, int n) override { e_.AudioOpenPlay(k, e_.deck_.pageShown(), n); }
    void cue(int k) override { e_.carrega_nextplay(k, e_.deck_.pageShown()); }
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
    // The channels start free, each to take the next cart from slot 1, with no video in hand.
    g_.cart_canal1 = g_.cart_canal2 = 1;
    g_.stream1 = g_.stream2 = g_.stream3 = 0;
    g_.estado_video = VideoState::None;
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

void ChannelEngine::mostra_erro(const QString &text)
{
    const int code = static_cast<int>(audio::System::lastError());
    messages_.message(
        text.isEmpty() ? QStringLiteral("Error code: %1 %2").arg(code).arg(audio::errorText(code)) : text);
}

ChannelEngine::ChannelVars ChannelEngine::vars(int k) const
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

float ChannelEngine::startLevel(int k) const
{
    const float own = ch(k).vol_max / 100.0f;
    return talkLevel_ ? std::min(own, *talkLevel_) : own;
}

bool ChannelEngine::startOverOnChannel1()
{
    if (stream(1) != 0)
        return false;
    cartCanal(1) = 1;
    return true;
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
    st.stream = stream(k);
    st.dur = dur(k);
    st.cartCanal = cartCanal(k);
    st.statusfade = c.statusfade;
    st.nextplay = c.nextplay;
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

bool ChannelEngine::playAnnouncement(const std::shared_ptr<EndFlag> &flag)
{
    const HSTREAM s = g_.stream_hc;
    // Watched before it starts: a short file cannot end unseen.
    sync_hc_ = audio_.onEvent(s, audio::Event::End, endNotice(flag));
    return sync_hc_ != 0 && audio_.play(s);
}

void ChannelEngine::freeAnnouncement()
{
    HSTREAM &s = g_.stream_hc;
    if (s != 0) {
        if (sync_hc_ != 0)
            audio_.removeSync(s, sync_hc_);
        audio_.stop(s);
        audio_.freeStream(s);
    }
    s = 0;
    sync_hc_ = 0;
}

bool ChannelEngine::cueCart(int k, int n)
{
    cartCanal(k) = n;
    return carrega_nextplay(k, deck_.pageShown());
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
