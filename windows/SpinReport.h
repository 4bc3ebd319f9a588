#pragma once
// The spin report without its window: the day logs of a period gathered into the working file
// "temp.txt" of the logs folder, the plays counted per title, the rows sorted by a column.
#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include "playout/PlayLogReader.h"

namespace windows
{

struct ReportRow {
    int seq = 0;
    QString title;
    QString duration; // of the title's last play
    int qty = 0;
};

struct SpinReport {
    QDate first, last;       // invalid when nothing was built
    QString period;          // "yyyy.MM.dd to yyyy.MM.dd"; empty when first is after last
    QVector<ReportRow> rows; // one per title
};

inline const QStringList kReportHeader{QStringLiteral("Seq"), QStringLiteral("Title"),
                                       QStringLiteral("Duration"), QStringLiteral("Qty")};
inline const QString kPeriodLabel = QStringLiteral("Period:");
inline const QString kWorkingFile = QStringLiteral("temp.txt");

// Plays counted as they are read, so a long period is never held whole: grouped by exact title
// (case and all), Qty the number of plays, Duration the last play's.
class PlayTally
{
public:
    void add(const playout::playlog::Play &play);
    // Rows in the locale's order of titles, numbered from 1.
    QVector<ReportRow> rows() const;

private:
    QHash<QString, qsizetype> index_;
    QVector<ReportRow> rows_;
};

// The tally of a list of plays.
QVector<ReportRow> groupPlays(const QVector<playout::playlog::Play> &plays);

// "2024.03.01 to 2024.03.31"
QString periodText(const QDate &first, const QDate &last);
// "20240301-20240331", the exports' file name without extension.
QString periodName(const QDate &first, const QDate &last);

struct BuildResult {
    bool ok = true;
    QString error; // when !ok: the working file could not be made, written or read
    SpinReport report;
};
// Copies each day's log of first..last into "<logsFolder>/temp.txt" (missing days add nothing,
// a day larger than the cap adds its first part), counts the plays in it line by line and deletes
// it again. First after last gives an empty report.
BuildResult buildReport(const QString &logsFolder, const QDate &first, const QDate &last);

// The grid's sort on a header click: Seq and Qty as numbers, Title and Duration as text with
// case ignored. Stable, so equal keys keep their order.
void sortRows(QVector<ReportRow> &rows, int column, bool ascending);

} // namespace windows
