#pragma once
// The page and the channel strips on real widgets, the channels on the engine in manual-clock
// mode: the rig of the tests that click the window's own carts and strips. A test adds what its
// window has (switches, settings) and then makes the channels.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <memory>

#include "audio/System.h"
#include "mainwindow/MainChannels.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "playout/PlayLogWriter.h"
#include "support/ChannelFakes.h"
#include "support/NoFiles.h"

namespace chtest
{

struct ChannelWidgetsRig {
    zvtest::TempDir dir;
    audio::System audio{[] {
        audio::Config c;
        c.manualClock = true;
        return c;
    }()};
    Pgglobal g;
    platform::ManualClock clock;
    RecordingMessages messages;
    PlayLogWriter log{clock, messages};
    zvtest::NoFiles files;
    QWidget form;
    std::array<QWidget *, 24> cells{};
    std::array<QAbstractButton *, 6> pageButtons{};
    QLabel *total = new QLabel(&form);
    std::unique_ptr<PageView> view;
    std::unique_ptr<PageController> pages;
    mainwindow::MainChannels::Widgets w;
    int volFinal = 30;
    std::unique_ptr<mainwindow::MainChannels> mc;

    ChannelWidgetsRig()
    {
        for (auto &c : cells)
            c = new QWidget(&form);
        for (auto &b : pageButtons)
            b = new QPushButton(&form);
        view = std::make_unique<PageView>(cells, pageButtons, total);
        pages = std::make_unique<PageController>(g, g, *view, messages, files, clock);
        for (QWidget **p : {&w.display1, &w.display2, &w.controls, &w.faders})
            *p = new QWidget(&form);
        g.dev_canal1 = 1;
        g.dev_canal2 = 2;
        InicializaDevices(audio, messages);
    }
    void makeChannels()
    {
        mc = std::make_unique<mainwindow::MainChannels>(g, g, audio, *pages, *view, w, log, clock, messages,
                                                        volFinal);
    }
};

} // namespace chtest
