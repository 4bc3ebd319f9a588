#pragma once
// The state of one main channel. Channels 1 and 2 are one class; what differs between the twins
// (message codes, video states, the cursor parking of channel 1) is in ChannelTwin.
#include <QDateTime>
#include <QString>
#include <atomic>
#include <memory>

#include "audio/System.h"
#include "platform/TColor.h"
#include "playout/ChannelState.h"
#include "playout/MonitorTimer.h"
#include "settings/Pgglobal.h"

namespace playout
{

class ChannelStrip;

struct ChannelTwin {
    int k;                    // 1 or 2
    const char *openFail;     // AudioOpenPlay: "E1555[" code "]- opening file: " path
    const char *playFail;     // AudioOpenPlay: the start failed
    const char *loopFail;     // the loop restart failed
    const char *takeoverFail; // end of this channel: the other's cued cart cannot start
    const char *cueFail;      // carrega_nextplay: "E3491[" code "]- opening file: " path
    VideoState videoPlaying;  // estado_video while this channel's video plays
    VideoState videoEnded;    // estado_video once it ended
    bool parksCursor;         // channel 1 parks the pointer on the next cart without AUTO
};

const ChannelTwin &twinOf(int k);

// Set from the engine's notice thread, read by the monitor: the flag is raised only for the
// stream the channel watches, so a late notice of a freed stream is dropped.
struct EndFlag {
    std::atomic<bool> fimplay{true};
    std::atomic<audio::StreamId> watched{0};
};

class Channel
{
public:
    Channel(int k, ChannelStrip &strip);

    const ChannelTwin &twin;
    ChannelStrip *strip;

    // canal[k]
    int cart = 0; // 0 = free
    int pagina = 0;
    CartMark mark = CartMark::None; // of its cart's slot: canal[k].cor, or none after an operator's stop

    // What the strip shows, kept here: the engine never reads its own state back from a widget.
    QString title = QStringLiteral(" ");
    int volume = 100;    // the fader's level: the operator's last move, or the volume it follows
    bool repeat = false; // the repeat switch; loop is whether the cart now on the channel repeats

    QString inicio;    // the play-log line so far
    QString local;     // " (" folder ")"
    QString openPiece; // the opening piece: a new play of the same cart starts its line again
    // A play aired and its line is not written yet; when its sound stopped for a pause.
    bool lineOpen = false;
    QDateTime pausedAt;
    // The cart's duration label as the page showed it when the channel took it: the log line
    // needs it whatever the page shows or holds by then.
    QString durationLabel;
    bool loop = false;
    bool statusfade = false;
    bool nextplay = false;
    bool stopRequested = false; // an operator's stop or fade: the end must not restart a loop
    platform::TColor oldcolor = platform::clBtnFace;
    std::int64_t oldpos = -1;
    std::int64_t engineLength = -1; // the stream's length in bytes as last seen
    qint64 lastMoveMs = 0;          // when the position last moved (the stall rule's clock)
    int vol_max = 100;
    bool calculando = false; // drives the finish-time column
    int conta50ms = 0;
    audio::SyncId sync = 0;      // the end of the stream
    audio::SyncId slideSync = 0; // the end of its fade-out
    // Of the cart opened here: whether it has ever played (a cued cart that never did is the only
    // kind a mix start may start, and under AUTO the only kind a Stop leaves cued), and, as the
    // outgoing cart of the sequence, whether its pre-load and its mix start have happened: each
    // once per cart, so an ejected NEXT cart is not cued again and a paused one is not started again.
    bool everStarted = false;
    bool preloadDone = false;
    bool mixStarted = false;
    int timeNext = 0; // the pre-load met this time cart: the mix point starts its announcement
    // The operator passed over the cart that followed this one: the sequence goes on after that
    // slot, not after this cart. 0: after this cart.
    int seqAfter = 0;
    // The pre-load met a video or picture (never cued): the mix point starts it, walking on from
    // screenAfter, so the cart before overlaps its start instead of fading into nothing.
    int screenNext = 0;
    int screenAfter = 0;
    // The channel holds a video (on the output screen, its sound through the video player); since
    // when, for the finish times.
    bool video = false;
    qint64 videoStartMs = 0;

    std::shared_ptr<EndFlag> end = std::make_shared<EndFlag>();

    MonitorTimer monitor{50};
};

} // namespace playout
