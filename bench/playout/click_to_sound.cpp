// click_to_sound [FILE] [CLICKS] [BUSY]: milliseconds from the cart click handler to the first
// non-silent frame handed to the output device, over repeated clicks of one cart on channel 1
// (real-time engine; run with SDL_AUDIODRIVER=dummy headless), and the time the click handler
// itself keeps the GUI thread. Without FILE a 2 s sine is made. BUSY threads spin at normal
// priority meanwhile, as other work on a loaded machine would.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "EngineBench.h"
#include "support/PcmWav.h"

using namespace playout;
using enginebench::pct;

namespace
{

void writeSine(const QString &path, int ms)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(zvtest::sineWav(ms, 16000.0 / 32767.0)) < 0 || !f.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A fixed loop locks onto the device period (the dummy driver calls back every ~11 ms), so every
// start would land at the same point of it; an operator's click lands anywhere.
void clickAtRandomPhase()
{
    QThread::usleep(static_cast<unsigned long>(std::rand() % 12000));
}

// The file's own silence before its first sound (an MP3 encoder's delay): it is in every figure
// below but is no latency of the engine's; the figures less it are printed too.
double leadingSilenceMs(const QString &file)
{
    audio::System m{audio::Config{.manualClock = true}};
    m.init(1);
    m.capture(1, true);
    const audio::StreamId s = m.open(1, QFile::encodeName(file).toStdString(), false);
    if (s == 0 || !m.play(s))
        return 0;
    std::int64_t frames = 0;
    for (int step = 0; step < 200; ++step) {
        m.advance(10);
        const std::vector<float> out = m.takeCaptured(1);
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::fabs(out[i]) > 1e-4f)
                return static_cast<double>(frames + static_cast<std::int64_t>(i / 2)) * 1000.0 / 44100.0;
        frames += static_cast<std::int64_t>(out.size() / 2);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("short.wav"));
    const int clicks = argc > 2 ? std::atoi(argv[2]) : 200;
    const int busy = argc > 3 ? std::atoi(argv[3]) : 0;
    if (argc <= 1)
        writeSine(file, 2000);
    std::atomic<bool> stopBusy{false};
    std::vector<std::thread> load;
    for (int i = 0; i < busy; ++i)
        load.emplace_back([&stopBusy] {
            volatile std::uint64_t x = 0;
            while (!stopBusy.load(std::memory_order_relaxed))
                x = x + 1;
        });
    struct Join {
        std::atomic<bool> &stop;
        std::vector<std::thread> &threads;
        ~Join()
        {
            stop = true;
            for (auto &t : threads)
                t.join();
        }
    } joinLoad{stopBusy, load};

    audio::System audio;
    enginebench::EngineRig rig;
    if (!InicializaDevices(audio, rig.messages)) {
        std::fprintf(stderr, "the default output device does not start\n");
        return 1;
    }
    std::atomic<qint64> heard{-1};
    QElapsedTimer clock;
    clock.start();
    audio.setOutputTap(1, [&](const float *frames, int count) {
        if (heard.load(std::memory_order_relaxed) >= 0)
            return;
        for (int i = 0; i < count * 2; ++i) {
            if (std::fabs(frames[i]) > 1e-4f) {
                heard.store(clock.nsecsElapsed(), std::memory_order_relaxed);
                return;
            }
        }
    });

    Pgglobal &g = rig.g;
    rig.deck.put(1, 1, file, 2000);
    ChannelEngine &engine = rig.engine(audio);

    // The same file opened and started on the engine directly: what the engine itself costs.
    std::vector<double> openMs, playMs;
    for (int i = 0; i < 50; ++i) {
        clickAtRandomPhase();
        heard.store(-1);
        const qint64 t0 = clock.nsecsElapsed();
        const audio::StreamId s = audio.open(1, QFile::encodeName(file).toStdString(), false);
        const qint64 t1 = clock.nsecsElapsed();
        if (s == 0) {
            std::fprintf(stderr, "cannot open %s: error %d\n", qPrintable(file),
                         static_cast<int>(audio::System::lastError()));
            return 1;
        }
        if (!audio.play(s)) {
            std::fprintf(stderr, "cannot start %s: error %d\n", qPrintable(file),
                         static_cast<int>(audio::System::lastError()));
            return 1;
        }
        while (heard.load() < 0 && clock.nsecsElapsed() - t1 < 2'000'000'000LL)
            QThread::usleep(100);
        if (heard.load() < 0) {
            std::fprintf(stderr, "start %d: no sound within 2 s\n", i);
            return 1;
        }
        openMs.push_back((t1 - t0) / 1e6);
        playMs.push_back((heard.load() - t1) / 1e6);
        audio.freeStream(s);
        QThread::msleep(5);
    }
    std::sort(openMs.begin(), openMs.end());
    std::sort(playMs.begin(), playMs.end());
    std::printf("engine alone over 50 starts: open median %.2f ms, play to sound median %.2f ms (p98 %.2f)\n",
                openMs[25], playMs[25], playMs[49]);

    std::vector<double> ms, handlerMs;
    for (int i = 0; i < clicks; ++i) {
        rig.guardClock.advance(300); // past the click guard
        clickAtRandomPhase();
        heard.store(-1);
        const qint64 t0 = clock.nsecsElapsed();
        engine.bt_cart1Click(1);
        handlerMs.push_back((clock.nsecsElapsed() - t0) / 1e6);
        if (g.stream1 == 0) {
            std::fprintf(stderr, "click %d: the cart did not start\n", i);
            return 1;
        }
        while (heard.load() < 0 && clock.nsecsElapsed() - t0 < 2'000'000'000LL)
            QThread::usleep(100);
        if (heard.load() < 0) {
            std::fprintf(stderr, "click %d: no sound within 2 s\n", i);
            return 1;
        }
        ms.push_back((heard.load() - t0) / 1e6);
        engine.btnStopClick(1); // FADE off: ends at once and frees the channel
        QThread::msleep(5);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(handlerMs.begin(), handlerMs.end());
    const double period = 512.0 / 44.1; // the engine's device period in ms
    std::printf("busy threads %d\n", busy);
    std::printf("click to sound over %zu clicks: median %.2f ms (%.2f periods), p99 %.2f ms (%.2f periods), "
                "min %.2f ms, max %.2f ms\n",
                ms.size(), pct(ms, 0.5), pct(ms, 0.5) / period, pct(ms, 0.99), pct(ms, 0.99) / period,
                ms.front(), ms.back());
    std::printf("GUI thread per click: median %.3f ms, p99 %.3f ms, max %.3f ms\n", pct(handlerMs, 0.5),
                pct(handlerMs, 0.99), handlerMs.back());
    const double silence = leadingSilenceMs(file);
    std::printf(
        "less the file's own %.2f ms of silence at its start: median %.2f ms (%.2f periods), p99 %.2f ms "
        "(%.2f periods)\n",
        silence, pct(ms, 0.5) - silence, (pct(ms, 0.5) - silence) / period, pct(ms, 0.99) - silence,
        (pct(ms, 0.99) - silence) / period);
    return 0;
}
