#pragma once
// The ID3v2 tag header and the walk over a tag's frames (versions 2.2, 2.3 and 2.4), shared by
// the reader and by the writer, which carries unknown frames over into the tag it writes.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

namespace metadata
{

class TagFile;

// The working record of one read or write.
struct TagInfo {
    char ID[3] = {0, 0, 0};
    quint8 Version = 0;
    quint8 Revision = 0;
    quint8 Flags = 0;
    quint8 Size[4] = {0, 0, 0, 0};
    qint64 FileSize = 0;
    QByteArray Frame[16]; // slots 1-16 at indexes 0-15
    bool NeedRewrite = false;
    qint64 PaddingSize = 0;

    bool hasID3() const { return ID[0] == 'I' && ID[1] == 'D' && ID[2] == '3'; }
};

// Reads the 10-byte header and the file size; false when 10 bytes can't be read.
bool ReadTagHeader(TagFile &file, TagInfo &info);
// Total tag size (header, frames, footer), 0 when it claims more than the file holds.
qint64 TagSizeOf(const TagInfo &info);

// One frame as found, with the framing taken apart.
struct ID3v2Frame {
    QByteArray id;     // 3 characters in version 2.2, else 4
    quint8 status = 0; // 0x80 tag alter, 0x40 file alter, 0x20 read only (2.3 bit layout)
    bool compressed = false;
    bool encrypted = false;
    bool grouped = false;
    quint8 encryptionMethod = 0;
    quint8 groupId = 0;
    bool hasDataLength = false;
    quint32 dataLength = 0; // size of the content once decompressed
    QByteArray data;        // content after the frame's extra header bytes, unsynchronisation undone
    bool complete = true;   // false when the frame ran past the tag's end or data was cut to the limit
};

// Walks the frames of a tag of the given total size. At most dataLimit bytes of each frame's
// content are read (negative: all of it). Returns false when a read failed (the frames seen up
// to then were handed over).
bool walkFrames(TagFile &file, const TagInfo &info, qint64 tagSize, qint64 dataLimit,
                const std::function<void(const ID3v2Frame &)> &onFrame);

// The frame in version 2.3 framing (header, extra bytes, content); empty when it has no
// version 2.3 form.
QByteArray frameAsV23(const ID3v2Frame &frame, int fromVersion);

// Appends a 32-bit big-endian number.
void appendBe32(QByteArray &out, quint32 v);

// The version 2.3 identifier of a version 2.2 one, empty when there is none.
QByteArray v23IdOf(const QByteArray &v22Id);
// A frame's identifier as version 2.3 names it.
QByteArray v23IdOf(const ID3v2Frame &frame, int version);
// Neither compressed nor encrypted, with a known text encoding.
bool isReadableText(const ID3v2Frame &frame);
// The description of a comment (after its language) or link frame.
QString descriptionOf(const QByteArray &data, bool withLanguage);
// The comment frame the reader shows and the writer replaces: the last one without a
// description, else the first whose description is not a player's private data (iTunNORM,
// iTunSMPB, iTunes_CDDB_* ...); -1 when there is none.
qsizetype shownComment(const QVector<ID3v2Frame> &frames, int version);

} // namespace metadata
