// report_year [RUNS]: writes a year of day logs (365 files of 300 play lines, as the program
// writes them, every tenth day in UTF-8) into a temporary logs folder, counts them into a spin
// report, and times the same count done by `awk | sort | uniq -c` over the same files as the floor.
// Prints the best wall time of each over RUNS runs (default 5) and their ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "windows/SpinReport.h"

namespace
{

// A year of 365 days with 300 lines each makes 109,500 lines written, of which the report and the
// floor count those tagged CH1 to CH3.
constexpr int kDays = 365;
constexpr int kLinesPerDay = 300;
// Titles come from 2000 numbers, but on the tagged days some titles also get a suffix, so the
// distinct titles counted can exceed 2000.
constexpr int kTitles = 2000;

bool writeYear(const QString &folder, const QDate &first)
{
    // The fixed seed writes the same year on every invocation, so timings from different runs
    // compare.
    QRandomGenerator rng(42);
    for (int d = 0; d < kDays; ++d) {
        const QDate day = first.addDays(d);
        // Each day starts at 06:00 with 180 s per line. 300 lines end at 21:00, so no line runs
        // past midnight into the next day's file.
        QDateTime t(day, QTime(6, 0));
        QString text = playout::playlog::startLine(t) + "\r\n" + playout::playlog::headerLine() + "\r\n";
        for (int i = 0; i < kLinesPerDay; ++i) {
            // For example, n = 123 gives "Artist 26 - Title 123" with duration "05:03". The
            // minutes are 2 + n % 4 and the seconds are n % 60.
            const int n = int(rng.bounded(kTitles));
            // Channel is 1, 2 or 3. Channel 3 is written as a 5 s jingle line and the others as
            // music lines.
            const int channel = 1 + int(rng.bounded(3));
            QString title = QStringLiteral("Artist %1 - Title %2").arg(n % 97).arg(n);
            // Only days 0, 10, ..., 360 (37 days) take the suffix, and only on titles whose number
            // is a multiple of 5.
            if (d % 10 == 0 && n % 5 == 0)
                title += QString::fromUtf8(" Песня"); // turns that day's file into UTF-8
            const QString duration = QStringLiteral("%1:%2")
                                         .arg(2 + n % 4, 2, 10, QLatin1Char('0'))
                                         .arg(n % 60, 2, 10, QLatin1Char('0'));
            QString line;
            if (channel == 3) {
                line = playout::playlog::jingleLine(t, t, t.addSecs(5), "[" + duration + "] " + title,
                                                    "/jingles/");
            } else {
                const QString inicio =
                    playout::playlog::withPlayTime(playout::playlog::openingPiece(t, channel), t, false);
                line = playout::playlog::finish(inicio, t.addSecs(180), duration, title,
                                                playout::playlog::localPiece(QStringLiteral("/music/rock/")));
            }
            text += line + "\r\n";
            t = t.addSecs(180);
        }
        // Any failed write stops the year at once, and main then reports that the logs could not
        // be written.
        if (!platform::writeFileAtomic(playout::playlog::dayFile(folder, day),
                                       platform::encodeLegacyOrUtf8Bom(text)))
            return false;
    }
    return true;
}

// The floor: the titles of CH1/CH2/CH3 lines cut out by awk, counted by sort | uniq -c.
const char *kShell =
    "LC_ALL=C awk '/\\[CH[123]\\] / {"
    " s = $0; sub(/\\r$/, \"\", s); i = index(s, \"[CH\"); s = substr(s, i + 6);"
    " b = index(s, \"[\"); e = index(s, \"]\"); if (b == 0 || e <= b + 1) next;"
    " t = substr(s, e + 2);"
    " if (!match(t, / \\([^()]*\\)$/)) next; t = substr(t, 1, RSTART - 1);"
    " sub(/ +$/, \"\", t); if (t != \"\") print t }' *.txt | LC_ALL=C sort | LC_ALL=C uniq -c";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric count falls back to at least one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    // 2024 is a leap year, so the last day written is 30 December, not 31.
    const QDate first(2024, 1, 1);
    if (!dir.isValid() || !writeYear(dir.path(), first)) {
        std::fprintf(stderr, "cannot write the day logs\n");
        return 1;
    }
    const QDate last = first.addDays(kDays - 1);

    qint64 best = -1;
    qsizetype rows = 0;
    int plays = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Only buildReport is timed. Summing the rows afterwards stays outside the measurement.
        const auto res = windows::buildReport(dir.path(), first, last);
        const qint64 ns = t.nsecsElapsed();
        if (!res.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(res.error));
            return 1;
        }
        // rows and plays come from the last run and become the totals the floor must match.
        rows = res.report.rows.size();
        plays = 0;
        for (const auto &row : res.report.rows)
            plays += row.qty;
        best = best < 0 ? ns : std::min(best, ns);
    }

    qint64 floor = -1;
    for (int r = 0; r < runs; ++r) {
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        QElapsedTimer t;
        t.start();
        // The floor's time includes starting /bin/sh and the pipeline's processes.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(kShell)});
        if (!sh.waitForFinished(-1) || sh.exitCode() != 0) {
            std::fprintf(stderr, "shell floor failed: %s\n", sh.readAllStandardError().constData());
            return 1;
        }
        const qint64 ns = t.nsecsElapsed();
        floor = floor < 0 ? ns : std::min(floor, ns);
        // The floor must have done the same count.
        int shPlays = 0;
        qsizetype shTitles = 0;
        for (const QByteArray &l : sh.readAllStandardOutput().split('\n')) {
            if (l.trimmed().isEmpty())
                continue;
            ++shTitles;
            // A uniq -c line is a padded count followed by the title. For example, "     57 Artist
            // 3 - Title 100" trims and splits to 57.
            shPlays += l.trimmed().split(' ').value(0).toInt();
        }
        // If the shell disagrees on plays or on distinct titles, the comparison would not be like
        // for like, so the program exits with 1.
        if (shPlays != plays || shTitles != rows) {
            std::fprintf(stderr, "the floor counted %d plays of %lld titles\n", shPlays,
                         static_cast<long long>(shTitles));
            return 1;
        }
    }

    std::printf("%d day files x %d lines: %d plays, %lld titles\n", kDays, kLinesPerDay, plays,
                static_cast<long long>(rows));
    std::printf("spin report          %8.1f ms (best of %d)\n", best / 1e6, runs);
    std::printf("awk | sort | uniq -c %8.1f ms (best of %d)\n", floor / 1e6, runs);
    // A ratio above 1 means the report took longer than the shell floor.
    std::printf("ratio                %8.2f\n", double(best) / double(floor));
    return 0;
}
