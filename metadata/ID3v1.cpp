/*
 * Reads, writes and removes the 128-byte tag at the end of a file. A read keeps the raw block in
 * FRead and decodes the fixed-width fields from Windows-1252. BuildTagBlock reuses those raw bytes
 * for fields left unchanged and encodes the others as Latin-1. SaveToFile overwrites or appends
 * that block through the TagFileSystem given at construction, or the system's when none was given.
 * Each read starts with ResetData, so fields from an earlier file never remain when the new one
 * has no tag.
 */
#include "ID3v1.h"

#include "TagFile.h"
#include "TagText.h"
#include "platform/TextCodec.h"

#include <QFile>

namespace metadata
{

namespace
{

// ID3v1 genres 0-79 and the widely used extension 80-147, spelled as taggers have always shown them.
const char *const kGenres[TID3v1::kGenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock",
    // 80
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
    "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue",
    "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop"};

// Text of a fixed-width field: it ends at its first zero byte; trailing blanks go.
QString fieldText(const char *p, int n)
{
    // The first zero byte bounds the decoded bytes; with none, all n count. For example, "Hi", a
    // zero and "x" with n 4 give "Hi".
    const qsizetype end = QByteArrayView(p, n).indexOf('\0');
    return trimRight(platform::fromWindows1252(QByteArray(p, end < 0 ? n : end)));
}

QString fitted(const QString &value, int width)
{
    // Cuts to the width first and trims afterwards: "2001 AD" at width 4 becomes "2001", and "199
    // 9" becomes "199".
    return trimRight(value.left(width));
}

bool ReadTagBlock(const QString &FileName, char *block)
{
    TagFile f;
    // A file shorter than 128 bytes cannot hold a tag, and this reports a failure rather than "no
    // tag".
    if (!f.open(FileName) || f.size() < TID3v1::kTagSize)
        return false;
    return f.readAt(f.size() - TID3v1::kTagSize, block, TID3v1::kTagSize) == TID3v1::kTagSize;
}

bool TruncateTag(TagFileSystem &fs, const QString &FileName)
{
    WritableFile f(fs, QFile::encodeName(FileName));
    if (f.fd() < 0 || f.size() < TID3v1::kTagSize)
        return false;
    // Removing the tag means cutting off the file's last 128 bytes; the caller has already checked
    // that they begin with "TAG".
    return fs.truncate(f.fd(), f.size() - TID3v1::kTagSize);
}

quint8 TagVersionOf(const char *block)
{
    const char b125 = block[125], b126 = block[126];
    // ID3v1.1 is recognised by byte 125 being zero with a nonzero byte 126, or a blank with a
    // non-blank byte 126; anything else is version 1 with a 30-byte comment.
    if ((b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' '))
        return 2;
    return 1;
}

} // namespace

TID3v1::TID3v1(TagFileSystem *fs) : Ffs(fs)
{
    ResetData();
}

TagFileSystem &TID3v1::fs() const
{
    return Ffs ? *Ffs : TagFileSystem::system();
}

void TID3v1::ResetData()
{
    FExists = false;
    FVersionID = 1;
    FRead.clear();
    FTitle.clear();
    FArtist.clear();
    FAlbum.clear();
    FYear.clear();
    FComment.clear();
    FTrack = 0;
    FGenreID = 255;
}

bool TID3v1::ReadFromFile(const QString &FileName)
{
    ResetData();
    char block[kTagSize];
    if (!ReadTagBlock(FileName, block))
        return false;
    // Without the "TAG" marker the read still succeeds but Exists() stays false, so callers can
    // tell "no tag" from "cannot read".
    if (std::memcmp(block, "TAG", 3) != 0)
        return true;
    FExists = true;
    FRead = QByteArray(block, kTagSize);
    FVersionID = TagVersionOf(block);
    FTitle = fieldText(block + 3, 30);
    FArtist = fieldText(block + 33, 30);
    FAlbum = fieldText(block + 63, 30);
    FYear = fieldText(block + 93, 4);
    if (FVersionID == 1) {
        FComment = fieldText(block + 97, 30);
    } else {
        // In version 2 the comment has 28 bytes, because bytes 125 and 126 hold the zero and the
        // track number.
        FComment = fieldText(block + 97, 28);
        FTrack = quint8(block[126]);
    }
    FGenreID = quint8(block[127]);
    return true;
}

bool TID3v1::RemoveFromFile(const QString &FileName)
{
    char block[kTagSize];
    if (!ReadTagBlock(FileName, block))
        return false;
    if (std::memcmp(block, "TAG", 3) != 0)
        return true;
    // A file without a tag is left untouched and counts as a success.
    return TruncateTag(fs(), FileName);
}

QByteArray TID3v1::BuildTagBlock() const
{
    QByteArray block(kTagSize, '\0');
    auto put = [this, &block](int at, const QString &text, int width) {
        // A field as read keeps its bytes (up to its zero); other readers take new text as
        // Latin-1, so what Latin-1 cannot hold becomes "?".
        const int readWidth = at == 97 && FVersionID == 2 ? 28 : width;
        QByteArray bytes;
        // Raw bytes are reused only when the text equals the decoded field, so characters that
        // Latin-1 would turn into "?" survive a save that left that field alone.
        if (FRead.size() == kTagSize && text == fieldText(FRead.constData() + at, readWidth)) {
            bytes = FRead.mid(at, readWidth);
            const qsizetype zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
        } else {
            bytes = toLatin1OrQuestion(text).left(width);
        }
        // At most the field width is copied; the block starts zero-filled, so shorter text is
        // followed by zeros.
        std::memcpy(block.data() + at, bytes.constData(), size_t(bytes.size()));
    };
    std::memcpy(block.data(), "TAG", 3);
    put(3, FTitle, 30);
    put(33, FArtist, 30);
    put(63, FAlbum, 30);
    put(93, FYear, 4);
    put(97, FComment, 30);
    // A nonzero track makes the block version 1.1, with a zero at 125 and the track at 126; with
    // track 0 those bytes keep whatever the comment put there.
    if (FTrack != 0) {
        block[125] = 0;
        block[126] = char(FTrack);
    }
    block[127] = char(FGenreID);
    return block;
}

bool TID3v1::SaveToFile(const QString &FileName)
{
    const QByteArray block = BuildTagBlock();
    char old[kTagSize];
    // Reading the old block first decides between overwriting in place and appending; a file under
    // 128 bytes fails here before anything is written.
    if (!ReadTagBlock(FileName, old))
        return false;
    // The old tag's 128 bytes are overwritten in place; a file without one gets the tag appended,
    // and a failed append is cut back so the file keeps its old length.
    const bool hasTag = std::memcmp(old, "TAG", 3) == 0;
    WritableFile f(fs(), QFile::encodeName(FileName));
    if (f.fd() < 0 || f.size() < kTagSize)
        return false;
    const qint64 at = hasTag ? f.size() - kTagSize : f.size();
    if (!writeAllAt(fs(), f.fd(), block.constData(), kTagSize, at)) {
        if (!hasTag)
            fs().truncate(f.fd(), at);
        return false;
    }
    // A save reports success only once the descriptor has also been synced to storage.
    return fs().sync(f.fd());
}

QString TID3v1::Genre() const
{
    return GenreName(FGenreID);
}

QString TID3v1::GenreName(int id)
{
    // The reset value 255 lies outside the table, so it has no name.
    if (id < 0 || id >= kGenreCount)
        return {};
    return QString::fromLatin1(kGenres[id]);
}

void TID3v1::setTitle(const QString &value)
{
    FTitle = fitted(value, 30);
}
void TID3v1::setArtist(const QString &value)
{
    FArtist = fitted(value, 30);
}
void TID3v1::setAlbum(const QString &value)
{
    FAlbum = fitted(value, 30);
}
void TID3v1::setYear(const QString &value)
{
    FYear = fitted(value, 4);
}
void TID3v1::setComment(const QString &value)
{
    FComment = fitted(value, 30);
}

} // namespace metadata
