// bench_browser_durations [COUNT] [ROOT] [--no-ffprobe]: lengths of a generated tree of COUNT mixed audio
// files (MP3 CBR, VBR with and without a VBR header, FLAC, Ogg, Opus, WAV, M4A, WMA), with the operating
// system's file cache warm:
//   - the browser's probe service (its pool; the engine's exact lengths),
//     once with an empty result cache and once asked again;
//   - TagLib reading the same lengths, one file after the other;
//   - a loop of `ffprobe -show_entries format=duration`;
// and how far each answer lies from the length a full decode gives.
#include "BenchTree.h"
#include "browser/ExactDurationReader.h"
#include "media/MediaProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <vector>

namespace
{

struct Run {
    double ms = 0;
    QHash<QString, double> seconds; // -1 for no answer
};

Run probeAll(media::MediaProbe &probe, const QStringList &files)
{
    Run r;
    QEventLoop loop;
    const auto conn = QObject::connect(
        &probe, &media::MediaProbe::probed, &loop,
        [&](const QString &path, media::MediaProbe::Kind, const media::ProbeResult &res) {
            r.seconds.insert(path, res.status == media::ProbeResult::Ok ? res.durationUs / 1e6 : -1);
            if (r.seconds.size() == files.size())
                loop.quit();
        });
    QElapsedTimer t;
    t.start();
    for (const QString &f : files)
        probe.request(f, media::MediaProbe::Duration);
    loop.exec();
    r.ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(conn);
    return r;
}

Run tagLibAll(const QStringList &files)
{
    Run r;
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        TagLib::FileRef ref(QFile::encodeName(f).constData(), true, TagLib::AudioProperties::Fast);
        const TagLib::AudioProperties *p = ref.isNull() ? nullptr : ref.audioProperties();
        r.seconds.insert(f, p ? p->lengthInMilliseconds() / 1000.0 : -1);
    }
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

Run ffprobeAll(const QStringList &files)
{
    Run r;
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", f});
        p.waitForFinished(60000);
        bool ok = false;
        const double s = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        r.seconds.insert(f, ok ? s : -1);
    }
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

struct Accuracy {
    double maxError = 0;
    int over = 0;    // more than 0.1 s off
    int missing = 0; // no answer
};

Accuracy accuracy(const Run &r, const BenchTree &tree, const QHash<QString, double> &decoded)
{
    Accuracy a;
    for (const QString &f : tree.files) {
        const double got = r.seconds.value(f, -1);
        if (got < 0) {
            ++a.missing;
            continue;
        }
        const double err = std::fabs(got - decoded.value(tree.sourceOf.value(f)));
        a.maxError = std::max(a.maxError, err);
        if (err > 0.1)
            ++a.over;
    }
    return a;
}

void report(const char *name, const Run &r, const Accuracy &a, int n, double fastest)
{
    std::printf("%-36s %9.1f ms (%9.1f)  %7.3f ms/file  max error %.3f s  >0.1 s: %d  unanswered: %d\n", name,
                r.ms, fastest, r.ms / n, a.maxError, a.over, a.missing);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/zv-bench-browser");
    std::printf("tree of %d files under %s\n", count, qPrintable(root));
    const BenchTree tree = makeBenchTree(root, count);
    if (tree.root.isEmpty())
        return 1;

    // The reference: what a full decode of each distinct encoding gives.
    std::vector<std::future<double>> lens;
    for (const QString &s : tree.sources)
        lens.push_back(std::async(std::launch::async, decodedSeconds, s));
    QHash<QString, double> decoded;
    for (int i = 0; i < tree.sources.size(); ++i)
        decoded.insert(tree.sources.at(i), lens[size_t(i)].get());

    // Warm the operating system's file cache.
    qint64 bytes = 0;
    for (const QString &f : tree.files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    std::printf("%lld bytes read to warm the file cache\n\n", static_cast<long long>(bytes));

    // The machine is shared: each contender runs several rounds, interleaved, and the median
    // round is reported beside the fastest.
    constexpr int kRounds = 7;
    std::vector<Run> fresh, again, tag;
    int threads = 0;
    for (int round = 0; round < kRounds; ++round) {
        media::MediaProbe probe; // empty result cache each round
        browser::installExactDurationReader(probe);
        threads = probe.threadCount();
        fresh.push_back(probeAll(probe, tree.files));
        again.push_back(probeAll(probe, tree.files));
        tag.push_back(tagLibAll(tree.files));
    }
    const bool withFfprobe = !(argc > 3 && QByteArray(argv[3]) == "--no-ffprobe");
    Run ff;
    if (withFfprobe)
        ff = ffprobeAll(tree.files);
    else
        ff.ms = 0;
    const auto median = [](std::vector<Run> runs) {
        std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
        return std::make_pair(runs[runs.size() / 2], runs.front().ms);
    };
    const auto [ours, oursMin] = median(fresh);
    const auto [oursCached, cachedMin] = median(again);
    const auto [tagRun, tagMin] = median(tag);

    std::printf("probe service: %d worker threads; %d rounds, median round (fastest round)\n", threads,
                kRounds);
    report("probe service (empty result cache)", ours, accuracy(ours, tree, decoded), count, oursMin);
    report("probe service (asked again)", oursCached, accuracy(oursCached, tree, decoded), count, cachedMin);
    report("TagLib, one file after the other", tagRun, accuracy(tagRun, tree, decoded), count, tagMin);
    if (withFfprobe)
        report("ffprobe loop (one round)", ff, accuracy(ff, tree, decoded), count, ff.ms);
    std::printf("\nprobe service vs ffprobe loop: %.0fx faster; probe service / TagLib time: %.2f (fastest "
                "rounds %.2f)\n",
                ff.ms / ours.ms, ours.ms / tagRun.ms, oursMin / tagMin);

    // Per format, the largest error of our answers.
    QHash<QString, double> worst;
    for (const QString &f : tree.files) {
        const QString fmt = QFileInfo(tree.sourceOf.value(f)).fileName().section(QLatin1Char('-'), 0, 0);
        const double err = std::fabs(ours.seconds.value(f, -1) - decoded.value(tree.sourceOf.value(f)));
        worst[fmt] = std::max(worst.value(fmt), err);
    }
    QStringList fmts = worst.keys();
    fmts.sort();
    for (const QString &fmt : fmts)
        std::printf("  %-8s max error of the probe service %.3f s\n", qPrintable(fmt), worst.value(fmt));
    return 0;
}
