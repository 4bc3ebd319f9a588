#pragma once
// The log viewer: one day's play log as plain text, today's at every showing or the day in the
// date box. It only reads the logs: on a worker, up to the day-file cap, and into the memo a
// slice per turn of the event loop, so a huge day never stalls the window.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

struct PgSettings;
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
    Tfm_log(const PgSettings &g, const platform::Clock &clock, QWidget *parent = nullptr);
    ~Tfm_log() override;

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

    // True while a day is being read or put into the memo.
    bool loading() const { return loading_; }
    // True when the day shown was larger than the cap and only its first part is shown.
    bool cut() const { return cut_; }

signals:
    // The day asked for last is wholly in the memo.
    void dayLoaded();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    // Date box := day without loading through its change handler.
    void setDay(const QDate &day);
    // Memo := the day's log (empty when missing or unreadable); the rest comes in later turns.
    void load(const QDate &day);
    // A worker's answer for load number `generation`.
    void dayRead(quint64 generation, const QString &text, bool cut);
    // Puts the next slices of the day into the memo, for a few milliseconds at most.
    void fillMemo();
    // An empty line at the end, or once the day is in.
    void appendEmptyLine();
    void stopReader();

    const PgSettings &g_;
    const platform::Clock &clock_;
    QPointer<QWidget> fm_report_;

    std::thread reader_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 generation_ = 0;
    bool loading_ = false;
    bool cut_ = false;
    QString pending_; // the day's text not yet in the memo
    qsizetype pendingAt_ = 0;
    int emptyLinesAfter_ = 0; // empty lines asked for while the day was coming in
};

} // namespace windows
