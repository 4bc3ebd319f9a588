#pragma once
// Text of tag fields: trimming as the tags have always been trimmed, and the four ID3v2 text
// encodings (0 Latin-1, read as Windows-1252, 1 UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8).
#include <QByteArray>
#include <QString>

namespace metadata
{

// Removes trailing characters up to and including the blank (blanks, zero bytes, controls).
QString trimRight(const QString &text);
// The same at both ends.
QString trimBoth(const QString &text);

// One string in the given encoding, up to its terminator or the end, untrimmed.
QString decodeString(char encoding, const char *p, qsizetype n);

// Text of a frame whose first byte is the text encoding; the text ends at its terminator
// (UTF-16 terminators only at even offsets) and is trimmed at both ends.
QString DecodeFrameText(const QByteArray &data);

// Text ends at its first zero character in every encoding.
// Encoding byte and bytes of a text: Latin-1 (0) when that loses nothing, else UTF-16 with the
// BOM FF FE (1).
QByteArray encodeFrameText(const QString &text);
// The same for a sequence of strings that share one encoding byte (description and value).
// Every string but the last gets its terminator.
// utf16Only: always encoding 1, for text whose readers may not share our Windows-1252.
QByteArray encodeFrameStrings(const QString &prefixLatin, const QStringList &texts, bool utf16Only = false);

// Latin-1 bytes, "?" for each character Latin-1 cannot hold (the C1 controls included).
QByteArray toLatin1OrQuestion(const QString &text);

// Length in bytes of a terminator for the encoding byte.
inline int terminatorSize(char encoding)
{
    return (encoding == 1 || encoding == 2) ? 2 : 1;
}
// Offset of the first terminator at or after from (even steps from `from` for UTF-16), -1 if none.
qsizetype findTerminator(const QByteArray &data, qsizetype from, char encoding);

} // namespace metadata
