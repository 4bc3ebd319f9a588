#pragma once
// The settings dialog's behaviour without its widgets: what a showing puts into the controls,
// what OK checks, writes and applies, and the choices that take effect at once (colours, AGC,
// language). The dialog hands over the controls' contents as a ConfigForm.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "audio/System.h"
#include "platform/TColor.h"

struct PgSettings;

namespace platform
{
class Clock;
class MessageService;
} // namespace platform

namespace windows
{

// What the main window does for the dialog; the dialog never sees the main window itself.
class ConfigHost
{
public:
    virtual ~ConfigHost() = default;
    virtual void showInfinity(bool visible) = 0;     // img_infinito
    virtual void habilita_log(bool on) = 0;          // bt_log
    virtual void grava_log(const QString &line) = 0; // into the play log of pasta_logs
    virtual void setClockFormat(bool h24) = 0;       // LED clock format and both AM/PM labels
    virtual void bt_mudacorfundo() = 0;              // color_cart onto the carts
    virtual void bt_mudacorfonte() = 0;              // color_font onto the carts
    virtual void applyLanguage() = 0;                // cfg_language: main window, dialog, fm_msg
    virtual void applyAgc() = 0;                     // cfg_agc and agc_* onto the open streams
};

// One entry of a device list: the device it stands for and its text.
struct DeviceItem {
    int device = 0;
    QString text;
};

// The entries of a device list: device 0, 1, 2... as `info` reports them until it reports no
// more, "-disabled" appended to a disabled one. A stored device that is not among them (removed
// since) gets its own entry "n (not present)", so it stays chosen until the operator picks another.
QList<DeviceItem> deviceList(const std::function<std::optional<audio::DeviceInfo>(int)> &info, int stored);

// What the dialog's controls hold.
struct ConfigForm {
    std::array<int, 4> devices{1, 1, 1, 1}; // channel 1, channel 2, channel 3, cue
    QString time_mix;
    QString fadein;
    QString fadeout;
    QString fademic;
    bool letras = false;   // key mode "1"
    bool function = false; // key mode "2"
    bool serial = false;
    bool agc = false;
    bool stopblank = false;
    bool tag = false;
    bool clock24 = true;
    bool log = false;
    QString pastalogs;
    QString pastascripts;
    QString pasta_time;
};

class ConfigController
{
public:
    ConfigController(PgSettings &g, audio::System &audio, ConfigHost &host,
                     platform::MessageService &messages, const platform::Clock &clock);

    // FormShow: the controls from the settings in memory.
    ConfigForm FormShow() const;
    // The four device lists, each with the stored device of its output.
    std::array<QList<DeviceItem>, 4> listas() const;

    // OK. Every field is checked first; a bad one is reported and nothing is written or changed.
    // Then all keys go into the settings file in one atomic save, and only then are the settings
    // in memory updated and applied. True when the dialog may close.
    bool bt_okClick(const ConfigForm &f);

    void ck_agcClick(bool checked);
    void corfonte(platform::TColor chosen); // a colour chosen with the Font button
    void corfundo(platform::TColor chosen); // with the Background button
    void linguagem(const QString &file);    // Language > Load chose a file

    // The line written to the play log when it is switched on or off.
    QString logSwitchLine(bool enabled) const;

private:
    PgSettings &g_;
    audio::System &audio_;
    ConfigHost &host_;
    platform::MessageService &messages_;
    const platform::Clock &clock_;
};

} // namespace windows
