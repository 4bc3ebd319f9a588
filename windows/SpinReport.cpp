#include "SpinReport.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace windows
{

QVector<ReportRow> groupPlays(const QVector<playout::playlog::Play> &plays)
{
    // Grouping first and sorting after: a locale sort may put "intro" between two "Intro"s, and
    // neighbour grouping would then count one title twice.
    QHash<QString, qsizetype> index;
    QVector<ReportRow> rows;
    for (const auto &p : plays) {
        auto it = index.constFind(p.title);
        if (it == index.constEnd()) {
            index.insert(p.title, rows.size());
            rows.append({0, p.title, p.duration, 1});
        } else {
            ReportRow &r = rows[*it];
            r.duration = p.duration;
            ++r.qty;
        }
    }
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
    if (QFileInfo::exists(working) && !QFile::remove(working)) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot delete file"), working, dst.errorString());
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
        QByteArray bytes;
        for (const QString &line : platform::splitLines(text.text))
            bytes += line.toUtf8() + "\r\n";
        written = dst.write(bytes) == bytes.size();
    }
    written = written && dst.flush();
    dst.close();
    if (!written) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot write to file"), working, dst.errorString());
        return res;
    }

    QFile src(working);
    QByteArray all;
    if (src.open(QIODevice::ReadOnly))
        all = src.readAll();
    if (!src.isOpen() || src.error() != QFileDevice::NoError) {
        res.ok = false;
        res.error = ioError(QStringLiteral("Cannot read file"), working, src.errorString());
        return res;
    }
    src.close();

    QVector<playout::playlog::Play> plays;
    for (const QString &line : platform::splitLines(platform::decodeText(all).text))
        if (auto p = playout::playlog::parseLine(line))
            plays.append(std::move(*p));
    res.report.period = periodText(first, last);
    res.report.rows = groupPlays(plays);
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
