#pragma once
// Reading the play log back: one line to a counted play (title and duration), and a day's file
// by the program's text rule. The log viewer and the spin report read through this.
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace playout
{

namespace playlog
{

struct Play {
    QString channel;  // "CH1", "CH2" or "CH3"
    QString title;    // trimmed, as written
    QString duration; // the text inside the brackets ("03:15", "01:02:03")
};

// A play of a main channel or of the jingle channel, or nothing for every other line (video,
// start, end, header, log on/off, an empty duration "[]", a blank title). The title ends where the
// folder piece " (folder)" at the end of the line begins, so brackets inside a title survive; the
// duration is read up to its "]", so an hour or more survives too.
std::optional<Play> parseLine(QStringView line);

// The day's file "<folder>/mmddyyyy.txt".
QString dayFile(const QString &folder, const QDate &day);

struct DayText {
    bool found = false; // a readable regular file
    QString text;       // decoded by its BOM, else UTF-8 when valid, else Windows-1252
};
// A missing or unreadable day (or anything that is not a regular file) is not found.
DayText readDay(const QString &folder, const QDate &day);

} // namespace playlog
} // namespace playout
