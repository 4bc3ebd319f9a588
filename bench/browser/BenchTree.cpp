#include "BenchTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

namespace {

struct Format {
    const char *name;
    const char *ext;
    QStringList args;
};

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

BenchTree makeBenchTree(const QString &rootIn, int count)
{
    BenchTree t;
    const QString root = QDir(rootIn).absolutePath() + QLatin1Char('/');
    const QList<Format> formats{
        {"mp3cbr", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"mp3vbr", "mp3", {"-c:a", "libmp3lame", "-q:a", "2"}},
        {"flac", "flac", {"-c:a", "flac"}},
        {"ogg", "ogg", {"-c:a", "libvorbis", "-q:a", "4"}},
        {"opus", "opus", {"-c:a", "libopus", "-b:a", "96k"}},
        {"wav", "wav", {"-ac", "1"}},
        {"m4a", "m4a", {"-c:a", "aac", "-b:a", "128k"}},
    };
    // Lengths in seconds, odd fractions so no format lands on a round frame count.
    const QList<double> lengths{2.37, 3.91, 5.13, 7.77, 9.02, 11.5, 13.33, 17.1, 19.9, 23.45};

    QDir().mkpath(root + QStringLiteral("src"));
    for (const Format &f : formats)
        for (int i = 0; i < lengths.size(); ++i) {
            const QString src = root + QStringLiteral("src/%1-%2.%3").arg(QLatin1String(f.name)).arg(i).arg(QLatin1String(f.ext));
            t.sources << src;
            if (QFile::exists(src))
                continue;
            QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(220 + 40 * i).arg(lengths[i]),
                             "-f", "lavfi", "-i", QStringLiteral("anoisesrc=a=0.05:duration=%1").arg(lengths[i]),
                             "-filter_complex", "amix=inputs=2:duration=shortest"};
            args << f.args << src;
            if (!run(QStringLiteral("ffmpeg"), args))
                return {};
        }

    const QString marker = root + QStringLiteral("tree/.complete-%1").arg(count);
    const bool complete = QFile::exists(marker);
    for (int n = 0; n < count; ++n) {
        const QString src = t.sources.at(n % t.sources.size());
        const QString ext = QFileInfo(src).suffix();
        const QString file = root + QStringLiteral("tree/folder%1/track %2.%3").arg(n / 100, 2, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0')).arg(ext);
        if (!complete) {
            QDir().mkpath(QFileInfo(file).path());
            QFile::remove(file);
            if (!QFile::copy(src, file)) {
                std::fprintf(stderr, "cannot copy to %s\n", qPrintable(file));
                return {};
            }
        }
        t.files << file;
        t.sourceOf.insert(file, src);
    }
    if (!complete) {
        QFile m(marker);
        m.open(QIODevice::WriteOnly);
    }
    t.root = root;
    return t;
}
