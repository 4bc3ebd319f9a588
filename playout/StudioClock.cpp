/*
 * Turns a time, the clock format and a locale into the studio clock's texts and the names of the
 * spoken-time files, and finds those files in a folder whatever their letter case. Every function
 * depends only on its arguments except findTimeFile, which reads the folder. shownHour feeds the
 * 12- or 24-hour choice to both the file names and the text clock, so the spoken hour and the
 * shown hour agree.
 */
#include "StudioClock.h"

#include <QDir>
#include <QFileInfo>

#include "components/LedClockLayout.h"

namespace playout
{

namespace
{
// The hour the clock displays, taken from the LED clock layout's own displayHour, so the texts and
// the spoken files follow the same 12/24-hour rule.
int shownHour(int hour, bool h24)
{
    return components::displayHour(hour, h24 ? components::TVrHourFormat::hfmt24h
                                             : components::TVrHourFormat::hfmt12h);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

AnnouncementFiles announcementFiles(const QTime &t, bool h24)
{
    const QString hh = twoDigits(shownHour(t.hour(), h24));
    // If the shown hour is 9, minute 0 gives HRS09_O.mp3 alone, and minute 7 gives HRS09.mp3 and
    // then MIN07.mp3.
    if (t.minute() == 0)
        return {QStringLiteral("HRS") + hh + QStringLiteral("_O.mp3"), QString()};
    return {QStringLiteral("HRS") + hh + QStringLiteral(".mp3"),
            QStringLiteral("MIN") + twoDigits(t.minute()) + QStringLiteral(".mp3")};
}

QString findTimeFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty())
        return {};
    // The name is appended to the folder directly, so the folder must end with "/". The exact name
    // is tried first, and the directory is listed only when that file is not there.
    const QFileInfo exact(folder + name);
    if (exact.isFile())
        return exact.filePath();
    // Hidden entries are listed too, so a file with a hidden attribute or a dot name can still
    // match.
    QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    entries.sort(); // the same file every time when several differ only in case
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder + e;
    return {};
}

QString textClock(const QTime &t, bool h24)
{
    return QString::number(shownHour(t.hour(), h24)) + QLatin1Char(':') + twoDigits(t.minute()) +
           QLatin1Char(':') + twoDigits(t.second());
}

QString amPm(const QTime &t)
{
    return t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

QString dateLabel(const QDate &d, const QLocale &locale, bool portuguese)
{
    const QString format =
        portuguese ? QStringLiteral("dddd, d 'de' MMMM 'de' yyyy") : QStringLiteral("dddd, MMMM d, yyyy");
    return upperAscii(locale.toString(d, format));
}

bool portugueseDate(const QString &languageFile)
{
    return QFileInfo(languageFile).fileName() == QLatin1String("portugues.lng");
}

// Only the 26 ASCII letters change, each moved by the fixed distance from 'a' to 'A'. Accented and
// other letters keep their case whatever the locale.
QString upperAscii(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

} // namespace playout
