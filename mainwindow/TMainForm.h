#pragma once
// The main window: its first showing (FormShow), activation, close confirmation, scaling to the
// screen and the proportional resize rules. Each area's widgets are built by MainFormLayout; the
// behaviour of each area lives in its own controller, which the program block (app/) creates and
// wires, and hands to this window as its Parts.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "mainwindow/CartDragDrop.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainConfigHost.h"
#include "mainwindow/MainFormLayout.h"
#include "mainwindow/MainJingles.h"
#include "mainwindow/MainKeys.h"
#include "mainwindow/StudioClockArea.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "playout/PlayLogWriter.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"
#include "windows/Tform_video.h"

namespace platform
{
class Clock;
class MediaProbe;
class MessageService;
} // namespace platform
namespace components
{
class TjanLanguage;
}
namespace browser
{
class Favourites;
class FileBrowser;
class FileBrowserPanel;
} // namespace browser
namespace mainwindow
{
class FavouriteTabs;
}
namespace windows
{
class Tfm_cue;
class Tform_tag;
} // namespace windows
namespace mainwindow
{
class TagActions;
}
namespace playout
{
class SerialLamp;
class TimeAnnouncement;
} // namespace playout
class QTimer;

class TMainForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Zorvant2 - v6.00 - 19apr2024");

    // Builds the window's widgets; the program block makes and hands in the parts (setParts).
    // m: the values of the settings file that belong to this window, read and written by the
    // program block.
    TMainForm(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock,
              settings::MainSettings &m, QWidget *parent = nullptr);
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
    const Windows &windows() const { return windows_; }

    // The controllers and services of the window's areas, owned by the program block; a part
    // that could not be made (or is already freed) is null.
    struct Parts {
        playout::PlayLogWriter *log = nullptr;
        audio::System *sound = nullptr;
        pages::PageView *pageView = nullptr;
        pages::PageController *pages = nullptr;
        browser::FileBrowser *browser = nullptr;
        browser::FileBrowserPanel *browserPanel = nullptr;
        browser::Favourites *favourites = nullptr;
        mainwindow::FavouriteTabs *favouriteTabs = nullptr;
        mainwindow::StudioClockArea *clockArea = nullptr;
        playout::TimeAnnouncement *timeAnnouncement = nullptr;
        mainwindow::MainChannels *channels = nullptr;
        mainwindow::MainJingles *jingles = nullptr;
        mainwindow::CartDragDrop *dragDrop = nullptr;
        mainwindow::MainKeys *keys = nullptr;
        playout::SerialLamp *serial = nullptr;
    };
    void setParts(const Parts &p) { parts_ = p; }

    MainFormLayout &ui() { return ui_; }
    Pgglobal &global() { return g_; }
    settings::MainSettings &settings() { return m_; }
    platform::MessageService &messages() { return messages_; }
    const platform::Clock &clock() const { return clock_; }
    // The file browser: its behaviour, its controls and its favourite folders.
    browser::FileBrowser &browser() { return *parts_.browser; }
    browser::FileBrowserPanel &browserPanel() { return *parts_.browserPanel; }
    browser::Favourites &favourites() { return *parts_.favourites; }

    // What the settings dialog asks of this window.
    ::windows::ConfigHost &configHost() { return configHost_; }

    // The settings file's values shown by this window: applied after loading, gathered before saving.
    void applySettings();
    void gatherSettings();
    QString converte(const QString &s) const;

    // The current caption of a label of the message-text window ("msg12" ...).
    QString msgText(const QString &label) const;

    // Appends one line to the day's play log.
    void grava_log(const QString &s);

    // Top bar.
    void bt_exitClick();
    void bt_logClick();
    void bt_configClick();
    void Info1Click();

    // Size rules.
    void captureDesignGeometry();
    void ajusta_escala();
    void FormResize();
    void BC_VSplitterMoved();
    void BC_HSplitterMoved();
    int altura_taskbar() const;

    // Routines of the window's areas; each does nothing while its part is missing.
    void aceita_dropfiles(bool on);
    void LoadDadosPages();
    void changedir(const QString &folder);
    void bt_change_clockClick();
    void config_letras();
    void config_data();
    void config_serial();
    void LoadLanguage(QWidget *window, const QString &file);
    void installKeyHook();
    void removeKeyHook();
    void closeSerial();
    void stopAudio();

    // Fields of the size rules.
    double altura = 0;
    double largura = 0;
    double largurap1 = 0;
    double largorig = 0;
    double altorig = 0;
    int fonteorig = 9; // design size of the title label lblfile
    int altura_C_Panel_Rodape = 0;

    int page() const { return parts_.pages ? parts_.pages->page() : 1; } // page shown

    // The cart pages: tables, page files, page switch, totals.
    pages::PageController &pages() { return *parts_.pages; }
    pages::PageView &pageView() { return *parts_.pageView; }

    // The two main channels and their strips, on the sound engine.
    mainwindow::MainChannels &channels() { return *parts_.channels; }
    audio::System &sound() { return *parts_.sound; }
    // The jingle area on channel 3.
    mainwindow::MainJingles &jingles() { return *parts_.jingles; }
    // Drag and drop onto the carts and the jingles.
    mainwindow::CartDragDrop &dragDrop() { return *parts_.dragDrop; }
    // The studio clock's area and the spoken time (bt_clock, time carts).
    mainwindow::StudioClockArea &clockArea() { return *parts_.clockArea; }
    playout::TimeAnnouncement &timeAnnouncement() { return *parts_.timeAnnouncement; }

    // Width and height of the left half as the rules see them (also before the window is shown).
    int leftWidth() const;
    int leftHeight() const;
    void setLeftWidth(int w);

signals:
    // The window closed for good: the program ends.
    void closed();
    // setWindows handed in the windows: the program block wires the parts that use them.
    void windowsChanged();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void applyFonts(int title);

    Pgglobal &g_;
    platform::MessageService &messages_;
    const platform::Clock &clock_;
    settings::MainSettings &m_;
    MainFormLayout ui_;
    Windows windows_;
    Parts parts_;
    mainwindow::MainConfigHost configHost_{*this};
    std::unique_ptr<components::TjanLanguage> language_; // keeps the file read until it changes
    int leftWidth_ = 0; // width of the left half asked for while the window is hidden
    bool shown_ = false;
    QString languageRefused_; // a language file too large to read, told once
};
