// log_viewer [GB] [REAL_MB]: a day file of GB gigabytes (default 2) whose first REAL_MB megabytes
// (default 64) are play lines as the program writes them and the rest a sparse hole, shown in
// the log viewer. Prints the GUI thread's longest stall while the day comes in (the longest gap
// between turns of its event loop, measured by a zero timer, and the call that starts the
// loading), how long the day took to be wholly shown, and the peak memory of the process before
// and after, beside the cap.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "settings/Pgglobal.h"
#include "windows/Tfm_log.h"

namespace
{

double peakMb()
{
    struct rusage u {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

bool writeDay(const QString &path, qint64 size, qint64 realBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    QDateTime t(QDate(2024, 3, 15), QTime(0, 0));
    QByteArray block;
    qint64 written = 0;
    int n = 0;
    while (written < realBytes) {
        block.clear();
        while (block.size() < 1024 * 1024) {
            const QString inicio =
                playout::playlog::withPlayTime(playout::playlog::openingPiece(t, 1 + n % 2), t, false);
            block += platform::toWindows1252(playout::playlog::finish(
                         inicio, t.addSecs(180), QStringLiteral("03:00"),
                         QStringLiteral("Artist %1 - Title %2").arg(n % 97).arg(n),
                         playout::playlog::localPiece(QStringLiteral("/music/rock/")))) +
                     "\r\n";
            ++n;
            t = t.addSecs(3);
        }
        if (::write(fd, block.constData(), size_t(block.size())) != block.size())
            return ::close(fd), false;
        written += block.size();
    }
    const bool ok = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double gb = argc > 1 ? std::max(0.01, atof(argv[1])) : 2.0;
    const qint64 realMb = argc > 2 ? std::max(1, atoi(argv[2])) : 64;
    QTemporaryDir dir;
    const QDate day(2024, 3, 15);
    const qint64 size = qint64(gb * 1024 * 1024 * 1024);
    if (!dir.isValid() ||
        !writeDay(playout::playlog::dayFile(dir.path(), day), size, std::min(size, realMb * 1024 * 1024))) {
        std::fprintf(stderr, "cannot write the day file\n");
        return 1;
    }
    Pgglobal g;
    g.pasta_logs = dir.path() + QLatin1Char('/');
    platform::ManualClock clock{QDateTime(day, QTime(12, 0))};
    windows::Tfm_log viewer(g, clock);

    // Settle the window first, so its own first layout is not counted against the loading.
    viewer.show();
    QEventLoop settle;
    QObject::connect(&viewer, &windows::Tfm_log::dayLoaded, &settle, &QEventLoop::quit);
    if (viewer.loading())
        settle.exec();
    viewer.hide();
    viewer.Memo1->clear();
    app.processEvents();
    const double before = peakMb();

    QElapsedTimer sinceTurn, total;
    std::vector<qint64> gapsNs;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        gapsNs.push_back(sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    QEventLoop loop;
    QObject::connect(&viewer, &windows::Tfm_log::dayLoaded, &loop, &QEventLoop::quit);
    total.start();
    QElapsedTimer call;
    call.start();
    viewer.show(); // loads today's file
    const qint64 showNs = call.nsecsElapsed();
    sinceTurn.start();
    turns.start();
    if (viewer.loading())
        loop.exec();
    turns.stop();
    const double tookMs = double(total.nsecsElapsed()) / 1e6;
    // The memo's own last layout after the fill.
    call.restart();
    app.processEvents();
    const qint64 lastNs = call.nsecsElapsed();

    std::printf("day file: %.2f GB (%lld MB of lines), cap %lld MB, cut: %s, memo: %d lines\n", gb,
                static_cast<long long>(realMb),
                static_cast<long long>(playout::playlog::kDayFileCap / (1024 * 1024)),
                viewer.cut() ? "yes" : "no", viewer.Memo1->document()->blockCount());
    std::sort(gapsNs.begin(), gapsNs.end());
    const auto at = [&gapsNs](double q) {
        return gapsNs.empty()
                   ? 0.0
                   : double(gapsNs[std::min(gapsNs.size() - 1, size_t(q * double(gapsNs.size())))]) / 1e6;
    };
    const auto over16 = std::count_if(gapsNs.begin(), gapsNs.end(), [](qint64 g) { return g > 16'000'000; });
    std::printf(
        "GUI thread: show() %.2f ms; %zu turns while loading: median %.2f ms, p99 %.2f ms, longest %.2f ms, "
        "%ld over 16 ms; after it %.2f ms\n",
        double(showNs) / 1e6, gapsNs.size(), at(0.5), at(0.99),
        gapsNs.empty() ? 0.0 : double(gapsNs.back()) / 1e6, long(over16), double(lastNs) / 1e6);
    std::printf("day wholly shown after %.0f ms\n", tookMs);
    std::printf("peak memory: %.1f MB before, %.1f MB after (+%.1f MB; goal <= cap + 50 MB = %lld MB)\n",
                before, peakMb(), peakMb() - before,
                static_cast<long long>(playout::playlog::kDayFileCap / (1024 * 1024) + 50));
    return 0;
}
