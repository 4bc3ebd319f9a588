#pragma once
// The file kinds the program knows by extension: what the browser lists, and which carts are
// audio, video or pictures. One table for the browser, the channels and the settings.
#include <QString>

namespace mediakinds {

// ".ext;" lists: an extension is listed when ext + ";" occurs in the list.
inline constexpr const char *kListedExtensions =
    ".rot;.mp3;.wma;.wav;.ogg;.aac;.m4a;.flac;.ac3;.aif;.aiff;.mp1;.mp2;.mpa;.ram;.wv;.3gp;.asf;.avi;.avm;"
    ".avs;.flv;.mkv;.mov;.mp4;.mpeg;.mpg;.nsv;.ogm;.rm;.rmvb;.tp;.ts;.vob;.wmv;.mts;.bmp;.gif;.jpeg;.jpg;"
    ".png;.opus;";
inline constexpr const char *kAudioExtensions =
    ".mp3;.wma;.wav;.ogg;.aac;.m4a;.flac;.ac3;.aif;.aiff;.mp1;.mp2;.mpa;.ram;.wv;.opus;";
inline constexpr const char *kVideoExtensions =
    ".3gp;.asf;.avi;.avm;.avs;.flv;.mkv;.mov;.mp4;.mpeg;.mpg;.nsv;.ogm;.rm;.rmvb;.tp;.ts;.vob;.wmv;.mts;"
    ".bmp;.gif;.jpeg;.jpg;.png;";
inline constexpr const char *kPictureExtensions = ".bmp;.gif;.jpeg;.jpg;.png;";

// True when the lower-case extension (with its dot) is in the ".ext;" list.
bool inList(const QString &ext, const QString &list);
// Extension from the last "." on, lower case; empty when the name has none.
QString extensionOf(const QString &name);
} // namespace mediakinds
