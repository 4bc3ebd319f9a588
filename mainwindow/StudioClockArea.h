#pragma once
// The studio clock's area of the main window: the LED clock or the text clock, the date, the
// AM/PM labels and the switch between the clocks. The LED clock's once-a-second event drives the
// text clock and is handed on (the file browser's filter delay); a double click on either clock
// asks for a time cart. Dragging a clock belongs to the cart drag and drop.
#include <QObject>

struct PgSettings;
class QAbstractButton;
class QLabel;
class QWidget;

namespace components
{
class TVrLedClock;
}
namespace platform
{
class Clock;
}

namespace mainwindow
{

class StudioClockArea final : public QObject
{
    Q_OBJECT
public:
    struct Widgets {
        components::TVrLedClock *VrLedClock1 = nullptr;
        QLabel *lbl_clock = nullptr;
        QLabel *lb_ampm = nullptr;  // beside the LED clock
        QLabel *lb_ampm2 = nullptr; // beside the text clock
        QLabel *lb_data = nullptr;
        QAbstractButton *bt_change_clock = nullptr;
    };
    StudioClockArea(PgSettings &g, const Widgets &w, const platform::Clock &clock, QObject *parent = nullptr);

    void VrLedClock1HoursChanged(int Hours);
    void VrLedClock1SecondsChanged(int Seconds);
    // The date label in the form the language file asks for, names from the default locale.
    void config_data();
    // LED clock shown: the text clock instead, and back; cfg_clock follows.
    void bt_change_clockClick();
    // The clock format of cfg_clock_fmt: the LED clock's hour format and both AM/PM labels, each
    // shown only beside the clock on screen (loading the settings, the settings dialog).
    void applyClockFormat();
    // lb_ampm centred on the LED clock below its middle; lb_ampm2 just right of the text clock's
    // caption. Each again whenever its clock is laid out anew.
    void placeAmPm();
    void placeAmPm2();
    bool textClockShown() const;

signals:
    void secondTick();        // once a second, from the LED clock
    void timeCartRequested(); // lbl_clockDblClick

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTextClock();

    PgSettings &g_;
    Widgets w_;
    const platform::Clock &clock_;
};

} // namespace mainwindow
