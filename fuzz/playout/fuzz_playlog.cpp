// Any bytes as a day's play log: every line parses without a crash, and what counts is a play of
// CH1-CH3 with a trimmed title and a duration from inside its brackets. The same bytes as a title
// make a play line that must read back as that title.
#include <QByteArray>
#include <cstdlib>

#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"

using namespace playout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = platform::decodeText(bytes).text;
    for (const QString &line : platform::splitLines(text)) {
        const auto p = playlog::parseLine(line);
        if (!p)
            continue;
        if (p->channel != QLatin1String("CH1") && p->channel != QLatin1String("CH2") &&
            p->channel != QLatin1String("CH3"))
            std::abort();
        if (p->title.isEmpty() || p->title != p->title.trimmed() || !line.contains(p->title))
            std::abort();
        if (p->duration.isEmpty() || p->duration.contains(QLatin1Char(']')) ||
            !line.contains(QLatin1Char('[') + p->duration + QLatin1Char(']')))
            std::abort();
    }

    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return 0;
    const QDateTime t(QDate(2024, 3, 15), QTime(10, 0));
    const QString line = playlog::finish(playlog::openingPiece(t, 1), t, QStringLiteral("03:15"), text,
                                         playlog::localPiece("/m (1)/"));
    QString expected = text;
    expected.replace(QLatin1String("&&"), QLatin1String("&"));
    expected = expected.trimmed();
    const auto back = playlog::parseLine(line);
    if (expected.isEmpty() ? back.has_value()
                           : (!back || back->title != expected || back->duration != "03:15"))
        std::abort();
    return 0;
}
