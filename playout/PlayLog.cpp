/*
 * Builds a play-log line as text that grows in stages: an opening piece when the file opens, the
 * play time or a cue mark at the start, then the end time, duration or caption, padding to kPadTo
 * and the folder piece. Separate lines frame a session. Each function returns a new string and
 * leaves its arguments untouched.
 */
#include "PlayLog.h"

namespace playout
{

namespace playlog
{

QString openingPiece(const QDateTime &open, int channel)
{
    return pages::TimeToStr(open) + QStringLiteral(" [CH%1] - ").arg(channel);
}

QString videoOpeningPiece(const QDateTime &start, int channel)
{
    return QStringLiteral("CH%1v - ").arg(channel) + pages::TimeToStr(start);
}

QString localPiece(const QString &folder)
{
    return QStringLiteral(" (") + folder + QLatin1Char(')');
}

QString withPlayTime(const QString &inicio, const QDateTime &play, bool loop)
{
    QString s = inicio;
    if (s.endsWith(QLatin1String(" - ")))
        s += pages::TimeToStr(play);
    // A second call on a piece that already ends in " L " adds no second marker, and finish then
    // skips its " - " separator for such a piece.
    if (loop && !s.endsWith(QLatin1String(" L ")))
        s += QLatin1String(" L ");
    return s;
}

QString cued(const QString &inicio)
{
    QString s = inicio;
    // Every dash becomes P, the opening piece's separator included, so " [CH1] - " ends as " [CH1]
    // P " and withPlayTime, which looks for a trailing " - ", adds no play time.
    s.replace(QLatin1Char('-'), QLatin1Char('P'));
    return s;
}

QString finish(const QString &inicio, const QDateTime &end, const QString &durationLabel,
               const QString &title, const QString &local)
{
    QString s = inicio;
    if (!s.endsWith(QLatin1String(" L ")))
        s += QLatin1String(" - ");
    QString name = title;
    name.replace(QLatin1String("&&"), QLatin1String("&"));
    s += pages::TimeToStr(end) + QStringLiteral(" - [") + durationLabel + QStringLiteral("] ") + name;
    // Padding only lengthens: a 90-character line gets 20 blanks before the folder piece, while a
    // line of 110 or more keeps its length and the folder follows at once.
    if (s.size() < kPadTo)
        s = s.leftJustified(kPadTo, QLatin1Char(' '));
    return s + local;
}

QString jingleLine(const QDateTime &open, const QDateTime &play, const QDateTime &end, const QString &caption,
                   const QString &folder)
{
    QString s = openingPiece(open, 3) + pages::TimeToStr(play) + QStringLiteral(" - ") +
                pages::TimeToStr(end) + QStringLiteral(" - ") + caption;
    if (s.size() < kPadTo)
        s = s.leftJustified(kPadTo, QLatin1Char(' '));
    return s + localPiece(folder);
}

QString jingleFinish(const QString &inicio, const QDateTime &end, const QString &caption,
                     const QString &local)
{
    QString name = caption;
    name.replace(QLatin1String("&&"), QLatin1String("&"));
    QString s = inicio + QStringLiteral(" - ") + pages::TimeToStr(end) + QStringLiteral(" - ") + name;
    if (s.size() < kPadTo)
        s = s.leftJustified(kPadTo, QLatin1Char(' '));
    return s + local;
}

QString startLine(const QDateTime &now)
{
    return QStringLiteral("\r\n=== START: ") + pages::DateTimeToStr(now) + QStringLiteral(" ===");
}

QString headerLine()
{
    return QStringLiteral("OPEN     [CH]  - PLAY     - END      - [TIME ] NAME") +
           QString(60, QLatin1Char(' ')) + QStringLiteral("(FOLDER)\r\n");
}

QString endLine(const QDateTime &now)
{
    return QStringLiteral("\r\n=== END: ") + pages::DateTimeToStr(now) + QStringLiteral(" ===");
}

} // namespace playlog
} // namespace playout
