/*
 * Turns an ID3v2 tag into text fields and writes edits back. A read parses the header and collects
 * frames through walkFrames, with data capped at 500 bytes. It maps those frames into sixteen
 * fixed slots of TagInfo, decodes each field with fallbacks between slots, and records the decoded
 * values in FRead. A save compares each field with FRead and hands only the changed ones, as
 * version 2.3 frames, to ID3v2Writer. A field cleared to empty is flagged as changed with no
 * frame.
 */
#include "ID3v2.h"

#include "ID3v1.h"
#include "ID3v2Writer.h"
#include "TagFile.h"
#include "TagText.h"

namespace metadata
{

namespace
{

// Slot i is position i in both identifier tables; ReadFromFile reads slot n through info.Frame[n -
// 1].
constexpr int kSlots = 16;
constexpr qint64 kSlotData = 500;

// Frame identifiers of the slots: versions 2.3/2.4, then version 2.2.
const char *const kIdV23[kSlots] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM",
                                    "TENC", "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
const char *const kIdV22[kSlots] = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM",
                                    "TEN", "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT"};

// Fills the slots from the frames read: the last frame of each identifier, and of the comments
// the one the writer would replace.
void StoreFrames(TagInfo &info, const QVector<ID3v2Frame> &frames, int version)
{
    // Version 2 tags use the three-letter identifiers; every other version uses the four-letter
    // table.
    const char *const *ids = version == 2 ? kIdV22 : kIdV23;
    const qsizetype comment = shownComment(frames, version);
    for (qsizetype n = 0; n < frames.size(); ++n) {
        const ID3v2Frame &frame = frames[n];
        if (!isReadableText(frame))
            continue;
        for (int i = 0; i < kSlots; ++i) {
            // Slot 6 is the comment slot, filled only by the frame shownComment picks. Every other
            // slot ends up with the last matching readable frame, because later frames overwrite
            // earlier ones.
            if (frame.id != ids[i] || (i == 6 && n != comment))
                continue;
            // The slot keeps the first 500 bytes and zero padding, as the reader always has.
            QByteArray slot = frame.data.left(kSlotData);
            // A 12-byte frame, for example, becomes its 12 bytes followed by 488 zeros.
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
    // A comment frame holds an encoding byte, three language bytes, a description, a terminator
    // and then the text; a link frame has no language bytes.
    QByteArray rest = data.mid(withLanguage ? 4 : 1);
    const qsizetype t = findTerminator(rest, 0, enc);
    // When no terminator is found, the whole remainder is taken as the text.
    if (t >= 0)
        rest.remove(0, t + terminatorSize(enc));
    // The encoding byte is put back in front so DecodeFrameText decodes the remaining text with
    // it.
    return DecodeFrameText(QByteArray(1, enc) + rest);
}

quint16 ParseTrack(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    bool ok = false;
    // "7/12" gives 7, and text that is not a number gives 0.
    const int n = (slash >= 0 ? text.left(slash) : text).toInt(&ok, 10);
    return ok ? quint16(n) : 0;
}

QString ParseYear(const TagInfo &info)
{
    const QString year = DecodeFrameText(info.Frame[4]);
    // When the year frame is empty, this falls back to the first four characters of slot 13, so
    // "2004-05-01" gives "2004".
    return year.isEmpty() ? DecodeFrameText(info.Frame[12]).left(4) : year;
}

// "(17)", "(17)Rock", "17", "((text", "Relaxation..? :)": the text where there is one, else
// the name of the first genre number.
QString ParseGenre(const QString &text)
{
    QString rest = text, named;
    bool ok = false;
    const int number = text.toInt(&ok);
    // A bare number stands for its genre name; a number without a name, such as "200", is kept as
    // the text.
    if (ok)
        return TID3v1::GenreName(number).isEmpty() ? text : TID3v1::GenreName(number);
    // Each pass consumes one parenthesised reference; a leading "((" marks literal text and stops
    // the loop.
    while (rest.startsWith(QLatin1Char('(')) && !rest.startsWith(QLatin1String("(("))) {
        const qsizetype close = rest.indexOf(QLatin1Char(')'));
        if (close < 0)
            break;
        const QString ref = rest.mid(1, close - 1);
        const int n = ref.toInt(&ok);
        // Only the first recognised reference sets the name; later ones are consumed but ignored.
        // An unknown non-numeric reference stops the loop and stays in the text. For example,
        // "(17)Rock" returns "Rock", and "(17)" alone returns the name of genre 17.
        if (ok && named.isEmpty())
            named = TID3v1::GenreName(n);
        else if (ref == QLatin1String("RX") && named.isEmpty())
            named = QStringLiteral("Remix");
        else if (ref == QLatin1String("CR") && named.isEmpty())
            named = QStringLiteral("Cover");
        else if (!ok && ref != QLatin1String("RX") && ref != QLatin1String("CR"))
            break;
        rest = rest.mid(close + 1);
    }
    if (rest.startsWith(QLatin1String("((")))
        rest.remove(0, 1);
    return rest.isEmpty() ? named : rest;
}

} // namespace

TID3v2::TID3v2(TagFileSystem *fs) : Ffs(fs)
{
    ResetData();
}

TagFileSystem &TID3v2::fs() const
{
    return Ffs ? *Ffs : TagFileSystem::system();
}

void TID3v2::ResetData()
{
    FExists = false;
    FVersionID = 0;
    FSize = 0;
    FTrack = 0;
    for (QString *s : {&FTitle, &FArtist, &FAlbum, &FTrackString, &FYear, &FGenre, &FComment, &FComposer,
                       &FEncoder, &FCopyright, &FLanguage, &FLink})
        s->clear();
    FRead = {};
}

bool TID3v2::ReadFromFile(const QString &FileName)
{
    ResetData();
    TagFile file;
    TagInfo info;
    // Failing to open the file or to read its 10 header bytes is a failure; a header without the
    // "ID3" marker succeeds with Exists() false.
    if (!file.open(FileName) || !ReadTagHeader(file, info))
        return false;
    if (!info.hasID3())
        return true;
    FExists = true;
    FVersionID = info.Version;
    FSize = TagSizeOf(info);
    // An unsupported version, or a size running past the file's end (TagSizeOf gives 0), still
    // counts as a tag but leaves every field empty.
    if (info.Version < 2 || info.Version > 4 || FSize == 0)
        return true;

    // A read error ends the walk quietly; the frames seen so far count.
    QVector<ID3v2Frame> frames;
    walkFrames(file, info, FSize, kSlotData, [&frames](const ID3v2Frame &f) { frames.append(f); });
    StoreFrames(info, frames, info.Version);

    auto text = [&info](int slot) { return DecodeFrameText(info.Frame[slot - 1]); };
    FTitle = text(1);
    // Empty primary frames fall back to slots 15, 14 and 16 for the title, the artist and the
    // album.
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
    // Taken after decoding and before any setter runs, so SaveToFile writes only the fields the
    // caller has changed since.
    FRead = {FTitle,    FArtist,  FAlbum,     FYear,     FGenre, FComment,
             FComposer, FEncoder, FCopyright, FLanguage, FLink,  FTrack};
    return true;
}

bool TID3v2::SaveToFile(const QString &FileName)
{
    // Only what changed since the read is written; every other frame goes over as it was.
    TagEdit edit;
    auto text = [&edit](quint32 field, const char *id, const QString &now, const QString &was) {
        // A value equal to the one read sets no bit and adds no frame; a value cleared to empty
        // sets the bit without adding a frame.
        if (now == was)
            return;
        edit.changed |= field;
        if (!now.isEmpty())
            edit.frames.append({QByteArray(id), encodeFrameText(now)});
    };
    text(TagEdit::Title, "TIT2", FTitle, FRead.title);
    text(TagEdit::Artist, "TPE1", FArtist, FRead.artist);
    text(TagEdit::Album, "TALB", FAlbum, FRead.album);
    if (FTrack != FRead.track) {
        // The total of "7/12" stays with a new number.
        const qsizetype slash = FTrackString.indexOf(QLatin1Char('/'));
        // With track text "7/12" and a new track 8, the frame becomes "8/12"; setting track 0
        // flags a change without a frame.
        const QString total = slash >= 0 ? FTrackString.mid(slash) : QString();
        edit.changed |= TagEdit::Track;
        if (FTrack != 0)
            edit.frames.append({"TRCK", encodeFrameText(QString::number(FTrack) + total)});
    }
    text(TagEdit::Year, "TYER", FYear, FRead.year);
    text(TagEdit::Genre, "TCON", FGenre, FRead.genre);
    if (FComment != FRead.comment) {
        edit.changed |= TagEdit::Comment;
        if (!FComment.isEmpty())
            edit.frames.append({"COMM", encodeFrameStrings(QStringLiteral("eng"), {QString(), FComment})});
    }
    text(TagEdit::Composer, "TCOM", FComposer, FRead.composer);
    text(TagEdit::Encoder, "TENC", FEncoder, FRead.encoder);
    text(TagEdit::Copyright, "TCOP", FCopyright, FRead.copyright);
    text(TagEdit::Language, "TLAN", FLanguage, FRead.language);
    if (FLink != FRead.link) {
        edit.changed |= TagEdit::Link;
        // A link is Latin-1 text after an empty description.
        if (!FLink.isEmpty())
            edit.frames.append({"WXXX", QByteArray(2, '\0') + toLatin1OrQuestion(FLink)});
    }
    // The writer uses the same TagFileSystem this object was given, or the system's one.
    return ID3v2Writer(fs()).WriteTag(FileName, edit);
}

bool TID3v2::RemoveFromFile(const QString &FileName)
{
    return ID3v2Writer(fs()).RewriteWithoutTag(FileName);
}

void TID3v2::setTitle(const QString &value)
{
    FTitle = trimBoth(value);
}
void TID3v2::setArtist(const QString &value)
{
    FArtist = trimBoth(value);
}
void TID3v2::setAlbum(const QString &value)
{
    FAlbum = trimBoth(value);
}
void TID3v2::setYear(const QString &value)
{
    FYear = trimBoth(value);
}
void TID3v2::setGenre(const QString &value)
{
    FGenre = trimBoth(value);
}
void TID3v2::setComment(const QString &value)
{
    FComment = trimBoth(value);
}
void TID3v2::setComposer(const QString &value)
{
    FComposer = trimBoth(value);
}
void TID3v2::setEncoder(const QString &value)
{
    FEncoder = trimBoth(value);
}
void TID3v2::setCopyright(const QString &value)
{
    FCopyright = trimBoth(value);
}
void TID3v2::setLanguage(const QString &value)
{
    FLanguage = trimBoth(value);
}
void TID3v2::setLink(const QString &value)
{
    FLink = trimBoth(value);
}

} // namespace metadata
