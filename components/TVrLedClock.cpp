/*
 * Implements the LED clock widget. A single-shot timer calls timerTick, which runs UpdateTime and
 * then re-arms the timer while the clock is active. UpdateTime reads the time from the given clock
 * or from the widget's own system clock, schedules a repaint when the face changes, and emits the
 * change and alarm signals. Most setters go through setAndRepaint, which skips unchanged values.
 * paintEvent fills the face colour, draws the background, then draws the dots that layout()
 * computes from the current size, properties and time.
 */
#include "TVrLedClock.h"

#include "platformgui/QtColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace components
{

TVrLedClock::TVrLedClock(QWidget *parent, const platform::Clock *clock) : QWidget(parent)
{
    // With no clock given, the widget creates and owns a SystemClock, so FClock stays valid for
    // the widget's lifetime.
    if (!clock) {
        FSystemClock = std::make_unique<platform::SystemClock>();
        clock = FSystemClock.get();
    }
    FClock = clock;
    // paintEvent fills the whole rectangle when the clock is not transparent, so Qt need not paint
    // what lies behind it; setTransparent clears this attribute.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 200);
    // Single shot, re-armed after each handled tick: the next second is counted from then.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(1000);
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, &TVrLedClock::timerTick);
    // Reads the time at construction, so the first paint shows the current time even before the
    // timer runs. Nothing is connected yet to receive these signals.
    UpdateTime();
}

TVrLedClock::~TVrLedClock() = default;

template <typename T> void TVrLedClock::setAndRepaint(T &field, T value)
{
    // An equal value returns early without a repaint.
    if (field == value)
        return;
    field = value;
    update();
}

void TVrLedClock::setActive(bool value)
{
    FActive = value;
    if (FActive) {
        // Only starts the timer if it is not already running, so a repeated setActive(true) does
        // not restart the pending one-second wait.
        if (!FTimer->isActive())
            FTimer->start();
    } else {
        FTimer->stop();
    }
}

void TVrLedClock::setThreaded(bool value)
{
    FThreaded = value;
    FTimer->setTimerType(value ? Qt::PreciseTimer : Qt::CoarseTimer);
}

void TVrLedClock::setSecondsIndicator(bool value)
{
    setAndRepaint(FSecondsIndicator, value);
}
void TVrLedClock::setHourMarks(bool value)
{
    setAndRepaint(FHourMarks, value);
}

void TVrLedClock::setHours(int value)
{
    // Unlike the other time setters, this one repaints even when the value is unchanged. No signal
    // is emitted here: the next UpdateTime compares against this value.
    FHours = std::clamp(value, 0, 23);
    update();
}

void TVrLedClock::setMinutes(int value)
{
    setAndRepaint(FMinutes, std::clamp(value, 0, 59));
}
void TVrLedClock::setSeconds(int value)
{
    setAndRepaint(FSeconds, std::clamp(value, 0, 59));
}

void TVrLedClock::setBackground(const QPixmap &picture)
{
    FBackground = picture;
    update();
}

void TVrLedClock::setHoursColor(platform::TColor c)
{
    setAndRepaint(FHoursColor, c);
}
void TVrLedClock::setHoursOutline(platform::TColor c)
{
    setAndRepaint(FHoursOutline, c);
}
void TVrLedClock::setSecHandColor(platform::TColor c)
{
    setAndRepaint(FSecHandColor, c);
}
void TVrLedClock::setSecOutline(platform::TColor c)
{
    setAndRepaint(FSecOutline, c);
}
void TVrLedClock::setTickColor(platform::TColor c)
{
    setAndRepaint(FTickColor, c);
}
void TVrLedClock::setTickOutline(platform::TColor c)
{
    setAndRepaint(FTickOutline, c);
}
void TVrLedClock::setColor(platform::TColor c)
{
    setAndRepaint(FColor, c);
}

void TVrLedClock::setTransparent(bool value)
{
    // A transparent clock skips the face fill, so the opaque-paint attribute must be off and Qt
    // paints the parent underneath first.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    setAndRepaint(FTransparent, value);
}

void TVrLedClock::setTickWidth(int value)
{
    // A value of zero or less leaves the width as it was.
    if (value > 0)
        setAndRepaint(FTickWidth, value);
}

void TVrLedClock::setSecWidth(int value)
{
    setAndRepaint(FSecWidth, value);
}
void TVrLedClock::setLedSize(int value)
{
    setAndRepaint(FLedSize, value);
}
void TVrLedClock::setSpacing(int value)
{
    setAndRepaint(FSpacing, value);
}
void TVrLedClock::setTextOffsetX(int value)
{
    setAndRepaint(FTextOffsetX, value);
}
void TVrLedClock::setTextOffsetY(int value)
{
    setAndRepaint(FTextOffsetY, value);
}
void TVrLedClock::setTextAngle(int value)
{
    setAndRepaint(FTextAngle, value);
}
void TVrLedClock::setHourFormat(TVrHourFormat value)
{
    setAndRepaint(FHourFormat, value);
}

void TVrLedClock::setTime(const QDateTime &t)
{
    FTime = t;
    // An invalid t yields -1 for each part, which the setters clamp to 0. For example, showing
    // 10:15:00 while the clock reads 10:16:00 makes the next tick emit OnMinutesChanged(16) and
    // OnSecondsChanged(0).
    const QTime tod = t.time();
    setHours(tod.hour());
    setMinutes(tod.minute());
    setSeconds(tod.second());
}

void TVrLedClock::Loaded()
{
    // Compares the time source with the stored values, so any connected handler hears of every
    // part that differs.
    if (FActive)
        UpdateTime();
}

void TVrLedClock::timerTick()
{
    UpdateTime();
    // Re-armed after the handling, so the next second counts from the end of this one. If a
    // handler called setActive(false), FActive is false and the timer stays stopped. If a handler
    // already restarted it, it is not started twice.
    if (FActive && !FTimer->isActive())
        FTimer->start();
}

void TVrLedClock::UpdateTime()
{
    // Saved before the read so each part can be compared against its previous value.
    const int oldHours = FHours, oldMinutes = FMinutes, oldSeconds = FSeconds;
    const QDateTime now = FClock->now();
    const QTime tod = now.time();
    FHours = tod.hour();
    FMinutes = tod.minute();
    FSeconds = tod.second();

    const QTime alarm = FAlarmTime.time();
    // Fires only on a tick whose date and time, to the second, equal the alarm. An unset alarm
    // time has an invalid date and never matches.
    const bool alarmDue = FEnableAlarm && FAlarmTime.date() == now.date() && alarm.hour() == FHours &&
                          alarm.minute() == FMinutes && alarm.second() == FSeconds;

    const bool hourChanged = FHours != oldHours;
    const bool minuteChanged = FMinutes != oldMinutes;
    const bool secondChanged = FSeconds != oldSeconds;
    // Without the ring the face only changes once a minute.
    if (minuteChanged || (FSecondsIndicator && secondChanged))
        update();

    // Signals go out in the order hours, minutes, seconds, then alarm. From 10:59:59 to 11:00:00,
    // all three change signals fire.
    if (hourChanged)
        DoHoursChanged(FHours);
    if (minuteChanged)
        DoMinutesChanged(FMinutes);
    if (secondChanged)
        DoSecondsChanged(FSeconds);
    if (alarmDue)
        DoAlarm();
}

LedClockLayout TVrLedClock::layout() const
{
    LedClockParams p;
    p.width = width();
    p.height = height();
    p.tickWidth = FTickWidth;
    p.secWidth = FSecWidth;
    p.ledSize = FLedSize;
    p.spacing = FSpacing;
    p.textOffsetX = FTextOffsetX;
    p.textOffsetY = FTextOffsetY;
    p.textAngle = FTextAngle;
    p.hourMarks = FHourMarks;
    p.secondsIndicator = FSecondsIndicator;
    p.hourFormat = FHourFormat;
    // The parameters pass through fitTextInsideRing before layoutLedClock places the dots for the
    // current hours, minutes and seconds.
    return layoutLedClock(fitTextInsideRing(p), FHours, FMinutes, FSeconds);
}

namespace
{

// A dot filling its box the way the face was designed: the outline inside the box, not around it.
void drawDots(QPainter &p, const QList<QRect> &dots, const QColor &fill, const QColor &outline)
{
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    for (const QRect &r : dots)
        p.drawEllipse(QRect(r.x(), r.y(), std::max(r.width() - 1, 0), std::max(r.height() - 1, 0)));
}

} // namespace

void TVrLedClock::paintEvent(QPaintEvent *)
{
    using platform::toQColor;
    QPainter p(this);
    // The face colour is resolved through the palette, so system colours follow the widget's
    // palette.
    const QColor face = toQColor(FColor, palette());
    if (!FTransparent)
        p.fillRect(rect(), face);
    if (!FBackground.isNull()) {
        // The mask is set on a copy, so the stored background keeps its face-coloured pixels for
        // later paints.
        QPixmap picture = FBackground;
        // Pixels of the face colour let the brush through: the face itself, or with a
        // transparent clock what lies behind it.
        if (FTransparent)
            picture.setMask(picture.createMaskFromColor(face));
        // The picture is stretched to the widget's full rectangle.
        p.drawPixmap(rect(), picture);
    }

    const LedClockLayout l = layout();
    // Drawn in order hour marks, digits, then second ring, so the second dots cover anything
    // beneath them.
    drawDots(p, l.hourDots, toQColor(FTickColor, palette()), toQColor(FTickOutline, palette()));
    drawDots(p, l.textDots, toQColor(FHoursColor, palette()), toQColor(FHoursOutline, palette()));
    drawDots(p, l.secondDots, toQColor(FSecHandColor, palette()), toQColor(FSecOutline, palette()));
}

void TVrLedClock::mousePressEvent(QMouseEvent *event)
{
    // The position is in widget coordinates and truncated to whole pixels.
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    QWidget::mousePressEvent(event);
}

void TVrLedClock::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit OnDblClick();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace components
