// list_durations_formats [COUNT] [ROOT]: per format (MP3 CBR, MP3 VBR with and without a VBR
// header, FLAC, Ogg, Opus, WAV, M4A, WMA), COUNT (1000) files listed one after the other on one
// thread by the browser's duration reader (the engine's exact lengths) and by TagLib, in one run
// that alternates the two over several rounds (median round), warm cache; and how far each
// answer lies from what a full decode gives.
//
// Goals: every format at most TagLib's time; every length within one codec frame of the decode.
#include "BenchTree.h"
#include "browser/ExactDurationReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// One encoder setting to test: args go after the shared ffmpeg inputs, and frameSeconds is the
// error allowed for this format, e.g. MP3 at 1152 / 44100 ≈ 0.0261 s, WAV a single sample.
struct Format {
    const char *name;
    const char *ext;
    QStringList args;
    double frameSeconds; // one codec frame
};

// The result of one pass over a format's files: maxError is the largest gap from the decoded
// length among files that got an answer, and missing counts files whose reader returned a negative
// value.
struct Timed {
    double ms = 0;
    double maxError = 0; // seconds
    int missing = 0;
};

// Reads every file first under the clock and only then compares with the reference, so the
// comparison stays out of ms. read gives seconds, or a negative value for no length.
template <typename Read>
Timed listAll(const QStringList &files, const QHash<QString, double> &reference, Read read)
{
    Timed t;
    QElapsedTimer clock;
    clock.start();
    std::vector<double> got;
    got.reserve(std::size_t(files.size()));
    for (const QString &f : files)
        got.push_back(read(f));
    // Nanoseconds / 1e6 keeps fractions of a millisecond in the timing.
    t.ms = clock.nsecsElapsed() / 1e6;
    for (int i = 0; i < files.size(); ++i) {
        if (got[std::size_t(i)] < 0) {
            ++t.missing;
            continue;
        }
        // reference.value returns 0 for a file it lacks, so such a file counts its whole length as
        // error.
        t.maxError = std::max(t.maxError, std::fabs(got[std::size_t(i)] - reference.value(files[i])));
    }
    return t;
}

double ours(const QString &f)
{
    // Microseconds become seconds; an empty optional becomes -1, which listAll counts as missing.
    const std::optional<qint64> us = browser::exactDurationUs(f);
    return us ? *us / 1e6 : -1;
}

double tagLib(const QString &f)
{
    // The Fast reading style is used; a null FileRef or one without audio properties yields -1.
    TagLib::FileRef ref(QFile::encodeName(f).constData(), true, TagLib::AudioProperties::Fast);
    const TagLib::AudioProperties *p = ref.isNull() ? nullptr : ref.audioProperties();
    return p ? p->lengthInMilliseconds() / 1000.0 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // toInt gives 0 for a non-numeric COUNT, which leaves every format with no copies.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString root =
        QDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/zv-bench-formats"))
            .absolutePath() +
        "/";
    const QList<Format> formats{
        {"mp3cbr", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 1152 / 44100.0},
        {"mp3vbr", "mp3", {"-c:a", "libmp3lame", "-q:a", "2"}, 1152 / 44100.0},
        {"mp3nohdr", "mp3", {"-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0"}, 1152 / 44100.0},
        {"flac", "flac", {"-c:a", "flac"}, 4608 / 44100.0},
        {"ogg", "ogg", {"-c:a", "libvorbis", "-q:a", "4"}, 2048 / 44100.0},
        {"opus", "opus", {"-c:a", "libopus", "-b:a", "96k"}, 960 / 48000.0},
        {"wav", "wav", {"-c:a", "pcm_s16le"}, 1 / 44100.0},
        {"m4a", "m4a", {"-c:a", "aac", "-b:a", "128k"}, 1024 / 44100.0},
        {"wma", "wma", {"-c:a", "wmav2", "-b:a", "128k"}, 2048 / 44100.0},
    };
    // Ten source lengths per format; copy n reuses source n % 10, so each length appears about
    // count / 10 times.
    const QList<double> lengths{2.37, 3.91, 5.13, 7.77, 9.02, 11.5, 13.33, 17.1, 19.9, 23.45};

    std::printf("%d files per format under %s\n", count, qPrintable(root));
    QHash<QString, QStringList> files; // format -> its files
    QHash<QString, double> reference;  // file -> decoded seconds
    qint64 warmed = 0;
    for (const Format &f : formats) {
        QDir().mkpath(root + f.name);
        QStringList sources;
        QHash<QString, double> decoded;
        for (int i = 0; i < lengths.size(); ++i) {
            const QString src = root + QStringLiteral("%1/src-%2.%3").arg(f.name).arg(i).arg(f.ext);
            // A source that already exists is kept, so later runs skip encoding; edited encoder
            // args take effect only once the old sources are deleted.
            if (!QFile::exists(src)) {
                const QStringList args = QStringList{"-nostdin", "-v", "error", "-y"} +
                                         toneWithNoiseInputs(i, lengths[i]) + QStringList{"-ac", "2"};
                if (QProcess::execute(QStringLiteral("ffmpeg"), args + f.args + QStringList{src}) != 0) {
                    std::fprintf(stderr, "ffmpeg failed for %s\n", qPrintable(src));
                    return 1;
                }
            }
            sources << src;
            decoded.insert(src, decodedSeconds(src));
        }
        // Copies are named with a four-digit zero-padded number, e.g. n = 7 gives "track
        // 0007.mp3"; a copy is redone only when its size differs from its source.
        for (int n = 0; n < count; ++n) {
            const QString src = sources.at(n % sources.size());
            const QString file =
                root +
                QStringLiteral("%1/track %2.%3").arg(f.name).arg(n, 4, 10, QLatin1Char('0')).arg(f.ext);
            if (QFileInfo(file).size() != QFileInfo(src).size()) {
                QFile::remove(file);
                if (!QFile::copy(src, file)) {
                    std::fprintf(stderr, "cannot copy to %s\n", qPrintable(file));
                    return 1;
                }
            }
            files[f.name] << file;
            // Each copy's reference is the decoded length of its source, since the bytes are the
            // same.
            reference.insert(file, decoded.value(src));
            QFile in(file);
            // Reading every copy once before timing puts it in the file cache, so the passes below
            // measure warm reads.
            if (in.open(QIODevice::ReadOnly))
                warmed += in.readAll().size();
        }
    }
    std::printf("%lld bytes read to warm the file cache\n\n", static_cast<long long>(warmed));

    constexpr int kRounds = 5;
    QHash<QString, std::vector<Timed>> ourRuns, tagRuns;
    // Each round runs both readers on each format back to back, so a slow stretch of the machine
    // lands on both rather than on one.
    for (int round = 0; round < kRounds; ++round)
        for (const Format &f : formats) {
            ourRuns[f.name].push_back(listAll(files[f.name], reference, ours));
            tagRuns[f.name].push_back(listAll(files[f.name], reference, tagLib));
        }
    // Sorts by time and takes the middle run (index 2 of 5); that run's error and missing count
    // are reported with it.
    const auto median = [](std::vector<Timed> runs) {
        std::sort(runs.begin(), runs.end(), [](const Timed &a, const Timed &b) { return a.ms < b.ms; });
        return runs[runs.size() / 2];
    };

    bool ok = true;
    std::printf("%-9s %12s %12s %7s %15s %15s %9s %8s\n", "format", "ours ms", "TagLib ms", "ratio",
                "our max error", "TagLib error", "frame", "verdict");
    for (const Format &f : formats) {
        const Timed o = median(ourRuns[f.name]);
        const Timed t = median(tagRuns[f.name]);
        // A format passes only if it is no slower than TagLib, has no missing length, and its
        // worst error stays within one frame; the 1e-6 absorbs floating-point rounding.
        const bool good = o.ms <= t.ms && o.missing == 0 && o.maxError <= f.frameSeconds + 1e-6;
        ok = ok && good;
        std::printf("%-9s %12.1f %12.1f %7.2f %13.4f s %13.4f s %7.4f s %8s\n", f.name, o.ms, t.ms,
                    o.ms / t.ms, o.maxError, t.maxError, f.frameSeconds, good ? "ok" : "MISSED");
    }
    // Status 3 when any format missed a goal.
    return ok ? 0 : 3;
}
