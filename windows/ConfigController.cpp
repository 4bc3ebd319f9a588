#include "windows/ConfigController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

#include "pages/CartColours.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"

namespace windows
{

namespace
{

// A time edit's text as a number of milliseconds: up to four digits, blanks around them allowed.
std::optional<int> tempo(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toInt();
}

// Makes a folder with any missing parents; true when it is there and the user may write in it.
bool makeFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Where a first run proposes the folders: the user's own data folder, never the root.
QString proposedFolder(const QString &name)
{
    return platform::addslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Dravonel/Zorvant2/") + name + QLatin1Char('/');
}

// A stored folder a first run keeps: set and writable; the root of a fresh file is neither.
bool keepFolder(const QString &folder)
{
    return !folder.isEmpty() && folder != QLatin1String("/") && QFileInfo(folder).isDir() &&
           ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QList<DeviceItem> deviceList(const std::function<std::optional<audio::DeviceInfo>(int)> &info, int stored)
{
    QList<DeviceItem> items;
    for (int d = 0;; ++d) {
        const auto i = info(d);
        if (!i)
            break;
        QString text = QString::fromStdString(i->name);
        if (!i->enabled)
            text += QStringLiteral("-disabled");
        items.append({d, text});
    }
    if (stored < 0 || stored >= items.size())
        items.append({stored, QStringLiteral("%1 (not present)").arg(stored)});
    return items;
}

ConfigController::ConfigController(PgSettings &g, audio::System &audio, ConfigHost &host,
                                   platform::MessageService &messages, const platform::Clock &clock)
    : g_(g), audio_(audio), host_(host), messages_(messages), clock_(clock)
{
}

ConfigForm ConfigController::FormShow() const
{
    ConfigForm f;
    f.devices = {g_.dev_canal1, g_.dev_canal2, g_.dev_canal3, g_.dev_cue};
    // Each edit shows its own time.
    f.time_mix = QString::number(g_.time_mix);
    f.fadein = QString::number(g_.timefadein);
    f.fadeout = QString::number(g_.timefadeout);
    f.fademic = QString::number(g_.fademic);
    f.letras = g_.cfg_letras == CartKeyMode::Letters;
    f.function = g_.cfg_letras == CartKeyMode::FunctionKeys;
    f.serial = g_.cfg_serial;
    f.agc = g_.cfg_agc;
    f.stopblank = g_.cfg_stopblank;
    f.log = g_.rec_log;
    f.tag = g_.cfg_use_tag;
    f.pastalogs = g_.pasta_logs;
    f.pastascripts = g_.pasta_scripts;
    // A new user cannot write to the root a fresh settings file names: the first run proposes
    // folders of their own, made on OK.
    if (g_.pri_vez) {
        if (!keepFolder(f.pastalogs))
            f.pastalogs = proposedFolder(QStringLiteral("logs"));
        if (!keepFolder(f.pastascripts))
            f.pastascripts = proposedFolder(QStringLiteral("scripts"));
    }
    f.pasta_time = g_.pasta_time;
    f.clock24 = g_.cfg_clock_fmt;
    return f;
}

std::array<QList<DeviceItem>, 4> ConfigController::listas() const
{
    const auto info = [this](int d) { return audio_.deviceInfo(d); };
    return {deviceList(info, g_.dev_canal1), deviceList(info, g_.dev_canal2), deviceList(info, g_.dev_canal3),
            deviceList(info, g_.dev_cue)};
}

QString ConfigController::logSwitchLine(bool enabled) const
{
    return pages::TimeToStr(clock_.now()) +
           (enabled ? QStringLiteral(" - log enabled!") : QStringLiteral(" - log disabled!"));
}

bool ConfigController::bt_okClick(const ConfigForm &f)
{
    // ---- every field is checked before anything is written or changed ----
    const QString textos[4] = {f.time_mix, f.fadein, f.fadeout, f.fademic};
    static const char *const campos[4][2] = {{"mix time", "time_mix"},
                                             {"fade-in time", "timefadein"},
                                             {"fade-out time", "timefadeout"},
                                             {"fade time for the microphone", "timefademic"}};
    int mixFadeTimes[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto t = tempo(textos[i]);
        if (!t) {
            messages_.error(QStringLiteral("'%1' is not a valid integer value for the %2 (%3: 0 to 9999 ms)")
                                .arg(textos[i], QLatin1String(campos[i][0]), QLatin1String(campos[i][1])));
            return false;
        }
        mixFadeTimes[i] = *t;
    }

    // A line break would end the key in the settings file and start another.
    for (const QString &folder : {f.pastascripts, f.pasta_time, f.pastalogs})
        if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r'))) {
            messages_.error(
                QStringLiteral("A folder name cannot hold a line break: %1").arg(folder.simplified()));
            return false;
        }

    const QString scriptsTyped = platform::toNativeSeparators(f.pastascripts.trimmed());
    // An empty text would make the root folder the home of every page file.
    if (scriptsTyped.isEmpty()) {
        messages_.error(QStringLiteral("Choose a folder for the scripts."));
        return false;
    }
    const QString pasta_scripts = platform::addslash(scriptsTyped);
    QString pasta_time = platform::toNativeSeparators(f.pasta_time.trimmed());
    if (!pasta_time.isEmpty())
        pasta_time = platform::addslash(pasta_time);
    const QString pasta_logs = f.log ? platform::toNativeSeparators(f.pastalogs.trimmed()) : g_.pasta_logs;

    const QString path = settings::settingsPath(g_);
    platform::IniFile ini(path);
    PgSettings agc = g_;
    const QStringList agcErrors = settings::readAgcSettings(ini, agc);
    if (!agcErrors.isEmpty()) {
        messages_.error(agcErrors.join(QLatin1Char('\n')));
        return false;
    }

    // Folders: each must be there and writable, or page files cannot be saved, time carts stay
    // silent and the log is lost.
    for (const QString &folder : {pasta_scripts, pasta_time, f.log ? pasta_logs : QString()})
        if (!folder.isEmpty() && !makeFolder(folder)) {
            messages_.error(
                QStringLiteral("Unable to create the folder %1, or it cannot be written").arg(folder));
            return false;
        }

    const CartKeyMode letras = f.letras     ? CartKeyMode::Letters
                               : f.function ? CartKeyMode::FunctionKeys
                                            : CartKeyMode::Numbers;
    const auto num = [](int n) { return QString::number(n); };

    // ---- one atomic save of every key ----
    const QString config = QStringLiteral("Config");
    const QString files = QStringLiteral("Files");
    struct Key {
        QString section, key, value;
    };
    QList<Key> writes = {
        {config, QStringLiteral("pri_vez"), QStringLiteral("0")},
        {config, QStringLiteral("Canal 1"), num(f.devices[0])},
        {config, QStringLiteral("Canal 2"), num(f.devices[1])},
        {config, QStringLiteral("Canal 3"), num(f.devices[2])},
        {config, QStringLiteral("Cue"), num(f.devices[3])},
        {config, QStringLiteral("Letras"), settings::cartKeyModeText(letras)},
        {config, QStringLiteral("Serial"), settings::flagText(f.serial)},
        {config, QStringLiteral("stopblank"), settings::flagText(f.stopblank)},
        {config, QStringLiteral("use_tag"), settings::flagText(f.tag)},
        {config, QStringLiteral("time_mix"), num(mixFadeTimes[0])},
        {config, QStringLiteral("timefadein"), num(mixFadeTimes[1])},
        {config, QStringLiteral("timefadeout"), num(mixFadeTimes[2])},
        {config, QStringLiteral("timefademic"), num(mixFadeTimes[3])},
        {QStringLiteral("Color"), QStringLiteral("color_cart"), platform::colorToText(g_.color_cart)},
        {QStringLiteral("Color"), QStringLiteral("color_font"), platform::colorToText(g_.color_font)},
        {files, QStringLiteral("scripts"), pasta_scripts},
        {files, QStringLiteral("pasta_time"), pasta_time},
    };
    if (f.log)
        writes.append({files, QStringLiteral("logs"), pasta_logs});
    writes.append({files, QStringLiteral("rec_log"), settings::flagText(f.log)});
    writes.append({config, QStringLiteral("clock_fmt"), settings::flagText(f.clock24)});
    writes.append({QStringLiteral("Language"), QStringLiteral("Language"), g_.cfg_language});
    // Every value is checked before the batch: a refused one must not leave the others written
    // while the dialog reports a failure.
    for (const Key &k : writes)
        if (k.value.contains(QLatin1Char('\n')) || k.value.contains(QLatin1Char('\r'))) {
            messages_.error(
                QStringLiteral("[%1] %2 cannot hold a line break: nothing was saved.").arg(k.section, k.key));
            return false;
        }
    platform::IniBatch batch(ini);
    for (const Key &k : writes)
        batch.writeString(k.section, k.key, k.value);
    const platform::WriteResult w = batch.commit();
    if (!w) {
        messages_.error(w.error);
        return false;
    }

    // ---- the settings in memory, applied in their order ----
    g_.dev_canal1 = f.devices[0];
    g_.dev_canal2 = f.devices[1];
    g_.dev_canal3 = f.devices[2];
    g_.dev_cue = f.devices[3];
    // A device already open, or gone, is no reason to refuse: each output opens on first use too.
    for (const int d : f.devices)
        if (!audio_.isInitialized(d))
            audio_.init(d);
    g_.pri_vez = false;
    g_.cfg_letras = letras;
    g_.cfg_serial = f.serial;
    g_.cfg_stopblank = f.stopblank;
    host_.showInfinity(!f.stopblank);
    g_.cfg_use_tag = f.tag;
    g_.time_mix = mixFadeTimes[0];
    g_.timefadein = mixFadeTimes[1];
    g_.timefadeout = mixFadeTimes[2];
    g_.fademic = mixFadeTimes[3];
    g_.pasta_scripts = pasta_scripts;
    g_.ultima_pasta_rot = pasta_scripts;
    g_.pasta_time = pasta_time;
    if (f.log) {
        g_.pasta_logs = pasta_logs;
        if (!g_.rec_log)
            host_.grava_log(logSwitchLine(true)); // into the new folder, before the log is on
        g_.rec_log = true;
        host_.habilita_log(true);
    } else {
        if (g_.rec_log)
            host_.grava_log(logSwitchLine(false));
        g_.rec_log = false;
        host_.habilita_log(false);
    }
    g_.cfg_clock_fmt = f.clock24;
    host_.setClockFormat(f.clock24);
    g_.agc_gain = agc.agc_gain;
    g_.agc_target = agc.agc_target;
    g_.agc_quiet = agc.agc_quiet;
    g_.agc_rate = agc.agc_rate;
    g_.agc_delay = agc.agc_delay;
    host_.applyAgc();
    return true;
}

void ConfigController::ck_agcClick(bool checked)
{
    g_.cfg_agc = checked;
    host_.applyAgc();
}

void ConfigController::corfonte(platform::TColor chosen)
{
    g_.color_font = chosen;
    host_.bt_mudacorfonte();
}

void ConfigController::corfundo(platform::TColor chosen)
{
    // Red, yellow and what looks like them mark playing and loaded carts: no idle cart takes them.
    if (pages::isReservedColour(chosen)) {
        messages_.message(QStringLiteral("Warning: reserved color."));
        return;
    }
    g_.color_cart = chosen;
    host_.bt_mudacorfundo();
}

void ConfigController::linguagem(const QString &file)
{
    g_.cfg_language = file;
    host_.applyLanguage();
}

} // namespace windows
