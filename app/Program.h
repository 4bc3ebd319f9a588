#pragma once
// The composition root of the main window: the services its areas run on (sound, play log, media
// probe, serial line), their controllers and the window that shows them, created and wired in
// the start-up order (FormCreate, FormShow) and taken down in the Exit order (FormDestroy). Each
// controller gets its services from here; the window gets only the controls it scales. Tests
// build one as the program block does.
#include <memory>

#include "mainwindow/CartDragDrop.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainConfigHost.h"
#include "mainwindow/MainJingles.h"
#include "mainwindow/MainKeys.h"
#include "mainwindow/StudioClockArea.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "platformgui/QtFileChooser.h"
#include "playout/PlayLogWriter.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"

namespace browser
{
class Favourites;
class FileBrowser;
class FileBrowserPanel;
} // namespace browser
namespace mainwindow
{
class CopyToCarts;
class FavouriteTabs;
class TagActions;
} // namespace mainwindow
namespace media
{
class MediaProbe;
}
namespace playout
{
class SerialLamp;
class SerialLine;
class TimeAnnouncement;
} // namespace playout

namespace app
{

class Program
{
public:
    // Runs FormCreate: a step that fails is reported and the start goes on (g.libera_inicio tells
    // whether the program may run).
    Program(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock);
    // Runs FormDestroy unless shutdown() did, then frees the parts before the window (joining
    // their workers).
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    TMainForm &form() { return *form_; }
    // The windows made after the main one: the window gets them for its buttons, the parts that
    // use them are wired to them.
    void setWindows(const TMainForm::Windows &j);

    // The services and controllers, for the windows made after the main one and for tests.
    playout::PlayLogWriter &playLog() { return log_; }
    audio::System &sound() { return *sound_; }
    pages::PageController &pages() { return *pages_; }
    pages::PageView &pageView() { return *pageView_; }
    browser::FileBrowser &browser() { return *browser_; }
    browser::FileBrowserPanel &browserPanel() { return *browserPanel_; }
    browser::Favourites &favourites() { return *favourites_; }
    mainwindow::StudioClockArea &clockArea() { return *clockArea_; }
    mainwindow::MainChannels &channels() { return *channels_; }
    mainwindow::MainJingles &jingles() { return *jingles_; }
    mainwindow::CartDragDrop &dragDrop() { return *dragDrop_; }
    mainwindow::CopyToCarts &copyToCarts() { return *copyToCarts_; }
    // What the settings dialog asks of the main window and its areas.
    windows::ConfigHost &configHost() { return *configHost_; }

    // How the run ends: by Exit, where a failure is told in a box that waits for its answer, or
    // by a shutdown signal, where nobody may be there to answer: it goes to stderr and the play log.
    enum class End { Exit, Signal };
    // FormDestroy, once: the teardown's own work, done to its end however slow the disk is — the
    // settings saved, the play log's END line written (also when the save failed), the sound
    // devices released. Nothing plays afterwards; the parts themselves go with this object.
    void shutdown(End end);

    // The settings file: read into Pgglobal, the window and its areas, written from them.
    void LoadSettings();
    platform::WriteResult SaveSettings();

    // Silences the channels, the jingles and the spoken time.
    void stopAudio();

private:
    void createBrowser();
    void createFavourites();
    void createClock();
    void FormCreate();
    void FormShow();
    void bt_configClick();
    void config_letras();
    void config_data();
    void config_serial();
    // Hands the window the controls of the areas that its size rules scale.
    void handScaledControls();
    // The areas' part of a resize: the AM/PM label follows the clock, the file list stays readable.
    void FormResized();
    void applyAreaSettings();
    void gatherAreaSettings();
    // Appends one line to the day's play log.
    void grava_log(const QString &s);
    void cria_grids();
    void createChannels();
    void createJingles();
    void InicializaDevices();
    // Wires the parts that use the windows made after the main one, as the window receives them.
    void wireWindows();
    void connectTagWindow();
    void FormDestroy(End end);
    void releaseDevices();
    void freeParts();

    Pgglobal &g_;
    platform::MessageService &messages_;
    const platform::Clock &clock_;
    settings::MainSettings m_;
    std::unique_ptr<TMainForm> form_;
    TMainForm::Windows windows_;
    // Freed before the window: its failures are told over the window.
    playout::PlayLogWriter log_;
    platform::QtFileChooser files_;
    std::unique_ptr<pages::PageView> pageView_;
    std::unique_ptr<pages::PageController> pages_;
    std::unique_ptr<media::MediaProbe> probe_;
    std::unique_ptr<browser::FileBrowser> browser_;
    std::unique_ptr<browser::FileBrowserPanel> browserPanel_;
    std::unique_ptr<mainwindow::StudioClockArea> clockArea_;
    std::unique_ptr<playout::TimeAnnouncement> timeAnnouncement_;
    std::unique_ptr<browser::Favourites> favourites_;
    mainwindow::FavouriteTabs *favouriteTabs_ = nullptr; // AdvPageControl1, a child of the window
    std::unique_ptr<audio::System> sound_;
    std::unique_ptr<mainwindow::MainChannels> channels_;
    std::unique_ptr<mainwindow::CopyToCarts> copyToCarts_;
    std::unique_ptr<mainwindow::MainJingles> jingles_;
    std::unique_ptr<mainwindow::MainKeys> keys_;      // the keyboard hook
    std::unique_ptr<playout::SerialLine> serialLine_; // COM1
    std::unique_ptr<playout::SerialLamp> serial_;     // the port and its lamp ComLed1
    std::unique_ptr<mainwindow::CartDragDrop> dragDrop_;
    std::unique_ptr<mainwindow::TagActions> tagActions_; // the tag window's handlers
    std::unique_ptr<mainwindow::MainConfigHost> configHost_;
    bool created_ = false;
};

} // namespace app
