#pragma once
// The dot-matrix studio clock: hour dots, a ring of second dots growing clockwise from the top
// and slanted "HH:MM" digits. It reads the time source at every tick and waits 1000 ms after
// each handled tick, so a late tick skips a second on the face but never shows one twice.
#include <QDateTime>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "components/LedClockLayout.h"
#include "platform/Clock.h"
#include "platform/TColor.h"

class QTimer;

namespace components
{

class TVrLedClock : public QWidget
{
    Q_OBJECT
public:
    // Without a clock it reads the system clock; the clock must outlive the widget.
    explicit TVrLedClock(QWidget *parent = nullptr, const platform::Clock *clock = nullptr);
    ~TVrLedClock() override;
    void setClock(const platform::Clock &clock) { FClock = &clock; }

    bool active() const { return FActive; }
    void setActive(bool value);
    // Thread timer (true) or window timer (false). Both tick on the GUI thread here; the thread
    // kind asks for a precise timer, the other a coarse one.
    bool threaded() const { return FThreaded; }
    void setThreaded(bool value);

    bool secondsIndicator() const { return FSecondsIndicator; }
    void setSecondsIndicator(bool value);
    bool hourMarks() const { return FHourMarks; }
    void setHourMarks(bool value);

    int hours() const { return FHours; }
    void setHours(int value); // repaints on every assignment
    int minutes() const { return FMinutes; }
    void setMinutes(int value);
    int seconds() const { return FSeconds; }
    void setSeconds(int value);

    const QPixmap &background() const { return FBackground; }
    void setBackground(const QPixmap &picture);

    platform::TColor hoursColor() const { return FHoursColor; }
    void setHoursColor(platform::TColor c);
    platform::TColor hoursOutline() const { return FHoursOutline; }
    void setHoursOutline(platform::TColor c);
    platform::TColor secHandColor() const { return FSecHandColor; }
    void setSecHandColor(platform::TColor c);
    platform::TColor secOutline() const { return FSecOutline; }
    void setSecOutline(platform::TColor c);
    platform::TColor tickColor() const { return FTickColor; }
    void setTickColor(platform::TColor c);
    platform::TColor tickOutline() const { return FTickOutline; }
    void setTickOutline(platform::TColor c);
    platform::TColor color() const { return FColor; }
    void setColor(platform::TColor c);
    bool transparent() const { return FTransparent; }
    void setTransparent(bool value);

    int tickWidth() const { return FTickWidth; }
    void setTickWidth(int value); // 0 or less is ignored
    int secWidth() const { return FSecWidth; }
    void setSecWidth(int value);
    int ledSize() const { return FLedSize; }
    void setLedSize(int value);
    int spacing() const { return FSpacing; }
    void setSpacing(int value);
    int textOffsetX() const { return FTextOffsetX; }
    void setTextOffsetX(int value);
    int textOffsetY() const { return FTextOffsetY; }
    void setTextOffsetY(int value);
    int textAngle() const { return FTextAngle; }
    void setTextAngle(int value);
    TVrHourFormat hourFormat() const { return FHourFormat; }
    void setHourFormat(TVrHourFormat value);

    const QDateTime &alarmTime() const { return FAlarmTime; }
    void setAlarmTime(const QDateTime &t) { FAlarmTime = t; }
    bool enableAlarm() const { return FEnableAlarm; }
    void setEnableAlarm(bool value) { FEnableAlarm = value; }

    // Shows t until the next tick reads the time source again.
    const QDateTime &time() const { return FTime; }
    void setTime(const QDateTime &t);

    // The window calls this once its stored properties are set and its handlers connected:
    // with the clock active, one UpdateTime raises the events for what differs.
    void Loaded();
    // The tick: reads the time, repaints as needed, raises the events.
    void UpdateTime();

    // What Paint draws for the current state and size.
    LedClockLayout layout() const;

signals:
    void OnHoursChanged(int Hours);
    void OnMinutesChanged(int Minutes);
    void OnSecondsChanged(int Seconds);
    void OnAlarm();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    virtual void DoHoursChanged(int h) { emit OnHoursChanged(h); }
    virtual void DoMinutesChanged(int m) { emit OnMinutesChanged(m); }
    virtual void DoSecondsChanged(int s) { emit OnSecondsChanged(s); }
    void DoAlarm() { emit OnAlarm(); }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    template <typename T> void setAndRepaint(T &field, T value);
    void timerTick();

    bool FActive = false;
    bool FThreaded = true;
    bool FSecondsIndicator = true;
    bool FHourMarks = true;
    int FHours = 0;
    int FMinutes = 0;
    int FSeconds = 0;
    QPixmap FBackground;
    platform::TColor FHoursColor = platform::clRed;
    platform::TColor FHoursOutline = platform::clRed;
    platform::TColor FSecHandColor = platform::clRed;
    platform::TColor FSecOutline = platform::clRed;
    platform::TColor FTickColor = platform::clRed;
    int FTickWidth = 2;
    platform::TColor FTickOutline = platform::clRed;
    QDateTime FAlarmTime;
    bool FEnableAlarm = false;
    QTimer *FTimer = nullptr;
    int FSecWidth = 2;
    int FLedSize = 3;
    int FSpacing = 8;
    int FTextOffsetX = 0;
    int FTextOffsetY = 0;
    int FTextAngle = 10;
    QDateTime FTime;
    TVrHourFormat FHourFormat = TVrHourFormat::hfmt24h;
    platform::TColor FColor = platform::clBlack;
    bool FTransparent = false;
    std::unique_ptr<platform::SystemClock> FSystemClock;
    const platform::Clock *FClock = nullptr;
};

} // namespace components
