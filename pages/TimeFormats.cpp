#include "pages/TimeFormats.h"

#include <QLocale>
#include <cmath>

namespace pages
{

namespace
{

QString two(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// More than half a second rounds up, exactly 500 ms rounds down.
qint64 roundedSeconds(qint64 ms)
{
    return ms / 1000 + (ms % 1000 > 500 ? 1 : 0);
}

// The locale's long time form carries a zone on Linux; the log never had one.
QString withoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

QString DurtoStr(qint64 miliseg)
{
    const qint64 seconds = roundedSeconds(miliseg);
    const qint64 hours = seconds / 3600;
    const QString ms = two((seconds % 3600) / 60) + QLatin1Char(':') + two(seconds % 60);
    return hours > 0 ? two(hours) + QLatin1Char(':') + ms : ms;
}

QString ms_to_hhmmss(double ms)
{
    // A sequence total can fall below zero when the mix overlap eats short carts: show it signed
    // rather than as garbage digits.
    const qint64 t = std::llround(ms);
    const qint64 s = std::llabs(t) / 1000;
    const QString text =
        two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
    return t < 0 && s > 0 ? QLatin1Char('-') + text : text;
}

QString LongTimeToStr(qint64 duracao)
{
    const qint64 s = roundedSeconds(duracao);
    return two(s / 60) + QLatin1Char(':') + two(s % 60);
}

QString TimeToStr(const QDateTime &t)
{
    const QLocale loc;
    return loc.toString(t.time(), withoutZone(loc.timeFormat(QLocale::LongFormat)));
}

QString DateTimeToStr(const QDateTime &t)
{
    const QLocale loc;
    return loc.toString(t.date(), loc.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ') + TimeToStr(t);
}

} // namespace pages
