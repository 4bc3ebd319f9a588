#pragma once
// The main window: start-up (FormCreate, FormShow), activation, close confirmation, shutdown
// (FormDestroy), scaling to the screen and the proportional resize rules. Each area's widgets
// are built by MainFormLayout; the behaviour of each area lives in its own controller, wired here.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

#include "mainwindow/CartDragDrop.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainConfigHost.h"
#include "mainwindow/MainFormLayout.h"
#include "mainwindow/MainJingles.h"
#include "mainwindow/MainKeys.h"
#include "mainwindow/StudioClockArea.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "platformgui/QtFileChooser.h"
#include "playout/PlayLogWriter.h"
#include "playout/SerialLamp.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"
#include "windows/Tform_video.h"

namespace platform
{
class Clock;
class MessageService;
} // namespace platform
namespace media
{
class MediaProbe;
}
namespace components
{
class TjanLanguage;
}
namespace metadata
{
class TMPEGaudio;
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
class TimeAnnouncement;
}
class QTimer;

class TMainForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Zorvant2 - v6.00 - 19apr2024");

    // Runs FormCreate.
    TMainForm(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock,
              QWidget *parent = nullptr);
    // Runs FormDestroy.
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

    MainFormLayout &ui() { return ui_; }
    Pgglobal &global() { return g_; }
    settings::MainSettings &settings() { return m_; }
    platform::MessageService &messages() { return messages_; }
    const platform::Clock &clock() const { return clock_; }
    // The file browser: its behaviour, its controls, and the media probe it reads lengths with.
    browser::FileBrowser &browser() { return *browser_; }
    browser::FileBrowserPanel &browserPanel() { return *browserPanel_; }
    browser::Favourites &favourites() { return *favourites_; }
    media::MediaProbe &mediaProbe() { return *probe_; }

    // What the settings dialog asks of this window.
    ::windows::ConfigHost &configHost() { return configHost_; }

    // Settings file.
    void LoadSettings();
    void SaveSettings();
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
    void ajusta_escala();
    void FormResize();
    void BC_VSplitterMoved();
    void BC_HSplitterMoved();
    int altura_taskbar() const;

    // Routines of later parts of the window; each does nothing until its part is wired in.
    void cria_grids();
    void InicializaDevices();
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
    void freeDevices();

    // Fields of the size rules.
    double altura = 0;
    double largura = 0;
    double largurap1 = 0;
    double largorig = 0;
    double altorig = 0;
    int fonteorig = 9; // design size of the title label lblfile
    int altura_C_Panel_Rodape = 0;

    int page() const { return pages_ ? pages_->page() : 1; } // page shown

    // The cart pages: tables, page files, page switch, totals (made by cria_grids).
    pages::PageController &pages() { return *pages_; }
    pages::PageView &pageView() { return *pageView_; }

    // The two main channels and their strips (made by createChannels), on the sound engine.
    mainwindow::MainChannels &channels() { return *channels_; }
    audio::System &sound() { return *sound_; }
    void createChannels();
    // The jingle area on channel 3 (made by createJingles).
    mainwindow::MainJingles &jingles() { return *jingles_; }
    void createJingles();
    // Drag and drop onto the carts and the jingles (made by createJingles).
    mainwindow::CartDragDrop &dragDrop() { return *dragDrop_; }
    // The studio clock's area and the spoken time (bt_clock, time carts).
    mainwindow::StudioClockArea &clockArea() { return *clockArea_; }
    playout::TimeAnnouncement &timeAnnouncement() { return *timeAnnouncement_; }

    // Width and height of the left half as the rules see them (also before the window is shown).
    int leftWidth() const;
    int leftHeight() const;
    void setLeftWidth(int w);

signals:
    // The window closed for good: the program ends.
    void closed();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void createParts();
    void FormCreate();
    void createBrowser();
    void createClock();
    void createFavourites();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();
    void runStep(const char *name, const std::function<void()> &step);
    void applyFonts(int title);

    Pgglobal &g_;
    platform::MessageService &messages_;
    const platform::Clock &clock_;
    playout::PlayLogWriter log_;
    MainFormLayout ui_;
    settings::MainSettings m_;
    Windows windows_;
    mainwindow::MainConfigHost configHost_{*this};
    platform::QtFileChooser files_{this};
    std::unique_ptr<pages::PageView> pageView_;
    std::unique_ptr<pages::PageController> pages_;
    std::unique_ptr<media::MediaProbe> probe_;
    std::unique_ptr<components::TjanLanguage> language_; // keeps the file read until it changes
    std::unique_ptr<browser::FileBrowser> browser_;
    std::unique_ptr<browser::FileBrowserPanel> browserPanel_;
    std::unique_ptr<mainwindow::StudioClockArea> clockArea_;
    std::unique_ptr<playout::TimeAnnouncement> timeAnnouncement_;
    std::unique_ptr<browser::Favourites> favourites_;
    mainwindow::FavouriteTabs *favouriteTabs_ = nullptr; // AdvPageControl1, a child of the form
    std::unique_ptr<audio::System> sound_;
    std::unique_ptr<mainwindow::MainChannels> channels_;
    std::unique_ptr<mainwindow::CopyToCarts> copyToCarts_;
    std::unique_ptr<mainwindow::MainJingles> jingles_;
    std::unique_ptr<mainwindow::MainKeys> keys_;      // the keyboard hook
    std::unique_ptr<playout::SerialLine> serialLine_; // COM1
    std::unique_ptr<playout::SerialLamp> serial_;     // the port and its lamp ComLed1
    std::unique_ptr<mainwindow::CartDragDrop> dragDrop_;
    std::unique_ptr<metadata::TMPEGaudio> MPEGaudio_;    // eh_vbr's reader
    std::unique_ptr<mainwindow::TagActions> tagActions_; // the tag window's handlers
    void connectTagWindow();
    int leftWidth_ = 0; // width of the left half asked for while the window is hidden
    bool created_ = false;
    bool shown_ = false;
    QString languageRefused_; // a language file too large to read, told once
    bool destroyed_ = false;
};
