#pragma once
// The widgets of one main channel: its display (title, elapsed and remaining time, level meters,
// position bar with its hover label, the NEXT label), its transport buttons and its fader, named as
// the language files know them (channel 1: lblfile, pbPosition, trackVolume, bt_play1 ...;
// channel 2: lblfile2, pbPosition2, trackVolume2, bt_play2 ...).
#include <QButtonGroup>
#include <QObject>

#include "playout/ChannelPorts.h"

class QLabel;
class QProgressBar;
class QSlider;
class QWidget;
class TGlowButton;

namespace mainwindow
{

class ChannelStripWidgets final : public QObject, public playout::ChannelStrip
{
    Q_OBJECT
public:
    // Fills `display` with the display, adds the transport buttons to `controls` and the fader to
    // `faders` (each a widget with a layout, or none).
    ChannelStripWidgets(int k, QWidget *display, QWidget *controls, QWidget *faders);

    void setTitle(const QString &t) override;
    void setElapsed(const QString &t) override;
    void setRemain(const QString &t) override;
    void setLevels(int left, int right) override;
    void setPositionBar(int percent) override;
    void setFader(int value) override;
    void setNextVisible(bool visible) override;
    void showPressed(Button b) override;

    const int k;
    QLabel *lblfile = nullptr;
    QLabel *lblPosition_elapsed = nullptr;
    QLabel *lblPosition_remain = nullptr;
    QLabel *lbl_next = nullptr;
    QLabel *lb_position = nullptr;
    QProgressBar *VrIndicator1 = nullptr; // left
    QProgressBar *VrIndicator2 = nullptr; // right
    QProgressBar *pbPosition = nullptr;
    QSlider *trackVolume = nullptr;
    TGlowButton *bt_play = nullptr;
    TGlowButton *bt_pause = nullptr;
    TGlowButton *bt_stop = nullptr;
    TGlowButton *bt_back = nullptr;
    TGlowButton *bt_step = nullptr;
    TGlowButton *bt_next = nullptr;
    TGlowButton *bt_eject = nullptr;
    TGlowButton *bt_repeat = nullptr;

signals:
    void titleClicked();
    void barPressed(int x, int width);
    void barHovered(int x, int width);
    void barLeft();
    void faderMoved(int value); // by the operator only
    void faderReleased(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup group_;
    bool settingFader_ = false;
};

} // namespace mainwindow
