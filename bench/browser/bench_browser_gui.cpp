// bench_browser_gui [COUNT] [ROOT] [HOLD_SECONDS]: the browser's controls on a generated tree of
// COUNT audio files. Lists the tree ("Sub"), turns "Duration" on, sorts by duration (every
// length read on the probe's pool), filters, and reports how long each step took and the longest
// time the GUI thread went without handling its events. With HOLD_SECONDS the window stays up
// that long afterwards (for screenshots).
#include "BenchTree.h"
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"

#include "browser/ExactDurationReader.h"
#include <QCheckBox>
#include <QLineEdit>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace
{

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Measures the longest gap between two turns of the event loop while it runs, and how much of
// that gap the GUI thread spent running (the rest it was waiting for a core on this shared
// machine, not working).
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (now - last_ > worst_) {
                worst_ = now - last_;
                worstCpu_ = cpu - lastCpu_;
            }
            last_ = now;
            lastCpu_ = cpu;
        });
    }
    void start()
    {
        worst_ = worstCpu_ = 0;
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuNs();
        timer_.start();
    }
    QString stop()
    {
        timer_.stop();
        return QStringLiteral("%1 ms (GUI thread busy %2 ms of it)")
            .arg(worst_ / 1e6, 0, 'f', 1)
            .arg(worstCpu_ / 1e6, 0, 'f', 1);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastCpu_ = 0;
    qint64 worst_ = 0;
    qint64 worstCpu_ = 0;
};

template <typename Done> double waitUntil(Done done, int timeoutMs = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/zv-bench-browser");
    const int hold = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    const BenchTree tree = makeBenchTree(root, count);
    if (tree.root.isEmpty())
        return 1;

    Pgglobal g;
    media::MediaProbe probe;
    browser::installExactDurationReader(probe);
    browser::FileBrowser fb(g, g, probe, {});
    browser::FileBrowserPanel panel(fb);
    QWidget *window = panel.buildStandalone(nullptr);
    window->setWindowTitle(QStringLiteral("Zorvant2 browser"));
    window->resize(1100, 900);
    window->show();

    StallMeter meter;
    bool refreshed = false;
    QObject::connect(&fb, &browser::FileBrowser::refreshFinished, [&] { refreshed = true; });

    meter.start();
    fb.changedir(tree.root + QStringLiteral("tree"));
    waitUntil([&] { return refreshed; });
    refreshed = false;
    fb.ck_subClick(true);
    panel.ck_sub->setChecked(true);
    const double scanMs = waitUntil([&] {
        if (!fb.procurando && !refreshed && fb.nova_busca)
            fb.atualiza_lista();
        return refreshed;
    });
    std::printf("listing %d files (Sub):            %8.1f ms, GUI thread longest stall %s\n",
                fb.model().rowCount(), scanMs, qPrintable(meter.stop()));

    meter.start();
    fb.ck_durationClick();
    panel.ck_duration->setChecked(true);
    const auto visibleKnown = [&] {
        const int last = std::min(fb.model().rowCount(), 40);
        for (int r = 0; r < last; ++r)
            if (fb.model().entry(r).duration == 0)
                return false;
        return true;
    };
    const double visibleMs = waitUntil(visibleKnown);
    std::printf("durations of the painted rows:     %8.1f ms, GUI thread longest stall %s\n", visibleMs,
                qPrintable(meter.stop()));

    meter.start();
    QElapsedTimer sortClock;
    sortClock.start();
    fb.vst_filelistboxHeaderClick(browser::FileListModel::ColDuration, Qt::LeftButton);
    waitUntil([&] { return !fb.sorting; });
    std::printf("sort by duration (all read):       %8.1f ms, GUI thread longest stall %s\n",
                sortClock.nsecsElapsed() / 1e6, qPrintable(meter.stop()));

    meter.start();
    refreshed = false;
    panel.Filtro->setText(QStringLiteral("track 00"));
    fb.clockTick();
    fb.clockTick();
    const double filterMs = waitUntil([&] { return refreshed; });
    std::printf("filter \"track 00\" -> %4d entries:  %8.1f ms, GUI thread longest stall %s\n",
                fb.model().rowCount(), filterMs, qPrintable(meter.stop()));

    if (hold > 0) {
        panel.Filtro->setText(QString());
        fb.clockTick();
        fb.clockTick();
        QTimer::singleShot(hold * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    delete window;
    return 0;
}
