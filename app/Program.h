#pragma once
// The composition root of the main window: the services its areas run on (sound, play log, media
// probe, serial line), their controllers and the window that shows them, created and wired in
// the start-up order (FormCreate) and taken down in the Exit order (FormDestroy). Tests build
// one as the program block does.
#include <memory>

#include "mainwindow/TMainForm.h"
#include "platformgui/QtFileChooser.h"
#include "playout/PlayLogWriter.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"

namespace mainwindow
{
class CopyToCarts;
class TagActions;
} // namespace mainwindow
namespace media
{
class MediaProbe;
}
namespace playout
{
class SerialLine;
}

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
    playout::PlayLogWriter &playLog() { return log_; }
    mainwindow::CopyToCarts &copyToCarts() { return *copyToCarts_; }

    // How the run ends: by Exit, where a failure is told in a box that waits for its answer, or
    // by a shutdown signal, where nobody may be there to answer: it goes to stderr and the play log.
    enum class End { Exit, Signal };
    // FormDestroy, once: the teardown's own work, done to its end however slow the disk is — the
    // settings saved, the play log's END line written (also when the save failed), the sound
    // devices released. Nothing plays afterwards; the parts themselves go with this object.
    void shutdown(End end);

    // The settings file: read into Pgglobal and the window, written from them.
    void LoadSettings();
    platform::WriteResult SaveSettings();

private:
    void createBrowser();
    void createFavourites();
    void createClock();
    void FormCreate();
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
    // Tells the window which parts exist now.
    void publishParts();

    Pgglobal &g_;
    platform::MessageService &messages_;
    const platform::Clock &clock_;
    settings::MainSettings m_;
    std::unique_ptr<TMainForm> form_;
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
    bool created_ = false;
};

} // namespace app
