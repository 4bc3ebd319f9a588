// seek_click [FILE] [CLICKS] [cold]: the time the GUI thread spends in each click that moves a playing
// cart or cues one, on a long MP3 without a VBR header (real-time engine; run with
// SDL_AUDIODRIVER=dummy headless): a click on the position bar, back 5 s, forward 5 s, Stop's
// rewind, and a cart click that cues the file on the free channel (NEXT regime: Play2=Stop1 and
// MIX1+2 off, as the AUTO pre-load cues too). FILE is made when it does not exist: 60 minutes of
// 128 kb/s MP3 with no Xing, Info or VBRI header (ffmpeg and libmp3lame). CLICKS of each kind,
// 100 by default, spaced like an operator's so each seek is done before the next click. "cold"
// drops the file's pages from the page cache before each click, as for a file not read lately.
// Wall time, and the part of it the thread ran on the processor: the rest is waiting (for the
// file, a lock) or other programs' turn on a busy machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "EngineBench.h"
#include "metadata/MPEGaudio.h"
#include "playout/TransportController.h"

using namespace playout;
using enginebench::pct;

namespace
{

bool makeLongMp3(const QString &path)
{
    std::fprintf(stderr, "making %s (60 minutes, no VBR header)...\n", qPrintable(path));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin",
                                       "-v",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=f=440:d=3600",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "anoisesrc=d=3600:a=0.05",
                                       "-filter_complex",
                                       "amix=inputs=2",
                                       "-ac",
                                       "2",
                                       "-ar",
                                       "44100",
                                       "-c:a",
                                       "libmp3lame",
                                       "-b:a",
                                       "128k",
                                       "-write_xing",
                                       "0",
                                       "-id3v2_version",
                                       "0",
                                       path});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void dropFromCache(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The GUI thread's own processor time: the wall time less what other programs took from it.
double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// An operator's clicks come some hundred milliseconds apart, at any phase of the device period.
void betweenClicks()
{
    QThread::usleep(static_cast<unsigned long>(150000 + std::rand() % 12000));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString file =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("long.mp3"));
    const int clicks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const bool cold = argc > 3 && QByteArray(argv[3]) == "cold";
    if (!QFileInfo::exists(file) && !makeLongMp3(file)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(file));
        return 1;
    }

    audio::System audio;
    enginebench::EngineRig rig;
    if (!InicializaDevices(audio, rig.messages)) {
        std::fprintf(stderr, "the default output device does not start\n");
        return 1;
    }
    Pgglobal &g = rig.g;
    g.cfg_mix = g.cfg_stop_and_play = false;
    rig.deck.put(1, 1, file, 3600000);
    rig.deck.put(1, 2, file, 3600000);
    ChannelEngine &engine = rig.engine(audio);
    engine.hooks.isVbr = [](const QString &path) {
        metadata::TMPEGaudio reader;
        return metadata::eh_vbr(reader, path);
    };
    chtest::FakeSwitches switches;
    int volFinal = 30;
    TransportController transport(engine, g, switches, volFinal);

    engine.bt_cart1Click(1);
    QElapsedTimer wait;
    wait.start();
    while ((audio.openState(g.stream1) != audio::OpenState::Open || !engine.isPlaying(1)) &&
           wait.elapsed() < 10000)
        QThread::msleep(5);
    if (audio.openState(g.stream1) != audio::OpenState::Open || !engine.isPlaying(1)) {
        std::fprintf(stderr, "cart 1 does not play\n");
        return 1;
    }
    QThread::msleep(500);

    constexpr int barWidth = 400;
    struct Kind {
        Kind(const char *n, std::function<void()> c, std::function<void()> a = {})
            : name(n), click(std::move(c)), after(std::move(a))
        {
        }
        const char *name;
        std::function<void()> click;
        std::function<void()> after; // undone outside the measured time
        std::vector<double> ms;
        std::vector<double> cpuMs;
    };
    std::vector<Kind> kinds;
    // Each bar click's place must be where the sound goes on from, a moment later.
    std::int64_t asked = 0;
    int missed = 0;
    kinds.push_back({"position bar",
                     [&] { transport.pbPositionMouseDown(1, std::rand() % (barWidth - 1), barWidth); },
                     [&] {
                         // A cold file may take the worker a while to reach: up to 2 s.
                         asked = audio.position(g.stream1);
                         std::int64_t at = asked;
                         for (int wait = 0; wait < 200 && at <= asked; ++wait) {
                             QThread::msleep(10);
                             at = audio.position(g.stream1);
                         }
                         if (at <= asked || at > asked + 3 * 44100 * 4)
                             ++missed;
                     }});
    kinds.push_back({"back 5 s", [&] { transport.bt_backClick(1); }});
    kinds.push_back({"forward 5 s", [&] { transport.bt_stepClick(1); }});
    kinds.push_back(
        {"Stop's rewind", [&] { transport.bt_stopClick(1); }, [&] { transport.bt_playClick(1); }});
    kinds.push_back({"cueing click",
                     [&] {
                         rig.guardClock.advance(300); // past the click guard
                         engine.bt_cart1Click(2);
                     },
                     [&] {
                         QThread::msleep(100); // the open done, as an operator's next click finds it
                         transport.bt_ejectClick(2);
                     }});

    QElapsedTimer clock;
    clock.start();
    int lost = 0;
    for (int i = 0; i < clicks; ++i) {
        for (Kind &k : kinds) {
            betweenClicks();
            if (cold)
                dropFromCache(file);
            const double cpu0 = threadCpuMs();
            const qint64 t0 = clock.nsecsElapsed();
            k.click();
            const double cpu1 = threadCpuMs();
            k.ms.push_back(static_cast<double>(clock.nsecsElapsed() - t0) / 1e6);
            k.cpuMs.push_back(cpu1 - cpu0);
            if (k.after)
                k.after();
            if (g.stream1 == 0 || !engine.isPlaying(1))
                ++lost;
        }
    }
    if (lost != 0 || missed != 0) {
        std::fprintf(stderr,
                     "%d clicks left channel 1 silent, %d bar clicks did not play on from their place\n",
                     lost, missed);
        return 1;
    }

    std::printf("GUI thread per click on %s%s, %d clicks of each kind (ms):\n",
                qPrintable(QFileInfo(file).fileName()), cold ? " (cold: out of the page cache)" : "", clicks);
    std::printf("%-16s %8s %8s %8s   %s\n", "click", "median", "p99", "max", "on the processor: median p99");
    for (Kind &k : kinds) {
        std::sort(k.ms.begin(), k.ms.end());
        std::sort(k.cpuMs.begin(), k.cpuMs.end());
        std::printf("%-16s %8.3f %8.3f %8.3f   %8.3f %8.3f\n", k.name, pct(k.ms, 0.5), pct(k.ms, 0.99),
                    k.ms.back(), pct(k.cpuMs, 0.5), pct(k.cpuMs, 0.99));
    }
    return 0;
}
