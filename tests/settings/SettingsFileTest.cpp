#include <gtest/gtest.h>

#include "settings/SettingsFile.h"
#include "platform/IniFile.h"
#include "support/testsupport.h"

namespace
{

struct Fixture {
    zvtest::TempDir dir;
    Pgglobal g;
    MainSettings m;
    Fixture() { g.pasta_dados = dir.slashed(), g.pasta_exe = QStringLiteral("/opt/zv/"); }
    platform::IniFile ini() const { return platform::IniFile(settingsPath(g)); }
    void write(const QByteArray &text) const { zvtest::writeFile(settingsPath(g), text); }
    QStringList load(const QLocale &locale = QLocale::c()) { return loadSettingsFile(ini(), g, m, locale); }
};

TEST(SettingsFile, NoFileGivesTheDefaults)
{
    Fixture f;
    // Junk first, so every default below is proven to come from loading.
    f.g.dev_canal1 = f.g.dev_canal2 = f.g.dev_canal3 = f.g.dev_cue = 7;
    f.g.time_mix = f.g.timefadein = f.g.timefadeout = f.g.fademic = 1;
    f.g.cfg_stop_and_play = f.g.pri_vez = "x";
    f.g.color_cart = f.g.color_font = 5;
    f.m.width = f.m.height = f.m.left = 3;
    f.m.favorites_fontsize = 0;
    f.g.agc_target = 0;

    EXPECT_TRUE(f.load().isEmpty());
    EXPECT_EQ(f.g.pri_vez, "1");
    EXPECT_EQ(f.g.dev_canal1, 1);
    EXPECT_EQ(f.g.dev_canal2, 1);
    EXPECT_EQ(f.g.dev_canal3, 1);
    EXPECT_EQ(f.g.dev_cue, 1);
    EXPECT_EQ(f.g.time_mix, 4000);
    EXPECT_EQ(f.g.timefadein, 4000);
    EXPECT_EQ(f.g.timefadeout, 4000);
    EXPECT_EQ(f.g.fademic, 2000);
    EXPECT_EQ(f.g.cfg_stop_and_play, "1");
    EXPECT_EQ(f.g.cfg_mix, "0");
    EXPECT_EQ(f.g.cfg_clock, "1");
    EXPECT_EQ(f.g.cfg_clock_fmt, "1");
    EXPECT_EQ(f.g.cfg_language, "/opt/zv/english.lng");
    EXPECT_EQ(f.g.pasta_time, "");
    EXPECT_EQ(f.g.rec_log, "0");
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
    EXPECT_EQ(f.g.ultima_pasta_rot, f.g.pasta_scripts);
    EXPECT_EQ(f.m.dir_jingles, f.g.pasta_scripts);
}

TEST(SettingsFile, ClampsAndCaptionRules)
{
    Fixture f;
    f.write("[Size]\r\nleft=-8\r\ntop=-8\r\nflb_font_size=20\r\nstate=wsmaximized\r\n"
            "[Config]\r\nvol_final=45\r\nclock_fmt=1\r\nAGC=1\r\nCanal 2=3\r\ndiretorio=C:\\Audio\\\r\n"
            "[Language]\r\nLanguage=/x/espanol.lng\r\n"
            "[FAVORITES]\r\nqtde=12\r\nfavorite_11=/music/A&B\r\n");
    EXPECT_TRUE(f.load().isEmpty());
    EXPECT_EQ(f.m.left, 0);
    EXPECT_EQ(f.m.top, 0);
    EXPECT_EQ(f.m.flb_font_size, 14);
    EXPECT_TRUE(f.m.maximized);
    EXPECT_EQ(f.m.vol_final, 45);
    EXPECT_EQ(f.g.cfg_agc, "1"); // the writer's AGC is the reader's Agc
    EXPECT_EQ(f.g.dev_canal2, 3);
    EXPECT_EQ(f.g.pasta_atual, "C:/Audio/");
    EXPECT_EQ(f.g.cfg_clock_fmt, "0"); // espanol.lng forces 12 hours
    ASSERT_EQ(f.m.favorites.size(), 12);
    EXPECT_EQ(f.m.favorites[10], "/music/A&B");

    // The same name in other capitals does not force it.
    platform::IniFile(settingsPath(f.g)).writeString("Language", "Language", "/x/Espanol.lng");
    f.load();
    EXPECT_EQ(f.g.cfg_clock_fmt, "1");
}

TEST(SettingsFile, ValueThatDoesNotConvertTakesItsDefaultAndLoadingGoesOn)
{
    Fixture f;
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
    EXPECT_TRUE(errors[0].startsWith("'' is not a valid integer value"));
    EXPECT_TRUE(errors[1].startsWith("'4s' is not a valid integer value"));
    EXPECT_TRUE(errors[2].startsWith("'wide' is not a valid integer value"));
    EXPECT_TRUE(errors[3].startsWith("'lots' is not a valid floating point value"));
    EXPECT_TRUE(errors[4].startsWith("'pink' is not a valid integer value"));
}

TEST(SettingsFile, AgcValuesReadWithEitherSeparator)
{
    const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char *text;
        const QLocale *locale;
    } cases[] = {{"0.75", &comma}, {"0,75", &comma}, {"0.75", &point}, {"0,75", &point}};
    for (const Case &c : cases) {
        Fixture f;
        f.write(QByteArray("[AGC]\r\nTarget=") + c.text + "\r\ngain=2\r\n");
        EXPECT_TRUE(f.load(*c.locale).isEmpty()) << c.text;
        EXPECT_FLOAT_EQ(f.g.agc_target, 0.75f) << c.text << " " << c.locale->name().toStdString();
        EXPECT_FLOAT_EQ(f.g.agc_gain, 2.0f);
    }
    EXPECT_EQ(converte("1.5", comma), "1,5");
    EXPECT_EQ(converte("1,5", point), "1.5");
}

TEST(SettingsFile, SaveWritesTheShutdownKeysAndLoadReadsThemBack)
{
    Fixture f;
    f.write("[Config]\r\npri_vez=0\r\nCanal 1=2\r\n; kept\r\n");
    f.g.pasta_atual.clear(); // an empty browse folder is written as the root
    f.g.cfg_mix = "1";
    f.g.cfg_fade = "1";
    f.g.cfg_agc = "1";
    f.g.cfg_clock = "0";
    f.g.cfg_stopblank = "1";
    f.g.cfg_stop_and_play = "0";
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

    Pgglobal g2;
    g2.pasta_dados = f.g.pasta_dados;
    MainSettings m2;
    EXPECT_TRUE(loadSettingsFile(ini, g2, m2, QLocale::c()).isEmpty());
    EXPECT_EQ(g2.pri_vez, "0");
    EXPECT_EQ(g2.pasta_atual, "/");
    EXPECT_EQ(g2.cfg_mix, "1");
    EXPECT_EQ(g2.cfg_fade, "1");
    EXPECT_EQ(g2.cfg_agc, "1");
    EXPECT_EQ(g2.cfg_clock, "0");
    EXPECT_EQ(g2.cfg_stopblank, "1");
    EXPECT_EQ(g2.cfg_stop_and_play, "0");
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
}

TEST(SettingsFile, SaveReportsAFolderItCannotWrite)
{
    Pgglobal g;
    g.pasta_dados = QStringLiteral("/nonexistent-zv/sub/");
    platform::IniFile ini(settingsPath(g));
    const platform::WriteResult w = saveSettingsFile(ini, g, MainSettings{});
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.isEmpty());
}

TEST(SettingsFile, FavoriteCaptions)
{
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
    EXPECT_EQ(fileListColumnWidths(stored, 600), stored);
    // W 140: name wider than W -> W/2; size and date wider than W/2 -> 17% and 34%; dir -> 150.
    EXPECT_EQ(fileListColumnWidths(stored, 140), (std::array<int, 4>{70, 23, 47, 150}));
    EXPECT_EQ(fileListColumnWidths({225, 75, 75, 300}, 299), (std::array<int, 4>{225, 75, 75, 150}));
}

} // namespace
