/*
 * Tests the log viewer and the spin-report window against day log files written into a temporary
 * logs folder, with a pinned locale and a manual clock. The viewer reads a day on a worker, so
 * loaded() waits for dayLoaded before the memo is checked. For the report, seePeriod() clicks the
 * build button and waits for reportBuilt, and gridColumn() reads one grid column. ChosenFile
 * answers save dialogs with a set path, and print dialogs are injected, so no real dialog opens.
 * The preview tests check printing to PDF, the page buttons, and refusal of a symbolic link.
 */
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/TextCodec.h"
#include "playout/PlayLogReader.h"
#include "settings/Pgglobal.h"
#include "support/PinnedLocale.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/ReportFiles.h"
#include "windows/ReportPrint.h"
#include "windows/Tfm_log.h"
#include "windows/Tfm_report.h"

using windows::Tfm_log;
using windows::Tfm_report;

namespace
{

const QDate kToday(2024, 3, 15);

class LogWindowsTest : public ::testing::Test
{
protected:
    // slashed() gives the folder with its trailing separator, which the save test later expects as
    // the proposed folder.
    void SetUp() override { g.pasta_logs = dir.slashed(); }

    void writeDay(const QDate &day, const QStringList &lines)
    {
        // Lines are joined with CRLF, a final CRLF is added, and the text goes through the
        // legacy-or-BOM encoder under the name dayFile gives for that day.
        zvtest::writeFile(playout::playlog::dayFile(dir.path(), day),
                          platform::encodeLegacyOrUtf8Bom(lines.join("\r\n") + "\r\n"));
    }
    // Splitting on '\n' turns a trailing empty line into a final "" element.
    QStringList memoLines(const Tfm_log &w) const { return w.Memo1->toPlainText().split('\n'); }
    // The day is read on a worker and put into the memo in slices.
    static ::testing::AssertionResult loaded(Tfm_log &w)
    {
        QSignalSpy done(&w, &Tfm_log::dayLoaded);
        // Waits only while a load is running; if none is running, the day is taken as already in.
        // A load taking more than 20 s counts as a failure.
        if (w.loading() && !done.wait(20000))
            return ::testing::AssertionFailure() << "the day never came in";
        return ::testing::AssertionSuccess();
    }

    zvtest::PinnedLocale locale_;
    zvtest::TempDir dir;
    Pgglobal g;
    platform::ManualClock clock{QDateTime(kToday, QTime(12, 0))};
};

// A save dialog that answers a set path and remembers what it proposed.
class ChosenFile : public platform::FileChooser
{
public:
    QString answer;
    QString folder, name;
    // An empty answer means the dialog was cancelled; asked shows whether a dialog was raised at
    // all.
    int asked = 0;
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &f, const QString &n, const QString &,
                     const QString &) override
    {
        ++asked;
        folder = f;
        name = n;
        return answer;
    }
};

} // namespace

TEST_F(LogWindowsTest, LogViewerShowsADayAndLoadsAnyChangedDate)
{
    // The leading empty line must be kept as the memo's first line.
    writeDay(kToday, {"", "=== START: 15/03/2024 09:00:00 ===", zvtest::playLine("Today's song")});
    // The Cyrillic title checks that non-Latin text survives the encoding and the read back.
    writeDay(kToday.addDays(-1), {zvtest::playLine(QString::fromUtf8("Песня"))});
    Tfm_log fm_log(g, clock);
    EXPECT_EQ(fm_log.windowTitle(), "Zorvant2 - log");

    fm_log.show();
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(fm_log.DateTimePicker1->date(), kToday);
    QStringList lines = memoLines(fm_log);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3),
              QStringList({"", "=== START: 15/03/2024 09:00:00 ===", zvtest::playLine("Today's song")}));

    // Every activation adds one empty line.
    const int before = fm_log.Memo1->document()->blockCount();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&fm_log, &activate);
    QCoreApplication::sendEvent(&fm_log, &activate);
    EXPECT_EQ(fm_log.Memo1->document()->blockCount(), before + 2);
    EXPECT_EQ(memoLines(fm_log).last(), "");

    // A date typed in the box (here: the day field stepped down with the keyboard, no calendar
    // opened) loads that day at once, then one empty line.
    fm_log.DateTimePicker1->setFocus();
    fm_log.DateTimePicker1->setCurrentSection(QDateTimeEdit::DaySection);
    // Key_Down on the day section moves the date back one day, and the load starts without the
    // calendar opening.
    QTest::keyClick(fm_log.DateTimePicker1, Qt::Key_Down);
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(fm_log.DateTimePicker1->date(), kToday.addDays(-1));
    // The memo is replaced, not appended to; the trailing "" is the added empty line.
    EXPECT_EQ(memoLines(fm_log), QStringList({zvtest::playLine(QString::fromUtf8("Песня")), ""}));

    // A day without a log: an empty memo (and the empty line).
    fm_log.DateTimePicker1->setDate(kToday.addDays(-2));
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(fm_log.Memo1->toPlainText(), "");

    // Refresh: today again, with the empty line.
    clock.setNow(QDateTime(kToday, QTime(13, 0)));
    writeDay(kToday, {"later"});
    QTest::mouseClick(fm_log.bt_refresh, Qt::LeftButton);
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(fm_log.DateTimePicker1->date(), kToday);
    EXPECT_EQ(memoLines(fm_log), QStringList({"later", ""}));

    // OK hides; the next showing loads today's log again.
    QTest::mouseClick(fm_log.bt_ok, Qt::LeftButton);
    EXPECT_FALSE(fm_log.isVisible());
    // A date picked while the window is hidden is overridden when it is shown again.
    fm_log.DateTimePicker1->setDate(kToday.addDays(-1));
    fm_log.show();
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(memoLines(fm_log).first(), "later");
}

TEST_F(LogWindowsTest, SpinReportButtonShowsTheReport)
{
    Tfm_log fm_log(g, clock);
    Tfm_report fm_report(g, clock);
    // Once linked, the log window's button shows the report, with both calendars set to the
    // clock's day.
    fm_log.setSpinReport(&fm_report);
    fm_log.show();
    QTest::mouseClick(fm_log.bt_spinreport, Qt::LeftButton);
    EXPECT_TRUE(fm_report.isVisible());
    EXPECT_TRUE(fm_log.isVisible());
    EXPECT_EQ(fm_report.calendar_from->selectedDate(), kToday);
    EXPECT_EQ(fm_report.calendar_Until->selectedDate(), kToday);
}

namespace
{

void seePeriod(Tfm_report &w)
{
    // The spy is made before the click so that a build finishing during the click still counts;
    // the wait, of up to 10 s, happens only if none was seen.
    QSignalSpy built(&w, &Tfm_report::reportBuilt);
    QTest::mouseClick(w.bt_see_period, Qt::LeftButton);
    if (built.isEmpty()) {
        ASSERT_TRUE(built.wait(10000));
    }
    ASSERT_FALSE(w.building());
}

QStringList gridColumn(const Tfm_report &w, int c)
{
    QStringList out;
    for (int r = 0; r < w.AdvStringGrid1->rowCount(); ++r)
        out.append(w.AdvStringGrid1->item(r, c) ? w.AdvStringGrid1->item(r, c)->text() : QString());
    return out;
}

} // namespace

TEST_F(LogWindowsTest, ReportGridSortsAndExports)
{
    // Counts of 10, 9 and 1 give three titles, so the numeric and text orders differ.
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines.append(zvtest::playLine("Ten"));
    for (int i = 0; i < 9; ++i)
        lines.append(zvtest::playLine("nine"));
    lines.append(zvtest::playLine("Once & again"));
    writeDay(kToday, lines);

    zvtest::RecordingMessages messages;
    ChosenFile files;
    Tfm_report w(g, clock);
    w.setServices(&messages, &files);
    int previews = 0;
    w.setPrintDialogs(
        [&previews](QPrinter &) { ++previews; },
        [&previews](QPrinter &, const windows::SpinReport &r) { previews += int(r.rows.size()) * 10; });
    w.show();
    EXPECT_EQ(w.AdvStringGrid1->horizontalHeader()->model()->headerData(3, Qt::Horizontal).toString(), "Qty");

    // Nothing to print or export before a report.
    QTest::mouseClick(w.bt_preview, Qt::LeftButton);
    QTest::mouseClick(w.bt_savetodoc, Qt::LeftButton);
    QTest::mouseClick(w.bt_excell, Qt::LeftButton);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(files.asked, 0);
    // The only file in the folder is still the day log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    seePeriod(w);
    EXPECT_EQ(w.gridRows(), 5);
    // Titles come sorted ignoring case (nine, Once & again, Ten), then the period row; gridRows
    // counts the header too, hence 5.
    EXPECT_EQ(gridColumn(w, 1), QStringList({"nine", "Once & again", "Ten", "2024.03.15 to 2024.03.15"}));
    EXPECT_EQ(gridColumn(w, 0).last(), "Period:");
    EXPECT_EQ(gridColumn(w, 3), QStringList({"9", "1", "10", ""}));
    // The temp.txt used while building is not left behind.
    EXPECT_FALSE(QFile::exists(dir.file("temp.txt")));

    // Qty sorts as numbers; a second click reverses; the footer stays last.
    QTest::mouseClick(w.AdvStringGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w.AdvStringGrid1->horizontalHeader()->sectionViewportPosition(3) + 5, 5));
    EXPECT_EQ(gridColumn(w, 3), QStringList({"1", "9", "10", ""}));
    w.sortByColumn(3);
    EXPECT_EQ(gridColumn(w, 3), QStringList({"10", "9", "1", ""}));
    // Column 0 keeps each row's original number (3, 1, 2) as the rows move, and the footer stays
    // last.
    EXPECT_EQ(gridColumn(w, 0), QStringList({"3", "1", "2", "Period:"}));

    QTest::mouseClick(w.bt_preview, Qt::LeftButton);
    EXPECT_EQ(previews, 1 + 30);

    // The spreadsheet is written straight into the logs folder, named from the period's first and
    // last days, without asking.
    QTest::mouseClick(w.bt_excell, Qt::LeftButton);
    const QString xlsx = dir.file("20240315-20240315.xlsx");
    ASSERT_TRUE(QFile::exists(xlsx));
    EXPECT_EQ(zvtest::readXlsx(xlsx).size(), 5);

    files.answer = dir.file("mine.docx");
    // The document export asks once, proposing the logs folder and a name built from the period.
    QTest::mouseClick(w.bt_savetodoc, Qt::LeftButton);
    EXPECT_EQ(files.asked, 1);
    EXPECT_EQ(files.folder, dir.slashed());
    EXPECT_EQ(files.name, "20240315-20240315.docx");
    EXPECT_EQ(zvtest::readDocx(files.answer).size(), 5);
    files.answer.clear(); // cancelled: nothing written
    QFile::remove(dir.file("mine.docx"));
    QTest::mouseClick(w.bt_savetodoc, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.file("mine.docx")));
    // No messages were shown during any of this.
    EXPECT_TRUE(messages.shown.isEmpty());

    // First day after last: only the header and "Period:".
    w.calendar_from->setSelectedDate(kToday.addDays(1));
    seePeriod(w);
    EXPECT_EQ(w.gridRows(), 2);
    EXPECT_EQ(gridColumn(w, 0), QStringList({"Period:"}));
    EXPECT_EQ(gridColumn(w, 1), QStringList({""}));

    // A logs folder that is not there: the error, and the grid stays cleared.
    w.calendar_from->setSelectedDate(kToday);
    seePeriod(w);
    ASSERT_EQ(w.gridRows(), 5);
    // With a logs folder that does not exist, building fails when it writes temp.txt there: one
    // message is shown, and the grid keeps only its two rows.
    g.pasta_logs = dir.file("gone/");
    seePeriod(w);
    EXPECT_EQ(w.gridRows(), 2);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("Cannot create file \"" + dir.file("gone/temp.txt") + "\"."));
}

TEST(ReportPreview, StaysOpenAfterPrinting)
{
    zvtest::TempDir dir;
    windows::SpinReport r;
    r.first = r.last = kToday;
    r.period = windows::periodText(r.first, r.last);
    // 120 rows make the preview span more than one page.
    for (int i = 1; i <= 120; ++i)
        r.rows.append({i, QStringLiteral("Title %1").arg(i), "03:15", 1});
    QPrinter printer(QPrinter::HighResolution);
    windows::ReportPreviewDialog dlg(&printer, r);
    EXPECT_EQ(dlg.windowTitle(), "Preview");
    const QString pdf = dir.file("out.pdf");
    // The chooser sends the print to a PDF in the temporary folder and returns true, as an
    // accepted dialog would.
    dlg.setPrinterChooser([&pdf](QPrinter *p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    });
    dlg.show();
    QTest::mouseClick(dlg.bt_print, Qt::LeftButton);
    // The preview stays open after printing, and the page buttons move between pages 1 and 2.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_GT(dlg.preview->pageCount(), 1);
    QTest::mouseClick(dlg.bt_next, Qt::LeftButton);
    EXPECT_EQ(dlg.preview->currentPage(), 2);
    QTest::mouseClick(dlg.bt_previous, Qt::LeftButton);
    EXPECT_EQ(dlg.preview->currentPage(), 1);
    QTest::mouseClick(dlg.bt_close, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
}

// Print to file as the other exports save: a link in the file's place is refused, and said so.
TEST(ReportPreview, PrintToALinkIsRefusedAndSaid)
{
    zvtest::TempDir dir;
    windows::SpinReport r;
    r.first = r.last = kToday;
    r.period = windows::periodText(r.first, r.last);
    r.rows.append({1, QStringLiteral("Title"), "03:15", 1});
    zvtest::writeFile(dir.file("elsewhere.txt"), "keep");
    const QString link = dir.file("out.pdf");
    // out.pdf is a symbolic link to elsewhere.txt. Printing through it must be refused with that
    // message, and the target must still read "keep".
    ASSERT_TRUE(QFile::link(dir.file("elsewhere.txt"), link));
    QPrinter printer(QPrinter::HighResolution);
    zvtest::RecordingMessages messages;
    windows::ReportPreviewDialog dlg(&printer, r, nullptr, &messages);
    dlg.setPrinterChooser([&link](QPrinter *p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(link);
        return true;
    });
    dlg.show();
    QTest::mouseClick(dlg.bt_print, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Unable to write to " + link + ": it is a symbolic link"});
    EXPECT_EQ(zvtest::readFile(dir.file("elsewhere.txt")), "keep");
    EXPECT_TRUE(dlg.isVisible());
}

// A 2 GB day (sparse: its first lines, zeros, one line near the end): the viewer shows the lines
// before the cap, says the day was cut, and holds about the cap, not the file.
TEST_F(LogWindowsTest, LogViewerShowsAHugeDayUpToTheCapAndSaysSo)
{
    QByteArray head;
    for (int i = 0; i < 2000; ++i)
        head += platform::toWindows1252(zvtest::playLine(QStringLiteral("Song %1").arg(i))) + "\r\n";
    const qint64 size = 2LL * 1024 * 1024 * 1024;
    zvtest::makeSparseFile(playout::playlog::dayFile(dir.path(), kToday), size,
                           {{0, head}, {size - 4096, "after the cap\r\n"}});
    Tfm_log fm_log(g, clock);
    // The peak resident memory is read before showing, so only the load's growth is measured.
    const qint64 before = zvtest::peakResidentBytes();
    fm_log.show();
    // The load is still running right after show, so the window did not read the day itself.
    EXPECT_TRUE(fm_log.loading()); // the window's thread did not read the day itself
    ASSERT_TRUE(loaded(fm_log));
    const qint64 grown = zvtest::peakResidentBytes() - before;
    EXPECT_TRUE(fm_log.cut());
    const QStringList lines = memoLines(fm_log);
    ASSERT_GE(lines.size(), 2001);
    EXPECT_EQ(lines.first(), zvtest::playLine("Song 0"));
    EXPECT_EQ(lines.at(1999), zvtest::playLine("Song 1999"));
    // The line right after the 2000 songs is the notice that the day was cut.
    EXPECT_TRUE(lines.at(2000).contains("only its first 8 MB")) << lines.at(2000).toStdString();
    EXPECT_FALSE(fm_log.Memo1->toPlainText().contains("after the cap"));
    // Memory grows by less than eight times the cap, far below the 2 GiB file.
    EXPECT_LT(grown, 8 * playout::playlog::kDayFileCap) << grown / 1024 / 1024 << " MB";

    // Another day asked for while one comes in: only the last one shows.
    writeDay(kToday.addDays(-1), {"yesterday"});
    // Two dates are asked for back to back. Only the last one shows, and its cut flag is off
    // because yesterday's file is small.
    fm_log.DateTimePicker1->setDate(kToday);
    fm_log.DateTimePicker1->setDate(kToday.addDays(-1));
    ASSERT_TRUE(loaded(fm_log));
    EXPECT_EQ(memoLines(fm_log), QStringList({"yesterday", ""}));
    EXPECT_FALSE(fm_log.cut());
}
