#pragma once
// The cue (pre-listen) window: always on top, created once and reused; showing opens and plays
// arquivo_cue, closing frees it. The behaviour lives in CuePlayer.
#include <QButtonGroup>
#include <QPointer>
#include <QWidget>

#include "windows/CuePlayer.h"

class QLabel;
class QProgressBar;
class QSlider;
class TGlowButton;

namespace windows
{

class Tfm_cue final : public QWidget, private CueView
{
    Q_OBJECT
public:
    // mainWindow: the window it is centred on when shown.
    Tfm_cue(const PgSettings &settings, PgState &state, CueHost &host, platform::MessageService &messages,
            QWidget *mainWindow = nullptr);
    ~Tfm_cue() override;

    // The pick modes' entry (carts, jingles, the file list): a showing window is closed,
    // arquivo_cue := path, and a path that is not empty is shown and played.
    void cue(const QString &path);

    CuePlayer &player() { return *player_; }

    QLabel *lblfile3 = nullptr;
    QLabel *lblPosition3 = nullptr;
    QProgressBar *VrIndicator31 = nullptr;
    QProgressBar *VrIndicator32 = nullptr;
    QProgressBar *pbPosition3 = nullptr;
    TGlowButton *bt_play3 = nullptr;
    TGlowButton *bt_pause3 = nullptr;
    TGlowButton *bt_stop3 = nullptr;
    TGlowButton *bt_back3 = nullptr;
    TGlowButton *bt_step3 = nullptr;
    TGlowButton *bt_repeat3 = nullptr;
    QSlider *trackVolume_cue = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setFileName(const QString &name) override;
    void setRemain(const QString &text) override;
    void setLevels(int left, int right) override;
    void setPositionBar(int percent) override;
    void setFader(int value) override;
    void showPlayPressed() override;

    PgState &g_;
    QPointer<QWidget> mainWindow_;
    QButtonGroup group_;
    bool settingFader_ = false;
    std::unique_ptr<CuePlayer> player_;
};

} // namespace windows
