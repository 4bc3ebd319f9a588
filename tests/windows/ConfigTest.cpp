/*
 * Tests the settings dialog's logic in ConfigController against a FakeHost that records the main
 * window's calls, a real play log writer on a manual clock set to a fixed moment, a sound system
 * on a manual clock, and recorded messages. The fixture points the data folder and XDG_DATA_HOME
 * into a temporary folder, so the settings file and any proposed folders land there. Colours, AGC
 * and language take effect at once. OK validates every field before writing anything, then writes
 * the settings file and applies the values, and a refusal leaves both the file and the settings in
 * memory as they were.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "audio/System.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "playout/PlayLogWriter.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/ConfigController.h"
#include "windows/TFM_config.h"

using namespace windows;

namespace
{

// The main window's side, recorded; log lines go into the real daily file of pasta_logs.
class FakeHost : public ConfigHost
{
public:
    // Holds references to the fixture's Pgglobal and log writer, so both must be declared before
    // the host.
    FakeHost(Pgglobal &g, playout::PlayLogWriter &log) : g_(g), log_(log) {}
    QStringList calls;
    // Starts true, so a test can see a showInfinity(false) call.
    bool infinito = true;
    bool logButton = false;
    // Empty until setClockFormat is called, so a call with false can be told apart from no call at
    // all.
    std::optional<bool> h24;
    void showInfinity(bool visible) override { infinito = visible; }
    void habilita_log(bool on) override { logButton = on; }
    // The line goes through the real writer into g.pasta_logs as it is at the time of the call, so
    // a test can see which folder was current.
    void grava_log(const QString &line) override
    {
        calls << "grava_log";
        log_.grava_log(g_.pasta_logs, line);
    }
    void setClockFormat(bool v) override { h24 = v; }
    void bt_mudacorfundo() override { calls << "bt_mudacorfundo"; }
    void bt_mudacorfonte() override { calls << "bt_mudacorfonte"; }
    void applyLanguage() override { calls << "applyLanguage"; }
    // Records cfg_agc as it is at the call, e.g. "applyAgc:1" after ck_agcClick(true).
    void applyAgc() override { calls << QStringLiteral("applyAgc:%1").arg(g_.cfg_agc); }

private:
    Pgglobal &g_;
    playout::PlayLogWriter &log_;
};

class ConfigTest : public ::testing::Test
{
public:
    // Members are built in the order they are declared: the clock before the log, g and the log
    // before the host, and all of them before the controller.
    zvtest::TempDir dir;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5))};
    playout::PlayLogWriter log{clock, msgs};
    FakeHost host{g, log};
    // An immediately called lambda builds the sound system's Config with the manual clock on.
    audio::System som{[] {
        audio::Config c;
        c.manualClock = true;
        return c;
    }()};
    ConfigController c{g, som, host, msgs, clock};

    void SetUp() override
    {
        // A first run's proposed folders land here, never in the real home.
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        // Saved here and restored in TearDown, so the process's environment is the same after each
        // test.
        qputenv("XDG_DATA_HOME", dir.file("home-data").toUtf8());
        // The settings file path in ini() comes from g, so this places the file inside the
        // temporary folder.
        g.pasta_dados = dir.slashed();
        g.pasta_exe = zvtest::programDir() + "/";
        g.cfg_language = g.pasta_exe + "english.lng";
    }
    void TearDown() override
    {
        // A value that was empty before is unset again rather than set empty.
        if (savedDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome_);
    }
    QByteArray savedDataHome_;
    QString ini() const { return settings::settingsPath(g); }
    QString read(const char *section, const char *key) const
    {
        return platform::IniFile(ini()).readString(section, key, "<none>");
    }
    QString day(const QString &folder) const
    {
        // The daily file for the clock's fixed moment; readFile fails the test when that file is
        // missing.
        return QString::fromLatin1(zvtest::readFile(playout::PlayLogWriter::dayFile(folder, clock.now())));
    }
    ConfigForm form() const
    {
        ConfigForm f = c.FormShow();
        // Moves the scripts folder that OK creates into the temporary folder.
        f.pastascripts = dir.file("scripts");
        return f;
    }
};

TEST(ConfigDevices, ListsEveryDeviceMarksDisabledOnesAndKeepsAMissingOne)
{
    // Devices 0 to 2 exist, device 2 with its flag false; every other number has none.
    const auto info = [](int d) -> std::optional<audio::DeviceInfo> {
        switch (d) {
        case 0:
            return audio::DeviceInfo{"No sound", true};
        case 1:
            return audio::DeviceInfo{"Default", true};
        case 2:
            return audio::DeviceInfo{"USB Audio", false};
        default:
            return std::nullopt;
        }
    };
    const auto texts = [](const QList<DeviceItem> &items) {
        QStringList t;
        for (const DeviceItem &i : items)
            t << QString::number(i.device) + "=" + i.text;
        return t;
    };
    // The selected device 2 is listed, so nothing is added after it.
    EXPECT_EQ(texts(deviceList(info, 2)), QStringList({"0=No sound", "1=Default", "2=USB Audio-disabled"}));
    // The selected device 5 is absent, so it is added after the listed ones, marked "(not
    // present)".
    EXPECT_EQ(texts(deviceList(info, 5)),
              QStringList({"0=No sound", "1=Default", "2=USB Audio-disabled", "5=5 (not present)"}));
    EXPECT_EQ(texts(deviceList(info, -1)).last(), "-1=-1 (not present)");
}

TEST_F(ConfigTest, ColoursApplyAtOnceAndOkWritesThem)
{
    // Red, yellow and their look-alikes are refused; the carts keep what they had.
    const platform::TColor before = g.color_cart;
    // Four reserved colours, each refused with one warning and no call to the host.
    for (platform::TColor reserved : {platform::clRed, platform::clYellow, 0x0000FA, 0x00FAFA})
        c.corfundo(reserved);
    EXPECT_EQ(g.color_cart, before);
    EXPECT_EQ(msgs.texts(), QStringList(4, "Warning: reserved color."));
    EXPECT_TRUE(host.calls.isEmpty());
    c.corfundo(0x0080FF); // orange
    c.corfonte(platform::clWhite);
    EXPECT_EQ(g.color_cart, 0x0080FF);
    EXPECT_EQ(g.color_font, platform::clWhite);
    EXPECT_EQ(host.calls, QStringList({"bt_mudacorfundo", "bt_mudacorfonte"}));
    // The colours are already in g and passed to the host, but the file waits for OK.
    EXPECT_FALSE(QFile::exists(ini())); // nothing written until OK
    ASSERT_TRUE(c.bt_okClick(form()));
    EXPECT_EQ(read("Color", "color_cart"), QString::number(0x0080FF));
    EXPECT_EQ(read("Color", "color_font"), QString::number(platform::clWhite));
}

TEST_F(ConfigTest, LogOnOffAndUnchangedWriteTheirLinesIntoTheRightDailyFile)
{
    zvtest::TempDir old, neu;
    g.pasta_logs = old.slashed();
    g.rec_log = false;
    ConfigForm f = form();
    f.log = true;
    // The spaces around the path are trimmed; the log folder is stored as typed, with no "/"
    // added.
    f.pastalogs = "  " + neu.path() + "  ";
    ASSERT_TRUE(c.bt_okClick(f));
    const QString t = pages::TimeToStr(clock.now());
    EXPECT_EQ(day(neu.path()), t + " - log enabled!\r\n"); // the new folder, as typed (trimmed)
    // The enabling line goes only to the new folder.
    EXPECT_FALSE(QFile::exists(playout::PlayLogWriter::dayFile(old.slashed(), clock.now())));
    EXPECT_EQ(g.pasta_logs, neu.path());
    EXPECT_TRUE(g.rec_log);
    EXPECT_TRUE(host.logButton);
    EXPECT_EQ(read("Files", "logs"), neu.path());
    EXPECT_EQ(read("Files", "rec_log"), "1");

    // FormShow returns the current settings, so OK with them changes nothing and writes no log
    // line.
    ASSERT_TRUE(c.bt_okClick(c.FormShow())); // unchanged: no line
    EXPECT_EQ(day(neu.path()), t + " - log enabled!\r\n");

    f = c.FormShow();
    f.log = false;
    // Ignored while the log is off, so the disabling line still goes to the current folder.
    f.pastalogs = old.path(); // not taken while the log is off
    ASSERT_TRUE(c.bt_okClick(f));
    EXPECT_EQ(day(neu.path()), t + " - log enabled!\r\n" + t + " - log disabled!\r\n");
    EXPECT_FALSE(g.rec_log);
    EXPECT_FALSE(host.logButton);
    EXPECT_EQ(read("Files", "logs"), neu.path());
    EXPECT_EQ(read("Files", "rec_log"), "0");
    EXPECT_EQ(host.calls.count("grava_log"), 2);
}

TEST_F(ConfigTest, FoldersAndKeyModesAsStored)
{
    ConfigForm f = form();
    f.pastascripts = " " + dir.file("x") + " ";
    f.pasta_time = "";
    ASSERT_TRUE(c.bt_okClick(f));
    // The scripts folder is trimmed, gets a trailing "/", is created, and ultima_pasta_rot follows
    // it.
    EXPECT_EQ(g.pasta_scripts, dir.file("x") + "/");
    EXPECT_EQ(g.ultima_pasta_rot, g.pasta_scripts);
    EXPECT_TRUE(QFileInfo(dir.file("x")).isDir());
    EXPECT_EQ(read("Files", "scripts"), dir.file("x") + "/");
    // An empty time folder stays empty: no "/" is added and no folder is made.
    EXPECT_EQ(g.pasta_time, "");
    EXPECT_EQ(read("Files", "pasta_time"), "");

    f.pasta_time = dir.file("time");
    ASSERT_TRUE(c.bt_okClick(f));
    EXPECT_EQ(g.pasta_time, dir.file("time") + "/");
    EXPECT_TRUE(QFileInfo(dir.file("time")).isDir());

    // Key mode from the file's "0", "1" and "2", and back.
    const struct {
        const char *mode;
        CartKeyMode key;
        bool letras, function;
    } modes[] = {{"0", CartKeyMode::Numbers, false, false},
                 {"1", CartKeyMode::Letters, true, false},
                 {"2", CartKeyMode::FunctionKeys, false, true}};
    for (const auto &m : modes) {
        zvtest::writeFile(ini(), QByteArray("[Config]\r\nLetras=") + m.mode + "\r\n");
        settings::MainSettings main;
        settings::loadSettingsFile(platform::IniFile(ini()), g, main);
        // Set again after loading, so ini() names the same file as before.
        g.pasta_dados = dir.slashed();
        f = form();
        EXPECT_EQ(f.letras, m.letras) << m.mode;
        EXPECT_EQ(f.function, m.function) << m.mode;
        // Starts from a different mode, so the stored mode can only come from the form's letras
        // and function flags.
        g.cfg_letras = m.key == CartKeyMode::Numbers ? CartKeyMode::Letters : CartKeyMode::Numbers;
        ASSERT_TRUE(c.bt_okClick(f));
        EXPECT_EQ(g.cfg_letras, m.key) << m.mode;
        EXPECT_EQ(read("Config", "Letras"), m.mode);
    }
}

// Every refusal leaves the settings file byte-identical and the settings in memory as they were.
TEST_F(ConfigTest, ABadFieldIsReportedAndNothingIsWritten)
{
    // Each case below expects g.pri_vez still true and g.time_mix still 4000 after the refusal,
    // while the form asks for 1234.
    zvtest::writeFile(ini(), "[Config]\r\npri_vez=1\r\ntime_mix=4000\r\n[AGC]\r\ngain=1.00\r\n");
    const QByteArray before = zvtest::readFile(ini());
    const struct {
        const char *name;
        // Takes the fixture too, so a case can change g, reach the temporary folder or rewrite the
        // settings file.
        std::function<void(ConfigForm &, ConfigTest &)> spoil;
        const char *message; // the start of it
    } cases[] = {
        {"empty time", [](ConfigForm &f, ConfigTest &) { f.fadeout = ""; },
         "'' is not a valid integer value"},
        {"blank inside", [](ConfigForm &f, ConfigTest &) { f.time_mix = "2 00"; },
         "'2 00' is not a valid integer value"},
        {"empty scripts folder", [](ConfigForm &f, ConfigTest &) { f.pastascripts = "  "; },
         "Choose a folder"},
        {"log folder under a file",
         [](ConfigForm &f, ConfigTest &t) {
             f.log = true;
             f.pastalogs = t.dir.file("plain/logs");
         },
         "Unable to create the folder "},
        {"time folder under a file",
         [](ConfigForm &f, ConfigTest &t) { f.pasta_time = t.dir.file("plain/time"); },
         "Unable to create the folder "},
        {"scripts folder under a file",
         [](ConfigForm &f, ConfigTest &t) { f.pastascripts = t.dir.file("plain/scripts"); },
         "Unable to create the folder "},
        {"line break in the language", [](ConfigForm &, ConfigTest &t) { t.g.cfg_language = "/x/a\nb.lng"; },
         "[Language] Language cannot hold a line break"},
        {"line break in a folder", [](ConfigForm &f, ConfigTest &) { f.pasta_time = "/tmp/a\nb"; },
         "A folder name cannot hold a line break"},
        {"AGC value",
         [](ConfigForm &, ConfigTest &t) { zvtest::writeFile(t.ini(), "[AGC]\r\ngain=loud\r\n"); },
         "'loud' is not a valid floating point value"},
    };
    // "plain" is a file, so no folder under it can be made.
    zvtest::writeFile(dir.file("plain"), "a file where a folder should be");
    const QString language = g.cfg_language;
    for (const auto &k : cases) {
        // Every case starts from the same file and language, because the AGC case rewrites the
        // file and the language case changes g.
        zvtest::writeFile(ini(), before);
        g.cfg_language = language;
        ConfigForm f = form();
        // A valid value that differs from the 4000 in memory, so any partial apply would show.
        f.time_mix = "1234";
        k.spoil(f, *this);
        // Read after spoil, since the AGC case writes the file itself; a refusal must leave
        // whatever is there.
        const QByteArray now = zvtest::readFile(ini());
        msgs.shown.clear();
        EXPECT_FALSE(c.bt_okClick(f)) << k.name;
        EXPECT_EQ(zvtest::readFile(ini()), now) << k.name;
        ASSERT_EQ(msgs.shown.size(), 1) << k.name;
        EXPECT_TRUE(msgs.shown[0].text.startsWith(QString::fromUtf8(k.message)))
            << msgs.shown[0].text.toStdString();
        EXPECT_TRUE(g.pri_vez) << k.name;
        EXPECT_EQ(g.time_mix, 4000) << k.name;
    }
    g.cfg_language = language;
    // The folders that could not be made are named.
    zvtest::writeFile(ini(), before);
    ConfigForm f = form();
    f.log = true;
    f.pastalogs = dir.file("plain/logs");
    EXPECT_FALSE(c.bt_okClick(f));
    // The log folder is named as typed; the time folder below is named with its "/" added.
    EXPECT_TRUE(msgs.shown.last().text.contains(dir.file("plain/logs")));
    f = form();
    f.pasta_time = dir.file("plain/time");
    EXPECT_FALSE(c.bt_okClick(f));
    EXPECT_TRUE(msgs.shown.last().text.contains(dir.file("plain/time") + "/"));
    // Each time field is named with its range.
    f = form();
    f.fadeout = "";
    EXPECT_FALSE(c.bt_okClick(f));
    // The message names the field, its settings key and its range.
    EXPECT_TRUE(msgs.shown.last().text.contains("fade-out time (timefadeout: 0 to 9999 ms)"));

    // Folders whose parents are missing are made, then saved.
    f = form();
    f.log = true;
    // Missing parent folders are created on the way.
    f.pastalogs = dir.file("new/deep/logs");
    f.pastascripts = dir.file("other/deep/scripts");
    ASSERT_TRUE(c.bt_okClick(f));
    EXPECT_TRUE(QFileInfo(dir.file("new/deep/logs")).isDir());
    EXPECT_TRUE(QFileInfo(dir.file("other/deep/scripts")).isDir());
    EXPECT_EQ(g.pasta_scripts, dir.file("other/deep/scripts") + "/");
}

// A first run proposes folders in the user's own data folder instead of the root, and OK makes
// them; a proposed folder that cannot be made is refused, named, and nothing is written.
TEST_F(ConfigTest, FirstRunProposesWritableFoldersAndRefusesOnesItCannotMake)
{
    // A first run (pri_vez true, folders at "/") makes FormShow propose folders under
    // XDG_DATA_HOME, each ending in "/".
    qputenv("XDG_DATA_HOME", dir.file("data").toUtf8());
    g.pri_vez = true;
    g.pasta_logs = "/";
    g.pasta_scripts = "/";
    ConfigForm f = c.FormShow();
    EXPECT_EQ(f.pastalogs, dir.file("data/Dravonel/Zorvant2/logs/"));
    EXPECT_EQ(f.pastascripts, dir.file("data/Dravonel/Zorvant2/scripts/"));
    f.log = true;
    ASSERT_TRUE(c.bt_okClick(f));
    EXPECT_TRUE(QFileInfo(f.pastalogs).isDir());
    EXPECT_TRUE(QFileInfo(f.pastascripts).isDir());
    EXPECT_EQ(g.pasta_logs, f.pastalogs);
    EXPECT_EQ(read("Files", "scripts"), f.pastascripts);
    EXPECT_TRUE(day(g.pasta_logs).contains("log enabled!"));

    // The data home is a file: the proposal cannot be made.
    zvtest::writeFile(dir.file("blocked"), "x");
    // The data home is a file, so no folder proposed under it can be made.
    qputenv("XDG_DATA_HOME", dir.file("blocked").toUtf8());
    g.pri_vez = true;
    g.pasta_logs = "/";
    g.pasta_scripts = "/";
    // The file is removed so the check below can show that the refusal wrote nothing.
    QFile::remove(ini());
    f = c.FormShow();
    EXPECT_TRUE(f.pastalogs.startsWith(dir.file("blocked/")));
    f.log = true;
    msgs.shown.clear();
    EXPECT_FALSE(c.bt_okClick(f));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains(dir.file("blocked/"))) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(ini()));
    // The refusal does not end the first run.
    EXPECT_TRUE(g.pri_vez);

    // A stored folder the user can write stays as it was.
    g.pasta_logs = dir.slashed();
    // A stored folder the user can write is shown as it is, not replaced by a proposal, even with
    // pri_vez still true.
    EXPECT_EQ(c.FormShow().pastalogs, dir.slashed());
}

TEST_F(ConfigTest, OkWritesEveryKeyOnceAndAppliesInOrder)
{
    ConfigForm f = form();
    // In the order Canal 1, Canal 2, Canal 3, Cue.
    f.devices = {2, 3, 0, 1};
    // A leading space is trimmed and accepted, unlike the blank inside "2 00", which is refused.
    f.time_mix = " 1500";
    f.fadein = "250";
    f.fadeout = "3000";
    f.fademic = "0";
    f.stopblank = true;
    f.tag = true;
    f.serial = true;
    f.clock24 = false;
    // The AGC section uses a decimal comma; after OK it is read again as 0.5, and its keys are not
    // written into [Config].
    zvtest::writeFile(ini(), "[AGC]\r\nTarget=0,5\r\n");
    ASSERT_TRUE(c.bt_okClick(f));
    EXPECT_EQ(read("Config", "pri_vez"), "0");
    EXPECT_FALSE(g.pri_vez);
    const struct {
        const char *key, *value;
    } keys[] = {{"Canal 1", "2"},     {"Canal 2", "3"},      {"Canal 3", "0"},        {"Cue", "1"},
                {"time_mix", "1500"}, {"timefadein", "250"}, {"timefadeout", "3000"}, {"timefademic", "0"},
                {"stopblank", "1"},   {"use_tag", "1"},      {"Serial", "1"},         {"clock_fmt", "0"}};
    for (const auto &k : keys)
        EXPECT_EQ(read("Config", k.key), k.value) << k.key;
    EXPECT_EQ(read("Language", "Language"), g.cfg_language);
    // Neither the shutdown keys nor the AGC section.
    EXPECT_EQ(read("Config", "Mix"), "<none>");
    EXPECT_EQ(read("Config", "AGC"), "<none>");
    EXPECT_EQ(g.dev_canal1, 2);
    EXPECT_EQ(g.dev_cue, 1);
    // OK initializes the devices of the channels it was given.
    EXPECT_TRUE(som.isInitialized(2));
    EXPECT_TRUE(som.isInitialized(3));
    EXPECT_EQ(g.timefadein, 250);
    EXPECT_EQ(g.timefadeout, 3000);
    EXPECT_TRUE(g.cfg_stopblank);
    // With stopblank on, the host is told to hide the infinity mark.
    EXPECT_FALSE(host.infinito);
    EXPECT_EQ(host.h24, false);
    EXPECT_FALSE(g.cfg_clock_fmt);
    EXPECT_FLOAT_EQ(g.agc_target, 0.5f); // the AGC section read again
    // The AGC is applied last, with cfg_agc at 0.
    EXPECT_EQ(host.calls.last(), "applyAgc:0");
}

TEST_F(ConfigTest, AgcBoxAndLanguageApplyAtOnce)
{
    // Both apply at once through the host; the settings file is not written.
    c.ck_agcClick(true);
    EXPECT_TRUE(g.cfg_agc);
    c.linguagem("/tmp/other.lng");
    EXPECT_EQ(g.cfg_language, "/tmp/other.lng");
    EXPECT_EQ(host.calls, QStringList({"applyAgc:1", "applyLanguage"}));
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST(ConfigFolders, PickersStartAtTheCurrentFolderOrAtHome)
{
    zvtest::TempDir dir;
    // The folder is trimmed; an empty or missing folder falls back to the home folder.
    EXPECT_EQ(TFM_config::startFolder(" " + dir.path() + " "), dir.path());
    EXPECT_EQ(TFM_config::startFolder(""), QDir::homePath());
    EXPECT_EQ(TFM_config::startFolder(dir.file("missing")), QDir::homePath());
}

} // namespace
