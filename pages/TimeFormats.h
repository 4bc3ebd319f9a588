#pragma once
// The main window's time texts, in one place: every window formats channel times, cart lengths,
// totals and clock times through these.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace pages
{

// Channel times and audio cart lengths: "mm:ss", or "hh:mm:ss" from one hour on. Rounded to whole
// seconds, where only more than 500 ms rounds up.
QString DurtoStr(qint64 miliseg);

// Totals and finish times: always "hh:mm:ss"; the milliseconds are cut off, not rounded.
QString ms_to_hhmmss(double ms);

// Video and picture cart lengths: minutes and seconds only ("100:00" past 99 minutes).
QString LongTimeToStr(qint64 duracao);

// Clock times of the play log and the finish-time boxes: the locale's long time form, without a
// zone.
QString TimeToStr(const QDateTime &t);
// The locale's short date, a blank, then TimeToStr.
QString DateTimeToStr(const QDateTime &t);

} // namespace pages
