// bench_browser_gui [COUNT] [ROOT] [HOLD_SECONDS]: the browser's controls on a generated tree of
// COUNT audio files. Lists the tree ("Sub"), turns "Duration" on, sorts by duration (every
// length read on the probe's pool), filters, and reports how long each step took and the longest
// time the GUI thread went without handling its events. With HOLD_SECONDS the window stays up
// that long afterwards (for screenshots).
#include "BenchTree.h"
#include "cartplayer/FileBrowser.h"
#include "cartplayer/FileBrowserPanel.h"
#include "cartplayer/FileListView.h"

#include <QCheckBox>
#include <QLineEdit>
#include "cartplayer/MpegDurationReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// Measures the longest gap between two turns of the event loop while it runs.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        worst_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stopMs()
    {
        timer_.stop();
        return worst_ / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

template <typename Done>
double waitUntil(Done done, int timeoutMs = 600000)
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
    platform::MediaProbe probe;
    installMpegDurationReader(probe);
    FileBrowser fb(g, probe, {});
    FileBrowserPanel panel(fb);
    QWidget *window = panel.buildStandalone(nullptr);
    window->setWindowTitle(QStringLiteral("Zorvant2 browser"));
    window->resize(1100, 900);
    window->show();

    StallMeter meter;
    bool refreshed = false;
    QObject::connect(&fb, &FileBrowser::refreshFinished, [&] { refreshed = true; });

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
    std::printf("listing %d files (Sub):            %8.1f ms, GUI thread longest stall %.1f ms\n",
                fb.model().rowCount(), scanMs, meter.stopMs());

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
    std::printf("durations of the painted rows:     %8.1f ms, GUI thread longest stall %.1f ms\n", visibleMs,
                meter.stopMs());

    meter.start();
    QElapsedTimer sortClock;
    sortClock.start();
    fb.vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    waitUntil([&] { return !fb.sorting; });
    std::printf("sort by duration (all read):       %8.1f ms, GUI thread longest stall %.1f ms\n",
                sortClock.nsecsElapsed() / 1e6, meter.stopMs());

    meter.start();
    refreshed = false;
    panel.Filtro->setText(QStringLiteral("track 00"));
    fb.clockTick();
    fb.clockTick();
    const double filterMs = waitUntil([&] { return refreshed; });
    std::printf("filter \"track 00\" -> %4d entries:  %8.1f ms, GUI thread longest stall %.1f ms\n",
                fb.model().rowCount(), filterMs, meter.stopMs());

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
