// Program block: one instance per settings file, the splash, the windows in their order, the event loop.
#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "app/EndingMessages.h"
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

    // One copy per settings file: a second start brings the first to the front and ends.
    platform::SingleInstance guard(title, platform::dataFolder() + QStringLiteral("zorvant2.lock"));
    switch (guard.claim()) {
    case platform::SingleInstance::Claim::First:
        break;
    case platform::SingleInstance::Claim::Activated:
        return 0;
    case platform::SingleInstance::Claim::NotAnswering: {
        const QString text = QStringLiteral("Zorvant2 is running but not answering.");
        std::fprintf(stderr, "zorvant2: %s\n", qPrintable(text));
        platform::QtMessageService().error(text);
        return 1;
    }
    }

    // A shutdown, a logout or kill ends the program as Exit does, without its question, at any
    // moment: the event loops end (a start-up message's too), nothing more is shown, and the main
    // window takes itself down (settings, play log, devices). Nobody may be there to answer a box
    // from then on: what would be shown goes to stderr.
    platform::QtMessageService boxes;
    app::EndingMessages messages(boxes);
    platform::EndSignals endSignals;
    bool ending = false;
    QObject::connect(&endSignals, &platform::EndSignals::requested, &app, [&ending, &messages] {
        ending = true;
        messages.toStderr();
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
    app::Program program(g, messages, clock);
    TMainForm &MainForm = program.form();
    // A start that failed (no sound output) ends here, its message answered: no half-built
    // window is ever shown.
    if (!g.libera_inicio)
        return 0;
    boxes.setParent(&MainForm);
    Tfm_msg fm_msg;
    auto *fm_sobre = new Tfm_sobre(&MainForm); // a dialog of the main window, freed with it
    auto *FM_config = new windows::TFM_config(g, program.sound(), program.configHost(), messages, clock,
                                              &fm_msg, &MainForm);
    // The tag window joins here, in its place in the order, as it is built.
    auto *fm_log = new windows::Tfm_log(g, clock, &MainForm);
    // The cue window plays on the main window's engine; it goes before the main window does.
    windows::EngineCueHost cueHost(program.channels().engine(), program.sound());
    platform::QtMessageService cueMessages(nullptr, &clock); // over the cue window, which stays on top
    windows::Tfm_cue fm_cue(g, g, cueHost, cueMessages, &MainForm);
    cueMessages.setParent(&fm_cue);
    video::Player player(program.sound()); // draws on the output screen, plays through the channels' engine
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
    program.setWindows(windows);

    QObject::connect(&guard, &platform::SingleInstance::activationRequested, &MainForm, [&MainForm] {
        if (MainForm.isMinimized())
            MainForm.showNormal();
        MainForm.raise();
        MainForm.activateWindow();
    });
    QObject::connect(&MainForm, &TMainForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // A signal during the start-up (its messages, the first-run dialog) has ended every event loop
    // that ran: the program does not show itself nor run on.
    if (!ending)
        MainForm.show();
    const int status = ending ? 0 : app.exec();
    // The teardown's own work runs to its end however slow the disk: the settings, the log's END
    // line, the devices. The settings file is free for a new start only after it.
    program.shutdown(ending ? app::Program::End::Signal : app::Program::End::Exit);
    guard.release();
    // What is left are workers that wind down (probes, decoders, the video thread): one stuck on a
    // file the kernel never answers may not keep the process alive.
    watchdog.arm(std::chrono::milliseconds(1500), status);
    return status;
}
