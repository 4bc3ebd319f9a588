/*
 * Lays the spin report out as a QTextDocument table and sends it to a printer, a preview or a PDF
 * file. reportDocument builds the table. printReport paints a fresh copy on whatever QPrinter it
 * is given, which is how the preview widget draws its pages and how printing to a printer happens.
 * savePdf renders the same document through QPdfWriter into memory, using the printer's page
 * settings, and saves the bytes atomically. ReportPreviewDialog ties these together: the preview
 * repaints through printReport, and Print first lets the chooser adjust the printer, then either
 * saves a PDF or prints the preview.
 */
#include "ReportPrint.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "platformgui/QtMessageService.h"

namespace windows
{

// Builds a new document on each call, owned by the caller, with 10-point text and a full-width
// bordered table.
std::unique_ptr<QTextDocument> reportDocument(const SpinReport &report)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font = doc->defaultFont();
    font.setPointSize(10);
    doc->setDefaultFont(font);

    QTextCursor cur(doc.get());
    QTextTableFormat fmt;
    fmt.setHeaderRowCount(1); // repeated at the top of every page
    fmt.setBorder(1);
    fmt.setBorderBrush(QBrush(Qt::black));
    fmt.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    fmt.setBorderCollapse(true);
    fmt.setCellSpacing(0);
    fmt.setCellPadding(3);
    // The four column constraints below add up to 100 percent of this width (11 + 61 + 16 + 12).
    fmt.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The grid's proportions, with room for the bold "Duration" and an hour's "01:02:03".
    fmt.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 11), QTextLength(QTextLength::PercentageLength, 61),
         QTextLength(QTextLength::PercentageLength, 16), QTextLength(QTextLength::PercentageLength, 12)});
    // One header row and one footer row around the data; e.g. five titles make a seven-row table
    // with the footer at row 6.
    const int rows = int(report.rows.size()) + 2;
    QTextTable *table = cur.insertTable(rows, 4, fmt);

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Inserts text at the start of an empty cell in format f, or as plain text when no format is
    // given.
    const auto put = [table](int r, int c, const QString &text, const QTextCharFormat &f = {}) {
        QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
        cell.insertText(text, f);
    };
    for (int c = 0; c < 4; ++c)
        put(0, c, kReportHeader[c], bold);
    int r = 1;
    for (const ReportRow &d : report.rows) {
        put(r, 0, QString::number(d.seq));
        put(r, 1, d.title);
        put(r, 2, d.duration);
        put(r, 3, QString::number(d.qty));
        ++r;
    }
    // The footer fills three cells; the fourth stays empty, as in the exports.
    put(r, 0, kPeriodLabel);
    put(r, 1, report.period);
    put(r, 2, QStringLiteral(" "));
    return doc;
}

void printReport(QPrinter *printer, const SpinReport &report)
{
    reportDocument(report)->print(printer);
}

bool printsToFile(const QPrinter &printer)
{
    // A PDF format alone is not enough. Without a file name, the dialog prints through the preview
    // instead.
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

platform::WriteResult savePdf(const QPrinter &printer, const SpinReport &report, platform::SaveSystem &sys)
{
    QByteArray bytes;
    {
        // The report is rendered into memory first; the writer and buffer end with this block,
        // before the bytes are saved.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // The writer copies the printer's version, resolution, page layout, page ranges, title and
        // creator, so the file matches what the chosen settings would print.
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setPageRanges(printer.pageRanges());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        reportDocument(report)->print(&pdf);
    }
    // With links refused, the output file is replaced through sys, and only by the complete PDF.
    return platform::writeFileAtomic(printer.outputFileName(), bytes, sys, platform::Links::Refuse);
}

// ownMessages_ is declared before messages_, so it is already set when messages_ takes
// ownMessages_.get(); a dialog given a service never makes its own. The default chooser runs the
// print dialog modally and answers whether it was accepted.
ReportPreviewDialog::ReportPreviewDialog(QPrinter *printer, SpinReport report, QWidget *parent,
                                         platform::MessageService *messages)
    : QDialog(parent), printer_(printer), report_(std::move(report)),
      ownMessages_(messages ? nullptr : std::make_unique<platform::QtMessageService>(this)),
      messages_(messages ? messages : ownMessages_.get()), choose_([this](QPrinter *p) {
          QPrintDialog dlg(p, this);
          return dlg.exec() == QDialog::Accepted;
      })
{
    setObjectName(QStringLiteral("AdvPreviewDialog1"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(700, 600);
    preview = new QPrintPreviewWidget(printer_, this);
    preview->setObjectName(QStringLiteral("preview"));
    // Every repaint draws the report anew on the printer the preview hands over.
    connect(preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *p) { printReport(p, report_); });
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Not auto-default, so pressing Enter does not trigger one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    bt_previous = button("bt_previous", QStringLiteral("Previous"));
    bt_next = button("bt_next", QStringLiteral("Next"));
    bt_print = button("bt_print", QStringLiteral("Print"));
    bt_close = button("bt_close", QStringLiteral("Close"));
    // Page moves are clamped to 1..pageCount; e.g. Previous on page 1 stays on page 1.
    connect(bt_previous, &QPushButton::clicked, this,
            [this] { preview->setCurrentPage(qMax(1, preview->currentPage() - 1)); });
    connect(bt_next, &QPushButton::clicked, this,
            [this] { preview->setCurrentPage(qMin(preview->pageCount(), preview->currentPage() + 1)); });
    connect(bt_print, &QPushButton::clicked, this, &ReportPreviewDialog::bt_printClick);
    connect(bt_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bt_previous, bt_next, bt_print})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(bt_close);
    auto *l = new QVBoxLayout(this);
    l->addLayout(buttons);
    // The preview takes all the spare height below the button row.
    l->addWidget(preview, 1);
}

// Defined here, where MessageService is a complete type, because the header only declares it and
// the owned service must be destroyed with its full type.
ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::bt_printClick()
{
    // A cancelled choice prints nothing and leaves the preview as it was.
    if (!choose_(printer_))
        return;
    if (printsToFile(*printer_)) {
        // Saves through the real save system, the default of savePdf.
        const platform::WriteResult r = savePdf(*printer_, report_);
        if (!r)
            messages_->error(r.error);
    } else {
        // Prints through paintRequested, i.e. printReport, onto the printer the chooser set up.
        preview->print();
    }
    // The printer's settings may have changed in its dialog.
    preview->updatePreview();
}

} // namespace windows
