#pragma once
// The spin report on paper: the grid as a table document whose header row repeats on every page,
// and the preview window around it (the stock preview closes after printing; ours stays open).
#include <QDialog>
#include <functional>
#include <memory>

#include "windows/SpinReport.h"

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QTextDocument;

namespace windows
{

std::unique_ptr<QTextDocument> reportDocument(const SpinReport &report);
void printReport(QPrinter *printer, const SpinReport &report);

class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    ReportPreviewDialog(QPrinter *printer, SpinReport report, QWidget *parent = nullptr);

    QPrintPreviewWidget *preview = nullptr;
    QPushButton *bt_previous = nullptr;
    QPushButton *bt_next = nullptr;
    QPushButton *bt_print = nullptr;
    QPushButton *bt_close = nullptr;

    // How the printer is chosen before printing (the print dialog unless replaced); false cancels.
    void setPrinterChooser(std::function<bool(QPrinter *)> choose) { choose_ = std::move(choose); }
    // Prints every page to the chosen printer; the preview stays open.
    void bt_printClick();

private:
    QPrinter *printer_;
    SpinReport report_;
    std::function<bool(QPrinter *)> choose_;
};

} // namespace windows
