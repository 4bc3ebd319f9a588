#pragma once
// The settings and the run-time state the windows share. One object, owned by the program block;
// tests build their own.
//
// PgSettings holds what the settings file gives and the folders found at start. The settings
// file's loader and the settings dialog write it; besides them only the main window's own
// switches do, as the operator uses them: the clock style (cfg_clock), MIX1+2, FADE and
// Play2=Stop1, the browser's folder (pasta_atual), the folder of the last page file
// (ultima_pasta_rot) and the output screen's monitor (monitor_out). A controller that only reads
// settings is handed a const view of it. PgState is the run-time state: stream handles,
// lengths, the carts held, the tags last read, the start gate; a controller that owns some of it
// is handed that and the settings as a const view. Pgglobal is both, under their own names.
//
// Variables read from the settings file start with the value loading gives when the key is
// missing, so a Pgglobal that never saw a file behaves like one loaded from no file.
#include <QString>
#include <cstdint>

#include "platform/TColor.h"

using HSTREAM = std::uint32_t; // stream handle of the audio engine, 0 none

// Which keys play the carts (settings key Letras: "0" numbers, "1" letters, "2" function keys).
enum class CartKeyMode { Numbers, Letters, FunctionKeys };

// The video hand-over between a main channel and the video window.
enum class VideoState { None, Playing1, Playing2, Ended1, Ended2 };

struct PgSettings {
    bool pri_vez = true; // until the settings were confirmed once

    // Folders end with "/".
    QString pasta_dados;                            // data folder (settings file)
    QString pasta_exe;                              // folder of the program's own files
    QString pasta_atual = QStringLiteral("/");      // current folder of the file browser
    QString pasta_logs = QStringLiteral("/");       // play-log folder
    QString pasta_scripts = QStringLiteral("/");    // default folder of page and jingle files
    QString pasta_time;                             // time-announcement files; "" when none
    QString ultima_pasta_rot = QStringLiteral("/"); // folder of the last page file loaded or saved

    // Audio devices: 0 no sound, 1 default output, 2... the outputs in order.
    int dev_canal1 = 1;
    int dev_canal2 = 1;
    int dev_canal3 = 1;
    int dev_cue = 1;

    // Switches; the settings file stores them as "0"/"1" (SettingsFile converts).
    bool cfg_mix = false;
    bool cfg_fade = false;
    bool cfg_stop_and_play = true;
    bool cfg_agc = false;
    CartKeyMode cfg_letras = CartKeyMode::Numbers;
    bool cfg_clock = true;     // LED clock; false the text clock
    bool cfg_clock_fmt = true; // 24-hour; false 12-hour
    QString cfg_language;      // language file; pasta_exe + "english.lng" when loaded
    bool cfg_serial = false;
    QString porta_serial = QStringLiteral("COM1"); // the serial port ("COMn" or a device path)
    bool cfg_stopblank = false;                    // automatic sequence stops at an empty cart
    bool cfg_use_tag = false;                      // captions from the tags
    bool rec_log = false;                          // play log on

    // Times in ms.
    int time_mix = 4000;
    int timefadein = 4000;
    int timefadeout = 4000;
    int fademic = 2000; // TALK slide time

    int monitor_out = 1; // monitor of the output screen, from 1

    platform::TColor color_cart = platform::clBtnFace;
    platform::TColor color_font = platform::clBtnFace;

    // AGC damping effect.
    float agc_gain = 1.00f;
    float agc_target = 0.75f;
    float agc_quiet = 0.02f;
    float agc_rate = 0.02f;
    float agc_delay = 0.50f;
};

struct PgState {
    // Tags last read from an MP3 file (le_tags).
    QString tag_title;
    QString tag_artist;
    QString tag_composer;
    QString tag_comment;
    QString tag_album;
    QString tag_track;
    QString tag_year;

    int cart_sel = 1;     // target cart (1..24) for the next added file
    int cart_canal1 = 1;  // cart held by channel 1
    int cart_canal2 = 1;  // cart held by channel 2
    int jingle_ativo = 0; // jingle (1..18) playing on channel 3; 0 none
    int bass_erro = 0;    // audio error code of the last failed stream opening

    QString arquivo_cue;    // file handed to the cue window
    QString arquivo_canal3; // jingle playing on channel 3
    QString arquivo_video;  // video or picture handed to the video window
    VideoState estado_video = VideoState::None;

    HSTREAM stream1 = 0;
    HSTREAM stream2 = 0;
    HSTREAM stream3 = 0;
    HSTREAM stream_cue = 0;
    HSTREAM stream_probe = 0;
    HSTREAM stream_hc = 0; // time announcement

    // Lengths in ms.
    int dur1 = 0;
    int dur2 = 0;
    int dur3 = 0;
    int dur_cue = 0;
    int dur_probe = 0;

    bool libera_inicio = false; // start gate

    // Output screen.
    bool tela_cheia = false;
    int tela_left = 0;
    int tela_top = 0;
    int tela_width = 0;
    int tela_height = 0;
};

struct Pgglobal : PgSettings, PgState {
};
