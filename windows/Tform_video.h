#pragma once
// The video window: plays the video or picture the channel handed over (arquivo_video) on the
// output screen, with transport, seek bar, picture sliders, aspect, flip, monitor, full screen,
// original size, volume and repeat. Closing it hands the end back to the channel (onClosed).
#include <QWidget>
#include <cstdint>
#include <functional>

#include "windows/TelaPlacement.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
struct PgSettings;
struct PgState;

namespace platform
{
class MessageService;
}
namespace video
{
class Player;
}

namespace windows
{

class TTela;

class Tform_video : public QWidget
{
    Q_OBJECT
public:
    // settings: writable for the monitor choice of the placement.
    Tform_video(PgSettings &settings, PgState &state, TTela &tela, video::Player &player,
                platform::MessageService &messages, QWidget *parent = nullptr);
    ~Tform_video() override;

    // The channel's hand-over: arquivo_video is set; the sound goes to `device`.
    void playOn(int device);
    // Closes the window the way its close button does (the channel's red-cart click).
    void closeWindow();
    // The level of the channel the video plays for (its fader, TALK), 0..1 over ms.
    void setChannelLevel(float level, int ms);
    // Who hears that the file could not be opened (the channels, which name the cart); without
    // one the window says so itself. The end is handed back in either case.
    std::function<void(int code, const QString &reason)> onOpenFailed;
    // Who takes the end back when the window closes, however it closes (the channels).
    std::function<void()> onClosed;

    // Handlers.
    void bt_play1Click();
    void bt_pause1Click();
    void bt_stop1Click();
    void bt_back1Click();
    void TrackBar1Change(int position);
    void SoundLevelChange(int position);
    void chkVerticalFlipClick();
    void cboAspectRatioChange(int item);
    void trbBrightnessChange(int position);
    void trbSaturationChange(int position);
    void trbHueChange(int position);
    void cb_fullscreenMouseUp();
    void cb_monitorSelect(int item);
    void cb_originalsizeClick();
    void FFPlayerFileOpen(std::int64_t durationUs, int width, int height);
    void FFPlayerPosition(std::int64_t apts);
    void FFPlayerEnd();

    // The monitors as the placement sees them (tests put their own in place).
    Monitors monitors() const;
    void setMonitors(const Monitors &m)
    {
        fixedMonitors_ = m;
        hasFixedMonitors_ = true;
    }
    const TelaView &telaView() const { return view_; }

    QLabel *lbl_time = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *lb_duration = nullptr;
    QLabel *lbl_monitor = nullptr;
    QComboBox *cb_monitor = nullptr;
    QToolButton *bt_back1 = nullptr;
    QToolButton *bt_play1 = nullptr;
    QToolButton *bt_pause1 = nullptr;
    QToolButton *bt_stop1 = nullptr;
    QToolButton *bt_repeat = nullptr;
    QGroupBox *grpEqualizer = nullptr;
    QSlider *trbBrightness = nullptr;
    QSlider *trbSaturation = nullptr;
    QSlider *trbHue = nullptr;
    QPushButton *btnBrightness = nullptr;
    QPushButton *btnSaturation = nullptr;
    QPushButton *btnHue = nullptr;
    QGroupBox *grpOther = nullptr;
    QComboBox *cboAspectRatio = nullptr;
    QCheckBox *chkVerticalFlip = nullptr;
    QCheckBox *cb_fullscreen = nullptr;
    QCheckBox *cb_originalsize = nullptr;
    QLabel *lb_size = nullptr;
    QLabel *lbl_volume = nullptr;
    QSlider *SoundLevel = nullptr;

    std::int64_t FDuration = 0;
    bool FTrackChanging = false;
    int videowidth = 0;
    int videoheight = 0;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void FormShow();
    void FormCloseQuery();
    void openFailed(const QString &reason, int code);
    // This window whole at the bottom of monitor 1 and the output screen above it, once the
    // window manager has put its frames on (they are not known before the windows show).
    void keepWhole();
    void applyView();
    void thumbTo(int position);

    PgState &g_;
    TTela &tela_;
    video::Player &player_;
    platform::MessageService &messages_;
    TelaPlacement placement_;
    TelaView view_;
    Monitors fixedMonitors_;
    bool hasFixedMonitors_ = false;
    QButtonGroup *transport_ = nullptr;
    int device_ = 1;
    bool keepingWhole_ = false;
};

} // namespace windows
