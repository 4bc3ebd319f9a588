#pragma once
// The main window: its first showing, activation, close confirmation, scaling to the screen and
// the proportional resize rules. Each area's widgets are built by MainFormLayout; the behaviour of
// each area lives in its own controller, which the program block (app/) creates, wires and hands
// its services; this window gets only the controls its size rules scale and the questions its
// close asks.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "mainwindow/MainFormLayout.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"
#include "windows/Tform_video.h"

namespace platform
{
class Clock;
class MessageService;
} // namespace platform
namespace components
{
class TjanLanguage;
}
namespace windows
{
class Tfm_cue;
class Tform_tag;
} // namespace windows

class TMainForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Zorvant2 - v6.00 - 19apr2024");

    // Builds the window's widgets. m: the values of the settings file that belong to this window,
    // read and written by the program block.
    TMainForm(Pgglobal &g, platform::MessageService &messages, settings::MainSettings &m,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // The windows the program block creates after this one.
    struct Windows {
        QPointer<QWidget> fm_msg;                  // message texts
        QPointer<QDialog> fm_sobre;                // About
        QPointer<QDialog> FM_config;               // settings dialog
        QPointer<QWidget> fm_log;                  // log viewer
        QPointer<windows::Tfm_cue> fm_cue;         // cue (pre-listen)
        QPointer<QWidget> Tela;                    // output screen
        QPointer<windows::Tform_video> form_video; // video window: the channels hand it their video carts
        QPointer<windows::Tform_tag> form_tag;     // tag window, opened from the browser's "Mp3 Tag"
    };
    void setWindows(const Windows &j);

    // The controls of the areas whose fonts and widths follow the window's size, made by the
    // areas' controllers; one that is missing or gone is passed over.
    struct Scaled {
        std::array<QPointer<QWidget>, 2> titles;  // lblfile of channels 1 and 2
        std::array<QPointer<QWidget>, 2> elapsed; // lblPosition_elapsed of channels 1 and 2
        std::array<QPointer<QWidget>, 2> remain;  // lblPosition_remain of channels 1 and 2
        QList<QPointer<QWidget>> meters;          // the channels' level meters
        QList<QPointer<QWidget>> carts;           // bt_cart1..24
        QList<QPointer<QWidget>> jingles;         // bt_jingle1..18
    };
    void setScaled(const Scaled &s) { scaled_ = s; }
    // Asked when the operator has confirmed the close: false keeps the window open (unsaved work).
    void setCloseCheck(std::function<bool()> check) { closeCheck_ = std::move(check); }

    MainFormLayout &ui() { return ui_; }
    Pgglobal &global() { return g_; }
    settings::MainSettings &settings() { return m_; }

    // The window's own values of the settings file (place, size, halves, file list columns):
    // applied after loading, gathered before saving.
    void applySettings();
    void gatherSettings();

    // The current caption of a label of the message-text window ("msg12" ...).
    QString msgText(const QString &label) const;

    // The language file into this window and the dialogs it opens.
    void applyLanguage();
    // The log button opens the log viewer while the log is on and the viewer exists.
    void habilita_log(bool on);

    // Top bar.
    void bt_exitClick();
    void bt_logClick();
    void Info1Click();

    // Size rules.
    void captureDesignGeometry();
    void ajusta_escala();
    void FormResize();
    void BC_VSplitterMoved();
    void BC_HSplitterMoved();
    int altura_taskbar() const;

    // Fields of the size rules.
    double altura = 0;
    double largura = 0;
    double largurap1 = 0;
    double largorig = 0;
    double altorig = 0;
    int fonteorig = 9; // design size of the title label lblfile
    int altura_C_Panel_Rodape = 0;

    // Width and height of the left half as the rules see them (also before the window is shown).
    int leftWidth() const;
    int leftHeight() const;
    void setLeftWidth(int w);

signals:
    // Shown for the first time by the program (not by the window system restoring it): the program
    // block runs the start (FormShow).
    void firstShown();
    // The size rules changed the window's size: the areas place what follows it.
    void resized();
    // The window closed for good: the program ends.
    void closed();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormActivate();
    bool FormCloseQuery();
    void applyFonts(int title);
    void LoadLanguage(QWidget *window, const QString &file);

    Pgglobal &g_;
    platform::MessageService &messages_;
    settings::MainSettings &m_;
    MainFormLayout ui_;
    Windows windows_;
    Scaled scaled_;
    std::function<bool()> closeCheck_;
    std::unique_ptr<components::TjanLanguage> language_; // keeps the file read until it changes
    int leftWidth_ = 0; // width of the left half asked for while the window is hidden
    bool shown_ = false;
    QString languageRefused_; // a language file too large to read, told once
};
