#include "ID3v2.h"

#include "ID3v2Writer.h"
#include "TagFile.h"
#include "TagText.h"
#include "platform/TextCodec.h"

namespace metadata {

namespace {

constexpr int kSlots = 16;
constexpr qint64 kSlotData = 500;

// Frame identifiers of the slots: versions 2.3/2.4, then version 2.2.
const char *const kIdV23[kSlots] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM",
                                    "TENC", "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
const char *const kIdV22[kSlots] = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM",
                                    "TEN", "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT"};

bool HasDescription(const QByteArray &comment)
{
    if (comment.size() < 5)
        return false;
    const char enc = comment.at(0);
    const qsizetype t = findTerminator(comment, 4, enc);
    // A UTF-16 description may be a lone byte-order mark: empty all the same.
    return !DecodeFrameText(QByteArray(1, enc) + comment.mid(4, t < 0 ? -1 : t - 4)).isEmpty();
}

void StoreFrame(TagInfo &info, const ID3v2Frame &frame, int version)
{
    if (frame.compressed || frame.encrypted || frame.data.isEmpty() || quint8(frame.data.at(0)) > 3)
        return;
    const char *const *ids = version == 2 ? kIdV22 : kIdV23;
    for (int i = 0; i < kSlots; ++i) {
        if (frame.id == ids[i]) {
            // Programs keep private data in comments with a description of their own; the
            // comment proper has none, and such a frame never replaces it.
            if (i == 6 && !info.Frame[i].isEmpty() && HasDescription(frame.data))
                continue;
            // The slot keeps the first 500 bytes and zero padding, as the reader always has.
            QByteArray slot = frame.data.left(kSlotData);
            slot.append(QByteArray(kSlotData - slot.size(), '\0'));
            info.Frame[i] = slot;
        }
    }
}

// Drops the description (and the language) in front of the text of a comment or link frame.
QString StripDescription(const QByteArray &data, bool withLanguage)
{
    if (data.isEmpty())
        return {};
    const char enc = data.at(0);
    QByteArray rest = data.mid(withLanguage ? 4 : 1);
    const qsizetype t = findTerminator(rest, 0, enc);
    if (t >= 0)
        rest.remove(0, t + terminatorSize(enc));
    return DecodeFrameText(QByteArray(1, enc) + rest);
}

quint16 ParseTrack(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    bool ok = false;
    const int n = (slash >= 0 ? text.left(slash) : text).toInt(&ok, 10);
    return ok ? quint16(n) : 0;
}

QString ParseYear(const TagInfo &info)
{
    const QString year = DecodeFrameText(info.Frame[4]);
    return year.isEmpty() ? DecodeFrameText(info.Frame[12]).left(4) : year;
}

QString ParseGenre(const QString &text)
{
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    return close >= 0 ? text.mid(close + 1) : text;
}

}  // namespace

TID3v2::TID3v2(TagFileSystem *fs) : Ffs(fs) { ResetData(); }

TagFileSystem &TID3v2::fs() const { return Ffs ? *Ffs : TagFileSystem::system(); }

void TID3v2::ResetData()
{
    FExists = false;
    FVersionID = 0;
    FSize = 0;
    FTrack = 0;
    for (QString *s : {&FTitle, &FArtist, &FAlbum, &FTrackString, &FYear, &FGenre, &FComment, &FComposer,
                       &FEncoder, &FCopyright, &FLanguage, &FLink})
        s->clear();
}

bool TID3v2::ReadFromFile(const QString &FileName)
{
    ResetData();
    TagFile file;
    TagInfo info;
    if (!file.open(FileName) || !ReadTagHeader(file, info))
        return false;
    if (!info.hasID3())
        return true;
    FExists = true;
    FVersionID = info.Version;
    FSize = TagSizeOf(info);
    if (info.Version < 2 || info.Version > 4 || FSize == 0)
        return true;

    // A read error ends the walk quietly; the frames seen so far count.
    walkFrames(file, info, FSize, kSlotData,
               [&info](const ID3v2Frame &f) { StoreFrame(info, f, info.Version); });

    auto text = [&info](int slot) { return DecodeFrameText(info.Frame[slot - 1]); };
    FTitle = text(1);
    if (FTitle.isEmpty())
        FTitle = text(15);
    FArtist = text(2);
    if (FArtist.isEmpty())
        FArtist = text(14);
    FAlbum = text(3);
    if (FAlbum.isEmpty())
        FAlbum = text(16);
    FTrackString = text(4);
    FTrack = ParseTrack(FTrackString);
    FYear = ParseYear(info);
    FGenre = ParseGenre(text(6));
    FComment = StripDescription(info.Frame[6], true);
    FLink = StripDescription(info.Frame[11], false);
    FComposer = text(8);
    FEncoder = text(9);
    FCopyright = text(10);
    FLanguage = text(11);
    return true;
}

void TID3v2::fillSlots(TagInfo &info) const
{
    auto put = [&info](int slot, const QString &value) {
        if (!value.isEmpty())
            info.Frame[slot - 1] = encodeFrameText(value);
    };
    put(1, FTitle);
    put(2, FArtist);
    put(3, FAlbum);
    if (FTrack != 0)
        put(4, QString::number(FTrack));
    put(5, FYear);
    put(6, FGenre);
    if (!FComment.isEmpty())
        info.Frame[6] = encodeFrameStrings(QStringLiteral("eng"), {QString(), FComment});
    put(8, FComposer);
    put(9, FEncoder);
    put(10, FCopyright);
    put(11, FLanguage);
    // A link is always Windows-1252 text after an empty description.
    if (!FLink.isEmpty())
        info.Frame[11] = QByteArray(2, '\0') + platform::toWindows1252(FLink);
}

bool TID3v2::SaveToFile(const QString &FileName)
{
    TagInfo info;
    fillSlots(info);
    return ID3v2Writer(fs()).WriteTag(FileName, info, kIdV23);
}

bool TID3v2::RemoveFromFile(const QString &FileName) { return ID3v2Writer(fs()).RewriteWithoutTag(FileName); }

void TID3v2::setTitle(const QString &value) { FTitle = trimBoth(value); }
void TID3v2::setArtist(const QString &value) { FArtist = trimBoth(value); }
void TID3v2::setAlbum(const QString &value) { FAlbum = trimBoth(value); }
void TID3v2::setYear(const QString &value) { FYear = trimBoth(value); }
void TID3v2::setGenre(const QString &value) { FGenre = trimBoth(value); }
void TID3v2::setComment(const QString &value) { FComment = trimBoth(value); }
void TID3v2::setComposer(const QString &value) { FComposer = trimBoth(value); }
void TID3v2::setEncoder(const QString &value) { FEncoder = trimBoth(value); }
void TID3v2::setCopyright(const QString &value) { FCopyright = trimBoth(value); }
void TID3v2::setLanguage(const QString &value) { FLanguage = trimBoth(value); }
void TID3v2::setLink(const QString &value) { FLink = trimBoth(value); }

}  // namespace metadata
