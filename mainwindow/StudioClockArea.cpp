/*
 * Drives the clock area from the LED clock's signals: the hour change refreshes the date and the
 * AM/PM text, and the second change rewrites the text clock while it is shown and then emits
 * secondTick. Whether the LED clock is hidden is the one record here of which clock is on screen;
 * the switch button flips it, and cfg_clock and the AM/PM labels follow. The event filter moves
 * each AM/PM label again when its clock is moved or resized, and turns a double click on the text
 * clock into timeCartRequested.
 */
#include "StudioClockArea.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLocale>

#include "components/TVrLedClock.h"
#include "platform/Clock.h"
#include "playout/StudioClock.h"
#include "settings/Pgglobal.h"

namespace mainwindow
{

StudioClockArea::StudioClockArea(PgSettings &g, const Widgets &w, const platform::Clock &clock,
                                 QObject *parent)
    : QObject(parent), g_(g), w_(w), clock_(clock)
{
    connect(w_.VrLedClock1, &components::TVrLedClock::OnHoursChanged, this,
            &StudioClockArea::VrLedClock1HoursChanged);
    connect(w_.VrLedClock1, &components::TVrLedClock::OnSecondsChanged, this,
            &StudioClockArea::VrLedClock1SecondsChanged);
    connect(w_.VrLedClock1, &components::TVrLedClock::OnDblClick, this, &StudioClockArea::timeCartRequested);
    connect(w_.bt_change_clock, &QAbstractButton::clicked, this, &StudioClockArea::bt_change_clockClick);
    w_.bt_change_clock->setEnabled(true);
    // The text clock is filtered for its double click and its layout, the LED clock for its layout
    // only.
    w_.lbl_clock->installEventFilter(this);
    w_.VrLedClock1->installEventFilter(this);
}

bool StudioClockArea::textClockShown() const
{
    return w_.VrLedClock1->isHidden();
}

void StudioClockArea::VrLedClock1HoursChanged(int)
{
    config_data();
    // cfg_clock_fmt true means the 24-hour format (see applyClockFormat), so the AM/PM text is set
    // only in the 12-hour format.
    if (!g_.cfg_clock_fmt) {
        const QString ampm = playout::amPm(clock_.now().time());
        w_.lb_ampm->setText(ampm);
        w_.lb_ampm2->setText(ampm);
    }
}

void StudioClockArea::VrLedClock1SecondsChanged(int)
{
    // Qt's splitter keeps its handle on the bottom panel itself: no guard is needed for it here.
    if (textClockShown()) {
        // The caption is built from the LED clock's own hours, minutes and seconds rather than
        // from clock_, so both clocks show the same second.
        const components::TVrLedClock &c = *w_.VrLedClock1;
        w_.lbl_clock->setText(
            playout::textClock(QTime(c.hours(), c.minutes(), c.seconds()), g_.cfg_clock_fmt));
    }
    emit secondTick();
}

void StudioClockArea::config_data()
{
    w_.lb_data->setText(
        playout::dateLabel(clock_.now().date(), QLocale(), playout::portugueseDate(g_.cfg_language)));
}

void StudioClockArea::applyClockFormat()
{
    const bool h24 = g_.cfg_clock_fmt;
    w_.VrLedClock1->setHourFormat(h24 ? components::TVrHourFormat::hfmt24h
                                      : components::TVrHourFormat::hfmt12h);
    if (h24) {
        w_.lb_ampm->hide();
        w_.lb_ampm2->hide();
        return;
    }
    // Both labels, so the text clock's is right as soon as it is shown, not at the next hour.
    const QString ampm = playout::amPm(clock_.now().time());
    w_.lb_ampm->setText(ampm);
    w_.lb_ampm2->setText(ampm);
    w_.lb_ampm->setVisible(!textClockShown());
    w_.lb_ampm2->setVisible(textClockShown());
    if (textClockShown())
        placeAmPm2();
}

void StudioClockArea::placeAmPm()
{
    const QRect c = w_.VrLedClock1->geometry();
    // For a clock at (100, 50), 200 by 80, and a label 40 by 20: x = 100 + 100 - 20 = 180 and y =
    // 50 + 40 + 40 = 130, two label heights below the clock's middle.
    w_.lb_ampm->move(c.left() + c.width() / 2 - w_.lb_ampm->width() / 2,
                     c.top() + c.height() / 2 + 2 * w_.lb_ampm->height());
    w_.lb_ampm->raise();
}

void StudioClockArea::placeAmPm2()
{
    // w is the caption's drawn width; the label goes 10 pixels past the end of the caption as it
    // would sit centred in lbl_clock. For example, a 300-wide label with a 200-wide caption gives
    // at.x + 200 + 50 + 10.
    const int w = w_.lbl_clock->fontMetrics().horizontalAdvance(w_.lbl_clock->text());
    const QPoint at = w_.lbl_clock->geometry().topLeft();
    w_.lb_ampm2->move(at.x() + w + (w_.lbl_clock->width() - w) / 2 + 10, at.y() + 4);
    w_.lb_ampm2->raise();
}

void StudioClockArea::showTextClock()
{
    w_.lbl_clock->show();
    w_.lb_ampm->hide();
    w_.lb_ampm2->setVisible(!g_.cfg_clock_fmt);
    // Refreshes the date and the AM/PM text before the switch, as the hour event would.
    VrLedClock1HoursChanged(w_.VrLedClock1->hours());
    const components::TVrLedClock &c = *w_.VrLedClock1;
    // At once, not a second later.
    w_.lbl_clock->setText(playout::textClock(QTime(c.hours(), c.minutes(), c.seconds()), g_.cfg_clock_fmt));
    w_.VrLedClock1->hide();
    placeAmPm2();
    g_.cfg_clock = false;
}

void StudioClockArea::bt_change_clockClick()
{
    if (!textClockShown()) {
        showTextClock();
    } else {
        w_.VrLedClock1->show();
        w_.lbl_clock->hide();
        w_.lb_ampm2->hide();
        w_.lb_ampm->setVisible(!g_.cfg_clock_fmt);
        g_.cfg_clock = true;
    }
    QAbstractButton *b = w_.bt_change_clock;
    if (b->isVisible())
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
}

bool StudioClockArea::eventFilter(QObject *watched, QEvent *event)
{
    // The LED clock tells its double click itself.
    if (watched == w_.lbl_clock && event->type() == QEvent::MouseButtonDblClick)
        emit timeCartRequested();
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        if (watched == w_.VrLedClock1)
            placeAmPm();
        else if (watched == w_.lbl_clock)
            placeAmPm2();
    }
    // Never swallows an event: the clocks still get their double clicks, moves and resizes.
    return QObject::eventFilter(watched, event);
}

} // namespace mainwindow
