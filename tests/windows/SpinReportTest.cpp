/*
 * Tests of the spin report, from counting plays to the exported files. writeDay writes day logs in
 * the program's own format, and buildReport groups them into rows, while sortRows and groupPlays
 * are called directly. The xlsx, docx and PDF outputs are read back through the ReportFiles
 * helpers or the pdfinfo and pdftotext tools. Failure cases plant obstacles at the working file
 * temp.txt or at the target, fill a disk through a SaveSystem override, fork a process that leaves
 * a temporary behind, or feed a 2 GB sparse day, then check that nothing old is lost or left over.
 */
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "support/PinnedLocale.h"
#include "support/testsupport.h"
#include "windows/ReportExport.h"
#include "windows/ReportFiles.h"
#include "windows/ReportPrint.h"
#include "windows/SpinReport.h"

using namespace windows;
using zvtest::playLine;

namespace
{

// Lines are joined with CRLF after the start and header lines, encoded (Windows-1252 unless
// another encoding is given) and written to the day's file under folder.
void writeDay(const QString &folder, const QDate &day, const QStringList &lines,
              platform::TextEncoding enc = platform::TextEncoding::Windows1252)
{
    QString text;
    // Each day as the program starts it: the start line, the header, then the plays.
    text += playout::playlog::startLine(QDateTime(day, QTime(9, 0))) + "\r\n" +
            playout::playlog::headerLine() + "\r\n";
    for (const QString &l : lines)
        text += l + "\r\n";
    zvtest::writeFile(playout::playlog::dayFile(folder, day), platform::encodeText(text, enc));
}

// Returns n copies of one play line; n of 0 gives an empty list.
QStringList repeated(const QString &title, int n, const QString &duration = "03:15")
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(playLine(title, duration));
    return out;
}

QStringList titles(const QVector<ReportRow> &rows)
{
    QStringList t;
    for (const auto &r : rows)
        t.append(r.title);
    return t;
}

} // namespace

// Titles are ordered by the locale's rules; these tests pin one.
class SpinReportTest : public ::testing::Test
{
protected:
    zvtest::PinnedLocale locale_;
};

TEST_F(SpinReportTest, GroupsByExactTitle)
{
    zvtest::TempDir dir;
    const QDate d1(2024, 3, 15), d2(2024, 3, 16);
    // "Zed" is the last title in order: three plays on one day, two on the next, the last one
    // with another length.
    writeDay(dir.path(), d1, repeated("Zed", 3) + repeated("Intro", 1) + repeated("intro", 2, "00:10"));
    writeDay(dir.path(), d2, repeated("Zed", 1) + repeated("Zed", 1, "03:16") + repeated("Alpha", 1));
    // Zed counts 3+1+1 = 5 across both days and takes the length of its last play, 03:16. "Intro"
    // and "intro" differ by case, so they stay two rows, and Alpha sorts first.
    const BuildResult res = buildReport(dir.path(), d1, d2);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    const auto &rows = res.report.rows;
    ASSERT_EQ(rows.size(), 4);
    const QString first = rows[1].title; // "Intro" and "intro": two rows, in the locale's order
    EXPECT_EQ(QStringList({rows[1].title, rows[2].title}).toVector(),
              QStringList({first, first == "Intro" ? "intro" : "Intro"}).toVector());
    EXPECT_EQ(rows[0].title, "Alpha");
    EXPECT_EQ(rows[3].title, "Zed");
    EXPECT_EQ(rows[3].qty, 5);
    EXPECT_EQ(rows[3].duration, "03:16");
    // Seq numbers the rows 1 to 4 in their final order.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].seq, i + 1);
    EXPECT_EQ(res.report.period, "2024.03.15 to 2024.03.16");

    // One counted play: one row, Seq 1, Qty 1.
    const auto one = groupPlays({{"CH1", "Only", "01:00"}});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].seq, 1);
    EXPECT_EQ(one[0].qty, 1);
}

TEST_F(SpinReportTest, MonthWithMissingDaysAndOneUtf8Day)
{
    zvtest::TempDir dir;
    const QDate first(2024, 3, 1), last(2024, 3, 31);
    writeDay(dir.path(), first, repeated("Song (Live)", 2) + repeated("Song (Remix)", 1));
    writeDay(dir.path(), QDate(2024, 3, 15),
             repeated(QString::fromUtf8("Песня"), 2) + repeated("Song (Live)", 1),
             platform::TextEncoding::Utf8Bom);
    // Canção uses only characters Windows-1252 can hold, so the default encoding can write it.
    // Long mix keeps its duration with hours.
    writeDay(dir.path(), last,
             repeated(QString::fromUtf8("Canção"), 1) + repeated("Long mix", 1, "01:02:03"));
    // Outside the period.
    writeDay(dir.path(), first.addDays(-1), repeated("Before", 1));
    writeDay(dir.path(), last.addDays(1), repeated("After", 1));
    // A working file left over from elsewhere is replaced and gone afterwards.
    zvtest::writeFile(dir.file("temp.txt"), "10:00:00 [CH1] - 10:00:02 - 10:03:17 - [03:15] Stale (/x/)\r\n");

    // Only the days inside the period count, whatever their encoding. Song (Live) is 2 on the
    // first day plus 1 on the UTF-8 day, and neither the outside days nor the stale working file
    // adds a title.
    const BuildResult res = buildReport(dir.path(), first, last);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("temp.txt")));
    EXPECT_EQ(res.report.period, "2024.03.01 to 2024.03.31");
    QMap<QString, std::pair<int, QString>> got;
    for (const auto &r : res.report.rows)
        got.insert(r.title, {r.qty, r.duration});
    const QMap<QString, std::pair<int, QString>> expected{
        {"Song (Live)", {3, "03:15"}},
        {"Song (Remix)", {1, "03:15"}},
        {QString::fromUtf8("Песня"), {2, "03:15"}},
        {QString::fromUtf8("Canção"), {1, "03:15"}},
        {"Long mix", {1, "01:02:03"}},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(SpinReportTest, FirstDayAfterLastAndMissingFolder)
{
    zvtest::TempDir dir;
    writeDay(dir.path(), QDate(2024, 3, 15), repeated("Song", 1));
    // A first day after the last one is not an error: it gives no rows and an empty period text,
    // and no working file is created or left.
    const BuildResult empty = buildReport(dir.path(), QDate(2024, 3, 16), QDate(2024, 3, 15));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.report.rows.isEmpty());
    EXPECT_TRUE(empty.report.period.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("temp.txt")));

    const QString missing = dir.file("no/logs");
    // With a folder that does not exist, creating the working file fails, the error starts with
    // its path, and the folder is not created.
    const BuildResult res = buildReport(missing, QDate(2024, 3, 15), QDate(2024, 3, 15));
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.report.rows.isEmpty());
    EXPECT_TRUE(res.error.startsWith("Cannot create file \"" + missing + "/temp.txt\". "))
        << res.error.toStdString();
    EXPECT_FALSE(QDir(missing).exists());
}

TEST_F(SpinReportTest, WhateverHoldsTheWorkingFileNameGoesOrIsNamed)
{
    zvtest::TempDir dir;
    const QString logs = dir.file("logs");
    QDir().mkpath(logs);
    writeDay(logs, QDate(2024, 3, 15), repeated("Song", 2));
    const QString working = logs + "/temp.txt";
    const QString elsewhere = dir.file("elsewhere.txt");
    struct Case {
        const char *what;
        std::function<void()> plant;
        QString error; // "" when the report is built
    };
    // The cases run in order in one folder, each planting its obstacle after the previous case's
    // outcome. The folder case comes last, and the directory it makes stays.
    const Case cases[] = {
        {"a stale working file", [&] { zvtest::writeFile(working, "stale"); }, QString()},
        {"a dangling link", [&] { QFile::link(elsewhere, working); }, QString()},
        {"a link to another file",
         [&] {
             zvtest::writeFile(elsewhere, "keep");
             QFile::link(elsewhere, working);
         },
         QString()},
        {"a folder", [&] { QDir().mkpath(working); },
         "Cannot delete file \"" + working + "\". Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const BuildResult res = buildReport(logs, QDate(2024, 3, 15), QDate(2024, 3, 15));
        EXPECT_EQ(res.error, c.error);
        EXPECT_EQ(res.ok, c.error.isEmpty());
        // A built report counts both plays and leaves no file or link named temp.txt.
        if (res.ok) {
            ASSERT_EQ(res.report.rows.size(), 1);
            EXPECT_EQ(res.report.rows[0].qty, 2);
            EXPECT_FALSE(QFileInfo(working).isSymLink() || QFileInfo::exists(working));
        }
        // A link's target must keep its content, which shows the link was removed instead of being
        // written through.
        if (QFileInfo::exists(elsewhere)) {
            EXPECT_EQ(zvtest::readFile(elsewhere), "keep"); // never written through the link
        }
        // Writing through a dangling link would create its target, so after that case elsewhere
        // must not exist.
        EXPECT_FALSE(QFileInfo::exists(elsewhere) && QString(c.what) == "a dangling link");
        // Removed so the next case starts without it.
        QFile::remove(elsewhere);
    }
}

TEST_F(SpinReportTest, ColumnSorts)
{
    QVector<ReportRow> rows{{1, "beta", "03:00", 9}, {2, "Alpha", "01:02:03", 10}, {3, "gamma", "00:30", 2}};
    const auto qtys = [&rows] {
        QVector<int> q;
        for (const auto &r : rows)
            q.append(r.qty);
        return q;
    };
    // Qty sorts by value, since text order would give 10, 2, 9.
    sortRows(rows, 3, true); // numbers, not text: 2, 9, 10
    EXPECT_EQ(qtys(), QVector<int>({2, 9, 10}));
    sortRows(rows, 3, false);
    EXPECT_EQ(qtys(), QVector<int>({10, 9, 2}));
    sortRows(rows, 1, true); // case ignored
    EXPECT_EQ(titles(rows), QStringList({"Alpha", "beta", "gamma"}));
    // Seq descending from beta 1, Alpha 2, gamma 3 gives gamma, Alpha, beta.
    sortRows(rows, 0, false);
    EXPECT_EQ(titles(rows), QStringList({"gamma", "Alpha", "beta"}));
    // The expected order matches the text order of the duration strings: "00:30" < "01:02:03" <
    // "03:00".
    sortRows(rows, 2, true);
    EXPECT_EQ(titles(rows), QStringList({"gamma", "Alpha", "beta"}));
}

namespace
{

// One title holds &, <, > and quotes to exercise XML escaping, one title is Cyrillic, and one
// duration has hours.
SpinReport escapingReport()
{
    SpinReport r;
    r.first = QDate(2024, 3, 1);
    r.last = QDate(2024, 3, 31);
    r.period = periodText(r.first, r.last);
    r.rows = {{1, "Tom & Jerry <Live> \"x\"", "03:15", 12}, {2, QString::fromUtf8("Песня"), "01:02:03", 3}};
    return r;
}

// A printer that prints to a PDF file (Print to file).
std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

} // namespace

TEST(SpinReportExport, ExcelWorkbook)
{
    zvtest::TempDir dir;
    const QString path = dir.file(periodName(QDate(2024, 3, 1), QDate(2024, 3, 31)) + ".xlsx");
    // The file name is the first and last day in digits, joined by a hyphen.
    EXPECT_TRUE(path.endsWith("/20240301-20240331.xlsx"));
    // An older file at the target must be replaced by a good export.
    zvtest::writeFile(path, "an older export");
    const auto res = saveXlsx(path, escapingReport());
    ASSERT_TRUE(res.ok) << res.error.toStdString();

    const auto rows = zvtest::readXlsx(path);
    // Four rows: the header, the two report rows and the period line.
    ASSERT_EQ(rows.size(), 4);
    QStringList header;
    for (const auto &c : rows[0]) {
        header.append(c.text);
        EXPECT_TRUE(c.bold);
        EXPECT_FALSE(c.number);
    }
    EXPECT_EQ(header, kReportHeader);
    ASSERT_EQ(rows[1].size(), 4);
    EXPECT_TRUE(rows[1][0].number);
    EXPECT_EQ(rows[1][0].text, "1");
    EXPECT_EQ(rows[1][1].text, "Tom & Jerry <Live> \"x\"");
    EXPECT_FALSE(rows[1][1].number);
    EXPECT_FALSE(rows[1][1].bold);
    EXPECT_EQ(rows[1][2].text, "03:15");
    EXPECT_TRUE(rows[1][3].number);
    EXPECT_EQ(rows[1][3].text, "12");
    EXPECT_EQ(rows[2][1].text, QString::fromUtf8("Песня"));
    EXPECT_EQ(rows[2][2].text, "01:02:03");
    EXPECT_EQ(rows[3][0].text, "Period:");
    EXPECT_EQ(rows[3][1].text, "2024.03.01 to 2024.03.31");

    // A failed export leaves the last good one as it was.
    const QByteArray good = zvtest::readFile(path);
    SpinReport tooLong = escapingReport();
    tooLong.rows[0].title = QString(40000, 'x'); // more than a cell holds
    const auto failed = saveXlsx(path, tooLong);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.startsWith("Unable to write to " + path)) << failed.error.toStdString();
    // The failed save leaves the old bytes and no temporary file beside them, so the one export is
    // all the folder holds.
    EXPECT_EQ(zvtest::readFile(path), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"20240301-20240331.xlsx"}));
}

TEST(SpinReportExport, WordDocument)
{
    zvtest::TempDir dir;
    const QString path = dir.file("20240301-20240331.docx");
    zvtest::writeFile(path, "an older export");
    const auto res = saveDocx(path, escapingReport());
    ASSERT_TRUE(res.ok) << res.error.toStdString();

    const auto files = zvtest::unzip(path);
    EXPECT_TRUE(files.value("[Content_Types].xml").contains("/word/document.xml"));
    EXPECT_TRUE(files.value("_rels/.rels").contains("Target=\"word/document.xml\""));
    // The raw XML must hold the escaped title, while readDocx, which unescapes, gives back the
    // original text below.
    EXPECT_TRUE(files.value("word/document.xml").contains("Tom &amp; Jerry &lt;Live&gt;"));
    const auto rows = zvtest::readDocx(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].cells, kReportHeader);
    EXPECT_TRUE(rows[0].header);
    EXPECT_TRUE(rows[0].bold);
    EXPECT_EQ(rows[1].cells, QStringList({"1", "Tom & Jerry <Live> \"x\"", "03:15", "12"}));
    EXPECT_FALSE(rows[1].header);
    EXPECT_EQ(rows[2].cells, QStringList({"2", QString::fromUtf8("Песня"), "01:02:03", "3"}));
    // The period row's last two cells are a single space and an empty string.
    EXPECT_EQ(rows[3].cells, QStringList({"Period:", "2024.03.01 to 2024.03.31", " ", ""}));

    // Saving into a folder that does not exist fails, and the error names the file.
    const auto failed = saveDocx(dir.file("no/such/folder/x.docx"), escapingReport());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains("x.docx"));
}

namespace
{

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 30 s. A timeout, crash or nonzero exit adds a failure and returns empty text, so
    // the caller's match fails next.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed (is poppler-utils installed?): " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(SpinReportPrint, LongReportRepeatsTheHeaderOnEveryPage)
{
    zvtest::TempDir dir;
    SpinReport r;
    r.first = QDate(2024, 1, 1);
    r.last = QDate(2024, 12, 31);
    r.period = periodText(r.first, r.last);
    // 120 rows reach past one A4 page. arg(i, 3, 10, '0') pads to three digits, so 7 becomes
    // "Title 007" and no title is a prefix of another, as "Title 1" would be of "Title 12".
    for (int i = 1; i <= 120; ++i)
        r.rows.append({i, QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0')), "03:15", i});
    const QString pdf = dir.file("report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printReport(&printer, r);

    const QString info = run("pdfinfo", {pdf});
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    const int pages = m.captured(1).toInt();
    EXPECT_GT(pages, 1);
    QString all;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QString text =
            run("pdftotext", {"-layout", "-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
        // The first nonblank line of each page, with runs of spaces collapsed, must be the column
        // header.
        const QString firstLine = text.trimmed().section('\n', 0, 0).simplified();
        EXPECT_EQ(firstLine, "Seq Title Duration Qty");
        all += text;
    }
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    EXPECT_TRUE(all.contains("Period:"));
    EXPECT_TRUE(all.contains("2024.01.01 to 2024.12.31"));
}

// Print to file writes the PDF whole or not at all: a disk that fills up keeps the old file and
// says so.
TEST(SpinReportPrint, PrintToFileOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    zvtest::TempDir dir;
    const QString pdf = dir.file("report.pdf");
    // The first save writes a real PDF whose bytes are kept to compare after the failed save.
    const auto printer = pdfPrinter(pdf);
    platform::WriteResult r = savePdf(*printer, escapingReport());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains("Tom & Jerry <Live>"));
    const QByteArray old = zvtest::readFile(pdf);

    class FullDisk : public platform::SaveSystem
    {
    public:
        ssize_t write(int fd, const char *data, size_t n) override
        {
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            // Accepts at most room bytes in total, then fails with ENOSPC. With room 2048, a
            // 5000-byte write passes 2048 bytes and the next call returns -1.
            const size_t k = std::min(size_t(room), n);
            room -= qint64(k);
            return SaveSystem::write(fd, data, k);
        }
        qint64 room = 2048;
    } full;
    SpinReport longer = escapingReport();
    longer.rows.append({3, "Another title", "02:00", 1});
    r = savePdf(*printer, longer, full);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unable to write to " + pdf + ": No space left on device");
    EXPECT_EQ(zvtest::readFile(pdf), old);
    // QDir::Hidden also lists dot files, so a leftover hidden temporary would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
}

// A 2 GB day (sparse: plays, zeros, one more play near its end) beside a normal one: the report
// counts the plays before the cap and holds neither the file nor the working file whole.
TEST_F(SpinReportTest, AHugeDayCountsUpToTheCap)
{
    zvtest::TempDir dir;
    const QDate d1(2024, 3, 15), d2(2024, 3, 16);
    const qint64 size = 2LL * 1024 * 1024 * 1024;
    QByteArray head;
    for (int i = 0; i < 500; ++i)
        head += platform::toWindows1252(zvtest::playLine("Zed")) + "\r\n";
    zvtest::makeSparseFile(
        playout::playlog::dayFile(dir.path(), d1), size,
        {{0, head}, {size - 4096, platform::toWindows1252(zvtest::playLine("Late")) + "\r\n"}});
    writeDay(dir.path(), d2, repeated("Zed", 2));
    // Growth of peak resident memory must stay under eight times the day cap.
    const qint64 before = zvtest::peakResidentBytes();
    const BuildResult res = buildReport(dir.path(), d1, d2);
    const qint64 grown = zvtest::peakResidentBytes() - before;
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    ASSERT_EQ(res.report.rows.size(), 1);
    EXPECT_EQ(res.report.rows[0].title, "Zed");
    EXPECT_EQ(res.report.rows[0].qty, 502);
    EXPECT_LT(grown, 8 * playout::playlog::kDayFileCap) << grown / 1024 / 1024 << " MB";
}

TEST(SpinReportExport, ReadOnlyTargetsAndLinksAreRefusedAndNothingIsLeftBehind)
{
    zvtest::TempDir dir, tmp;
    // Anything an export left in the temporary folder would show here.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Restored from oldTmp after the last check, or unset again if it was unset.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    struct Writer {
        const char *name;
        std::function<platform::WriteResult(const QString &)> save;
    };
    const Writer writers[] = {
        {"report.xlsx", [](const QString &p) { return saveXlsx(p, escapingReport()); }},
        {"report.docx", [](const QString &p) { return saveDocx(p, escapingReport()); }},
        {"report.pdf", [](const QString &p) { return savePdf(*pdfPrinter(p), escapingReport()); }},
    };
    const QString elsewhere = dir.file("elsewhere");
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = dir.file(w.name);
        // A good export leaves its file alone.
        ASSERT_TRUE(w.save(path).ok);
        // Only the export itself is in the folder, hidden files included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{w.name});

        // Read-only (the tests run as root, who may write anything: the mode alone refuses).
        const QByteArray good = zvtest::readFile(path);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        platform::WriteResult r = w.save(path);
        EXPECT_FALSE(r.ok);
        // The exact refusal text must be returned, with the file's bytes unchanged.
        EXPECT_EQ(r.error, "Existing file " + path + " is not writable");
        EXPECT_EQ(zvtest::readFile(path), good);
        ::chmod(QFile::encodeName(path).constData(), 0644);

        // A link planted in its place: refused, what it names untouched.
        QFile::remove(path);
        zvtest::writeFile(elsewhere, "keep");
        // Each writer must refuse a symbolic link at the target and leave the file it names as it
        // was.
        QFile::link(elsewhere, path);
        r = w.save(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Unable to write to " + path + ": it is a symbolic link");
        EXPECT_EQ(zvtest::readFile(elsewhere), "keep");
        QFile::remove(path);
        QFile::remove(elsewhere);
    }
    // An export killed while the workbook is made leaves its temporary file; the next export of
    // that name removes it.
    const QString xlsx = dir.file("report.xlsx");
    // The child only makes the temporary beside report.xlsx and leaves through _Exit, which runs
    // no destructors or exit handlers. The temporary therefore stays as after a killed export, and
    // exit code 0 says it was made.
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::TemporaryBeside made(xlsx);
        std::_Exit(made.isValid() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Exactly one hidden temporary carrying that name is left.
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".report.xlsx.tmp-").size(), 1);
    ASSERT_TRUE(saveXlsx(xlsx, escapingReport()).ok);
    // The next export removes the stale temporary and keeps only report.xlsx.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
    // No export wrote anything to the temporary folder.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
