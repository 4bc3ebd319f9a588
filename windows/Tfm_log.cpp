/*
 * Shows one day's play log. load() stops any earlier reader and starts a worker thread that reads
 * the day file up to the cap and evens out line ends. The worker then posts the text back to the
 * window's thread. dayRead takes it only if no later load began, and fillMemo pours it in
 * time-limited slices over several event-loop turns. It finishes with the cut notice, the empty
 * lines asked for meanwhile, and dayLoaded. A generation counter discards stale answers, and a
 * shared flag stops a reader that is no longer wanted.
 */
#include "Tfm_log.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "playout/PlayLogReader.h"
#include "settings/Pgglobal.h"
#include "windows/WindowPlacement.h"

namespace windows
{

Tfm_log::Tfm_log(const PgSettings &g, const platform::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), g_(g), clock_(clock)
{
    setObjectName(QStringLiteral("fm_log"));
    setWindowTitle(QStringLiteral("Zorvant2 - log"));
    resize(802, 438);
    setMinimumSize(802, 438);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false); // a read-only day needs no second copy in an undo stack
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(0x00, 0x00, 0x00));
    pal.setColor(QPalette::Text, QColor(0xC0, 0xDC, 0xC0));
    Memo1->setPalette(pal);

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    // Only the start value: each show the program asks for sets the box to today again.
    DateTimePicker1->setDate(clock_.now().date());
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &Tfm_log::DateTimePicker1Change);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    bt_refresh = button("bt_refresh", QStringLiteral("Refresh"));
    bt_spinreport = button("bt_spinreport", QStringLiteral("Spin report"));
    QFont boldFont = bt_spinreport->font();
    boldFont.setBold(true);
    bt_spinreport->setFont(boldFont);
    bt_ok = button("bt_ok", QStringLiteral("OK"));
    connect(bt_refresh, &QPushButton::clicked, this, &Tfm_log::bt_refreshClick);
    connect(bt_spinreport, &QPushButton::clicked, this, &Tfm_log::bt_spinreportClick);
    connect(bt_ok, &QPushButton::clicked, this, &Tfm_log::bt_okClick);

    auto *bar = new QHBoxLayout;
    bar->addWidget(DateTimePicker1);
    bar->addWidget(bt_refresh);
    bar->addWidget(bt_spinreport);
    bar->addStretch();
    bar->addWidget(bt_ok);
    auto *l = new QVBoxLayout(this);
    l->addWidget(Memo1, 1);
    l->addLayout(bar);
}

void Tfm_log::setDay(const QDate &day)
{
    // Without the blocker, dateChanged would run DateTimePicker1Change, loading the day and adding
    // an empty line. The callers load for themselves.
    const QSignalBlocker quiet(DateTimePicker1);
    DateTimePicker1->setDate(day);
}

Tfm_log::~Tfm_log()
{
    // The worker captures this, so it must end before the members go.
    stopReader();
}

void Tfm_log::stopReader()
{
    if (cancel_)
        *cancel_ = true;
    // After the join the worker has returned. Anything it already posted is discarded by the
    // generation check or dropped with the window.
    if (reader_.joinable())
        reader_.join(); // it looks at the flag between pieces of a megabyte
    cancel_.reset();
}

void Tfm_log::load(const QDate &day)
{
    stopReader();
    // Taken before the thread starts. A later load raises generation_, so this reader's answer is
    // ignored.
    const quint64 generation = ++generation_;
    loading_ = true;
    cut_ = false;
    // Clears what an earlier day left half poured in. Its pending timer sees a new generation and
    // stops.
    pending_.clear();
    pendingAt_ = 0;
    emptyLinesAfter_ = 0;
    Memo1->clear();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // The worker holds its own copy of the flag's shared pointer, so the flag outlives
    // cancel_.reset(). The folder is copied so the settings are not read from the worker.
    reader_ = std::thread([this, generation, cancel = cancel_, folder = g_.pasta_logs, day] {
        auto log = playout::playlog::readDay(folder, day, playout::playlog::kDayFileCap, cancel.get());
        // A cancelled read posts nothing: stopReader is waiting for this thread to end.
        if (*cancel)
            return;
        // The memo's text: lines joined by "\n", as splitLines reads them, made here rather than
        // on the window's thread.
        QString text = std::move(log.text);
        // "\r\n" goes first. Replacing lone "\r" first would turn each "\r\n" into two line
        // breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A final newline would leave an empty last line in the memo.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // The window outlives its reader (the destructor joins it); a call still queued when the
        // window goes is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, generation, text = std::move(text), cut = log.cut] { dayRead(generation, text, cut); },
            Qt::QueuedConnection);
    });
}

void Tfm_log::dayRead(quint64 generation, const QString &text, bool cut)
{
    if (generation != generation_)
        return; // a later day was asked for
    // Posting the answer is the worker's last step, so this join is short. It frees reader_ for
    // the next load.
    if (reader_.joinable())
        reader_.join();
    cancel_.reset();
    pending_ = text;
    pendingAt_ = 0;
    cut_ = cut;
    fillMemo();
}

void Tfm_log::fillMemo()
{
    // Slices end at a line's end; a few milliseconds' worth per turn keeps the window answering.
    constexpr qsizetype kSlice = 16 * 1024;
    // Example: with 40000 characters, the first slice ends at 16384. If the next '\n' is at 16400,
    // the slice runs to 16401 and includes it.
    constexpr qint64 kBudgetMs = 4;
    QElapsedTimer spent;
    spent.start();
    QTextCursor end(Memo1->document());
    end.movePosition(QTextCursor::End);
    while (pendingAt_ < pending_.size() && spent.elapsed() < kBudgetMs) {
        qsizetype stop = std::min(pending_.size(), pendingAt_ + kSlice);
        if (stop < pending_.size()) {
            const qsizetype nl = pending_.indexOf(QLatin1Char('\n'), stop);
            // With no newline left, the rest of the text goes in as one slice.
            stop = nl < 0 ? pending_.size() : nl + 1;
        }
        end.insertText(QStringView(pending_).mid(pendingAt_, stop - pendingAt_).toString());
        pendingAt_ = stop;
    }
    // Work remains, so the next turn is queued behind the window's other events. The generation
    // check drops that turn if another load begins first.
    if (pendingAt_ < pending_.size()) {
        const quint64 generation = generation_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_)
                fillMemo();
        });
        return;
    }
    // Releases the day's text, which can be as large as the cap.
    pending_ = QString();
    pendingAt_ = 0;
    if (cut_)
        Memo1->appendPlainText(
            QStringLiteral("--- This day's log is larger than %1 MB: only its first %1 MB are shown. ---")
                .arg(playout::playlog::kDayFileCap / (1024 * 1024)));
    // Cleared before the queued empty lines go in, so that any later appendEmptyLine writes
    // directly.
    loading_ = false;
    for (; emptyLinesAfter_ > 0; --emptyLinesAfter_)
        Memo1->appendPlainText(QString());
    emit dayLoaded();
}

void Tfm_log::appendEmptyLine()
{
    // An empty line added now would land in the middle of the day, so it is only counted.
    if (loading_)
        ++emptyLinesAfter_;
    else
        Memo1->appendPlainText(QString());
}

void Tfm_log::FormShow()
{
    setDay(clock_.now().date());
    load(DateTimePicker1->date());
    // The day's log has the keyboard, not the date field: the cart and channel keys act from here.
    Memo1->setFocus();
}

void Tfm_log::FormActivate()
{
    // Every activation of the window adds an empty line, held back while a day is still loading.
    appendEmptyLine();
}

void Tfm_log::bt_refreshClick()
{
    // Refresh goes back to today rather than reloading the day that was picked.
    setDay(clock_.now().date());
    load(DateTimePicker1->date());
    appendEmptyLine();
}

void Tfm_log::DateTimePicker1Change()
{
    load(DateTimePicker1->date());
    appendEmptyLine();
}

void Tfm_log::bt_spinreportClick()
{
    // With no report window set, or one already destroyed (the QPointer is then null), the button
    // does nothing.
    if (!fm_report_)
        return;
    fm_report_->show();
    fm_report_->raise();
    fm_report_->activateWindow();
}

void Tfm_log::bt_okClick()
{
    close();
}

void Tfm_log::showEvent(QShowEvent *e)
{
    // Only shows the program asks for re-centre the window and reload today. A restore from the
    // task bar keeps the day shown.
    if (!e->spontaneous()) {
        centreOnParent(this);
        FormShow();
    }
    QWidget::showEvent(e);
}

bool Tfm_log::event(QEvent *e)
{
    // The base class still handles the activation after FormActivate.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

} // namespace windows
