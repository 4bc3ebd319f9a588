#pragma once
// The real main window as the program block makes it, on a manual clock, with a folder of its own
// for the files it plays; the settings file it starts from is written before it is made.
#include <QDateTime>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include <utility>

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "settings/Pgglobal.h"
#include "support/MainFormPtr.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace zvtest
{

template <class Messages = RecordingMessages> struct MainWindowRig {
    TempDir dir;
    Pgglobal g;
    Messages msgs;
    platform::ManualClock clock;
    MainFormPtr f;

    explicit MainWindowRig(const QDateTime &now = QDateTime(QDate(2026, 12, 12), QTime(9, 30))) : clock{now}
    {
    }

    static QString settingsPath() { return platform::dataFolder() + QStringLiteral("zorvant2.ini"); }
    // No settings file: the window starts from its defaults.
    static void noSettings() { QFile::remove(settingsPath()); }
    // A settings file of these [Config] keys alone, past the first start's questions.
    static void settings(const QList<std::pair<QString, QString>> &config)
    {
        EXPECT_TRUE(platform::ensureDataFolder());
        noSettings();
        platform::IniFile ini(settingsPath());
        EXPECT_TRUE(ini.writeString("Config", "pri_vez", "0"));
        for (const auto &[key, value] : config)
            EXPECT_TRUE(ini.writeString("Config", key, value));
    }
    // The window, made as the program makes it.
    void make()
    {
        g.libera_inicio = true;
        f = MainFormPtr(g, msgs, clock);
    }
};

} // namespace zvtest
