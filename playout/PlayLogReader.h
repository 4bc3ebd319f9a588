#pragma once
// Reading the play log back: one line to a counted play (title and duration), and a day's file
// by the program's text rule. The log viewer and the spin report read through this.
#include <QDate>
#include <QString>
#include <QStringView>
#include <atomic>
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

// A day holds a few hundred kilobytes of lines; a larger file is read up to this much.
inline constexpr qint64 kDayFileCap = 8 * 1024 * 1024;

struct DayText {
    bool found = false; // a readable regular file
    QString text;       // decoded by its BOM, else UTF-8 when valid, else Windows-1252
    bool cut = false;   // the file is larger than the cap: text ends at the last whole line before it
};
// A missing or unreadable day (or anything that is not a regular file) is not found. Reads in
// pieces, never more than cap bytes of the file; blocking, for a worker. Nothing once cancel is
// set.
DayText readDay(const QString &folder, const QDate &day, qint64 cap = kDayFileCap,
                const std::atomic<bool> *cancel = nullptr);

} // namespace playlog
} // namespace playout
