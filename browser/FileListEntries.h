#pragma once
// Which files the browser lists, their kind, and the texts of the list's cells.
#include "cartplayer/TFileListData.h"

#include <QDateTime>
#include <QString>

namespace fileentries {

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
// imgidx of a listed file by its extension: audio 0, picture 2, video 1, else 3.
qint32 kindOf(const QString &ext, const QString &pictureList = QString::fromLatin1(kPictureExtensions));

// "yyyy/MM/dd hh:mm:ss" in local time, as stored in data_mod.
QString dataModText(const QDateTime &lastWrite);
// A file entry for a listed file; size in bytes (negative when unknown).
TFileListData fileEntry(const QString &dir, const QString &name, const QString &ext, qint64 bytes,
                        const QDateTime &lastWrite,
                        const QString &pictureList = QString::fromLatin1(kPictureExtensions));
TFileListData folderEntry(const QString &dir, const QString &name);
TFileListData parentEntry(const QString &dir);

// Duration in microseconds as "mm:ss.zzz", or "hh:mm:ss.zzz" from one hour on.
QString ms_para_texto(qint64 duration);
// Cell texts of the columns Duration, Size (kB) and Date Modified; pictureSize is the text
// "WxH" when known for a picture while durations are read, else empty.
QString durationText(const TFileListData &d);
QString sizeText(const TFileListData &d, const QString &pictureSize = {});
QString dateText(const TFileListData &d);

} // namespace fileentries
