#pragma once
// Fakes of the window side of the channel engine, a manual-clock rig around the real audio
// engine, and generated WAV fixtures.
#include <QFile>
#include <QStringList>
#include <cmath>
#include <functional>
#include <memory>

#include "audio/System.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/ChannelPorts.h"
#include "playout/PlayLogWriter.h"
#include "playout/TransportController.h"
#include "settings/Pgglobal.h"
#include "support/PcmWav.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace chtest
{

using namespace pages;
using namespace playout;
using platform::TColor;

class FakeStrip : public ChannelStrip
{
public:
    QString title_ = " ", elapsed = "00:00", remain = "-00:00";
    int left = 0, right = 0, bar = 0, fader_ = 100;
    bool next = false;
    Button pressed = Button::Eject;
    void setTitle(const QString &t) override { title_ = t; }
    void setElapsed(const QString &t) override { elapsed = t; }
    void setRemain(const QString &t) override { remain = t; }
    void setLevels(int l, int r) override
    {
        left = l;
        right = r;
    }
    void setPositionBar(int p) override { bar = p; }
    void setFader(int v) override { fader_ = v; }
    void setNextVisible(bool v) override { next = v; }
    void showPressed(Button b) override { pressed = b; }
};

class FakeDeck : public CartDeck
{
public:
    int page = 1;
    CartRow rows[7][25];
    TColor panel[25];
    TColor button[25];
    TColor frame[25];
    int cursorOn = 0; // cart under the pointer
    QStringList calls;
    QStringList offScreen; // "panel2/5": what was meant for slot 5 of page 2 while not shown
    FakeDeck()
    {
        for (int i = 0; i < 25; ++i)
            panel[i] = button[i] = frame[i] = platform::clBtnFace;
    }
    // Cart n of page p plays file path with the given stored length.
    void put(int p, int n, const QString &path, double ms, const QString &caption = {})
    {
        CartRow &r = rows[p][n];
        const int slash = path.lastIndexOf('/');
        r.folder = path.left(slash + 1);
        r.file = path.mid(slash + 1);
        r.tipo = "M";
        r.caption = caption.isEmpty() ? r.file : caption;
        r.durationMs = ms;
        r.durationText = "00:0" + QString::number(int(ms / 1000));
        r.colour = 0x112233 + n;
    }
    // The operator shows page p, none of whose carts is on a channel: they come up unmarked.
    void turnTo(int p)
    {
        page = p;
        for (int i = 0; i < 25; ++i)
            panel[i] = button[i] = frame[i] = platform::clBtnFace;
    }
    void putTimeCart(int p, int n)
    {
        rows[p][n] = CartRow{};
        rows[p][n].tipo = "H";
        rows[p][n].caption = "=== TIME ===";
    }
    int pageShown() const override { return page; }
    CartRow row(int p, int n) const override
    {
        return (p >= 1 && p <= 6 && n >= 1 && n <= 24) ? rows[p][n] : CartRow{};
    }
    // Paints, focus and the pointer reach the slots only for the page on screen, as in the window;
    // those for another page are kept in offScreen.
    void setPanelColour(int p, int n, TColor c) override
    {
        if (shown(p, QStringLiteral("panel"), n))
            panel[n] = c;
    }
    void setButtonColour(int p, int n, TColor c) override
    {
        if (shown(p, QStringLiteral("button"), n))
            button[n] = frame[n] = c;
    }
    void setButtonFrame(int p, int n, TColor c) override
    {
        if (shown(p, QStringLiteral("frame"), n))
            frame[n] = c;
    }
    void focusCart(int p, int n) override
    {
        if (shown(p, QStringLiteral("focus"), n))
            calls << QStringLiteral("focus%1").arg(n);
    }
    bool cursorOnCart(int p, int n) const override { return p == page && cursorOn == n; }
    void parkCursorOn(int p, int n) override
    {
        if (!shown(p, QStringLiteral("park"), n))
            return;
        calls << QStringLiteral("park%1").arg(n);
        cursorOn = n;
    }
    bool shown(int p, const QString &what, int n)
    {
        if (p != page)
            offScreen << QStringLiteral("%1%2/%3").arg(what).arg(p).arg(n);
        return p == page;
    }
    void storeLength(int p, int n, int ms) override
    {
        rows[p][n].durationMs = ms;
        rows[p][n].durationText = pages::DurtoStr(ms);
    }
    void refreshFinishTimes(int cart, qint64) override { calls << QStringLiteral("finish%1").arg(cart); }
};

using zvtest::RecordingMessages;

// Stereo 16-bit 44100 Hz sine of the given length and amplitude (0..1).
inline void writeSine(const QString &path, int ms, double amplitude = 0.5, double freq = 440.0)
{
    zvtest::writeFile(path, zvtest::sineWav(ms, amplitude, freq));
}

// Peak of a stretch of captured interleaved stereo.
inline float peak(const std::vector<float> &v, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

// The engine in manual-clock mode with channel 1 on device 1 and channel 2 on device 2,
// the log on, and the two monitors ticked every 50 ms as the program's timers would.
struct Rig {
    zvtest::TempDir dir;
    std::unique_ptr<audio::System> audio;
    Pgglobal g;
    platform::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    RecordingMessages messages;
    PlayLogWriter log{clock, messages};
    FakeStrip s1, s2;
    FakeDeck deck;
    std::unique_ptr<ChannelEngine> e;

    // opensOnAdvance: a cart's file opens at the end of the next advance, as on a worker;
    // seeksOnAdvance: so does the decoder move to a place asked.
    explicit Rig(bool opensOnAdvance = false, bool seeksOnAdvance = false)
    {
        audio::Config cfg;
        cfg.manualClock = true;
        cfg.opensOnAdvance = opensOnAdvance;
        cfg.seeksOnAdvance = seeksOnAdvance;
        audio = std::make_unique<audio::System>(cfg);
        g.dev_canal1 = 1;
        g.dev_canal2 = 2;
        g.dev_cue = 3;
        g.pasta_logs = dir.path();
        g.rec_log = true;
        g.cfg_fade = false;
        g.cfg_mix = false;
        g.cfg_stop_and_play = false;
        InicializaDevices(*audio, messages);
        audio->init(2); // channel 2's output, started here so that it can be captured from the first
        audio->capture(1, true);
        audio->capture(2, true);
        e = std::make_unique<ChannelEngine>(g, g, *audio, deck, s1, s2, log, clock, messages);
    }
    QString file(const QString &name) const { return dir.file(name); }
    // Cart n of page 1: a sine of ms milliseconds, stored with that length.
    void cart(int n, int ms, double amplitude = 0.5)
    {
        const QString path = file(QStringLiteral("cart%1.wav").arg(n));
        writeSine(path, ms, amplitude);
        deck.put(1, n, path, ms);
    }
    std::function<void()> afterTick; // sees every tick (the sequence tests record starts)
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            audio->advance(50);
            clock.advance(50);
            for (int k = 1; k <= 2; ++k) {
                if (e->timerOn(k))
                    e->tick(k);
            }
            if (e->screenWatchOn())
                e->watchScreen();
            if (afterTick)
                afterTick();
        }
    }
    // Lines of today's play log.
    QStringList logLines() const
    {
        QFile f(PlayLogWriter::dayFile(dir.path(), clock.now()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        return out;
    }
};

class FakeSwitches : public SwitchPanel
{
public:
    bool stopAndPlay = true, stopAndPlayEnabled = true, talk = false;
    void setStopAndPlayChecked(bool on) override { stopAndPlay = on; }
    void setStopAndPlayEnabled(bool on) override { stopAndPlayEnabled = on; }
    void setTalkOn(bool on) override { talk = on; }
};

// The rig with the transport strips on top, as the window wires them.
struct TransportRig : Rig {
    explicit TransportRig(bool seeksOnAdvance = false) : Rig(false, seeksOnAdvance) {}
    FakeSwitches sw;
    int volFinal = 30;
    TransportController t{*e, g, sw, volFinal};
};

} // namespace chtest
