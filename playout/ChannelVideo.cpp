// The channel engine's video and picture hand-over to the video window.
#include "playout/ChannelEngine.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngineHelpers.h"
#include "playout/ChannelMonitor.h"
#include "playout/PlayLog.h"

namespace playout
{

// The window's report that the video ended: a playing state moves to its matching ended state, so
// videoChannel still names the channel until closeOwnVideo or endPicture clears it; any other
// state is left as it is.
void ChannelEngine::videoClosed()
{
    if (g_.estado_video == VideoState::Playing1)
        g_.estado_video = VideoState::Ended1;
    else if (g_.estado_video == VideoState::Playing2)
        g_.estado_video = VideoState::Ended2;
}

int ChannelEngine::videoChannel() const
{
    // Channel 1 is checked first; a channel owns the video only when its video flag is set and the
    // shared state is its twin's playing or ended state. Returns 0 when neither does.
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
    // A stream of its own comes first; the video hook gets the level only when the channel has no
    // stream but owns the video. With neither, nothing changes.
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
    // Only a video still playing is closed through the window; an ended one only has its state
    // cleared.
    if (g_.estado_video == t.videoPlaying && hooks.closeVideo)
        hooks.closeVideo(); // picture and sound stop now; the window hands back "ended"
    // The state is cleared only when it is this channel's twin's, so a video or picture of the
    // other channel keeps its state.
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
    // The picture is copied and picture_ reset before the window is closed, so a call back into
    // endPicture or watchScreen while the hook runs finds no picture and returns.
    const OnScreen p = *picture_;
    picture_.reset();
    screenWatch_.enable(false);
    const ChannelTwin &t = twinOf(p.shown.k);
    if (closeWindow && g_.estado_video == t.videoPlaying && hooks.closeVideo)
        hooks.closeVideo();
    if (g_.estado_video == t.videoPlaying || g_.estado_video == t.videoEnded)
        g_.estado_video = VideoState::None;
    // The cart gets its normal face back only when no channel mark stands on it; a cart a channel
    // holds keeps that channel's colours.
    if (mark(p.shown.page, p.shown.cart) == CartMark::None) {
        deck_.setPanelColour(p.shown.page, p.shown.cart, platform::clBtnFace);
        deck_.setButtonColour(p.shown.page, p.shown.cart, p.oldcolor);
    }
    // A picture that failed to open has aired cleared by videoFailed and gets no log line.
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
    // Polled while screenWatch_ is on; the window is left alone here because it is the one that
    // ended the picture.
    if (g_.estado_video != twinOf(picture_->shown.k).videoPlaying)
        endPicture(false); // the window closed it (Stop, its close button, a failure)
}

void ChannelEngine::videoFailed(int code, const QString &reason)
{
    // The code is kept for whatever reads the last error after this notice.
    g_.bass_erro = code;
    const int k = videoChannel();
    int page = 0, cart = 0;
    const char *prefix = nullptr;
    // A channel's video is blamed before a picture; with neither on screen, nothing is reported.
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
                         QStringLiteral(": ") + reason,
                     failureOf(page, cart, g_.arquivo_video));
}

bool ChannelEngine::startScreen(int k, int indice, int page, const CartRow &row, const QString &path)
{
    Channel &c = ch(k);
    // Returns false only here; a second video or picture never replaces one that owns a channel.
    if (videoChannel() != 0) {
        // One video at a time: the operator is told, and the sequence passes over this one.
        messages_.notice(QStringLiteral("Not started, a video is playing: ") + path +
                         cartNamed(page, indice));
        return false;
    }
    endPicture(true); // a picture on screen gives way to the next video or picture
    if (isPictureFile(path)) {
        OnScreen p;
        // pictureSerial_ is raised first, so each picture shown gets a new number even on the same
        // cart.
        p.shown = {k, indice, page, ++pictureSerial_};
        p.inicio = playlog::videoOpeningPiece(clock_.now(), k);
        p.local = playlog::localPiece(row.folder);
        p.durationLabel = row.durationText;
        p.title = row.caption;
        p.oldcolor = row.colour;
        picture_ = p;
        deck_.setPanelColour(page, indice, platform::clRed);
        deck_.setButtonColour(page, indice, platform::clRed);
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
    // A video takes the channel as an audio cart does: the cart and page are held, the per-cart
    // walk state is reset and head_ makes this channel lead the sequence.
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
    // Only the new channel computes its times; the other stops.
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
    // The level is a fraction shown on the fader in percent: a level of 0.5 shows 50.
    showVolume(k, static_cast<int>(std::lround(level * 100.0f)));
    if (hooks.videoLevel)
        hooks.videoLevel(level, 0);
    if (hooks.playVideo)
        hooks.playVideo(k, path);
    return true;
}

} // namespace playout
