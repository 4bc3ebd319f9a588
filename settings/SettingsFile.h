#pragma once
// Reading and writing zorvant2.ini: the keys, their defaults and the conversions applied on
// reading. Widget-free: the main window applies MainSettings to its controls (LoadSettings) and
// gathers them back before writing (SaveSettings).
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/AtomicFile.h"
#include "settings/Pgglobal.h"

namespace platform
{
class IniFile;
}

namespace settings
{

// The most favourite tabs the file keeps; the tab row adds none past it.
inline constexpr int kMaxFavorites = 100;

// Values of the settings file that belong to the main window rather than to Pgglobal.
struct MainSettings {
    int height = 600;
    int width = 800;
    int left = 0;
    int top = 0;
    bool maximized = false; // `state` "wsmaximized"
    int jinglesize = 8;     // font size of the jingle buttons
    int width_P1L = 736;    // width of the left half
    // Stored widths of the file list's columns 0 to 3, by position.
    std::array<int, 4> flb_widths{225, 75, 75, 150};
    int flb_font_size = 10; // at most 14
    int favorites_fontsize = 8;
    int qtde = 10;                             // number of favourite tabs
    QStringList favorites;                     // favorite_1 .. favorite_qtde
    int active_page = 0;                       // active favourite tab
    int vol_final = 30;                        // ducked TALK level on the fader scale 0..100
    QString dir_jingles = QStringLiteral("/"); // folder offered by the jingle file dialogs
};

// The switches are stored as "0"/"1"; a switch is on exactly when its text is "1".
QString flagText(bool on);
// Letras: "1" letters, "2" function keys, anything else numbers.
CartKeyMode cartKeyModeFromText(const QString &t);
QString cartKeyModeText(CartKeyMode mode);

// Config pri_vez as the file holds it now (the main window reads it again when first shown).
bool readFirstRun(const platform::IniFile &ini);

// The settings file's path inside the data folder.
QString settingsPath(const PgSettings &g);

// Reads every key into g and m. A value that does not convert takes its key's default and
// loading goes on; the returned list holds one message per such value.
QStringList loadSettingsFile(const platform::IniFile &ini, PgSettings &g, MainSettings &m,
                             const QLocale &locale = QLocale::system());

// Reads the AGC section into g: with the decimal separator adapted to `locale`, and when any value
// fails, all five again as they stand. One message per value that fails both ways (it takes its
// default).
QStringList readAgcSettings(const platform::IniFile &ini, PgSettings &g,
                            const QLocale &locale = QLocale::system());

// Writes the keys saved at shutdown in one atomic save of the whole file: all of them or, on a
// failure, none (the error names the file).
platform::WriteResult saveSettingsFile(platform::IniFile &ini, const PgSettings &g, const MainSettings &m);

// A number text with its decimal separator turned into the one of `locale`.
QString converte(const QString &s, const QLocale &locale = QLocale::system());

// Caption of favourite tab n (from 1) showing `folder`.
QString favoriteCaption(int n, const QString &folder);

// Widths of the file list's columns 0 to 3 from their stored values, clamped against the list's
// current width W.
std::array<int, 4> fileListColumnWidths(const std::array<int, 4> &stored, int W);

} // namespace settings
