// Any bytes as an INI file, the tail of them as a value: reading never crashes, a value written
// reads back exactly (or is refused when it holds a line break, leaving the file as it was),
// and the other keys read as before.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "fuzz/ScratchFolder.h"

#include "platform/IniFile.h"

using namespace platform;

namespace
{

QString scratchFile()
{
    static const QString path = scratchFolder() + QStringLiteral("/fuzz_inifile-%1.ini").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // "<file bytes>\0<section>\0<value>"; missing parts are empty.
    const QList<QByteArray> parts = bytes.split('\0');
    const QByteArray file = parts.value(0);
    const QString section = QString::fromUtf8(parts.value(1)).left(40);
    const QString value = QString::fromUtf8(parts.value(2)).left(IniFile::kMaxValueLength);
    // Section names come from the program: no brackets, line breaks or outer blanks.
    if (section.isEmpty() || section.contains(QLatin1Char(']')) || section.contains(QLatin1Char('\r')) ||
        section.contains(QLatin1Char('\n')) || section != section.trimmed())
        return 0;

    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            std::abort();
    }
    IniFile ini(path);
    const QStringList sections = ini.sections();
    const QString other =
        ini.readString(QStringLiteral("Other"), QStringLiteral("key"), QStringLiteral("<none>"));

    const WriteResult r = ini.writeString(section, QStringLiteral("key"), value);
    const bool lineBreak = value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (r.ok == lineBreak)
        std::abort();
    if (lineBreak) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != file)
            std::abort();
    } else if (ini.readString(section, QStringLiteral("key"), QStringLiteral("<none>")) != value) {
        std::abort();
    }
    if (section.compare(QStringLiteral("Other"), Qt::CaseInsensitive) != 0 &&
        ini.readString(QStringLiteral("Other"), QStringLiteral("key"), QStringLiteral("<none>")) != other)
        std::abort();
    for (const QString &s : sections)
        if (!ini.sectionExists(s))
            std::abort();
    QFile::remove(path);
    return 0;
}
