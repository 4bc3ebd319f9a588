#include "PlayLogWriter.h"

#include <QFile>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace playout
{

PlayLogWriter::PlayLogWriter(const platform::Clock &clock, platform::MessageService &messages)
    : clock_(clock), messages_(messages)
{
}

QString PlayLogWriter::dayFile(const QString &folder, const QDateTime &now)
{
    return platform::addslash(platform::toNativeSeparators(folder)) +
           now.toString(QStringLiteral("MMddyyyy")) + QStringLiteral(".txt");
}

bool PlayLogWriter::grava_log(const QString &folder, const QString &s)
{
    const QString path = dayFile(folder, clock_.now());
    const QString line = s + QStringLiteral("\r\n");

    // The file stays in one encoding: Windows-1252 while every line fits, UTF-8 with a BOM
    // from the first line that does not (the file is then converted once, atomically).
    bool ok = false;
    QFile f(path);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly)) {
        head = f.read(3);
        f.close();
    }
    const bool utf8File = head.startsWith("\xEF\xBB\xBF");
    if (utf8File || platform::isWindows1252Lossless(line) || head.isEmpty()) {
        const QByteArray bytes = utf8File         ? line.toUtf8()
                                 : head.isEmpty() ? platform::encodeLegacyOrUtf8Bom(line)
                                                  : platform::toWindows1252(line);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            ok = f.write(bytes) == bytes.size() && f.flush();
            f.close();
        }
    } else if (f.open(QIODevice::ReadOnly)) {
        const QString old = platform::decodeText(f.readAll()).text;
        f.close();
        ok =
            platform::writeFileAtomic(path, platform::encodeText(old + line, platform::TextEncoding::Utf8Bom))
                .ok;
    }
    if (!ok) {
        const QString key = platform::addslash(platform::toNativeSeparators(folder));
        if (!reported_.contains(key)) {
            reported_.insert(key);
            messages_.message(QStringLiteral("Cannot write to log file : ") + path);
        }
        return false;
    }
    return true;
}

} // namespace playout
