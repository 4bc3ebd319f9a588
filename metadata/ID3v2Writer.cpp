#include "ID3v2Writer.h"

#include "ID3v1.h"
#include "ID3v2.h"
#include "MPEGaudio.h"
#include "TagFile.h"
#include "TagText.h"

#include "platform/TempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metadata
{

namespace
{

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

// Where the audio starts at or after `from`: the first MPEG frame header that another frame of
// the same stream follows (or the ID3v1 tag, or the file's end). -1 when none is found within
// kAudioSearch bytes.
constexpr qint64 kAudioSearch = 1 << 20;
qint64 findAudio(TagFile &file, qint64 from)
{
    const qint64 last = qMin(file.size() - 4, from + kAudioSearch);
    for (qint64 p = from; p <= last; ++p) {
        quint8 h[4];
        if (file.readAt(p, reinterpret_cast<char *>(h), 4) != 4)
            return -1;
        if (h[0] != 0xFF || !TMPEGaudio::HeaderIsValid(h))
            continue;
        const FrameData f = TMPEGaudio::UnpackHeader(h);
        const qint64 next = p + TMPEGaudio::FrameLengthOf(f);
        if (next <= p + 4)
            continue;
        if (next == file.size())
            return p;
        quint8 n[4] = {0, 0, 0, 0};
        if (file.readAt(next, reinterpret_cast<char *>(n), 4) < 3)
            continue;
        if (n[0] == 'T' && n[1] == 'A' && n[2] == 'G' && next + TID3v1::kTagSize == file.size())
            return p;
        // Same version, layer and sample rate.
        if (TMPEGaudio::HeaderIsValid(n) && (n[1] & 0xFE) == (h[1] & 0xFE) && (n[2] & 0x0C) == (h[2] & 0x0C))
            return p;
    }
    return -1;
}

// Frames of the old tag in version 2.3 framing, without those of the fields the save changes.
// The comment (and link) of a field is the one the reader shows, and those without a
// description in the language written; a year goes with its day and time. Version 2.4's
// recording time becomes the year, day and time of version 2.3, or goes where a year frame
// stands beside it.
bool keptFrames(TagFile &file, const TagInfo &info, qint64 tagSize, const TagEdit &edit, QByteArray &kept)
{
    QVector<ID3v2Frame> frames;
    if (!walkFrames(file, info, tagSize, -1, [&frames](const ID3v2Frame &f) { frames.append(f); }))
        return false;
    const int version = info.Version;
    const qsizetype comment = shownComment(frames, version);
    qsizetype link = -1;
    bool hasYear = false;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QByteArray id = v23IdOf(frames[i], version);
        if (id == "WXXX" && isReadableText(frames[i]))
            link = i;
        hasYear = hasYear || id == "TYER";
    }
    static const QPair<const char *, quint32> kFields[] = {
        {"TIT2", TagEdit::Title},    {"TPE1", TagEdit::Artist},  {"TALB", TagEdit::Album},
        {"TRCK", TagEdit::Track},    {"TYER", TagEdit::Year},    {"TDAT", TagEdit::Year},
        {"TIME", TagEdit::Year},     {"TDRC", TagEdit::Year},    {"TCON", TagEdit::Genre},
        {"TCOM", TagEdit::Composer}, {"TENC", TagEdit::Encoder}, {"TCOP", TagEdit::Copyright},
        {"TLAN", TagEdit::Language},
    };
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const ID3v2Frame &f = frames[i];
        const QByteArray id = v23IdOf(f, version);
        quint32 field = 0;
        if (id == "COMM") {
            const bool plainEnglish =
                isReadableText(f) && descriptionOf(f.data, true).isEmpty() && f.data.mid(1, 3) == "eng";
            field = i == comment || plainEnglish ? quint32(TagEdit::Comment) : 0u;
        } else if (id == "WXXX") {
            field = i == link || (isReadableText(f) && descriptionOf(f.data, false).isEmpty())
                        ? quint32(TagEdit::Link)
                        : 0u;
        } else {
            for (const auto &[fid, fbit] : kFields)
                field = id == fid ? fbit : field;
        }
        if (edit.changed & field)
            continue;
        // A frame cut short by the tag's end goes only where the reader shows it: the field
        // keeps what was read.
        if (!f.complete && !(field && isReadableText(f)))
            continue;
        if (id == "TDRC") {
            if (hasYear || !isReadableText(f))
                continue;
            // "2004-05-06T10:00" as TYER 2004, TDAT 0605, TIME 1000.
            const QString t = DecodeFrameText(f.data);
            auto part = [&t](int at, int n) {
                const QString p = t.mid(at, n);
                bool ok = false;
                p.toInt(&ok);
                return ok && p.size() == n ? p : QString();
            };
            const QString year = part(0, 4), month = part(5, 2), day = part(8, 2), hour = part(11, 2),
                          minute = part(14, 2);
            auto add = [&kept](const char *fid, const QString &text) {
                const QByteArray content = encodeFrameText(text);
                kept += fid;
                appendBe32(kept, quint32(content.size()));
                kept.append(2, '\0');
                kept += content;
            };
            if (year.isEmpty())
                continue;
            add("TYER", year);
            if (!month.isEmpty() && !day.isEmpty())
                add("TDAT", day + month);
            if (!hour.isEmpty() && !minute.isEmpty())
                add("TIME", hour + minute);
            continue;
        }
        kept += frameAsV23(f, version);
    }
    return true;
}

// Decides where the new tag goes and how much padding it gets, and returns its 10-byte header;
// empty when the tag would be too large for the size field. a: header and frames in bytes.
QByteArray BuildTagHeader(TagInfo &info, qint64 a, qint64 oldSize, bool oldSizeTrusted)
{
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
    header.append(char((s >> 21) & 0x7F))
        .append(char((s >> 14) & 0x7F))
        .append(char((s >> 7) & 0x7F))
        .append(char(s & 0x7F));
    return header;
}

} // namespace

bool ID3v2Writer::WriteTag(const QString &FileName, const TagEdit &edit)
{
    const QByteArray path = targetPath(FileName);
    // What killed rewrites left in the folder goes with every save into it.
    if (!path.isEmpty())
        platform::sweepTemporaries(platform::folderOf(path));
    TagFile file;
    TagInfo info;
    if (path.isEmpty() || !file.open(QFile::decodeName(path)))
        return false;
    if (!userMayWrite(path))
        return false;
    ReadTagHeader(file, info); // a file without a readable header simply has no old tag
    info.FileSize = file.size();
    const bool hasTag = info.hasID3();
    const qint64 oldSize = hasTag ? TagSizeOf(info) : 0;

    QByteArray kept;
    if (hasTag && oldSize > 0 && info.Version >= 2 && info.Version <= 4 &&
        !keptFrames(file, info, oldSize, edit, kept))
        return false;

    QByteArray frames;
    for (const auto &[id, content] : edit.frames) {
        frames += id;
        appendBe32(frames, quint32(content.size()));
        frames.append(2, '\0');
        frames += content;
    }

    // The old tag's padding and whatever junk follows it go with it, up to the first audio
    // frame; another tag right after it stays.
    bool trusted = hasTag && oldSize > 0;
    qint64 audioStart = oldSize;
    if (trusted) {
        uchar next[3] = {0, 0, 0};
        const qint64 got = file.readAt(oldSize, reinterpret_cast<char *>(next), 3);
        const bool cleanStart = got == 0 || (got == 3 && std::memcmp(next, "ID3", 3) == 0) ||
                                (got >= 2 && next[0] == 0xFF && (next[1] & 0xE0) == 0xE0);
        const qint64 audio = cleanStart ? -1 : findAudio(file, oldSize);
        if (audio >= 0)
            audioStart = audio;
        else
            trusted = followsCleanly(file, oldSize);
    }
    const QByteArray header =
        BuildTagHeader(info, 10 + kept.size() + frames.size(), trusted ? audioStart : 0, trusted);
    if (header.isEmpty())
        return false;
    QByteArray tag = header;
    tag += kept;
    tag += frames;
    tag.append(QByteArray(qMax<qint64>(0, info.PaddingSize), '\0'));

    if (!info.NeedRewrite)
        return OverwriteTag(path, tag);
    // Without a trusted old size the whole old content follows the new tag.
    return RewriteWithTag(path, tag, trusted ? audioStart : 0);
}

bool ID3v2Writer::RewriteWithoutTag(const QString &FileName)
{
    const QByteArray path = targetPath(FileName);
    if (!path.isEmpty())
        platform::sweepTemporaries(platform::folderOf(path));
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
    QByteArray block(qMin<qint64>(TID3v2::kCopyBlock, qMax<qint64>(1, src.size() - audioStart)),
                     Qt::Uninitialized);
    for (qint64 in = audioStart; ok && in < src.size();) {
        const qint64 n = src.readAt(in, block.data(), qMin<qint64>(block.size(), src.size() - in));
        ok = n > 0 && writeAllAt(fs_, fd, block.constData(), n, out);
        in += n;
        out += n;
    }
    struct stat written;
    ok = ok && ::fstat(fd, &written) == 0 && written.st_size == out &&
         out == tag.size() + src.size() - audioStart;
    ok = ok && fs_.sync(fd);
    // Closed only once renamed or removed: the open file keeps its lock against the sweeps.
    ok = ok && fs_.setMode(temp, st.st_mode & 07777) && fs_.rename(temp, path);
    if (!ok)
        fs_.remove(temp);
    fs_.close(fd);
    if (!ok)
        return false;
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace metadata
