#include "FuzzFile.h"
#include "metadata/ID3v2.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Reads the input as a tag, then saves new fields into a copy of it and reads them back: the
// writer walks and converts the old frames it carries over, and must never lose the new text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    static QTemporaryDir dir(QStringLiteral("/dev/shm/zvfuzz-XXXXXX"));
    metadata::TID3v2 tag;
    if (!tag.ReadFromFile(file.put(data, size)) || size < 10)
        return 0;

    const QString copy = dir.filePath(QStringLiteral("a.mp3"));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    out.write(reinterpret_cast<const char *>(data), qint64(size));
    out.close();

    tag.setTitle(QStringLiteral("Fuzzed title \u00e9\u65e5"));
    tag.setComment(QStringLiteral("c"));
    if (tag.SaveToFile(copy)) {
        metadata::TID3v2 back;
        if (!back.ReadFromFile(copy) || back.Title() != tag.Title() || back.Comment() != QStringLiteral("c"))
            std::abort();
        if (QFile::exists(copy + QLatin1Char('~')))
            std::abort();
    }
    return 0;
}
