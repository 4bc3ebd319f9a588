/*
 * The spin report window. "See period" builds a report for the chosen days on a QThread from the
 * logs folder, and reportDone, back on the window's thread, fills the grid with it. A header click
 * sorts report_.rows and refills the grid, with the period footer kept as the last row. Print and
 * both saves work from report_. Messages and file choosing go through services that can be swapped
 * in, falling back to the window's own Qt ones. The two print dialogs are function objects that
 * can also be replaced.
 */
#include "Tfm_report.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platformgui/QtFileChooser.h"
#include "platformgui/QtMessageService.h"
#include "settings/Pgglobal.h"
#include "windows/ReportExport.h"
#include "windows/ReportPrint.h"
#include "windows/WindowPlacement.h"

namespace windows
{

Tfm_report::Tfm_report(const PgSettings &g, const platform::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), g_(g), clock_(clock),
      ownMessages_(std::make_unique<platform::QtMessageService>(this)),
      ownFiles_(std::make_unique<platform::QtFileChooser>(this)), messages_(ownMessages_.get()),
      files_(ownFiles_.get())
{
    setObjectName(QStringLiteral("fm_report"));
    setWindowTitle(QStringLiteral("Zorvant2 - spin report"));
    resize(914, 582);
    setMinimumSize(914, 582);

    // Default page-setup and preview dialogs, both modal. setPrintDialogs can replace them.
    pageSetup_ = [this](QPrinter &p) {
        QPageSetupDialog dlg(&p, this);
        dlg.exec();
    };
    preview_ = [this](QPrinter &p, const SpinReport &r) {
        ReportPreviewDialog dlg(&p, r, this, messages_);
        dlg.exec();
    };

    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto calendar = [this](const char *name) {
        auto *c = new QCalendarWidget(this);
        c->setObjectName(QLatin1String(name));
        // Only the start value: each show the program asks for sets both calendars to today again.
        c->setSelectedDate(clock_.now().date());
        return c;
    };
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    lbl_From = label("lbl_From", QStringLiteral("First day:"));
    calendar_from = calendar("calendar_from");
    lbl_Until = label("lbl_Until", QStringLiteral("Last day:"));
    calendar_Until = calendar("calendar_Until");
    bt_see_period = button("bt_see_period", QStringLiteral("See period"));
    Label1 = label("Label1", QStringLiteral("Click over one column to change order of sort "));
    bt_preview = button("bt_preview", QStringLiteral("Print (printer, pdf)"));
    bt_savetodoc = button("bt_savetodoc", QStringLiteral("Save to Word"));
    bt_excell = button("bt_excell", QStringLiteral("Save to Excel"));
    bt_exit = button("bt_exit", QStringLiteral("Exit"));
    bt_exit->setDefault(true);

    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setColumnCount(4);
    AdvStringGrid1->setHorizontalHeaderLabels(kReportHeader);
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->horizontalHeader()->setSectionsClickable(true);
    // Widths in fillGrid's column order: sequence, title, duration, quantity.
    const int widths[4] = {50, 400, 60, 50};
    for (int c = 0; c < 4; ++c)
        AdvStringGrid1->setColumnWidth(c, widths[c]);
    // The title takes whatever width the window gives.
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Sorting runs through sortByColumn on the data, not through the table's own sorting, so the
    // footer stays last.
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfm_report::sortByColumn);
    // A new window shows only the footer row, because report_ is still empty.
    fillGrid();

    connect(bt_see_period, &QPushButton::clicked, this, &Tfm_report::bt_see_periodClick);
    connect(bt_preview, &QPushButton::clicked, this, &Tfm_report::bt_previewClick);
    connect(bt_savetodoc, &QPushButton::clicked, this, &Tfm_report::bt_savetodocClick);
    connect(bt_excell, &QPushButton::clicked, this, &Tfm_report::bt_excellClick);
    connect(bt_exit, &QPushButton::clicked, this, &Tfm_report::bt_exitClick);

    auto *days = new QGridLayout;
    days->addWidget(lbl_From, 0, 0);
    days->addWidget(calendar_from, 1, 0);
    days->addWidget(lbl_Until, 0, 1);
    days->addWidget(calendar_Until, 1, 1);
    days->addWidget(bt_see_period, 1, 2, Qt::AlignBottom);
    days->setColumnStretch(3, 1);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {bt_preview, bt_savetodoc, bt_excell})
        actions->addWidget(b);
    actions->addStretch();
    actions->addWidget(bt_exit);
    auto *l = new QVBoxLayout(this);
    l->addLayout(days);
    l->addWidget(Label1);
    l->addWidget(AdvStringGrid1, 1);
    l->addLayout(actions);
}

Tfm_report::~Tfm_report()
{
    // The worker writes into the logs folder: let it finish before the window goes.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void Tfm_report::setServices(platform::MessageService *messages, platform::FileChooser *files)
{
    // A null argument falls back to the window's own service.
    messages_ = messages ? messages : ownMessages_.get();
    files_ = files ? files : ownFiles_.get();
}

void Tfm_report::setPrintDialogs(std::function<void(QPrinter &)> pageSetup,
                                 std::function<void(QPrinter &, const SpinReport &)> preview)
{
    pageSetup_ = std::move(pageSetup);
    preview_ = std::move(preview);
}

void Tfm_report::fillGrid()
{
    QTableWidget *grid = AdvStringGrid1;
    const auto &rows = report_.rows;
    grid->clearContents();
    // One row per report line, plus one for the footer.
    grid->setRowCount(int(rows.size()) + 1);
    const auto put = [grid](int r, int c, const QString &text, bool right = false) {
        auto *item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(r, c, item);
    };
    for (int r = 0; r < rows.size(); ++r) {
        put(r, 0, QString::number(rows[r].seq), true);
        put(r, 1, rows[r].title);
        put(r, 2, rows[r].duration);
        put(r, 3, QString::number(rows[r].qty), true);
    }
    // The footer stays below whatever the sort does.
    const int f = int(rows.size());
    const QStringList footer{kPeriodLabel, report_.period, report_.period.isEmpty() ? QString() : " ",
                             QString()};
    for (int c = 0; c < 4; ++c) {
        put(f, c, footer[c]);
        QTableWidgetItem *item = grid->item(f, c);
        // With only ItemIsEnabled, footer cells cannot be selected or edited, so row selection
        // leaves them out.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
    }
}

void Tfm_report::FormShow()
{
    calendar_from->setSelectedDate(clock_.now().date());
    calendar_Until->setSelectedDate(clock_.now().date());
}

void Tfm_report::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) {
        centreOnParent(this);
        FormShow();
    }
    QWidget::showEvent(e);
}

void Tfm_report::bt_see_periodClick()
{
    // One build at a time: they share the working file.
    if (worker_)
        return;
    // The old report and sort indicator are cleared before the build, so the grid shows only the
    // footer while it runs.
    report_ = {};
    sortColumn_ = -1;
    AdvStringGrid1->horizontalHeader()->setSortIndicatorShown(false);
    fillGrid();
    const QDate first = calendar_from->selectedDate();
    const QDate last = calendar_Until->selectedDate();
    if (first > last) {
        // A first day after the last day builds nothing. reportBuilt is still emitted, so anyone
        // waiting for the end hears of it.
        emit reportBuilt();
        return;
    }
    // The button is enabled again in reportDone, once the worker is gone.
    bt_see_period->setEnabled(false);
    const QString folder = g_.pasta_logs;
    // The folder is copied so the settings are not read from the worker. The result is posted back
    // to run reportDone on the window's thread.
    worker_ = QThread::create([this, folder, first, last] {
        BuildResult result = buildReport(folder, first, last);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { reportDone(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void Tfm_report::reportDone(const BuildResult &result)
{
    // Posting is the worker's last step, so the wait is short. worker_ is cleared so the next
    // build can start.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    bt_see_period->setEnabled(true);
    if (!result.ok) {
        messages_->error(result.error);
    } else {
        report_ = result.report;
        fillGrid();
    }
    // Emitted whether the build worked or failed.
    emit reportBuilt();
}

void Tfm_report::sortByColumn(int column)
{
    if (column < 0 || column > 3)
        return;
    // The same column flips the order, and a new column starts ascending. Example: clicking column
    // 2 gives ascending, column 2 again descending, then column 1 ascending.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    // The data itself is sorted, so printing and saving follow the order shown.
    sortRows(report_.rows, column, sortAscending_);
    QHeaderView *h = AdvStringGrid1->horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    fillGrid();
}

QPrinter &Tfm_report::printer()
{
    // Made on first use and kept, so the page setup chosen carries over to later prints.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    }
    return *printer_;
}

void Tfm_report::bt_previewClick()
{
    // Print and both saves need the same minimum: three grid rows as gridRows counts them.
    if (gridRows() < 3)
        return;
    // Page setup and preview share one printer, so the preview uses the setup's choices.
    pageSetup_(printer());
    preview_(printer(), report_);
}

void Tfm_report::bt_savetodocClick()
{
    if (gridRows() <= 2)
        return;
    // The file name follows the report's first and last days.
    const QString name = periodName(report_.first, report_.last) + QStringLiteral(".docx");
    const QString path = files_->saveFile(QStringLiteral("Save to Word"), platform::addslash(g_.pasta_logs),
                                          name, QStringLiteral("docx (*.docx)"), QStringLiteral("docx"));
    // An empty path from the chooser ends the save.
    if (path.isEmpty())
        return;
    if (const auto r = saveDocx(path, report_); !r.ok)
        messages_->error(r.error);
}

void Tfm_report::bt_excellClick()
{
    if (gridRows() <= 2)
        return;
    // Excel output skips the chooser: it goes straight into the logs folder, named after the
    // period.
    const QString path = platform::addslash(platform::toNativeSeparators(g_.pasta_logs)) +
                         periodName(report_.first, report_.last) + QStringLiteral(".xlsx");
    if (const auto r = saveXlsx(path, report_); !r.ok)
        messages_->error(r.error);
}

void Tfm_report::bt_exitClick()
{
    close();
}

} // namespace windows
