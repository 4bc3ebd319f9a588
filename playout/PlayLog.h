#pragma once
// The play-log line of a main channel, built in pieces as the cart goes its way: the opening
// piece when the file is opened, the play time at the start, the end, duration, title and the
// folder piece at the end. Readers (log viewer, spin report) rely on the exact shape.
#include <QDateTime>
#include <QString>

#include "pages/TimeFormats.h"

namespace playout
{

namespace playlog
{

inline constexpr int kPadTo = 110;

// TimeToStr(open) + " [CH1] - "
QString openingPiece(const QDateTime &open, int channel);
// "CH1v - " + TimeToStr(start)
QString videoOpeningPiece(const QDateTime &start, int channel);
// " (" + folder + ")"
QString localPiece(const QString &folder);
// At a start: the play time when the piece still waits for it, " L " for a repeating cart.
QString withPlayTime(const QString &inicio, const QDateTime &play, bool loop);
// A cart cued as NEXT: every "-" becomes "P" (it gets no play time).
QString cued(const QString &inicio);
// The whole line: end time, "[duration] ", the title with "&&" as "&", blanks up to 110
// characters, then the folder piece.
QString finish(const QString &inicio, const QDateTime &end, const QString &durationLabel,
               const QString &title, const QString &local);

// The jingle channel's line: open, play and end times, the jingle's caption, blanks up to 110
// characters, then the folder piece.
QString jingleLine(const QDateTime &open, const QDateTime &play, const QDateTime &end, const QString &caption,
                   const QString &folder);

// The jingle channel's line from the pieces the engine built: inicio3 (open and play times) +
// " - " + end time + " - " + the button's caption with "&&" as "&", blanks up to 110 characters,
// then local3.
QString jingleFinish(const QString &inicio, const QDateTime &end, const QString &caption,
                     const QString &local);

// "\r\n=== START: <date time> ===" and the column header that follows it, "=== END" likewise.
QString startLine(const QDateTime &now);
QString headerLine();
QString endLine(const QDateTime &now);

} // namespace playlog
} // namespace playout
