#pragma once
// The spin report: plays per title over a period of days, counted from the play logs into a
// grid that sorts by column, prints through a preview and exports to Word and Excel.
#include <QWidget>
#include <functional>
#include <memory>

#include "windows/SpinReport.h"

struct PgSettings;
class QCalendarWidget;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class QThread;
namespace platform
{
class Clock;
class FileChooser;
class MessageService;
} // namespace platform

namespace windows
{

class Tfm_report : public QWidget
{
    Q_OBJECT
public:
    Tfm_report(const PgSettings &g, const platform::Clock &clock, QWidget *parent = nullptr);
    ~Tfm_report() override;

    // Message boxes and the Word save dialog (the window's own unless replaced).
    void setServices(platform::MessageService *messages, platform::FileChooser *files);
    // The print settings dialog and the preview (the window's own unless replaced).
    void setPrintDialogs(std::function<void(QPrinter &)> pageSetup,
                         std::function<void(QPrinter &, const SpinReport &)> preview);

    QLabel *lbl_From = nullptr;
    QCalendarWidget *calendar_from = nullptr;
    QLabel *lbl_Until = nullptr;
    QCalendarWidget *calendar_Until = nullptr;
    QPushButton *bt_see_period = nullptr;
    QLabel *Label1 = nullptr;
    QTableWidget *AdvStringGrid1 = nullptr; // header row, one row per title, the footer row
    QPushButton *bt_preview = nullptr;
    QPushButton *bt_savetodoc = nullptr;
    QPushButton *bt_excell = nullptr;
    QPushButton *bt_exit = nullptr;

    void FormShow();
    // Builds the report of the calendars' period on a worker; the grid fills when it is done.
    void bt_see_periodClick();
    void bt_previewClick();
    void bt_savetodocClick();
    void bt_excellClick();
    void bt_exitClick();
    // A click on a column header: sorts the rows by it; again on the same column reverses.
    void sortByColumn(int column);

    const SpinReport &report() const { return report_; }
    // Rows of the grid: the header row, one row per title, the footer row.
    int gridRows() const { return int(report_.rows.size()) + 2; }
    bool building() const { return worker_ != nullptr; }

signals:
    void reportBuilt();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reportDone(const BuildResult &result);
    void fillGrid();
    QPrinter &printer();

    const PgSettings &g_;
    const platform::Clock &clock_;
    std::unique_ptr<platform::MessageService> ownMessages_;
    std::unique_ptr<platform::FileChooser> ownFiles_;
    platform::MessageService *messages_;
    platform::FileChooser *files_;
    std::function<void(QPrinter &)> pageSetup_;
    std::function<void(QPrinter &, const SpinReport &)> preview_;
    std::unique_ptr<QPrinter> printer_;
    SpinReport report_;
    QThread *worker_ = nullptr;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

} // namespace windows
