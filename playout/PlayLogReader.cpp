#include "PlayLogReader.h"

#include "platform/SafeOpen.h"
#include "platform/TextCodec.h"
#include "playout/PlayLogWriter.h"

#include <algorithm>

namespace playout
{

namespace playlog
{

namespace
{

// Where the folder piece " (" + folder + ")" begins: at the "(" that matches the line's final ")",
// so a folder such as "/music/Best (2020)/" stays whole; else at the last " (".
qsizetype folderPiece(QStringView line)
{
    if (line.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        for (qsizetype i = line.size() - 1; i > 0; --i) {
            if (line[i] == QLatin1Char(')'))
                ++depth;
            else if (line[i] == QLatin1Char('(') && --depth == 0) {
                if (line[i - 1] == QLatin1Char(' '))
                    return i - 1;
                break;
            }
        }
    }
    return line.lastIndexOf(QLatin1String(" ("));
}

} // namespace

std::optional<Play> parseLine(QStringView line)
{
    // The channel tag right after the first "[": "[CH1] ".
    const qsizetype p = line.indexOf(QLatin1Char('['));
    if (p < 0 || line.size() < p + 6)
        return std::nullopt;
    const QStringView channel = line.mid(p + 1, 3);
    if (channel != QLatin1String("CH1") && channel != QLatin1String("CH2") && channel != QLatin1String("CH3"))
        return std::nullopt;
    // Past the tag and its blank, without the ")" that closes the folder piece.
    const QStringView rest = line.mid(p + 6, line.size() - 1 - (p + 6));
    const qsizetype b = rest.indexOf(QLatin1Char('['));
    const qsizetype e = b < 0 ? -1 : rest.indexOf(QLatin1Char(']'), b + 1);
    if (e < 0 || e == b + 1)
        return std::nullopt;
    const qsizetype q = folderPiece(line) - (p + 6);
    if (q < e + 2)
        return std::nullopt;
    const QString title = rest.mid(e + 2, q - (e + 2)).trimmed().toString();
    if (title.isEmpty())
        return std::nullopt;
    return Play{channel.toString(), title, rest.mid(b + 1, e - b - 1).toString()};
}

QString dayFile(const QString &folder, const QDate &day)
{
    return PlayLogWriter::dayFile(folder, QDateTime(day, QTime(0, 0)));
}

DayText readDay(const QString &folder, const QDate &day, qint64 cap, const std::atomic<bool> *cancel)
{
    // Through the safe open: a pipe or a device of that name must not hang the reader.
    const platform::OpenedFile opened = platform::openRegularFile(dayFile(folder, day));
    if (!opened)
        return {};
    constexpr qint64 kPiece = 1024 * 1024;
    const qint64 want = std::min(opened.file.size(), cap);
    QByteArray bytes;
    bytes.reserve(want);
    QByteArray piece;
    while (bytes.size() < want) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {};
        if (!opened.file.readAt(bytes.size(), std::min(kPiece, want - bytes.size()), piece))
            return {};
        if (piece.isEmpty())
            break; // the file shrank meanwhile
        bytes += piece;
    }
    DayText r;
    r.found = true;
    r.cut = opened.file.size() > cap;
    if (r.cut) {
        // No half line at the cut.
        const qsizetype end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(end < 0 ? 0 : end + 1);
    }
    r.text = platform::decodeText(bytes).text;
    return r;
}

} // namespace playlog
} // namespace playout
