#include "ID3v2Writer.h"

#include "ID3v2.h"
#include "TagFile.h"
#include "TagText.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metadata {

namespace {

constexpr int kWrittenSlots = 12;  // slots 13-16 are read but never written
constexpr int kYearSlot = 4;
constexpr int kRecordingTimeSlot = 12;  // the year's second choice

// The file a save writes: symbolic links resolved, so the link itself stays a link.
QByteArray targetPath(const QString &FileName)
{
    const QString canonical = QFileInfo(FileName).canonicalFilePath();
    return canonical.isEmpty() ? QByteArray() : QFile::encodeName(canonical);
}

// True when the stored tag size lands where audio, padding, another tag or the file's end
// begins; any other byte means the size is corrupt and the space can't be reused.
bool followsCleanly(TagFile &file, qint64 at)
{
    if (at == file.size())
        return true;
    uchar b[3] = {0, 0, 0};
    const qint64 n = file.readAt(at, reinterpret_cast<char *>(b), 3);
    if (n <= 0)
        return false;
    if (b[0] == 0)
        return true;
    if (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)
        return true;
    return n == 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3';
}

// Description of a comment (with language) or link frame, and the comment's language.
QString descriptionOf(const QByteArray &data, bool withLanguage, QByteArray *language)
{
    if (data.isEmpty())
        return {};
    const char enc = data.at(0);
    const int skip = withLanguage ? 4 : 1;
    if (language)
        *language = data.mid(1, 3);
    const qsizetype t = findTerminator(data, skip, enc);
    return DecodeFrameText(QByteArray(1, enc) + data.mid(skip, t < 0 ? -1 : t - skip));
}

bool readable(const ID3v2Frame &f)
{
    return !f.compressed && !f.encrypted && !f.data.isEmpty() && quint8(f.data.at(0)) <= 3;
}

// Frames of the old tag in version 2.3 framing, without those the new tag replaces: the slots
// it writes, of comments and links the one the reader showed and those with the new frame's
// own description, and a recording time whose year is not the year written (other tools show
// it before the year frame, so an edited or cleared year would seem not to have been saved).
bool keptFrames(TagFile &file, const TagInfo &info, qint64 tagSize, const char *const *slotIds,
                QByteArray &kept)
{
    QVector<ID3v2Frame> frames;
    if (!walkFrames(file, info, tagSize, -1, [&frames](const ID3v2Frame &f) { frames.append(f); }))
        return false;
    const int version = info.Version;
    auto idOf = [version](const ID3v2Frame &f) { return version == 2 ? v23IdOf(f.id) : f.id; };
    const QString year = DecodeFrameText(info.Frame[kYearSlot]);
    qsizetype shownComment = -1, shownLink = -1;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!readable(frames[i]))
            continue;
        const QByteArray id = idOf(frames[i]);
        if (id == "COMM")
            shownComment = i;
        else if (id == "WXXX")
            shownLink = i;
    }
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const ID3v2Frame &f = frames[i];
        const QByteArray id = idOf(f);
        bool replaced = false;
        if (id == "COMM") {
            QByteArray lang;
            replaced = i == shownComment ||
                       (readable(f) && descriptionOf(f.data, true, &lang).isEmpty() && lang == "eng");
        } else if (id == "WXXX") {
            replaced = i == shownLink || (readable(f) && descriptionOf(f.data, false, nullptr).isEmpty());
        } else if (id == slotIds[kRecordingTimeSlot]) {
            replaced = !readable(f) || DecodeFrameText(f.data).left(4) != year;
        } else {
            for (int s = 0; s < kWrittenSlots && !replaced; ++s)
                replaced = id == slotIds[s];
        }
        if (replaced || !f.complete)
            continue;
        kept += frameAsV23(f, version);
    }
    return true;
}

// Decides where the new tag goes and how much padding it gets, and returns its 10-byte header;
// empty when the tag would be too large for the size field. a: header and frames in bytes.
QByteArray BuildTagHeader(TagInfo &info, qint64 a, bool oldSizeTrusted)
{
    const qint64 oldSize = info.hasID3() ? TagSizeOf(info) : 0;
    // The program's own frames aim at 4096 bytes; carried-over frames that need more get room
    // to spare so that the next save fits in place again.
    const qint64 target = a <= TID3v2::kTagBudget ? TID3v2::kTagBudget : (a + 2048 + 4095) / 4096 * 4096;
    info.NeedRewrite = !info.hasID3() || oldSize < a || oldSize > target || !oldSizeTrusted;
    info.PaddingSize = info.NeedRewrite ? target - a : oldSize - a;
    const qint64 total = a + qMax<qint64>(0, info.PaddingSize);
    if (total - 10 >= (qint64(1) << 28))
        return {};
    const quint32 s = quint32(total - 10);
    QByteArray header("ID3\x03\x00\x00", 6);
    header.append(char((s >> 21) & 0x7F)).append(char((s >> 14) & 0x7F)).append(char((s >> 7) & 0x7F)).append(char(s & 0x7F));
    return header;
}

}  // namespace

bool ID3v2Writer::WriteTag(const QString &FileName, TagInfo &info, const char *const *slotIds)
{
    const QByteArray path = targetPath(FileName);
    TagFile file;
    if (path.isEmpty() || !file.open(QFile::decodeName(path)))
        return false;
    ReadTagHeader(file, info);  // a file without a readable header simply has no old tag
    info.FileSize = file.size();
    const bool hasTag = info.hasID3();
    const qint64 oldSize = hasTag ? TagSizeOf(info) : 0;

    QByteArray kept;
    if (hasTag && oldSize > 0 && info.Version >= 2 && info.Version <= 4 &&
        !keptFrames(file, info, oldSize, slotIds, kept))
        return false;

    QByteArray frames;
    for (int i = 0; i < 16; ++i) {
        const QByteArray &slot = info.Frame[i];
        if (slot.isEmpty())
            continue;
        frames += slotIds[i];
        appendBe32(frames, quint32(slot.size()));
        frames.append(2, '\0');
        frames += slot;
    }

    const bool trusted = hasTag && oldSize > 0 && followsCleanly(file, oldSize);
    const QByteArray header = BuildTagHeader(info, 10 + kept.size() + frames.size(), trusted);
    if (header.isEmpty())
        return false;
    QByteArray tag = header;
    tag += kept;
    tag += frames;
    tag.append(QByteArray(qMax<qint64>(0, info.PaddingSize), '\0'));

    if (!info.NeedRewrite)
        return OverwriteTag(path, tag);
    // Without a trusted old size the whole old content follows the new tag.
    return RewriteWithTag(path, tag, trusted ? oldSize : 0);
}

bool ID3v2Writer::RewriteWithoutTag(const QString &FileName)
{
    const QByteArray path = targetPath(FileName);
    TagFile file;
    TagInfo info;
    if (path.isEmpty() || !file.open(QFile::decodeName(path)) || !ReadTagHeader(file, info) || !info.hasID3())
        return false;
    const qint64 size = TagSizeOf(info);
    if (size == 0 || !followsCleanly(file, size))
        return false;
    return RewriteWithTag(path, {}, size);
}

bool ID3v2Writer::OverwriteTag(const QByteArray &path, const QByteArray &tag)
{
    WritableFile f(fs_, path);
    if (f.fd() < 0 || f.size() < tag.size())
        return false;
    return writeAllAt(fs_, f.fd(), tag.constData(), tag.size(), 0) && fs_.sync(f.fd());
}

bool ID3v2Writer::RewriteWithTag(const QByteArray &path, const QByteArray &tag, qint64 audioStart)
{
    struct stat st;
    TagFile src;
    if (::stat(path.constData(), &st) != 0 || !src.open(QFile::decodeName(path)))
        return false;
    QByteArray temp;
    const int fd = fs_.createTemp(path, S_IRUSR | S_IWUSR, temp);
    if (fd < 0)
        return false;

    bool ok = writeAllAt(fs_, fd, tag.constData(), tag.size(), 0);
    qint64 out = tag.size();
    QByteArray block(qMin<qint64>(TID3v2::kCopyBlock, qMax<qint64>(1, src.size() - audioStart)), Qt::Uninitialized);
    for (qint64 in = audioStart; ok && in < src.size();) {
        const qint64 n = src.readAt(in, block.data(), qMin<qint64>(block.size(), src.size() - in));
        ok = n > 0 && writeAllAt(fs_, fd, block.constData(), n, out);
        in += n;
        out += n;
    }
    struct stat written;
    ok = ok && ::fstat(fd, &written) == 0 && written.st_size == out && out == tag.size() + src.size() - audioStart;
    ok = ok && fs_.sync(fd);
    fs_.close(fd);
    ok = ok && fs_.setMode(temp, st.st_mode & 07777) && fs_.rename(temp, path);
    if (!ok) {
        fs_.remove(temp);
        return false;
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace metadata
