#pragma once
// The spin report on paper: the grid as a table document whose header row repeats on every page,
// and the preview window around it (the stock preview closes after printing; ours stays open).
#include <QDialog>
#include <functional>
#include <memory>

#include "platform/AtomicFile.h"
#include "windows/SpinReport.h"

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QTextDocument;

namespace platform
{
class MessageService;
}

namespace windows
{

std::unique_ptr<QTextDocument> reportDocument(const SpinReport &report);
void printReport(QPrinter *printer, const SpinReport &report);

// Whether the printer prints to a file (PDF) rather than to a printer.
bool printsToFile(const QPrinter &printer);
// The report as a PDF with the printer's page settings, to the printer's output file as the
// other exports write theirs: made whole in memory, then saved by the save helper (a full disk
// leaves the old file and says so; a link in its place is refused).
platform::WriteResult savePdf(const QPrinter &printer, const SpinReport &report,
                              platform::SaveSystem &sys = platform::SaveSystem::real());

class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // messages: where a failed print to file is told (a box of the dialog's own when null).
    ReportPreviewDialog(QPrinter *printer, SpinReport report, QWidget *parent = nullptr,
                        platform::MessageService *messages = nullptr);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget *preview = nullptr;
    QPushButton *bt_previous = nullptr;
    QPushButton *bt_next = nullptr;
    QPushButton *bt_print = nullptr;
    QPushButton *bt_close = nullptr;

    // How the printer is chosen before printing (the print dialog unless replaced); false cancels.
    void setPrinterChooser(std::function<bool(QPrinter *)> choose) { choose_ = std::move(choose); }
    // Prints every page to the chosen printer or file; the preview stays open.
    void bt_printClick();

private:
    QPrinter *printer_;
    SpinReport report_;
    std::unique_ptr<platform::MessageService> ownMessages_;
    platform::MessageService *messages_;
    std::function<bool(QPrinter *)> choose_;
};

} // namespace windows
