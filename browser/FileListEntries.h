#pragma once
// Which files the browser lists, their kind, and the texts of the list's cells.
#include "browser/TFileListData.h"
#include "platform/MediaKinds.h"

#include <QDateTime>
#include <QString>

namespace browser
{

namespace fileentries
{

// imgidx of a listed file by its extension: audio 0, picture 2, video 1, else 3.
qint32 kindOf(const QString &ext);

// "yyyy/MM/dd hh:mm:ss" in local time, as stored in data_mod.
QString dataModText(const QDateTime &lastWrite);
// A file entry for a listed file; size in bytes (negative when unknown).
TFileListData fileEntry(const QString &dir, const QString &name, const QString &ext, qint64 bytes,
                        const QDateTime &lastWrite);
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

} // namespace browser
