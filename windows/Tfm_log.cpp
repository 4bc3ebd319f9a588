#include "Tfm_log.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "playout/PlayLogReader.h"
#include "settings/Pgglobal.h"
#include "windows/WindowPlacement.h"

namespace windows
{

Tfm_log::Tfm_log(const Pgglobal &g, const platform::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), g_(g), clock_(clock)
{
    setObjectName(QStringLiteral("fm_log"));
    setWindowTitle(QStringLiteral("Zorvant2 - log"));
    resize(802, 438);
    setMinimumSize(802, 438);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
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
    const QSignalBlocker quiet(DateTimePicker1);
    DateTimePicker1->setDate(day);
}

void Tfm_log::load(const QDate &day)
{
    Memo1->clear();
    const auto log = playout::playlog::readDay(g_.pasta_logs, day);
    if (log.found)
        Memo1->setPlainText(platform::splitLines(log.text).join(QLatin1Char('\n')));
}

void Tfm_log::FormShow()
{
    setDay(clock_.now().date());
    load(DateTimePicker1->date());
}

void Tfm_log::FormActivate()
{
    Memo1->appendPlainText(QString());
}

void Tfm_log::bt_refreshClick()
{
    setDay(clock_.now().date());
    load(DateTimePicker1->date());
    Memo1->appendPlainText(QString());
}

void Tfm_log::DateTimePicker1Change()
{
    load(DateTimePicker1->date());
    Memo1->appendPlainText(QString());
}

void Tfm_log::bt_spinreportClick()
{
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
    if (!e->spontaneous()) {
        centreOnParent(this);
        FormShow();
    }
    QWidget::showEvent(e);
}

bool Tfm_log::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

} // namespace windows
