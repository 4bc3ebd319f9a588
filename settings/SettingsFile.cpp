/*
 * Reads the settings file into PgSettings and MainSettings and writes part of them back.
 * loadSettingsFile reads through Reader, which turns each key's text into a flag, folder, clamped
 * integer or colour. Reader appends a message to one shared error list for each value it replaces.
 * The AGC floats go through readAgcSettings, and the favourites are read with silent clamping.
 * Some fields are derived after reading: the clock format can follow the language file, and the
 * page and jingle folders start from the scripts folder. saveSettingsFile writes a fixed list of
 * keys in one IniBatch commit.
 */
#include "SettingsFile.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace settings
{

namespace
{

// These section names are shared by loading and saving. saveSettingsFile's Entry holds a reference
// to one, which stays valid because they live at namespace scope.
const QString kConfig = QStringLiteral("Config");
const QString kSize = QStringLiteral("Size");
const QString kFavorites = QStringLiteral("FAVORITES");

// Ranges of the numbers read: anything the file says is brought into them, so no count can keep
// start-up busy and no geometry sum can overflow.
constexpr int kMaxDevice = 99;
constexpr int kMaxTimeMs = 9999;  // mix and fades: what the settings dialog's four digits hold
constexpr int kMaxPixels = 32767; // any coordinate or extent of a window or column
constexpr int kMaxFontSize = 72;
// The root a fresh install browses and logs into when nothing is set yet.
const QString kRoot = QStringLiteral("/");

class Reader
{
public:
    // Reader holds only references, so the ini and the error list must outlive it, and every
    // message lands in the caller's list.
    Reader(const platform::IniFile &ini, QStringList &errors) : ini_(ini), errors_(errors) {}

    QString text(const QString &section, const QString &key, const QString &def) const
    {
        return ini_.readString(section, key, def);
    }
    // A switch stored as "0"/"1": on exactly when the text is "1".
    bool flag(const QString &section, const QString &key, bool def) const
    {
        // The default is turned into "0"/"1" as well, so a missing key yields def. Any other text,
        // "true" or "2" among them, reads as off.
        return text(section, key, flagText(def)) == QLatin1String("1");
    }
    QString folder(const QString &section, const QString &key, const QString &def) const
    {
        return platform::toNativeSeparators(text(section, key, def));
    }
    // A decimal integer brought into [lo, hi]; a text that is not one is reported and the
    // default is used.
    // A number outside the range is told with its key and the range, unless `quiet` (the
    // window's own geometry, which the program writes and corrects itself).
    int integer(const QString &section, const QString &key, int def, int lo, int hi, bool quiet = false) const
    {
        // The default goes through the same parse as text from the file, so a missing key returns
        // def without a message as long as def lies in [lo, hi].
        const QString t = text(section, key, QString::number(def));
        bool ok = false;
        // Surrounding spaces are trimmed. Example: time_mix=20000 reads as 9999 with a message,
        // and time_mix=abc, an empty value or a number beyond int's range reads as 4000 with a
        // message.
        const int n = t.trimmed().toInt(&ok, 10);
        if (ok) {
            const int v = std::clamp(n, lo, hi);
            if (v != n && !quiet)
                errors_.append(QStringLiteral("%1=%2 is outside %3 to %4 (%5 %1; %6 is used)")
                                   .arg(key, t.trimmed(), QString::number(lo), QString::number(hi), section,
                                        QString::number(v)));
            return v;
        }
        errors_.append(QStringLiteral("'%1' is not a valid integer value (%2 %3; %4 is used)")
                           .arg(t, section, key, QString::number(def)));
        return def;
    }
    platform::TColor color(const QString &section, const QString &key, platform::TColor def) const
    {
        // The default is written out with colorToText, so it passes the parse when the key is
        // missing.
        const QString t = text(section, key, platform::colorToText(def));
        if (const auto c = platform::colorFromText(t.trimmed()))
            return *c;
        errors_.append(QStringLiteral("'%1' is not a valid integer value (%2 %3; %4 is used)")
                           .arg(t, section, key, platform::colorToText(def)));
        return def;
    }

private:
    const platform::IniFile &ini_;
    QStringList &errors_;
};

std::optional<float> toFloat(const QString &s, const QLocale &locale)
{
    // Group separators are refused, so text such as 1,000 in a dot-decimal locale fails instead of
    // reading as one thousand, and the caller falls back.
    QLocale l = locale;
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const float f = l.toFloat(s.trimmed(), &ok);
    return ok ? std::optional<float>(f) : std::nullopt;
}

} // namespace

QStringList readAgcSettings(const platform::IniFile &ini, PgSettings &g, const QLocale &locale)
{
    QStringList errors;
    const QString s = QStringLiteral("AGC");
    struct Key {
        const char *name;
        const char *def;
        float PgSettings::*into;
    };
    // Each entry names the PgSettings member it fills through a pointer to member, so both passes
    // share one table.
    static const Key keys[] = {{"gain", "1.00", &PgSettings::agc_gain},
                               {"Target", "0.75", &PgSettings::agc_target},
                               {"Quiet", "0.02", &PgSettings::agc_quiet},
                               {"Rate", "0.02", &PgSettings::agc_rate},
                               {"Delay", "0.50", &PgSettings::agc_delay}};
    // First with the separator adapted to the system's; when any value fails, all five again as
    // they stand.
    bool allOk = true;
    for (const Key &k : keys) {
        // converte first turns '.' and ',' into the locale's decimal point, so "0.75" also parses
        // in a comma locale.
        const auto v =
            toFloat(converte(ini.readString(s, QLatin1String(k.name), QLatin1String(k.def)), locale), locale);
        // Stopping at the first failure leaves the earlier members already set. The second pass
        // then writes all five again.
        if (!v) {
            allOk = false;
            break;
        }
        g.*k.into = *v;
    }
    if (allOk)
        return errors;
    for (const Key &k : keys) {
        const QString t = ini.readString(s, QLatin1String(k.name), QLatin1String(k.def));
        // The second pass tries the text as it stands. A value that still fails takes its table
        // default, converted so that it parses in the locale, and is reported.
        if (const auto v = toFloat(t, locale)) {
            g.*k.into = *v;
        } else {
            g.*k.into = *toFloat(converte(QLatin1String(k.def), locale), locale);
            errors.append(QStringLiteral("'%1' is not a valid floating point value (AGC %2; %3 is used)")
                              .arg(t, QLatin1String(k.name), QLatin1String(k.def)));
        }
    }
    return errors;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

CartKeyMode cartKeyModeFromText(const QString &t)
{
    if (t == QLatin1String("1"))
        return CartKeyMode::Letters;
    if (t == QLatin1String("2"))
        return CartKeyMode::FunctionKeys;
    return CartKeyMode::Numbers;
}

QString cartKeyModeText(CartKeyMode mode)
{
    switch (mode) {
    case CartKeyMode::Letters:
        return QStringLiteral("1");
    case CartKeyMode::FunctionKeys:
        return QStringLiteral("2");
    case CartKeyMode::Numbers:
        break;
    }
    return QStringLiteral("0");
}

bool readFirstRun(const platform::IniFile &ini)
{
    // This is read directly, without Reader, so nothing is reported. A missing key counts as the
    // first run.
    return ini.readString(kConfig, QStringLiteral("pri_vez"), QStringLiteral("1")) == QLatin1String("1");
}

QString settingsPath(const PgSettings &g)
{
    return g.pasta_dados + QStringLiteral("zorvant2.ini");
}

QString converte(const QString &s, const QLocale &locale)
{
    QString r = s;
    // Example: in a comma locale "0.75" becomes "0,75", and elsewhere "0,75" becomes "0.75". Every
    // occurrence is replaced, so text holding both marks ends up with only one kind.
    if (locale.decimalPoint() == QStringLiteral(","))
        r.replace(QLatin1Char('.'), QLatin1Char(','));
    else
        r.replace(QLatin1Char(','), QLatin1Char('.'));
    return r;
}

QString favoriteCaption(int n, const QString &folder)
{
    const QString num = QString::number(n);
    if (folder.isEmpty())
        return num;
    // Folders of up to three characters, such as a root, are shown whole. Longer ones are shown by
    // their last folder name.
    if (folder.size() <= 3)
        return num + QLatin1Char('-') + folder + QLatin1Char(' ');
    QString last = platform::ultima_pasta(folder);
    // '&' is doubled so the tab caption shows it instead of taking it as a shortcut marker.
    last.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return num + QLatin1Char('-') + last + QLatin1Char(' ');
}

std::array<int, 4> fileListColumnWidths(const std::array<int, 4> &stored, int W)
{
    std::array<int, 4> w = stored;
    // A stored width that is too wide is cut to a share of W: name and dir are checked against W,
    // size and date against half of W. Example: W 400 and stored widths 225/75/250/150. Date
    // exceeds 200 and becomes 136, and the others stay.
    if (w[0] > W)
        w[0] = static_cast<int>(W * 0.5);
    if (W * 0.5 < w[1])
        w[1] = static_cast<int>(W * 0.17);
    if (W * 0.5 < w[2])
        w[2] = static_cast<int>(W * 0.34);
    if (w[3] > W)
        w[3] = 150;
    return w;
}

QStringList loadSettingsFile(const platform::IniFile &ini, PgSettings &g, MainSettings &m,
                             const QLocale &locale)
{
    QStringList errors;
    Reader r(ini, errors);

    g.pri_vez = r.flag(kConfig, QStringLiteral("pri_vez"), true);
    g.dev_canal1 = r.integer(kConfig, QStringLiteral("Canal 1"), 1, 0, kMaxDevice);
    g.dev_canal2 = r.integer(kConfig, QStringLiteral("Canal 2"), 1, 0, kMaxDevice);
    g.dev_canal3 = r.integer(kConfig, QStringLiteral("Canal 3"), 1, 0, kMaxDevice);
    g.dev_cue = r.integer(kConfig, QStringLiteral("Cue"), 1, 0, kMaxDevice);
    g.pasta_atual = r.folder(kConfig, QStringLiteral("diretorio"), kRoot);
    g.cfg_clock = r.flag(kConfig, QStringLiteral("clock"), true);
    g.cfg_mix = r.flag(kConfig, QStringLiteral("Mix"), false);
    g.cfg_fade = r.flag(kConfig, QStringLiteral("Fade"), false);
    g.cfg_agc = r.flag(kConfig, QStringLiteral("Agc"), false);
    g.time_mix = r.integer(kConfig, QStringLiteral("time_mix"), 4000, 0, kMaxTimeMs);
    g.timefadein = r.integer(kConfig, QStringLiteral("timefadein"), 4000, 0, kMaxTimeMs);
    g.timefadeout = r.integer(kConfig, QStringLiteral("timefadeout"), 4000, 0, kMaxTimeMs);
    g.fademic = r.integer(kConfig, QStringLiteral("timefademic"), 2000, 0, kMaxTimeMs);
    g.cfg_stop_and_play = r.flag(kConfig, QStringLiteral("stop_and_play"), true);
    g.cfg_letras = cartKeyModeFromText(r.text(kConfig, QStringLiteral("Letras"), QStringLiteral("0")));
    g.cfg_serial = r.flag(kConfig, QStringLiteral("Serial"), false);
    g.porta_serial = r.text(kConfig, QStringLiteral("SerialPort"), QStringLiteral("COM1"));
    // This is read over the whole int range, so neither the default nor any stored number is
    // reported. The fader-range check follows.
    m.vol_final = r.integer(kConfig, QStringLiteral("vol_final"), -2000, std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max());
    // The file's default lies off the fader scale and would duck to silence: TALK's own 30 stands in.
    if (m.vol_final < 0 || m.vol_final > 100)
        m.vol_final = 30;
    // monitor_out counts from 1, so a 0 in the file is raised to 1 with a message.
    g.monitor_out = r.integer(kConfig, QStringLiteral("monitor_out"), 1, 1, kMaxDevice);
    g.cfg_stopblank = r.flag(kConfig, QStringLiteral("stopblank"), false);
    g.cfg_use_tag = r.flag(kConfig, QStringLiteral("use_tag"), false);

    // The default language path is built from pasta_exe, so that folder must be set before
    // loading.
    g.cfg_language = r.text(QStringLiteral("Language"), QStringLiteral("Language"),
                            g.pasta_exe + QStringLiteral("english.lng"));

    const QString files = QStringLiteral("Files");
    g.pasta_logs = r.folder(files, QStringLiteral("logs"), kRoot);
    g.pasta_scripts = r.folder(files, QStringLiteral("scripts"), kRoot);
    // pasta_time defaults to empty, which the Clock button reports as an unconfigured time folder.
    g.pasta_time = r.folder(files, QStringLiteral("pasta_time"), QString());
    g.rec_log = r.flag(files, QStringLiteral("rec_log"), false);

    // Geometry is read quietly: out-of-range values are clamped without a message.
    m.height = r.integer(kSize, QStringLiteral("height"), 600, 1, kMaxPixels, true);
    m.width = r.integer(kSize, QStringLiteral("width"), 800, 1, kMaxPixels, true);
    m.left = r.integer(kSize, QStringLiteral("left"), 0, 0, kMaxPixels, true);
    m.top = r.integer(kSize, QStringLiteral("top"), 0, 0, kMaxPixels, true);
    m.jinglesize = r.integer(kSize, QStringLiteral("jinglesize"), 8, 1, kMaxFontSize, true);
    m.width_P1L = r.integer(kSize, QStringLiteral("width_P1L"), 736, 0, kMaxPixels, true);
    m.flb_widths = {r.integer(kSize, QStringLiteral("flb_name_width"), 225, 0, kMaxPixels, true),
                    r.integer(kSize, QStringLiteral("flb_size_width"), 75, 0, kMaxPixels, true),
                    r.integer(kSize, QStringLiteral("flb_date_width"), 75, 0, kMaxPixels, true),
                    r.integer(kSize, QStringLiteral("flb_dir_width"), 150, 0, kMaxPixels, true)};
    m.flb_font_size = r.integer(kSize, QStringLiteral("flb_font_size"), 10, 1, 14, true);
    // Any state text other than wsmaximized, a missing key included, opens the window in its
    // normal state.
    m.maximized =
        r.text(kSize, QStringLiteral("state"), QStringLiteral("wsnormal")) == QLatin1String("wsmaximized");

    // The AGC messages join the same list after the Config, Files and Size messages.
    errors.append(readAgcSettings(ini, g, locale));

    // These three fall back quietly: the favourite tabs are never worth a message.
    m.favorites_fontsize =
        std::clamp(ini.readInteger(kFavorites, QStringLiteral("favorites_fontsize"), 8), 1, kMaxFontSize);
    // Each of the qtde favorite_n keys is appended whatever it reads, so favorites always holds
    // qtde entries.
    m.qtde = std::clamp(ini.readInteger(kFavorites, QStringLiteral("qtde"), 10), 0, kMaxFavorites);
    m.favorites.clear();
    for (int n = 1; n <= m.qtde; ++n)
        m.favorites.append(ini.readString(kFavorites, QStringLiteral("favorite_%1").arg(n)));
    // The upper bound is never below 9. Example: qtde 4 allows active_page up to 9, and qtde 15
    // allows up to 14.
    m.active_page =
        // -1: no tab active (a folder opened from the list left none).
        std::clamp(ini.readInteger(kFavorites, QStringLiteral("active_page"), 0), -1, qMax(10, m.qtde) - 1);

    const QString color = QStringLiteral("Color");
    g.color_cart = r.color(color, QStringLiteral("color_cart"), platform::clBtnFace);
    g.color_font = r.color(color, QStringLiteral("color_font"), platform::clBtnFace);

    // This is read after the language, so the espanol.lng language file forces 12-hour mode
    // whatever clock_fmt says.
    g.cfg_clock_fmt = r.flag(kConfig, QStringLiteral("clock_fmt"), true);
    if (QFileInfo(g.cfg_language).fileName() == QLatin1String("espanol.lng"))
        g.cfg_clock_fmt = false;

    // The last-page folder and the jingle folder are not read from the file. Both start again at
    // the scripts folder on each load.
    g.ultima_pasta_rot = g.pasta_scripts;
    m.dir_jingles = g.pasta_scripts;
    return errors;
}

platform::WriteResult saveSettingsFile(platform::IniFile &ini, const PgSettings &g, const MainSettings &m)
{
    struct Entry {
        const QString &section;
        QString key;
        QString value;
    };
    const auto num = [](int n) { return QString::number(n); };
    // Devices, times, the language, AGC and the folders other than diretorio are not in this list,
    // so saving does not write them.
    const QList<Entry> entries = {
        {kConfig, QStringLiteral("diretorio"), g.pasta_atual.isEmpty() ? kRoot : g.pasta_atual},
        {kConfig, QStringLiteral("Mix"), flagText(g.cfg_mix)},
        {kConfig, QStringLiteral("Fade"), flagText(g.cfg_fade)},
        {kConfig, QStringLiteral("AGC"), flagText(g.cfg_agc)},
        {kConfig, QStringLiteral("clock"), flagText(g.cfg_clock)},
        {kConfig, QStringLiteral("vol_final"), num(m.vol_final)},
        {kConfig, QStringLiteral("monitor_out"), num(g.monitor_out)},
        {kConfig, QStringLiteral("stopblank"), flagText(g.cfg_stopblank)},
        {kConfig, QStringLiteral("stop_and_play"), flagText(g.cfg_stop_and_play)},
        {kSize, QStringLiteral("height"), num(m.height)},
        {kSize, QStringLiteral("width"), num(m.width)},
        {kSize, QStringLiteral("left"), num(m.left)},
        {kSize, QStringLiteral("top"), num(m.top)},
        {kSize, QStringLiteral("jinglesize"), num(m.jinglesize)},
        {kSize, QStringLiteral("state"),
         m.maximized ? QStringLiteral("wsmaximized") : QStringLiteral("wsnormal")},
        {kSize, QStringLiteral("width_P1L"), num(m.width_P1L)},
        {kSize, QStringLiteral("flb_name_width"), num(m.flb_widths[0])},
        {kSize, QStringLiteral("flb_size_width"), num(m.flb_widths[1])},
        {kSize, QStringLiteral("flb_date_width"), num(m.flb_widths[2])},
        {kSize, QStringLiteral("flb_dir_width"), num(m.flb_widths[3])},
        {kSize, QStringLiteral("flb_font_size"), num(m.flb_font_size)},
        {kFavorites, QStringLiteral("favorites_fontsize"), num(m.favorites_fontsize)},
        {kFavorites, QStringLiteral("active_page"), num(m.active_page)},
    };
    // One atomic write of the whole file, so a failure cannot leave half of the keys saved.
    platform::IniBatch batch(ini);
    for (const Entry &e : entries)
        batch.writeString(e.section, e.key, e.value);
    return batch.commit();
}

} // namespace settings
