#pragma once
// The log viewer: one day's play log as plain text, today's at every showing or the day in the
// date box. It only reads the logs.
#include <QPointer>
#include <QWidget>

struct Pgglobal;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
namespace platform
{
class Clock;
}

namespace windows
{

class Tfm_log : public QWidget
{
    Q_OBJECT
public:
    Tfm_log(const Pgglobal &g, const platform::Clock &clock, QWidget *parent = nullptr);

    // The window its "Spin report" button shows (created after this one).
    void setSpinReport(QWidget *fm_report) { fm_report_ = fm_report; }

    QPlainTextEdit *Memo1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *bt_refresh = nullptr;
    QPushButton *bt_spinreport = nullptr;
    QPushButton *bt_ok = nullptr;

    void FormShow();
    void FormActivate();
    void bt_refreshClick();
    // Any change of the date, picked or typed, loads that day.
    void DateTimePicker1Change();
    void bt_spinreportClick();
    void bt_okClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    // Date box := day without loading through its change handler.
    void setDay(const QDate &day);
    // Memo := the day's log (empty when missing or unreadable).
    void load(const QDate &day);

    const Pgglobal &g_;
    const platform::Clock &clock_;
    QPointer<QWidget> fm_report_;
};

} // namespace windows
