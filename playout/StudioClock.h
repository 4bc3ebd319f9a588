#pragma once
// The studio clock's texts and the names of the spoken-time files, as plain functions of the
// time, the clock format and the locale.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace playout
{

// The files that tell time t: the full-hour file alone at minute 0, else the hour file and then
// the minute file. The hour is the one the clock shows (12-hour mode: 13..23 as 1..11, 0 as 12).
struct AnnouncementFiles {
    QString hour;
    QString minute; // "" after a full-hour file
};
AnnouncementFiles announcementFiles(const QTime &t, bool h24);

// The file called `name` in `folder` ("/"-terminated): the exact name when it is there, else the
// first entry whose name differs only in letter case, as the files come from systems that do not
// tell case apart. "" when there is none.
QString findTimeFile(const QString &folder, const QString &name);

// The text clock: hours without a leading zero, minutes and seconds with one ("9:05:03").
QString textClock(const QTime &t, bool h24);
// "AM" before noon, "PM" from noon on.
QString amPm(const QTime &t);

// The date label: "dddd, d de mmmm de yyyy" for the Portuguese language file, else
// "dddd, mmmm d, yyyy"; names from the locale; upper-cased in a to z only.
QString dateLabel(const QDate &d, const QLocale &locale, bool portuguese);
// The language file chooses the Portuguese date form by its name alone.
bool portugueseDate(const QString &languageFile);
// Upper case for a to z; every other character keeps its case.
QString upperAscii(QString s);

} // namespace playout
