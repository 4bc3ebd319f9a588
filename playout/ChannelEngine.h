#pragma once
// The two main channels of the cart player: opening and starting carts on their devices, the
// 50 ms monitors, the end of play with its continuation (takeover of a cued cart, the automatic
// sequence, the pointer parking) and the play-log lines, and the cart click entry. Widget-free:
// the window is reached through CartDeck and ChannelStrip, sound through audio::System. Its
// definitions sit in one file per job (ChannelEngine, ChannelOpener, ChannelWalk, ChannelEnds,
// ChannelView, ChannelPlayLog, ChannelVideo, ChannelTransport, ChannelJingle .cpp). The channels'
// state stays inside: the others send commands and read const snapshots.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "audio/NoticeRelay.h"
#include "audio/System.h"
#include "playout/CartSequence.h"
#include "playout/Channel.h"
#include "playout/ChannelMonitor.h"
#include "playout/ChannelPorts.h"
#include "playout/ChannelState.h"
#include "playout/ClickGuard.h"
#include "settings/Pgglobal.h"

namespace platform
{
class Clock;
class MessageService;
} // namespace platform

namespace playout
{

class PlayLogWriter;

// Start-up of the sound devices: device 0 (no sound) and the default output; the further outputs
// start when a channel first opens a stream on one. False when the default output cannot start;
// the message "Can't initialize device" has then been shown.
bool InicializaDevices(audio::System &audio, platform::MessageService &messages);

// How a start of a stream went: started, or the step that failed and the sound engine's error.
struct PlayResult {
    enum class Failed { None, Sync, Play };
    Failed failed = Failed::None;
    int channel = 0;
    int code = 0;
    bool ok() const { return failed == Failed::None; }
    // The failure as the messages quote it, the cause in words after the code: "lsync1[5] Invalid
    // handle", "play2[3] The output device cannot be started-".
    QString text() const;
};

class ChannelEngine : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> timeAnnouncement;                    // bt_clockClick
        std::function<bool(int k, const QString &path)> playVideo; // shows the video window
        std::function<void()> closeVideo;
        // The level (0..1) of the video's sound, reached over ms: the channel's fader and TALK.
        std::function<void(float level, int ms)> videoLevel;
        // eh_vbr: pre-scan when cueing. Asked on the sound engine's worker that opens the file,
        // so it must be safe to call on any thread.
        std::function<bool(const QString &path)> isVbr;
        std::function<void()> startJingleTimer;        // Timer_jingle on
        std::function<QString(int cart)> bothBusyText; // msg101 + cart + msg102; "": built in
        // Runs the moment a stream of channel 1, 2 or 3 has started (tests hold the GUI thread
        // there while the sound plays on).
        std::function<void(HSTREAM)> started;
    };

    // settings: read only; state: the handles, lengths, carts held and the video hand-over, which
    // the engine owns.
    ChannelEngine(const PgSettings &settings, PgState &state, audio::System &audio, CartDeck &deck,
                  ChannelStrip &strip1, ChannelStrip &strip2, PlayLogWriter &log,
                  const platform::Clock &clock, platform::MessageService &messages,
                  QObject *parent = nullptr);
    ~ChannelEngine() override;

    Hooks hooks;
    // Runs the monitors on real 50 ms timers (the program); tests tick them by hand.
    void setRealTimers(bool on);
    void setAuto(bool on) { auto_ = on; }
    // Talk-over: while set, every start of a main channel comes in at this level (0..1).
    void setTalkLevel(std::optional<float> level) { talkLevel_ = level; }
    bool autoOn() const { return auto_; }

    // Opening and starting.
    // prescanIf: for a cart (slots 1 and 2), asked on the worker that opens the file whether to
    // pre-scan as well.
    HSTREAM AudioOpen(int idx_canal, const QString &Arquivo, int device, bool faz_prescan,
                      std::function<bool()> prescanIf = {});
    // The AGC switch and its parameters as they stand now, given to the streams already open
    // on channels 1 and 2 (the settings change them while a cart plays).
    void applyAgc();
    PlayResult AudioPlay(int k);
    // Channel 3 (jingles): stream3 at full volume, never a fade; its end raises fimplay3.
    PlayResult AudioPlay3();
    // Cart `indice` of `page` started on channel k.
    void AudioOpenPlay(int k, int page, int indice);
    void AudioSetVol(HSTREAM canal, double volume, int device);
    int AudioGetVol(HSTREAM canal, int device) const;
    void mostra_erro(const QString &text);

    // Monitors.
    void tick(int k);
    void Timer1Timer() { tick(1); }
    void Timer2Timer() { tick(2); }
    bool timerOn(int k) const { return ch(k).monitor.on(); }

    // What channel k holds and shows, and the mark of cart n of a page: the window and the other
    // controllers read them here, never from the widgets that show them.
    ChannelState state(int k) const;
    CartMark mark(int page, int n) const;
    // The operator's fader of channel k (the volume of what plays, and of the next cart cued).
    void setVolume(int k, int volume);
    // The repeat switch of channel k: the cart on the channel repeats, unless it is a video, and
    // so does every cart opened on the channel from now on.
    void setRepeat(int k, bool on);

    // State colours and display reset.
    void cor_play(int k);
    void cor_parado(int k);
    void Limpa_display(int k);

    // End of play.
    void OnEndPlayChan(int k);
    void OnEndPlayChan_1() { OnEndPlayChan(1); }
    void OnEndPlayChan_2() { OnEndPlayChan(2); }
    void btnStopClick(int k);
    void finaliza(int k);
    // Under AUTO the operator's Stop or Eject of a cart that aired: not this one. Its play ends
    // now and the sequence goes on with the cart after it: at once when no other cart plays, else
    // at the playing cart's mix point or end.
    void passOver(int k);
    // The operator's Stop outside AUTO: the play's line is written now; a later Play of the cart
    // starts a line of its own.
    void closeLine(int k);
    // A page opened or cleared: unless channel 1 holds a stream, its next cart is slot 1's. True
    // when it was free.
    bool startOverOnChannel1();
    // The other channel fades out at the operator's hand: what follows starts on channel k now.
    void inicia_prox_canal(int k);
    void inicia_prox_canal1() { inicia_prox_canal(1); }
    void inicia_prox_canal2() { inicia_prox_canal(2); }
    // The end of a time announcement (told, or failed): under AUTO the sequence goes on with the
    // cart after the time cart on a free channel.
    void timeAnnounced();

    // Cueing, fading and starting a loaded channel.
    bool carrega_nextplay(int k, int page); // cart_canal of that page
    // Cart n of the page on screen cued on channel k, as NEXT cues it.
    bool cueCart(int k, int n);
    void fade_canal(int k);
    // Pause and Stop hold a cart that fades out: the slide and its end notice are dropped and
    // the volume stays where the fade had brought it (the fader shows it).
    void cancelFadeOut(int k);
    // Ends a channel at once, as an operator's stop without FADE does.
    void stopNow(int k);
    void bt_playClick(int k);

    // The operator's transport on channel k; a video, and for most a free channel, ignore them.
    // Pause of a playing cart, or the resume of a paused one.
    void pauseOrResume(int k);
    // Stop: the cart goes back to its start, held cued, and its line is written; under AUTO a
    // cart that aired is passed over instead. A video closes.
    void stopAndRewind(int k);
    // Back or forward by one step from where the cart is.
    void seekBy(int k, bool forward);
    // A click at x on the position bar of the given width moves the cart there; the hover text
    // for the mouse at x.
    void seekToBar(int k, int x, int width);
    QString barHover(int k, int x, int width) const;
    // The title click and NEXT: a playing cart stops (under FADE it fades out), its slot loses
    // the red at once. A video closes.
    void stopPlaying(int k);
    // Eject: the cart leaves the channel at once; under AUTO a cart that aired is passed over.
    void eject(int k);
    // MIX switched: the free channels hide NEXT while it is on.
    void mixSwitched(bool on);
    // At the program's end: the streams of both channels stop sounding.
    void silence();

    // Cart buttons: the one entry of mouse clicks, cart keys and the sequence.
    void bt_cart1Click(int n, bool ctrlHeld = false);

    // The setting of channel k's device (dev_canal1 / dev_canal2).
    int dev(int k) const { return vars(k).dev; }
    bool isPlaying(int k) const;
    // At the program's end: the line of each cart still on air, ending now; written once.
    void logOnAir();
    bool isPaused(int k) const;
    // The channel whose video plays, or has ended with its end not yet taken by the monitor; 0.
    // A picture holds no channel.
    int videoChannel() const;
    // Channel k sounds: an audio stream, or its video's sound.
    bool hasSound(int k) const;
    // Slides what channel k sounds to `level` (0..1) over ms (TALK).
    void slideSound(int k, float level, int ms);

    // The picture on the output screen. It holds no channel: the sequence goes on beside it, and
    // it stays until it is stopped or another video or picture takes the screen.
    struct PictureShown {
        int k = 0; // the channel it was started for (its log line's CH1v / CH2v)
        int cart = 0;
        int page = 0;
        unsigned serial = 0; // counts the showings
    };
    std::optional<PictureShown> picture() const;
    // Takes the picture off the screen and the page (the operator's stop, its cart clicked).
    void closePicture();
    // The video window could not open the video or picture it was handed: no log line; the
    // message names the cart, the file and why. The window hands the end back as ever.
    void videoFailed(int code, const QString &reason);
    // The video window closed (the end of its file, its close button, a stop): the video or
    // picture it played has ended, and the channel's monitor or the picture watch takes the end.
    void videoClosed();
    // The picture watch (every 50 ms while a picture shows): the window hands its end back.
    void watchScreen();
    bool screenWatchOn() const { return screenWatch_.on(); }
    bool stopManual1() const { return stop_manual1_; }
    // What the parts that play through the channels read: the settings, the clock, the messages.
    const PgSettings &settings() const { return cfg_; }
    const platform::Clock &clock() const { return clock_; }
    platform::MessageService &messages() { return messages_; }

    // Channel 3 (jingles): opened and started here (AudioOpen(3, …), AudioPlay3), watched and
    // ended by the jingle player through these.
    struct JingleState {
        HSTREAM stream = 0;
        int dur = 0;
        bool playing = false; // playing, or stalled
        bool ended = false;   // its end (or a stall) is raised for the monitor to take
        QString inicio3;      // the log pieces, built by AudioOpen and AudioPlay3
        QString local3;
    };
    JingleState jingle() const;
    // The jingle stops at once: its stream stopped and freed, its end flag down.
    void stopJingle();
    // One look of the jingle monitor. frozenMs: how long the position has not moved.
    struct JingleTick {
        enum class Step {
            Ended,  // the end was taken: the player ends the jingle
            Gone,   // nothing on the air (a raised end with no stream is dropped)
            Paused, // nothing to show
            Shown   // fader and progress to show
        };
        Step step = Step::Gone;
        int fader = 0;
        int progress = 0;
        bool moved = false; // the position moved, or the stream is not playing
    };
    JingleTick watchJingle(qint64 frozenMs);

    // Slot 6, the time announcement's stream, opened by AudioOpen(6, …): started watched by
    // `flag` (false when its end cannot be watched or it cannot start), and freed.
    bool playAnnouncement(const std::shared_ptr<EndFlag> &flag);
    void freeAnnouncement();
    HSTREAM announcementStream() const { return g_.stream_hc; }

    // Raises the end flag of the watched stream (what the engine's notices do).
    static audio::NoticeCallback endNotice(const std::shared_ptr<EndFlag> &flag);

private:
    class ClickTarget;
    // A main channel's state and its variables in Pgglobal. The one way from a channel number to
    // them: any number but 1 and 2 throws std::out_of_range. Private, so const needs no twin: the
    // accessors below give the const forms.
    struct ChannelVars {
        Channel &state;
        HSTREAM &stream;
        int &dur;
        int &cart;      // cart_canal1 / cart_canal2
        const int &dev; // dev_canal1 / dev_canal2, a setting
    };
    ChannelVars vars(int k) const;
    Channel &ch(int k) { return vars(k).state; }
    const Channel &ch(int k) const { return vars(k).state; }
    HSTREAM &stream(int k) { return vars(k).stream; }
    HSTREAM stream(int k) const { return vars(k).stream; }
    int &dur(int k) { return vars(k).dur; }
    int dur(int k) const { return vars(k).dur; }
    int &cartCanal(int k) { return vars(k).cart; }
    int cartCanal(int k) const { return vars(k).cart; }
    // AudioOpen's slots: 1 and 2 the main channels, 3 the jingles, 4 the cue, 5 the length probe,
    // 6 the time announcement; any other number throws std::out_of_range.
    struct StreamSlot {
        HSTREAM &stream;
        int &dur;
    };
    StreamSlot streamSlot(int idx_canal);
    // Channel 3's own state beside its stream and length in Pgglobal.
    struct JingleChannel {
        QString inicio3; // the log pieces, built by AudioOpen
        QString local3;
        std::shared_ptr<EndFlag> fimplay3 = std::make_shared<EndFlag>();
        audio::SyncId sync_canal3 = 0;
        std::int64_t oldpos3 = -1;
        int vol_max3 = 100;
    };
    static int other(int k) { return k == 1 ? 2 : 1; }
    void enableTimer(int k, bool on);
    void paintCart(int k, CartMark m);
    void showTitle(int k, const QString &title);
    void showVolume(int k, int volume); // the fader follows without setting the volume again
    void startFadeOut(int k);
    int fadeLength(int k, int ms) const;
    int sequenceAfter(int k) const; // the slot after which the sequence goes on from channel k
    void freeStream(int k);
    QString finishLine(int k, const QString &title) const;
    void writeLog(const QString &line);
    SlotView slotView(int page) const;
    void preload(int k);
    // The other channel holds a cued NEXT cart that has never played.
    bool freshCue(int k) const;
    void fillSequenceView(int k, MonitorSnapshot &snap) const;
    void followSequence(int k, bool preloadOther, bool startOther);
    // Starts on channel `to` the cart the sequence's walk finds after slot `after` of `page`,
    // passing over a cart that fails (its message is out) and, unless `tellTime`, over time carts
    // (a time cart met is told in the place of a cart after channel `from`'s).
    // firstFailed: a cart already passed over in this walk, where it stops.
    void startNext(int to, int after, int page, bool tellTime, int from, int firstFailed = 0);
    // Cues on the other channel the cart after `after` for channel k's mix.
    void preloadAfter(int k, int after, int firstFailed);
    // The file of a cart started or cued on channel k is opened on the sound engine's worker:
    // what the click knew, so that a failure found there is handled as a failing open is.
    enum class OpenedBy { Operator, Sequence, Preload };
    struct PendingOpen {
        audio::StreamId stream = 0;
        QString path;
        int page = 0;
        int cart = 0;
        bool cue = false; // carrega_nextplay's open, else AudioOpenPlay's
        OpenedBy by = OpenedBy::Operator;
        bool tellTime = false; // the sequence's walk: startNext's arguments
        int from = 0;
        int firstFailed = 0;
        int headBefore = 0; // head_ before the start
    };
    PendingOpen opening_[3];
    // Who opens next: set by the sequence and the pre-load around their opens.
    PendingOpen openedFor_;
    void noteOpen(int k, const QString &path, int page, int n, bool cue);
    void openFailed(audio::StreamId s);
    // The exact length of channel k's stream, once it is there, becomes the play's length
    // (remaining time, fade-out point, AUTO timing) and the page's. True when it changed.
    bool takeLength(int k);
    void lengthArrived(audio::StreamId s);
    // While the file opens the channel shows the length stored with the cart.
    void takeStoredLength(int k, const CartRow &row);
    // The sequence met a time cart: the announcement takes the place of a cart, and its end
    // starts the cart after it. `from` is the channel of the cart before it.
    void announceTime(int slot, int page, int from);
    // A main channel is never freed while its video plays: the video closes first.
    void closeOwnVideo(int k);
    // Shows a picture cart; or starts a video cart on channel k. False when refused.
    bool startScreen(int k, int indice, int page, const CartRow &row, const QString &path);
    // The picture leaves the screen (its window closed when closeWindow); its line when it aired.
    void endPicture(bool closeWindow);
    // " (cart n: caption)" for the messages of a cart that fails.
    QString cartNamed(int page, int n) const;
    void storeMeasuredLength(int k, int page, int n, const CartRow &row);

    const PgSettings &cfg_;
    PgState &g_;
    audio::System &audio_;
    CartDeck &deck_;
    PlayLogWriter &log_;
    const platform::Clock &clock_;
    platform::MessageService &messages_;
    std::unique_ptr<Channel> ch1_;
    std::unique_ptr<Channel> ch2_;
    JingleChannel ch3_;
    bool stop_manual1_ = false;
    std::unique_ptr<ClickTarget> clickTarget_;
    ClickGuard guard_;
    bool auto_ = false;
    std::optional<float> talkLevel_;
    float startLevel(int k) const; // where a start brings channel k's volume
    int head_ = 0; // the channel whose cart started last: the sequence goes on after it; 0 none
    // The announcement of a time cart the sequence met: Telling while it runs, Waiting when it
    // ended with both channels busy (the first channel to end starts the next cart).
    enum class TimeStep { None, Telling, Waiting };
    TimeStep timeStep_ = TimeStep::None;
    int afterTime_ = 0;
    int afterTimePage_ = 0;
    int afterTimeFrom_ = 1;
    audio::NoticeRelay relay_; // open failures found on the engine's workers, handed to this thread
    audio::FxId fxACGhandle_ = 0;
    int dur_hc_ = 0; // slot 6's length; the announcement itself never reads it
    audio::SyncId sync_hc_ = 0;
    struct OnScreen {
        PictureShown shown;
        QString inicio; // its log pieces, as a channel's
        QString local;
        QString durationLabel;
        QString title;
        platform::TColor oldcolor = platform::clBtnFace;
        bool aired = true; // false once it failed to open or was logged at the end
    };
    std::optional<OnScreen> picture_;
    unsigned pictureSerial_ = 0;
    MonitorTimer screenWatch_{50};
    void attachAgc(audio::StreamId s); // the damping effect with the AGC parameters
};

} // namespace playout
