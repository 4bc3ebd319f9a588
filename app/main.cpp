// Program block: one instance per user, the splash, the windows in their order, the event loop.
#include <QApplication>
#include <QIcon>

#include "app/Program.h"
#include "mainwindow/TMainForm.h"
#include "platform/Clock.h"
#include "platform/EndSignals.h"
#include "platform/ExitWatchdog.h"
#include "platform/Paths.h"
#include "platformgui/KeyRepeat.h"
#include "platformgui/QtMessageService.h"
#include "platformgui/SingleInstance.h"
#include "settings/Pgglobal.h"
#include "video/Player.h"
#include "windows/TFM_config.h"
#include "windows/TTela.h"
#include "windows/Tfm_cue.h"
#include "windows/Tfm_log.h"
#include "windows/Tfm_msg.h"
#include "windows/Tfm_report.h"
#include "windows/Tfm_sobre.h"
#include "windows/Tfm_splash.h"
#include "windows/Tform_tag.h"
#include "windows/Tform_video.h"

int main(int argc, char **argv)
{
    const QString title = QStringLiteral("Zorvant2 ");
    // Destroyed last: it bounds the whole teardown.
    platform::ExitWatchdog watchdog;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvant2"));
    // The main window decides when the program ends (after its close question), not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // A held cart key must reach the key handlers as one release.
    platform::useDetectableAutoRepeat();
    // Every window of the program carries its icon.
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("zorvant2"), QIcon(platform::programFolder() + QStringLiteral("zorvant2.png"))));

    // A second start brings the first to the front and ends.
    platform::SingleInstance guard(title);
    if (!guard.claim())
        return 0;

    // A shutdown, a logout or kill ends the program as Exit does, without its question: the event
    // loops end and the main window takes itself down (play log, settings, devices).
    platform::EndSignals endSignals;
    bool ending = false;
    QObject::connect(&endSignals, &platform::EndSignals::requested, &app, [&ending] {
        ending = true;
        QCoreApplication::exit(0); // quit() would close the windows, and the main window asks first
    });

    Pgglobal g; // shared by every window for the whole run
    g.libera_inicio = false;
    {
        Tfm_splash fm_splash(g, g);
        fm_splash.exec();
    }
    if (!g.libera_inicio || ending)
        return 0;

    platform::SystemClock clock;
    platform::QtMessageService messages;
    app::Program program(g, messages, clock);
    TMainForm &MainForm = program.form();
    // A start that failed (no sound output) ends here, its message answered: no half-built
    // window is ever shown.
    if (!g.libera_inicio)
        return 0;
    messages.setParent(&MainForm);
    Tfm_msg fm_msg;
    auto *fm_sobre = new Tfm_sobre(&MainForm); // a dialog of the main window, freed with it
    auto *FM_config = new windows::TFM_config(g, MainForm.sound(), MainForm.configHost(), messages, clock,
                                              &fm_msg, &MainForm);
    // The tag window joins here, in its place in the order, as it is built.
    auto *fm_log = new windows::Tfm_log(g, clock, &MainForm);
    // The cue window plays on the main window's engine; it goes before the main window does.
    windows::EngineCueHost cueHost(MainForm.channels().engine());
    platform::QtMessageService cueMessages; // over the cue window, which stays on top
    windows::Tfm_cue fm_cue(g, g, cueHost, cueMessages, &MainForm);
    cueMessages.setParent(&fm_cue);
    video::Player player(MainForm.sound()); // draws on the output screen, plays through the channels' engine
    windows::TTela Tela(player);
    auto *fm_report = new windows::Tfm_report(g, clock, &MainForm);
    fm_log->setSpinReport(fm_report);
    windows::Tform_video form_video(g, g, Tela, player, messages);
    // Last in the order: the tag window floats inside the main window, freed with it.
    auto *form_tag = new windows::Tform_tag(&MainForm);
    TMainForm::Windows windows;
    windows.fm_msg = &fm_msg;
    windows.fm_sobre = fm_sobre;
    windows.FM_config = FM_config;
    windows.fm_log = fm_log;
    windows.fm_cue = &fm_cue;
    windows.Tela = &Tela;
    windows.form_video = &form_video;
    windows.form_tag = form_tag;
    MainForm.setWindows(windows);

    QObject::connect(&guard, &platform::SingleInstance::activationRequested, &MainForm, [&MainForm] {
        if (MainForm.isMinimized())
            MainForm.showNormal();
        MainForm.raise();
        MainForm.activateWindow();
    });
    QObject::connect(
        &MainForm, &TMainForm::closed, &app,
        [&guard] {
            // A new start may begin while this one tears down.
            guard.release();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);

    MainForm.show();
    const int status = app.exec();
    // The teardown (the settings, the log's last line, the workers) is bounded: no worker stuck
    // on a file may keep the process alive past Exit.
    watchdog.arm(std::chrono::milliseconds(1500), status);
    return status;
}
