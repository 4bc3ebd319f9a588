/*
 * Builds the TFileListData of a listed file, a folder or the parent entry, and turns the stored
 * fields back into the cell texts of the Duration, Size and Date columns. Entries store the size
 * in kB, the date as sortable text and the kind as imgidx, and the text functions read only those
 * fields.
 */
#include "browser/FileListEntries.h"

namespace browser
{

namespace fileentries
{

qint32 kindOf(const QString &ext)
{
    // Pictures are listed under video too; the picture test comes first.
    using namespace mediakinds;
    if (inList(ext, QString::fromLatin1(kAudioExtensions)))
        return TFileListData::Audio;
    if (inList(ext, QString::fromLatin1(kPictureExtensions)))
        return TFileListData::Picture;
    if (inList(ext, QString::fromLatin1(kVideoExtensions)))
        return TFileListData::Video;
    return TFileListData::OtherFile;
}

QString dataModText(const QDateTime &lastWrite)
{
    return lastWrite.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

TFileListData fileEntry(const QString &dir, const QString &name, const QString &ext, qint64 bytes,
                        const QDateTime &lastWrite)
{
    TFileListData d;
    d.tipo = TFileListData::TipoFile;
    d.nome_sempath = name;
    d.ext = ext;
    // Zero means not read yet: durationText shows nothing for it.
    d.duration = 0;
    // Bytes are divided by 1000 and truncated: 1999 bytes give 1 kB, 999 give 0, which sizeText
    // leaves empty; a negative count becomes -1, shown as "invalid".
    d.size = bytes < 0 ? -1 : bytes / 1000;
    d.dir = dir;
    d.data_mod = dataModText(lastWrite);
    d.imgidx = kindOf(ext);
    return d;
}

TFileListData folderEntry(const QString &dir, const QString &name)
{
    TFileListData d;
    d.tipo = TFileListData::TipoFolder;
    d.nome_sempath = name;
    // "dir" is shorter than 19 characters, so dateText shows it unchanged.
    d.data_mod = QStringLiteral("dir");
    d.dir = dir;
    d.imgidx = TFileListData::Folder;
    return d;
}

TFileListData parentEntry(const QString &dir)
{
    TFileListData d = folderEntry(dir, QStringLiteral(".."));
    // The parent entry shows a blank date rather than "dir".
    d.data_mod = QStringLiteral(" ");
    d.imgidx = TFileListData::Parent;
    return d;
}

QString ms_para_texto(qint64 duration)
{
    // Duration is in microseconds: 3723456789 gives s = 3723, ms = 456 and h = 1, so
    // "01:02:03.456"; under an hour, the hours are dropped.
    const qint64 s = duration / 1000000;
    const qint64 r = duration % 1000000;
    const qint64 ms = r * 1000 / 1000000;
    const qint64 h = s / 60 / 60;
    if (h > 0)
        return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", h, (s / 60) % 60, s % 60, ms);
    return QString::asprintf("%.2lld:%.2lld.%.3lld", (s / 60) % 60, s % 60, ms);
}

QString durationText(const TFileListData &d)
{
    if (d.duration > 0)
        return ms_para_texto(d.duration);
    if (d.duration < 0)
        return QStringLiteral("invalid");
    return {};
}

QString sizeText(const TFileListData &d, const QString &pictureSize)
{
    // Checked before the kind, so an unknown size shows "invalid" in any kind.
    if (d.size == -1)
        return QStringLiteral("invalid");
    // Only pictures, audio and video show a size; every other kind gets an empty cell.
    switch (d.imgidx) {
    case TFileListData::Picture:
        if (!pictureSize.isEmpty())
            return pictureSize;
        return d.size > 0 ? QString::number(d.size) : QString();
    case TFileListData::Audio:
    case TFileListData::Video:
        return d.size == 0 ? QString() : QString::number(d.size);
    default:
        return {};
    }
}

QString dateText(const TFileListData &d)
{
    // "yyyy/MM/dd hh:mm:ss" is shown day first; anything else ("dir", " ") as it is.
    const QString &t = d.data_mod;
    if (t.size() != 19)
        return t;
    // "yyyy/MM/dd hh:mm:ss" becomes "dd/MM/yyyy hh:mm:ss": mid(4, 3) is "/MM", and mid(10) keeps
    // the space and the time.
    return t.mid(8, 2) + t.mid(4, 3) + QLatin1Char('/') + t.left(4) + t.mid(10);
}

} // namespace fileentries

} // namespace browser
