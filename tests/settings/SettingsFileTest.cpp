/*
 * Tests that loading the settings INI file fills Pgglobal and MainSettings with defaults, clamped
 * numbers and reported conversion errors, and that saving writes them back without losing other
 * keys or the old file on failure. Each test builds its own Fixture, whose temporary data folder
 * decides through settingsPath(g) which file write, ini and load all touch. Loading returns a list
 * of error messages, empty when every value converted and stayed in range. Saves are checked both
 * by reading keys back through IniFile and by loading into fresh structures.
 */
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

#include "platform/IniFile.h"
#include "settings/SettingsFile.h"
#include "support/testsupport.h"

using namespace settings;

namespace
{

// Bundles a temporary data folder with the two settings structures; every helper resolves the file
// from g, so pasta_dados must be set before any of them runs.
struct Fixture {
    zvtest::TempDir dir;
    Pgglobal g;
    MainSettings m;
    // The comma operator runs both assignments in order; pasta_exe is what the default language
    // path is built on, giving "/opt/zv/english.lng".
    Fixture() { g.pasta_dados = dir.slashed(), g.pasta_exe = QStringLiteral("/opt/zv/"); }
    // Builds a new IniFile on the settings path at each call, so a test can write keys through one
    // object and load through another.
    platform::IniFile ini() const { return platform::IniFile(settingsPath(g)); }
    void write(const QByteArray &text) const { zvtest::writeFile(settingsPath(g), text); }
    // The C locale is the default; the AGC test passes others to check decimal separators.
    QStringList load(const QLocale &locale = QLocale::c()) { return loadSettingsFile(ini(), g, m, locale); }
};

TEST(SettingsFile, NoFileGivesTheDefaults)
{
    Fixture f;
    // Junk first, so every default below is proven to come from loading.
    f.g.dev_canal1 = f.g.dev_canal2 = f.g.dev_canal3 = f.g.dev_cue = 7;
    f.g.time_mix = f.g.timefadein = f.g.timefadeout = f.g.fademic = 1;
    f.g.cfg_stop_and_play = f.g.pri_vez = false;
    f.g.color_cart = f.g.color_font = 5;
    f.m.width = f.m.height = f.m.left = 3;
    f.m.favorites_fontsize = 0;
    f.g.agc_target = 0;

    // A missing file is not an error: the message list stays empty.
    EXPECT_TRUE(f.load().isEmpty());
    EXPECT_TRUE(f.g.pri_vez);
    EXPECT_EQ(f.g.dev_canal1, 1);
    EXPECT_EQ(f.g.dev_canal2, 1);
    EXPECT_EQ(f.g.dev_canal3, 1);
    EXPECT_EQ(f.g.dev_cue, 1);
    EXPECT_EQ(f.g.time_mix, 4000);
    EXPECT_EQ(f.g.timefadein, 4000);
    EXPECT_EQ(f.g.timefadeout, 4000);
    EXPECT_EQ(f.g.fademic, 2000);
    EXPECT_TRUE(f.g.cfg_stop_and_play);
    EXPECT_FALSE(f.g.cfg_mix);
    EXPECT_TRUE(f.g.cfg_clock);
    EXPECT_TRUE(f.g.cfg_clock_fmt);
    EXPECT_EQ(f.g.cfg_language, "/opt/zv/english.lng");
    EXPECT_EQ(f.g.pasta_time, "");
    EXPECT_FALSE(f.g.rec_log);
    EXPECT_EQ(f.m.width, 800);
    EXPECT_EQ(f.m.height, 600);
    EXPECT_EQ(f.m.left, 0);
    EXPECT_EQ(f.m.top, 0);
    EXPECT_FALSE(f.m.maximized);
    EXPECT_EQ(f.m.width_P1L, 736);
    EXPECT_EQ(f.m.flb_widths, (std::array<int, 4>{225, 75, 75, 150}));
    EXPECT_EQ(f.m.flb_font_size, 10);
    EXPECT_EQ(f.m.favorites_fontsize, 8);
    EXPECT_EQ(f.m.qtde, 10);
    EXPECT_EQ(f.m.favorites, QStringList(10, QString()));
    EXPECT_EQ(f.g.color_cart, platform::clBtnFace);
    EXPECT_EQ(f.g.color_font, platform::clBtnFace);
    EXPECT_FLOAT_EQ(f.g.agc_target, 0.75f);
    EXPECT_FLOAT_EQ(f.g.agc_delay, 0.5f);
    // The default vol_final (-2000) is off the fader scale: TALK's 30 stands in.
    EXPECT_EQ(f.m.vol_final, 30);
    // These two folder defaults are taken from pasta_scripts, whatever the loader left there.
    EXPECT_EQ(f.g.ultima_pasta_rot, f.g.pasta_scripts);
    EXPECT_EQ(f.m.dir_jingles, f.g.pasta_scripts);
}

TEST(SettingsFile, ClampsAndCaptionRules)
{
    Fixture f;
    // CRLF lines as the file is written on disk; "C:\Audio\" has its backslashes turned into
    // slashes and qtde=12 sizes the favourites list to 12.
    f.write("[Size]\r\nleft=-8\r\ntop=-8\r\nflb_font_size=20\r\nstate=wsmaximized\r\n"
            "[Config]\r\nvol_final=45\r\nclock_fmt=1\r\nAGC=1\r\nCanal 2=3\r\ndiretorio=C:\\Audio\\\r\n"
            "[Language]\r\nLanguage=/x/espanol.lng\r\n"
            "[FAVORITES]\r\nqtde=12\r\nfavorite_11=/music/A&B\r\n");
    EXPECT_TRUE(f.load().isEmpty());
    EXPECT_EQ(f.m.left, 0);
    EXPECT_EQ(f.m.top, 0);
    // A stored font size of 20 comes back as 14, the upper bound of that field.
    EXPECT_EQ(f.m.flb_font_size, 14);
    EXPECT_TRUE(f.m.maximized);
    EXPECT_EQ(f.m.vol_final, 45);
    EXPECT_TRUE(f.g.cfg_agc); // the writer's AGC is the reader's Agc
    EXPECT_EQ(f.g.dev_canal2, 3);
    EXPECT_EQ(f.g.pasta_atual, "C:/Audio/");
    EXPECT_FALSE(f.g.cfg_clock_fmt); // espanol.lng forces 12 hours
    ASSERT_EQ(f.m.favorites.size(), 12);
    // Favourite keys count from 1, so favorite_11 lands at index 10; the ampersand is stored as it
    // is, not doubled.
    EXPECT_EQ(f.m.favorites[10], "/music/A&B");

    // The same name in other capitals does not force it.
    platform::IniFile(settingsPath(f.g)).writeString("Language", "Language", "/x/Espanol.lng");
    f.load();
    EXPECT_TRUE(f.g.cfg_clock_fmt);
}

TEST(SettingsFile, ValueThatDoesNotConvertTakesItsDefaultAndLoadingGoesOn)
{
    Fixture f;
    // Integer and float fields that do not convert, next to good values in the same sections,
    // prove that one bad value neither stops loading nor spoils its neighbours.
    f.write("[Config]\r\ntime_mix=4s\r\ntimefadeout=1500\r\nCanal 1=\r\n"
            "[Size]\r\nwidth=wide\r\nheight=700\r\n"
            "[FAVORITES]\r\nqtde=many\r\nactive_page=x\r\n"
            "[AGC]\r\nTarget=lots\r\nRate=0.05\r\n"
            "[Color]\r\ncolor_cart=pink\r\ncolor_font=255\r\n");
    const QStringList errors = f.load();
    EXPECT_EQ(f.g.time_mix, 4000);
    EXPECT_EQ(f.g.timefadeout, 1500);
    EXPECT_EQ(f.g.dev_canal1, 1);
    EXPECT_EQ(f.m.width, 800);
    EXPECT_EQ(f.m.height, 700);
    EXPECT_EQ(f.m.qtde, 10);
    EXPECT_EQ(f.m.active_page, 0);
    EXPECT_FLOAT_EQ(f.g.agc_target, 0.75f);
    EXPECT_FLOAT_EQ(f.g.agc_rate, 0.05f);
    EXPECT_EQ(f.g.color_cart, platform::clBtnFace);
    EXPECT_EQ(f.g.color_font, 255);
    // One message per bad value, naming it; the favourite integers fall back quietly.
    ASSERT_EQ(errors.size(), 5) << errors.join('\n').toStdString();
    // Messages come in the reader's order, not the file's: Canal 1 is reported before time_mix
    // though written after it.
    EXPECT_TRUE(errors[0].startsWith("'' is not a valid integer value"));
    EXPECT_TRUE(errors[1].startsWith("'4s' is not a valid integer value"));
    EXPECT_TRUE(errors[2].startsWith("'wide' is not a valid integer value"));
    EXPECT_TRUE(errors[3].startsWith("'lots' is not a valid floating point value"));
    EXPECT_TRUE(errors[4].startsWith("'pink' is not a valid integer value"));
}

TEST(SettingsFile, AgcValuesReadWithEitherSeparator)
{
    // German writes decimals with a comma, US English with a point; every case pairs each text
    // with each locale.
    const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char *text;
        const QLocale *locale;
    } cases[] = {{"0.75", &comma}, {"0,75", &comma}, {"0.75", &point}, {"0,75", &point}};
    for (const Case &c : cases) {
        Fixture f;
        // gain=2 has no fraction at all and must still read as 2.0.
        f.write(QByteArray("[AGC]\r\nTarget=") + c.text + "\r\ngain=2\r\n");
        EXPECT_TRUE(f.load(*c.locale).isEmpty()) << c.text;
        EXPECT_FLOAT_EQ(f.g.agc_target, 0.75f) << c.text << " " << c.locale->name().toStdString();
        EXPECT_FLOAT_EQ(f.g.agc_gain, 2.0f);
    }
    // converte rewrites the separator into the given locale's: "1.5" under German becomes "1,5",
    // and the reverse under US English.
    EXPECT_EQ(converte("1.5", comma), "1,5");
    EXPECT_EQ(converte("1,5", point), "1.5");
}

TEST(SettingsFile, SaveWritesTheShutdownKeysAndLoadReadsThemBack)
{
    Fixture f;
    // The file already holds a key the save does not touch and a comment line; both must survive
    // the save.
    f.write("[Config]\r\npri_vez=0\r\nCanal 1=2\r\n; kept\r\n");
    f.g.pasta_atual.clear(); // an empty browse folder is written as the root
    f.g.cfg_mix = true;
    f.g.cfg_fade = true;
    f.g.cfg_agc = true;
    f.g.cfg_clock = false;
    f.g.cfg_stopblank = true;
    f.g.cfg_stop_and_play = false;
    f.g.monitor_out = 2;
    f.m.vol_final = 55;
    f.m.width = 1024;
    f.m.height = 700;
    f.m.left = 10;
    f.m.top = 20;
    f.m.jinglesize = 11;
    f.m.maximized = true;
    f.m.width_P1L = 600;
    f.m.flb_widths = {200, 70, 80, 140};
    f.m.flb_font_size = 12;
    f.m.favorites_fontsize = 9;
    f.m.active_page = 3;
    platform::IniFile ini = f.ini();
    ASSERT_TRUE(saveSettingsFile(ini, f.g, f.m));

    EXPECT_EQ(ini.readString("Config", "diretorio"), "/");
    EXPECT_EQ(ini.readString("Size", "state"), "wsmaximized");
    EXPECT_EQ(ini.readString("Config", "Canal 1"), "2"); // keys of other writers stay
    EXPECT_TRUE(zvtest::readFile(settingsPath(f.g)).contains("; kept"));

    // g2 gets only the data folder, so every other value it shows after loading came from the
    // saved file.
    Pgglobal g2;
    g2.pasta_dados = f.g.pasta_dados;
    MainSettings m2;
    EXPECT_TRUE(loadSettingsFile(ini, g2, m2, QLocale::c()).isEmpty());
    EXPECT_FALSE(g2.pri_vez);
    EXPECT_EQ(g2.pasta_atual, "/");
    EXPECT_TRUE(g2.cfg_mix);
    EXPECT_TRUE(g2.cfg_fade);
    EXPECT_TRUE(g2.cfg_agc);
    EXPECT_FALSE(g2.cfg_clock);
    EXPECT_TRUE(g2.cfg_stopblank);
    EXPECT_FALSE(g2.cfg_stop_and_play);
    EXPECT_EQ(g2.monitor_out, 2);
    EXPECT_EQ(m2.vol_final, 55);
    EXPECT_EQ(m2.width, 1024);
    EXPECT_EQ(m2.height, 700);
    EXPECT_EQ(m2.left, 10);
    EXPECT_EQ(m2.top, 20);
    EXPECT_EQ(m2.jinglesize, 11);
    EXPECT_TRUE(m2.maximized);
    EXPECT_EQ(m2.width_P1L, 600);
    EXPECT_EQ(m2.flb_widths, f.m.flb_widths);
    EXPECT_EQ(m2.flb_font_size, 12);
    EXPECT_EQ(m2.favorites_fontsize, 9);
    EXPECT_EQ(m2.active_page, 3);

    // No tab active (a folder opened from the list) comes back as none.
    m2.active_page = -1;
    // The active page of -1 is written and read back as -1 rather than being clamped into the page
    // range.
    ASSERT_TRUE(saveSettingsFile(ini, g2, m2));
    MainSettings m3;
    EXPECT_TRUE(loadSettingsFile(ini, g2, m3, QLocale::c()).isEmpty());
    EXPECT_EQ(m3.active_page, -1);
}

// The switches live as bools in Pgglobal; the file keeps its "0"/"1" texts either way round.
TEST(SettingsFile, SwitchesKeepTheirStoredTexts)
{
    // The file's key names for the six switches, written with one common value per pass.
    const char *keys[] = {"Mix", "Fade", "AGC", "clock", "stopblank", "stop_and_play"};
    for (const char *stored : {"0", "1"}) {
        Fixture f;
        QByteArray text = "[Config]\r\n";
        for (const char *k : keys)
            text += QByteArray(k) + "=" + stored + "\r\n";
        f.write(text);
        EXPECT_TRUE(f.load().isEmpty());
        // The reader's key is Agc, the writer's AGC: the file's key names stay as they are.
        f.ini().writeString("Config", "Agc", stored);
        f.load();
        // Only the text "1" counts as on.
        const bool on = QByteArray(stored) == "1";
        EXPECT_EQ(f.g.cfg_mix, on);
        EXPECT_EQ(f.g.cfg_fade, on);
        EXPECT_EQ(f.g.cfg_agc, on);
        EXPECT_EQ(f.g.cfg_clock, on);
        EXPECT_EQ(f.g.cfg_stopblank, on);
        EXPECT_EQ(f.g.cfg_stop_and_play, on);
        platform::IniFile ini = f.ini();
        // Saving writes each switch back under these same names with the same "0" or "1" text it
        // was read from.
        ASSERT_TRUE(saveSettingsFile(ini, f.g, f.m));
        for (const char *k : keys)
            EXPECT_EQ(ini.readString("Config", k), stored) << k;
    }
}

TEST(SettingsFile, SwitchIsOnOnlyForOneAndKeyModeByItsDigit)
{
    Fixture f;
    // Texts such as "yes", "2", "on" or an empty value are not "1", so they read as off, and none
    // of them is reported as an error.
    f.write("[Config]\r\npri_vez=yes\r\nMix=2\r\nstop_and_play=\r\nSerial=1\r\nuse_tag=1\r\n"
            "clock=on\r\n[Files]\r\nrec_log=1\r\n");
    EXPECT_TRUE(f.load().isEmpty());
    EXPECT_FALSE(f.g.pri_vez);
    EXPECT_FALSE(f.g.cfg_mix);
    EXPECT_FALSE(f.g.cfg_stop_and_play);
    EXPECT_FALSE(f.g.cfg_clock);
    EXPECT_TRUE(f.g.cfg_serial);
    EXPECT_TRUE(f.g.cfg_use_tag);
    EXPECT_TRUE(f.g.rec_log);
    // readFirstRun reads pri_vez alone; "yes" gives false and "1" gives true.
    EXPECT_FALSE(readFirstRun(f.ini()));
    f.ini().writeString("Config", "pri_vez", "1");
    EXPECT_TRUE(readFirstRun(f.ini()));

    // Letras maps its digit to a mode; "3" and an empty text fall back to Numbers, which is
    // written back as "0".
    const struct {
        const char *text;
        CartKeyMode mode;
        const char *written;
    } modes[] = {{"0", CartKeyMode::Numbers, "0"},
                 {"1", CartKeyMode::Letters, "1"},
                 {"2", CartKeyMode::FunctionKeys, "2"},
                 {"3", CartKeyMode::Numbers, "0"},
                 {"", CartKeyMode::Numbers, "0"}};
    for (const auto &c : modes) {
        f.ini().writeString("Config", "Letras", c.text);
        f.load();
        EXPECT_EQ(f.g.cfg_letras, c.mode) << c.text;
        EXPECT_EQ(cartKeyModeText(f.g.cfg_letras), c.written) << c.text;
    }
    EXPECT_EQ(flagText(true), "1");
    EXPECT_EQ(flagText(false), "0");
}

TEST(SettingsFile, SaveReportsAFolderItCannotWrite)
{
    Pgglobal g;
    // The data folder does not exist, so the save cannot create its file and reports that in its
    // result with a message.
    g.pasta_dados = QStringLiteral("/nonexistent-zv/sub/");
    platform::IniFile ini(settingsPath(g));
    const platform::WriteResult w = saveSettingsFile(ini, g, MainSettings{});
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.isEmpty());
}

TEST(SettingsFile, FavoriteCaptions)
{
    // Cases: an empty folder gives the number alone, a root is kept whole, "&" is doubled for the
    // button caption, a text without a separator gives "---", and a trailing slash leaves an empty
    // name.
    const struct {
        int n;
        const char *folder;
        const char *caption;
    } cases[] = {
        {1, "", "1"},         {2, "C:\\", "2-C:\\ "},
        {3, "/", "3-/ "},     {4, "/music/Rock & Roll", "4-Rock && Roll "},
        {5, "abcd", "5--- "}, {6, "/music/jingles/", "6- "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(favoriteCaption(c.n, c.folder), c.caption) << c.folder;
}

TEST(SettingsFile, FileListColumnsClampedToTheListWidth)
{
    const std::array<int, 4> stored{225, 75, 75, 150};
    // At 600 pixels every stored width fits and is kept.
    EXPECT_EQ(fileListColumnWidths(stored, 600), stored);
    // W 140: name wider than W -> W/2; size and date wider than W/2 -> 17% and 34%; dir -> 150.
    EXPECT_EQ(fileListColumnWidths(stored, 140), (std::array<int, 4>{70, 23, 47, 150}));
    // At 299 only the folder column, 300, is wider than the list, so it alone falls back to 150.
    EXPECT_EQ(fileListColumnWidths({225, 75, 75, 300}, 299), (std::array<int, 4>{225, 75, 75, 150}));
}

} // namespace

// Hostile values in the file: each number is brought into its range, text values round-trip.
TEST(SettingsFile, HostileNumbersAreClamped)
{
    // One value in one section, the field it lands in, the value expected after loading, and the
    // start of the message when one is due.
    struct Case {
        const char *line; // in its section
        const char *section;
        std::function<int(const Fixture &)> read;
        int expected;
        const char *told; // the range the message names; "" for the quiet ones
    };
    // Window and list layout values are clamped quietly, for example qtde to 100, active_page to 9
    // and width to 32767; vol_final=1000 is off the fader scale and becomes TALK's 30.
    const Case cases[] = {
        {"qtde=2147483647", "FAVORITES", [](const Fixture &f) { return f.m.qtde; }, 100, ""},
        {"qtde=-5", "FAVORITES", [](const Fixture &f) { return f.m.qtde; }, 0, ""},
        {"active_page=99999", "FAVORITES", [](const Fixture &f) { return f.m.active_page; }, 9, ""},
        {"favorites_fontsize=-3", "FAVORITES", [](const Fixture &f) { return f.m.favorites_fontsize; }, 1,
         ""},
        {"width=2147483647", "Size", [](const Fixture &f) { return f.m.width; }, 32767, ""},
        {"height=-2147483648", "Size", [](const Fixture &f) { return f.m.height; }, 1, ""},
        {"left=2147483600", "Size", [](const Fixture &f) { return f.m.left; }, 32767, ""},
        {"top=-2147483648", "Size", [](const Fixture &f) { return f.m.top; }, 0, ""},
        {"width_P1L=-1", "Size", [](const Fixture &f) { return f.m.width_P1L; }, 0, ""},
        {"flb_name_width=2147483647", "Size", [](const Fixture &f) { return f.m.flb_widths[0]; }, 32767, ""},
        {"flb_font_size=0", "Size", [](const Fixture &f) { return f.m.flb_font_size; }, 1, ""},
        {"jinglesize=100000", "Size", [](const Fixture &f) { return f.m.jinglesize; }, 72, ""},
        {"vol_final=1000", "Config", [](const Fixture &f) { return f.m.vol_final; }, 30, ""},
        // What the operator sets in the settings dialog is told, never cut without a word.
        {"time_mix=123456", "Config", [](const Fixture &f) { return f.g.time_mix; }, 9999,
         "time_mix=123456 is outside 0 to 9999"},
        {"time_mix=-1", "Config", [](const Fixture &f) { return f.g.time_mix; }, 0,
         "time_mix=-1 is outside 0 to 9999"},
        {"timefadeout=2147483647", "Config", [](const Fixture &f) { return f.g.timefadeout; }, 9999,
         "timefadeout=2147483647 is outside 0 to 9999"},
        {"timefademic=99999999", "Config", [](const Fixture &f) { return f.g.fademic; }, 9999,
         "timefademic=99999999 is outside 0 to 9999"},
        {"Canal 1=-7", "Config", [](const Fixture &f) { return f.g.dev_canal1; }, 0,
         "Canal 1=-7 is outside 0 to 99"},
        {"Cue=2147483647", "Config", [](const Fixture &f) { return f.g.dev_cue; }, 99,
         "Cue=2147483647 is outside 0 to 99"},
        {"monitor_out=0", "Config", [](const Fixture &f) { return f.g.monitor_out; }, 1,
         "monitor_out=0 is outside 1 to 99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Fixture f;
        // A file of just this section and line, so every other field keeps its default and at most
        // this value is reported.
        f.write(QByteArray("[") + c.section + "]\r\n" + c.line + "\r\n");
        const QStringList errors = f.load();
        EXPECT_EQ(c.read(f), c.expected);
        // A non-empty told text means exactly one message, beginning with the range that was
        // broken.
        if (*c.told) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QString::fromLatin1(c.told))) << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty());
        }
    }
    // Past the integer range it is no number at all: reported, and the default used.
    Fixture f;
    // Twenty digits do not convert at all, so this is a conversion error with the 800 default, not
    // a clamp to 32767.
    f.write("[Size]\r\nwidth=99999999999999999999\r\n");
    EXPECT_EQ(f.load().size(), 1);
    EXPECT_EQ(f.m.width, 800);
}

TEST(SettingsFile, FoldersWithLineBreaksBlanksAndQuotesRoundTrip)
{
    // Leading and trailing blanks, double and single quotes, and non-ASCII letters must come back
    // exactly as they were saved.
    const QString folders[] = {" /music/padded/ ", "\"/music/quoted/\"", "'/x/'", "/music/ção ♪/"};
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        Fixture f;
        f.g.pasta_atual = folder;
        platform::IniFile ini = f.ini();
        ASSERT_TRUE(saveSettingsFile(ini, f.g, f.m));
        // This fixture shares f's data folder, so it loads the file just saved.
        Fixture back;
        back.g.pasta_dados = f.g.pasta_dados;
        back.load();
        EXPECT_EQ(back.g.pasta_atual, folder);
    }
    // A browse folder with a line break cannot add keys or sections; the rest is still saved.
    Fixture f;
    // The old values that must still be there after the refused save.
    f.write("[Config]\r\ndiretorio=/old/\r\npage1=/pages/a.rot\r\n");
    f.g.pasta_atual = "/music/x\n[Language]\nLanguage=/tmp/evil.lng\npage1=/tmp/evil.rot";
    f.m.width = 1111;
    platform::IniFile ini = f.ini();
    const platform::WriteResult w = saveSettingsFile(ini, f.g, f.m);
    // The save reports the refused key by name, keeps the old diretorio and page1, adds no
    // Language section, and still writes width.
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.error.contains("diretorio"));
    EXPECT_EQ(ini.readString("Config", "diretorio"), "/old/");
    EXPECT_EQ(ini.readString("Config", "page1"), "/pages/a.rot");
    EXPECT_FALSE(ini.sectionExists("Language"));
    EXPECT_EQ(ini.readInteger("Size", "width", 0), 1111);
}

TEST(SettingsFile, ShutdownSaveOnAFullDiskKeepsTheWholeFile)
{
    Fixture f;
    const QByteArray old = "[Config]\r\npri_vez=0\r\npage1=/pages/a.rot\r\n[FAVORITES]\r\nqtde=3\r\n"
                           "favorite_1=/music/\r\n";
    f.write(old);
    f.m.width = 1234;
    // A size limit of zero and one of exactly the old file's size both leave too little room for
    // the new content.
    for (const qint64 limit : {qint64(0), qint64(old.size())}) {
        SCOPED_TRACE(limit);
        const QString error = zvtest::runWithFileSizeLimit(limit, [&] {
            platform::IniFile ini = f.ini();
            return saveSettingsFile(ini, f.g, f.m).error;
        });
        // The error names the settings path, and the file on disk still holds the old bytes
        // exactly.
        EXPECT_TRUE(error.startsWith("Unable to write to " + settingsPath(f.g))) << error.toStdString();
        EXPECT_EQ(zvtest::readFile(settingsPath(f.g)), old);
    }
}

TEST(SettingsFile, ShutdownSaveNeverReplacesAReadOnlySettingsFile)
{
    Fixture f;
    const QByteArray old = "[Config]\r\npri_vez=0\r\n";
    f.write(old);
    f.m.width = 1234;
    // The tests run as root, who may write anything: the file's mode alone refuses.
    for (const int mode : {0444, 0400}) {
        SCOPED_TRACE(mode);
        // In Qt's flags 0x4444 is read for owner, user, group and others, like mode 0444; 0x4000
        // is owner read alone, like 0400.
        ASSERT_TRUE(QFile::setPermissions(settingsPath(f.g),
                                          QFileDevice::Permissions(mode == 0444 ? 0x4444 : 0x4000)));
        platform::IniFile ini = f.ini();
        const platform::WriteResult w = saveSettingsFile(ini, f.g, f.m);
        EXPECT_FALSE(w.ok);
        // A read-only file is refused before writing, with this exact message, and keeps its old
        // bytes.
        EXPECT_EQ(w.error, "Existing file " + settingsPath(f.g) + " is not writable");
        EXPECT_EQ(zvtest::readFile(settingsPath(f.g)), old);
    }
}
