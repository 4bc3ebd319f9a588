/*
 * Low-level ID3v2 parsing and conversion, used by the reader and, for the conversions, the writer.
 * ReadTagHeader and TagSizeOf give the ten header bytes and the tag's total size. walkFrames steps
 * through the body, undoing unsynchronisation, skipping an extended header and weighing two
 * readings of 2.4 frame sizes. It hands each frame, with its flags and capped data, to a callback.
 * The rest converts frames to version 2.3: identifiers are renamed, pictures rewritten, UTF-8 and
 * UTF-16BE text re-encoded and the frame header rebuilt, while shownComment picks the comment
 * treated as the visible one.
 */
#include "ID3v2Frames.h"

#include "TagFile.h"
#include "TagText.h"

#include <QStringList>

#include <cstring>

namespace metadata
{

bool ReadTagHeader(TagFile &file, TagInfo &info)
{
    char h[10];
    // The header is taken whether or not it starts with "ID3"; callers check hasID3() themselves.
    if (!file.isOpen() || file.readAt(0, h, 10) != 10)
        return false;
    std::memcpy(info.ID, h, 3);
    info.Version = quint8(h[3]);
    info.Revision = quint8(h[4]);
    info.Flags = quint8(h[5]);
    std::memcpy(info.Size, h + 6, 4);
    // The file size is kept so TagSizeOf can reject a tag size that runs past the end of the file.
    info.FileSize = file.size();
    return true;
}

qint64 TagSizeOf(const TagInfo &info)
{
    // The size bytes are used as stored, without masking their top bits.
    qint64 size = qint64(info.Size[0]) * (1 << 21) + qint64(info.Size[1]) * (1 << 14) +
                  qint64(info.Size[2]) * (1 << 7) + info.Size[3] + 10;
    if (info.Flags & 0x10)
        size += 10;
    // A tag claiming more bytes than the file has yields 0, which ReadFromFile treats as having no
    // frames.
    return size > info.FileSize ? 0 : size;
}

namespace
{

quint32 be32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
quint32 synchsafe32(const uchar *p)
{
    return quint32(p[0] & 0x7F) << 21 | quint32(p[1] & 0x7F) << 14 | quint32(p[2] & 0x7F) << 7 |
           (p[3] & 0x7F);
}

// Undoes unsynchronisation: every FF 00 becomes FF.
QByteArray resync(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(in.at(i));
        // Only a zero right after an FF is dropped, and an FF at the very end is kept; FF 00 E0
        // becomes FF E0.
        if (uchar(in.at(i)) == 0xFF && i + 1 < n && in.at(i + 1) == 0)
            ++i;
    }
    return out;
}

// Bytes of the tag body, from the file or, for a tag-wide unsynchronised tag, from memory.
class Body
{
public:
    Body(TagFile &file, qint64 end) : file_(file), end_(end) {}
    void useMemory(QByteArray bytes, qint64 base)
    {
        mem_ = std::move(bytes);
        base_ = base;
        inMemory_ = true;
        end_ = base + mem_.size();
    }
    qint64 end() const { return end_; }
    // Reads up to n bytes at pos (never past end); -1 on error.
    qint64 read(qint64 pos, char *buf, qint64 n)
    {
        // Reads are clipped at the end, and a position at or past the end gives 0 bytes rather
        // than a negative length.
        n = qMax<qint64>(0, qMin(n, end_ - pos));
        if (!inMemory_)
            return file_.readAt(pos, buf, n);
        // In memory, positions stay file offsets: subtracting the base lets callers pass the same
        // position in both modes.
        std::memcpy(buf, mem_.constData() + (pos - base_), size_t(n));
        return n;
    }
    bool readBytes(qint64 pos, qint64 n, QByteArray &out)
    {
        out.resize(qMax<qint64>(0, qMin(n, end_ - pos)));
        const qint64 got = read(pos, out.data(), out.size());
        if (got < 0)
            return false;
        out.resize(got);
        return true;
    }

private:
    TagFile &file_;
    qint64 end_;
    QByteArray mem_;
    qint64 base_ = 0;
    bool inMemory_ = false;
};

} // namespace

bool walkFrames(TagFile &file, const TagInfo &info, qint64 tagSize, qint64 dataLimit,
                const std::function<void(const ID3v2Frame &)> &onFrame)
{
    const int version = info.Version;
    const qint64 footer = (version == 4 && (info.Flags & 0x10)) ? 10 : 0;
    // The body stops before a 2.4 footer and never runs past the file.
    Body body(file, qMin(tagSize - footer, file.size()));
    qint64 pos = 10;

    if ((info.Flags & 0x80) && version < 4) {
        // Tag-wide unsynchronisation (2.2, 2.3) covers everything after the header.
        QByteArray raw;
        if (!body.readBytes(10, body.end() - 10, raw))
            return false;
        // Resynced bytes are fewer, so the end moves to 10 plus their length, and later positions
        // refer to the resynced body.
        body.useMemory(resync(raw), 10);
    }
    // Frame identifiers are capitals and digits.
    const auto isFrameId = [](const uchar *id, int n) {
        for (int i = 0; i < n; ++i)
            if (!((id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= '0' && id[i] <= '9')))
                return false;
        return true;
    };
    if ((info.Flags & 0x40) && version >= 3) {
        // Extended header: 2.3 stores its size without the size field, 2.4 with it (synchsafe).
        // Some writers set the flag without writing one: only a plausible size is skipped.
        uchar s[4];
        if (body.read(pos, reinterpret_cast<char *>(s), 4) != 4)
            return false;
        // For example, bytes 00 00 00 06 give 10 in version 3, and 00 00 00 0A give 10 in version
        // 4.
        const qint64 ext = version == 3 ? qint64(be32(s)) + 4 : qint64(synchsafe32(s));
        const bool synchsafe = version == 3 || ((s[0] | s[1] | s[2] | s[3]) & 0x80) == 0;
        // Size bytes that look like a frame identifier mean no extended header was written, so the
        // walk starts at byte 10.
        if (!isFrameId(s, 4) && synchsafe && ext >= 6 && pos + ext <= body.end())
            pos += ext;
    }
    // Where a frame of `size` bytes starting at `at` ends: the tag's end, padding or a next frame.
    const auto landsOnFrame = [&](qint64 at, qint64 size) {
        const qint64 next = at + 10 + size;
        if (next == body.end())
            return true;
        if (next > body.end())
            return false;
        uchar n[4] = {};
        const qint64 want = qMin<qint64>(4, body.end() - next);
        if (body.read(next, reinterpret_cast<char *>(n), want) != want)
            return false;
        // A frame lands when the following bytes start with a zero (padding) or are all capitals
        // and digits; near the end only the bytes left are checked.
        return n[0] == 0 || isFrameId(n, int(want));
    };

    const qint64 headerSize = version == 2 ? 6 : 10;
    while (pos + headerSize <= body.end()) {
        uchar h[10];
        if (body.read(pos, reinterpret_cast<char *>(h), headerSize) != headerSize)
            return false;
        // Any first byte that is not a capital letter, a zero included, ends the walk.
        if (h[0] < 'A' || h[0] > 'Z')
            break; // padding
        ID3v2Frame f;
        qint64 size;
        bool unsynced = false;
        if (version == 2) {
            f.id = QByteArray(reinterpret_cast<const char *>(h), 3);
            // A 2.2 frame header is a 3-byte identifier and a 3-byte big-endian size, with no
            // flags.
            size = qint64(h[3]) << 16 | qint64(h[4]) << 8 | h[5];
        } else {
            f.id = QByteArray(reinterpret_cast<const char *>(h), 4);
            size = version == 4 ? qint64(synchsafe32(h + 4)) : qint64(be32(h + 4));
            // Some players write 2.4 frame sizes as plain numbers: taken so when the synchsafe
            // reading lands nowhere and the plain one on the next frame.
            const qint64 plain = qint64(be32(h + 4));
            // For example, size bytes 00 00 01 00 read as 128 synchsafe and as 256 plain. The
            // plain reading is used only when it lands on a frame and the synchsafe one is
            // impossible (a high bit is set) or misses.
            if (version == 4 && plain != size &&
                ((h[4] | h[5] | h[6] | h[7]) & 0x80 || !landsOnFrame(pos, size)) && landsOnFrame(pos, plain))
                size = plain;
            if (version == 3) {
                // Version 2.3 keeps status in the top three bits of byte 8, and compression,
                // encryption and grouping in bits 0x80, 0x40 and 0x20 of byte 9.
                f.status = h[8] & 0xE0;
                f.compressed = h[9] & 0x80;
                f.encrypted = h[9] & 0x40;
                f.grouped = h[9] & 0x20;
            } else {
                // The 2.4 status bits are shifted left by one into the 2.3 positions, so
                // frameAsV23 can mask both versions with 0xE0.
                f.status = quint8((h[8] & 0x70) << 1);
                f.grouped = h[9] & 0x40;
                f.compressed = h[9] & 0x08;
                f.encrypted = h[9] & 0x04;
                // In 2.4 the tag-wide flag is applied frame by frame, since whole-tag resync
                // happens only below version 4.
                unsynced = (h[9] & 0x02) || (info.Flags & 0x80);
                f.hasDataLength = h[9] & 0x01;
            }
        }
        const qint64 start = pos + headerSize;
        qint64 end = start + size;
        // A frame running past the body is cut at its end and marked incomplete; pos then reaches
        // the end, so the walk stops.
        if (end > body.end()) {
            end = body.end();
            f.complete = false;
        }
        pos = end;

        // Extra header bytes, in the order each version stores them.
        qint64 p = start;
        auto take = [&](int n, uchar *out) {
            if (p + n > end || body.read(p, reinterpret_cast<char *>(out), n) != n)
                return false;
            p += n;
            return true;
        };
        bool extrasOk = true;
        uchar x[4];
        if (version == 3) {
            if (f.compressed && (extrasOk = take(4, x)))
                f.hasDataLength = true, f.dataLength = be32(x);
            if (extrasOk && f.encrypted && (extrasOk = take(1, x)))
                f.encryptionMethod = x[0];
            if (extrasOk && f.grouped && (extrasOk = take(1, x)))
                f.groupId = x[0];
        } else if (version == 4) {
            if (f.grouped && (extrasOk = take(1, x)))
                f.groupId = x[0];
            if (extrasOk && f.encrypted && (extrasOk = take(1, x)))
                f.encryptionMethod = x[0];
            if (extrasOk && f.hasDataLength && (extrasOk = take(4, x)))
                f.dataLength = synchsafe32(x);
        }
        if (!extrasOk) {
            // Extra header bytes that do not fit mark the frame incomplete and leave its data
            // empty.
            f.complete = false;
            p = end;
        }

        qint64 want = end - p;
        // Unsynchronised data is read whole and capped after resync, because resync changes its
        // length; plain data is capped before reading.
        if (unsynced) {
            if (!body.readBytes(p, want, f.data))
                return false;
            f.data = resync(f.data);
            if (dataLimit >= 0 && f.data.size() > dataLimit) {
                f.data.truncate(dataLimit);
                f.complete = false;
            }
        } else {
            // A negative limit means no cap; ReadFromFile passes 500.
            if (dataLimit >= 0 && want > dataLimit) {
                want = dataLimit;
                f.complete = false;
            }
            if (!body.readBytes(p, want, f.data))
                return false;
        }
        // Every frame reaches the callback, readable or not; a later read error returns false
        // after the earlier frames were delivered.
        onFrame(f);
    }
    return true;
}

namespace
{

struct IdPair {
    const char *v22, *v23;
};
// Version 2.2 frames and their version 2.3 identifiers; CRM and LNK have no 2.3 form.
const IdPair kV22Ids[] = {
    {"BUF", "RBUF"},
    {"CNT", "PCNT"},
    {"COM", "COMM"},
    {"CRA", "AENC"},
    {"ETC", "ETCO"},
    {"EQU", "EQUA"},
    {"GEO", "GEOB"},
    {"IPL", "IPLS"},
    {"MCI", "MCDI"},
    {"MLL", "MLLT"},
    {"PIC", "APIC"},
    {"POP", "POPM"},
    {"REV", "RVRB"},
    {"RVA", "RVAD"},
    {"SLT", "SYLT"},
    {"STC", "SYTC"},
    {"TAL", "TALB"},
    {"TBP", "TBPM"},
    {"TCM", "TCOM"},
    {"TCO", "TCON"},
    {"TCR", "TCOP"},
    {"TDA", "TDAT"},
    {"TDY", "TDLY"},
    {"TEN", "TENC"},
    {"TFT", "TFLT"},
    {"TIM", "TIME"},
    {"TKE", "TKEY"},
    {"TLA", "TLAN"},
    {"TLE", "TLEN"},
    {"TMT", "TMED"},
    {"TOA", "TOPE"},
    {"TOF", "TOFN"},
    {"TOL", "TOLY"},
    {"TOR", "TORY"},
    {"TOT", "TOAL"},
    {"TP1", "TPE1"},
    {"TP2", "TPE2"},
    {"TP3", "TPE3"},
    {"TP4", "TPE4"},
    {"TPA", "TPOS"},
    {"TPB", "TPUB"},
    {"TRC", "TSRC"},
    {"TRD", "TRDA"},
    {"TRK", "TRCK"},
    {"TSI", "TSIZ"},
    {"TSS", "TSSE"},
    {"TT1", "TIT1"},
    {"TT2", "TIT2"},
    {"TT3", "TIT3"},
    {"TXT", "TEXT"},
    {"TXX", "TXXX"},
    {"TYE", "TYER"},
    {"UFI", "UFID"},
    {"ULT", "USLT"},
    {"WAF", "WOAF"},
    {"WAR", "WOAR"},
    {"WAS", "WOAS"},
    {"WCM", "WCOM"},
    {"WCP", "WCOP"},
    {"WPB", "WPUB"},
    {"WXX", "WXXX"},
    // iTunes' own version 2.2 frames, named as the common tag libraries name them.
    {"TCP", "TCMP"},
    {"TST", "TSOT"},
    {"TSA", "TSOA"},
    {"TSP", "TSOP"},
    {"TS2", "TSO2"},
    {"TSC", "TSOC"},
    {"TDS", "TDES"},
    {"TKW", "TKWD"},
    {"TCT", "TCAT"},
    {"TID", "TGID"},
    {"WFD", "WFED"},
    {"MVN", "MVNM"},
    {"MVI", "MVIN"},
    {"GP1", "GRP1"},
    {"PCS", "PCST"},
};

// A version 2.2 picture names its image format in three letters; version 2.3 uses a MIME type.
QByteArray pictureAsApic(const QByteArray &pic)
{
    if (pic.size() < 5)
        return {};
    const QByteArray format = pic.mid(1, 3).toLower();
    // "JPG" becomes "image/jpeg" and "PNG" becomes "image/png".
    QByteArray mime = format == "jpg" ? QByteArray("image/jpeg") : "image/" + format.trimmed();
    // The result is the encoding byte, the MIME type, a zero, then the picture type and the rest
    // from byte 4 on.
    QByteArray out(1, pic.at(0));
    out += mime;
    out.append('\0');
    out += pic.mid(4);
    return out;
}

} // namespace

void appendBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

namespace
{

// Version 2.3 knows only encodings 0 and 1: text carried over from UTF-8 or UTF-16BE frames is
// written again as UTF-16 with a BOM, the same strings in the same places. Frames of other
// layouts keep their bytes.
QByteArray withV23Encoding(const QByteArray &id, const QByteArray &content)
{
    // Only encodings 2 and 3 are rewritten; 0 and 1 are already valid in 2.3.
    if (content.isEmpty() || (content.at(0) != 2 && content.at(0) != 3))
        return content;
    const char enc = content.at(0);
    qsizetype pos = 1;
    QByteArray head;    // bytes before the first string, kept as they are
    int terminated = 0; // strings that end in a terminator; -1: all of them up to the end
    if (id.startsWith('T')) {
        // Text frames are all strings to the end; COMM and USLT are strings after the language.
        // WXXX converts only its description, leaving the link's bytes behind, and APIC converts
        // one description after the MIME type and picture type.
        terminated = -1;
    } else if (id == "COMM" || id == "USLT") {
        head = content.mid(1, 3); // language
        pos = 4;
        terminated = -1;
    } else if (id == "WXXX") {
        terminated = 1;
    } else if (id == "APIC") {
        const qsizetype mimeEnd = content.indexOf('\0', 1);
        if (mimeEnd < 0 || mimeEnd + 1 >= content.size())
            return content;
        head = content.mid(1, mimeEnd + 1); // MIME type, its terminator and the picture type
        pos = mimeEnd + 2;
        terminated = 1;
    } else {
        return content;
    }
    QStringList strings;
    while (pos < content.size() && (terminated < 0 || strings.size() < terminated)) {
        qsizetype end = findTerminator(content, pos, enc);
        if (end < 0)
            end = content.size();
        strings.append(decodeString(enc, content.constData() + pos, end - pos));
        pos = qMin<qsizetype>(content.size(), end + terminatorSize(enc));
    }
    if (terminated > 0 && strings.size() < terminated)
        return content; // cut short: leave it as it was
    // The first byte of the encoded strings is the encoding, so it goes before head; any bytes
    // after pos, such as a link or a picture, follow unchanged.
    QByteArray out = encodeFrameStrings({}, strings, true);
    // When a fixed number of strings comes before raw data, a two-byte terminator closes the last
    // string.
    if (terminated > 0)
        out.append("\0\0", 2);
    return out.left(1) + head + out.mid(1) + content.mid(pos);
}

} // namespace

QByteArray v23IdOf(const QByteArray &v22Id)
{
    // An identifier not in the table gives an empty result, and frameAsV23 then drops the frame.
    for (const IdPair &p : kV22Ids) {
        if (v22Id == p.v22)
            return QByteArray(p.v23);
    }
    return {};
}

QByteArray v23IdOf(const ID3v2Frame &frame, int version)
{
    return version == 2 ? v23IdOf(frame.id) : frame.id;
}

bool isReadableText(const ID3v2Frame &frame)
{
    // A readable frame is one that is neither compressed nor encrypted and starts with an encoding
    // byte from 0 to 3.
    return !frame.compressed && !frame.encrypted && !frame.data.isEmpty() && quint8(frame.data.at(0)) <= 3;
}

QString descriptionOf(const QByteArray &data, bool withLanguage)
{
    if (data.isEmpty())
        return {};
    const char enc = data.at(0);
    const int skip = withLanguage ? 4 : 1;
    const qsizetype t = findTerminator(data, skip, enc);
    // With no terminator, everything after the skipped bytes is taken as the description.
    return DecodeFrameText(QByteArray(1, enc) + data.mid(skip, t < 0 ? -1 : t - skip));
}

qsizetype shownComment(const QVector<ID3v2Frame> &frames, int version)
{
    qsizetype plain = -1, described = -1;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Frames are compared by their 2.3 identifier, so a 2.2 "COM" frame counts too.
        if (v23IdOf(frames[i], version) != "COMM" || !isReadableText(frames[i]))
            continue;
        const QString description = descriptionOf(frames[i].data, true);
        // The last comment with an empty description wins; otherwise the first described one not
        // starting with "iTun"; -1 when there is none.
        if (description.isEmpty())
            plain = i;
        else if (described < 0 && !description.startsWith(QLatin1String("iTun")))
            described = i;
    }
    return plain >= 0 ? plain : described;
}

QByteArray frameAsV23(const ID3v2Frame &frame, int fromVersion)
{
    QByteArray id = frame.id;
    QByteArray content = frame.data;
    if (fromVersion == 2) {
        id = v23IdOf(frame.id);
        if (id.isEmpty())
            return {};
        if (id == "APIC") {
            content = pictureAsApic(content);
            if (content.isEmpty())
                return {};
        }
    }
    // Identifiers that are not four characters, and compressed frames without a known decompressed
    // size, give an empty result.
    if (id.size() != 4 || (frame.compressed && !frame.hasDataLength))
        return {};
    // Compressed or encrypted content goes over byte for byte, since its text cannot be reached.
    if (!frame.compressed && !frame.encrypted)
        content = withV23Encoding(id, content);
    QByteArray extras;
    quint8 format = 0;
    if (frame.compressed) {
        format |= 0x80;
        appendBe32(extras, frame.dataLength);
    }
    if (frame.encrypted) {
        format |= 0x40;
        extras.append(char(frame.encryptionMethod));
    }
    if (frame.grouped) {
        format |= 0x20;
        extras.append(char(frame.groupId));
    }
    QByteArray out = id;
    // The size is plain big-endian and counts extras and content; for example, 20 content bytes
    // with a group id give 21.
    appendBe32(out, quint32(extras.size() + content.size()));
    // Only the three status bits that 2.3 defines are kept.
    out.append(char(frame.status & 0xE0)).append(char(format));
    out += extras;
    out += content;
    return out;
}

} // namespace metadata
