// read_tags LISTFILE: reads every file of the list (one path a line) with TID3v1, TID3v2 and
// TMPEGaudio, as the main window does, and prints one tab-separated line per file:
// path, title, artist, album, bit rate, sample rate, duration in ms, VBR header found.
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"

#include <QFile>
#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_tags LISTFILE\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "read_tags: cannot read %s\n", argv[1]);
        return 1;
    }
    metadata::TID3v1 tag1;
    metadata::TID3v2 tag2;
    metadata::TMPEGaudio mpeg;
    int failures = 0;
    while (!list.atEnd()) {
        const QString path = QString::fromUtf8(list.readLine()).trimmed();
        if (path.isEmpty())
            continue;
        const bool ok1 = tag1.ReadFromFile(path);
        const bool ok2 = tag2.ReadFromFile(path);
        const bool ok3 = mpeg.ReadFromFile(path);
        if (!ok1 || !ok2 || !ok3)
            ++failures;
        // The ID3v2 field when there is one, else the ID3v1 field.
        auto pick = [](const QString &v2, const QString &v1) { return (v2.isEmpty() ? v1 : v2).toUtf8(); };
        std::printf("%s\t%s\t%s\t%s\t%d\t%d\t%lld\t%d\n", path.toUtf8().constData(),
                    pick(tag2.Title(), tag1.Title()).constData(),
                    pick(tag2.Artist(), tag1.Artist()).constData(),
                    pick(tag2.Album(), tag1.Album()).constData(), int(mpeg.BitRate()), int(mpeg.SampleRate()),
                    static_cast<long long>(std::llround(mpeg.Duration() * 1000)), int(mpeg.VBR().Found));
    }
    if (failures)
        std::fprintf(stderr, "read_tags: %d files could not be read\n", failures);
    return 0;
}
