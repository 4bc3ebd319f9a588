#include "SpinReport.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace windows
{

void PlayTally::add(const playout::playlog::Play &p)
{
    const auto it = index_.constFind(p.title);
    if (it == index_.constEnd()) {
        index_.insert(p.title, rows_.size());
        rows_.append({0, p.title, p.duration, 1});
    } else {
        ReportRow &r = rows_[*it];
        r.duration = p.duration;
        ++r.qty;
    }
}

QVector<ReportRow> PlayTally::rows() const
{
    // Grouping first and sorting after: a locale sort may put "intro" between two "Intro"s, and
    // neighbour grouping would then count one title twice.
    QVector<ReportRow> rows = rows_;
    QCollator collator; // the locale's order, case-sensitive as the system comparison is
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::sort(rows.begin(), rows.end(), [&collator](const ReportRow &a, const ReportRow &b) {
        const int c = collator.compare(a.title, b.title);
        return c != 0 ? c < 0 : a.title < b.title;
    });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].seq = int(i + 1);
    return rows;
}

QVector<ReportRow> groupPlays(const QVector<playout::playlog::Play> &plays)
{
    PlayTally tally;
    for (const auto &p : plays)
        tally.add(p);
    return tally.rows();
}

QString periodText(const QDate &first, const QDate &last)
{
    return first.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" to ") +
           last.toString(QStringLiteral("yyyy.MM.dd"));
}

QString periodName(const QDate &first, const QDate &last)
{
    return first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
           last.toString(QStringLiteral("yyyyMMdd"));
}

namespace
{

QString ioError(const QString &what, const QString &path, const QString &why)
{
    return QStringLiteral("%1 \"%2\". %3").arg(what, path, why);
}

} // namespace

BuildResult buildReport(const QString &logsFolder, const QDate &first, const QDate &last)
{
    BuildResult res;
    if (!first.isValid() || !last.isValid() || first > last)
        return res;
    res.report.first = first;
    res.report.last = last;

    const QString working = platform::addslash(platform::toNativeSeparators(logsFolder)) + kWorkingFile;
    QFile dst(working);
    // Whatever holds the name goes: a stale working file or a link, dangling or not (the link
    // itself, never what it names). A folder stays and is reported as such.
    if (::unlink(QFile::encodeName(working).constData()) != 0 && errno != ENOENT) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot delete file"), working,
                            QString::fromLocal8Bit(std::strerror(errno)));
        return res;
    }
    // A working file of our own, deleted again whatever happens below.
    struct Remover {
        QString path;
        ~Remover() { QFile::remove(path); }
    };
    if (!dst.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot create file"), working, dst.errorString());
        return res;
    }
    const Remover remover{working};

    // Day files come in Windows-1252 or UTF-8; the working file holds them all in UTF-8.
    bool written = dst.write("\xEF\xBB\xBF") == 3;
    for (QDate day = first; written && day <= last; day = day.addDays(1)) {
        const auto text = playout::playlog::readDay(logsFolder, day);
        if (!text.found)
            continue;
        for (const QString &line : platform::splitLines(text.text)) {
            const QByteArray bytes = line.toUtf8() + "\r\n";
            if (dst.write(bytes) != bytes.size()) {
                written = false;
                break;
            }
        }
    }
    written = written && dst.flush();
    dst.close();
    if (!written) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot write to file"), working, dst.errorString());
        return res;
    }

    // Read back a line at a time: a month of large days is never held whole.
    QFile src(working);
    PlayTally tally;
    bool read = src.open(QIODevice::ReadOnly);
    if (read && src.peek(3) == "\xEF\xBB\xBF")
        src.skip(3);
    while (read && !src.atEnd()) {
        QByteArray line = src.readLine();
        if (line.isEmpty() && src.error() != QFileDevice::NoError)
            break;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (auto p = playout::playlog::parseLine(QString::fromUtf8(line)))
            tally.add(*p);
    }
    if (!read || src.error() != QFileDevice::NoError) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot read file"), working, src.errorString());
        return res;
    }
    src.close();

    res.report.period = periodText(first, last);
    res.report.rows = tally.rows();
    return res;
}

void sortRows(QVector<ReportRow> &rows, int column, bool ascending)
{
    QCollator text;
    text.setCaseSensitivity(Qt::CaseInsensitive);
    const auto key = [column, &text](const ReportRow &a, const ReportRow &b) {
        switch (column) {
        case 0:
            return a.seq < b.seq;
        case 1:
            return text.compare(a.title, b.title) < 0;
        case 2:
            return text.compare(a.duration, b.duration) < 0;
        default:
            return a.qty < b.qty;
        }
    };
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), key);
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&key](const ReportRow &a, const ReportRow &b) { return key(b, a); });
}

} // namespace windows
