// day_of_playout [HOURS]: a simulated day (24 hours unless told) of AUTO playout over a 24-cart
// page of 1-20 s carts, WAV and MP3 (made with lame), on the manual clock: first AUTO alone,
// then AUTO with MIX and FADE. Checks every start against the model of the sequence (cart,
// tick) and counts the play-log lines; prints plays, resident memory and open descriptors per
// simulated hour. Exit status 1 when a play was doubled, skipped or late, or a line is missing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audio/System.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/PlayLogWriter.h"
#include "support/ChannelFakes.h"
#include "support/PcmWav.h"
#include "support/SequenceModel.h"

using namespace playout;

namespace
{

class CountingMessages : public platform::MessageService
{
public:
    QStringList texts;
    platform::MsgResult show(const QString &text, const QString &, platform::MsgIcon,
                             platform::MsgButtons) override
    {
        if (texts.size() < 20)
            texts << text;
        ++count;
        return platform::MsgResult::Ok;
    }
    int count = 0;
};

long statusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string k;
    while (status >> k) {
        if (k == key) {
            long v = 0;
            status >> v;
            return v;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

bool writeSine(const QString &path, int ms, double freq)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(zvtest::sineWav(ms, 12000.0 / 32767.0, freq)) > 0;
}

// How long each file really sounds on the manual clock, to the millisecond: the engine's end
// notice after its last frame. Where it differs from the measured length, the sequence follows
// what is heard, and the difference is printed (a length fault, not a sequence one).
std::vector<std::int64_t> heardMs(const std::vector<QString> &files)
{
    static std::vector<std::int64_t> cache;
    if (!cache.empty())
        return cache;
    audio::Config cfg;
    cfg.manualClock = true;
    audio::System sys(cfg);
    sys.init(1);
    for (const QString &path : files) {
        const audio::StreamId s = sys.open(1, path.toStdString(), false);
        const std::int64_t measured = sys.length(s) * 1000 / (44100 * 4);
        bool ended = false;
        sys.onEvent(s, audio::Event::End, [&ended](const audio::Notice &) { ended = true; });
        sys.play(s);
        std::int64_t t = 0;
        while (!ended && t < 60000) {
            sys.advance(1);
            ++t;
        }
        sys.freeStream(s);
        if (t != measured)
            std::printf("  %s: measured %lld ms, heard %lld ms\n", qPrintable(QFileInfo(path).fileName()),
                        static_cast<long long>(measured), static_cast<long long>(t));
        cache.push_back(t);
    }
    return cache;
}

struct Outcome {
    bool ok = true;
    long plays = 0;
};

Outcome runDay(const QString &folder, const std::vector<QString> &files, bool mixAndFade, int hours)
{
    const std::int64_t until = std::int64_t{hours} * 3600 * 1000;
    audio::Config cfg;
    cfg.manualClock = true;
    audio::System sys(cfg);
    Pgglobal g;
    g.dev_canal1 = 1;
    g.dev_canal2 = 2;
    g.rec_log = true;
    g.pasta_logs =
        folder + QStringLiteral("/logs-") + (mixAndFade ? QStringLiteral("mix") : QStringLiteral("auto"));
    QDir().mkpath(g.pasta_logs);
    g.cfg_mix = mixAndFade;
    g.cfg_fade = mixAndFade;
    g.time_mix = 3000;
    g.timefadeout = 2000;
    g.timefadein = 300;
    g.cfg_stop_and_play = false;
    platform::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(0, 0))};
    CountingMessages messages;
    PlayLogWriter log(clock, messages);
    chtest::FakeStrip s1, s2;
    chtest::FakeDeck deck;
    InicializaDevices(sys, messages);
    sys.init(2);
    ChannelEngine e(g, g, sys, deck, s1, s2, log, clock, messages);

    // The model counts with the lengths the engine measures, as the channels do.
    std::vector<int> order;
    std::vector<std::int64_t> lengths;
    for (int n = 1; n <= 24; ++n) {
        const QString path = files[n - 1];
        const audio::StreamId s = sys.open(0, path.toStdString(), false);
        const std::int64_t ms = s ? sys.length(s) * 1000 / (44100 * 4) : 0;
        sys.freeStream(s);
        CartRow &r = deck.rows[1][n];
        r.folder = QFileInfo(path).path() + QLatin1Char('/');
        r.file = QFileInfo(path).fileName();
        r.tipo = QStringLiteral("M");
        r.caption = r.file;
        r.durationMs = 0; // stored without a length: the engine's own is used
        order.push_back(n);
        lengths.push_back(ms);
    }
    const pages::MixTimes times{g.cfg_mix, g.cfg_fade, g.time_mix, g.timefadeout};
    const std::vector<seqmodel::Play> expected =
        seqmodel::expectedPlays(order, lengths, times, 0, until, 1, SIZE_MAX, heardMs(files));

    seqmodel::StartRecorder rec(e, g);
    e.setAuto(true);
    g.cart_canal1 = g.cart_canal2 = 1;
    e.AudioOpenPlay(1, 1, 1);
    rec.observeNow(0);

    Outcome out;
    size_t checked = 0;
    std::int64_t maxDrift = 0;
    long wrongCart = 0;
    std::int64_t lastDrift = 0;
    int reported = 0;
    std::printf("%s\n hour   plays  ends(model)  RSS KiB  fds  drift ms\n",
                mixAndFade ? "AUTO + MIX 3 s + FADE 2 s" : "AUTO");
    QElapsedTimer wall;
    wall.start();
    for (std::int64_t t = 0; t < until;) {
        sys.advance(50);
        clock.advance(50);
        t += 50;
        for (int k = 1; k <= 2; ++k)
            if (e.timerOn(k))
                e.tick(k);
        rec.observe(t);
        for (; checked < rec.plays.size(); ++checked) {
            if (checked >= expected.size()) {
                ++wrongCart;
                continue;
            }
            const seqmodel::Play &got = rec.plays[checked];
            const seqmodel::Play &want = expected[checked];
            if (got.slot != want.slot)
                ++wrongCart;
            const std::int64_t drift = got.start - want.start;
            if (drift != lastDrift && reported < 10) {
                ++reported;
                std::printf("  start %zu (cart %d) off the model by %lld ms after cart %d\n", checked,
                            got.slot, static_cast<long long>(drift),
                            checked > 0 ? rec.plays[checked - 1].slot : 0);
            }
            lastDrift = drift;
            maxDrift = std::max<std::int64_t>(maxDrift, std::llabs(drift));
        }
        if (t % 3'600'000 == 0) {
            deck.calls.clear(); // what the fake deck was asked is not the engine's memory
            long ended = 0;
            for (const seqmodel::Play &p : expected)
                ended += p.end <= t;
            std::printf(" %4lld  %6zu  %11ld  %7ld  %3d  %lld\n", static_cast<long long>(t / 3'600'000),
                        rec.plays.size(), ended, statusKiB("VmRSS:"), openDescriptors(),
                        static_cast<long long>(maxDrift));
            std::fflush(stdout);
        }
    }
    // The play log: one line per ended cart (the day turns at midnight: two files).
    long lines = 0;
    for (const QFileInfo &fi : QDir(g.pasta_logs).entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly))
            lines += f.readAll().count("\r\n");
    }
    long ended = 0;
    size_t started = 0;
    for (const seqmodel::Play &p : expected) {
        ended += p.end <= until;
        started += p.start < until;
    }
    out.plays = static_cast<long>(rec.plays.size());
    std::printf(" plays %zu (model %zu), wrong or extra carts %ld, largest drift %lld ms, log lines %ld "
                "(model %ld), messages %d, %.1f s of wall time\n",
                rec.plays.size(), started, wrongCart, static_cast<long long>(maxDrift), lines, ended,
                messages.count, wall.elapsed() / 1000.0);
    for (const QString &m : messages.texts)
        std::printf("  message: %s\n", qPrintable(m));
    out.ok = rec.plays.size() == started && wrongCart == 0 && maxDrift == 0 && lines == ended &&
             messages.count == 0;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    QTemporaryDir dir;
    // 24 carts of 1-20 s, every second one MP3; short ones (below the 3 s mix time) next to long
    // ones, and one at the page's wrap-around.
    const int seconds[24] = {14, 2,  19, 7,  1, 12, 20, 3,  9, 1,  2, 16,
                             5,  18, 2,  11, 8, 13, 1,  17, 6, 10, 4, 2};
    std::vector<QString> files;
    for (int n = 1; n <= 24; ++n) {
        const int ms = seconds[n - 1] * 1000 + (n * 37) % 900; // whole 10 ms steps are exact in frames
        const int exact = ms / 10 * 10;
        const QString wav = dir.filePath(QStringLiteral("cart%1.wav").arg(n));
        if (!writeSine(wav, exact, 220.0 + 20 * n)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(wav));
            return 1;
        }
        if (n % 2 == 0) {
            const QString mp3 = dir.filePath(QStringLiteral("cart%1.mp3").arg(n));
            QProcess lame;
            lame.start(QStringLiteral("lame"),
                       {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, mp3});
            if (!lame.waitForFinished(60000) || lame.exitStatus() != QProcess::NormalExit ||
                lame.exitCode() != 0) {
                std::fprintf(stderr, "lame is needed to make the MP3 carts\n");
                return 1;
            }
            QFile::remove(wav);
            files.push_back(mp3);
        } else {
            files.push_back(wav);
        }
    }
    bool ok = true;
    for (bool mixAndFade : {false, true})
        ok = runDay(dir.path(), files, mixAndFade, hours).ok && ok;
    std::printf(ok ? "OK\n" : "FAILED\n");
    return ok ? 0 : 1;
}
