// list_durations LISTFILE: reads a list of media files (one path a line), asks the browser's
// probe service for every length at once, and prints "path<TAB>ms" in the list's order once all
// are known (-1 for a file without a readable length).
#include "browser/ExactDurationReader.h"
#include "media/MediaProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_durations LISTFILE\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QStringList paths;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            paths << line;
    }
    if (paths.isEmpty())
        return 0;

    const qsizetype distinct = QSet<QString>(paths.begin(), paths.end()).size();
    media::MediaProbe probe;
    browser::installExactDurationReader(probe);
    QHash<QString, qint64> known;
    QObject::connect(&probe, &media::MediaProbe::probed, &app,
                     [&](const QString &path, media::MediaProbe::Kind, const media::ProbeResult &r) {
                         known.insert(path, r.status == media::ProbeResult::Ok ? r.durationUs / 1000 : -1);
                         if (known.size() == distinct)
                             app.quit();
                     });
    for (const QString &p : paths)
        probe.request(p, media::MediaProbe::Duration);
    app.exec();

    QTextStream out(stdout);
    for (const QString &p : paths)
        out << p << '\t' << known.value(p, -1) << '\n';
    return 0;
}
