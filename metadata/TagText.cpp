/*
 * Converts between tag bytes and QString: it trims, finds terminators, decodes the ID3v2 encodings
 * 0 to 3 and builds the encoding byte plus text that the writers store. Reading runs
 * DecodeFrameText, then decodeString, then either decodeUtf16 or the UTF-8 or Windows-1252 path,
 * and strips leftover byte-order marks at the end. Writing runs encodeFrameText into
 * encodeFrameStrings, which picks Latin-1 only when every string fits it.
 */
#include "TagText.h"

#include "platform/TextCodec.h"

#include <QStringList>

namespace metadata
{

QString trimRight(const QString &text)
{
    qsizetype n = text.size();
    // Every code unit at or below 0x20 counts as blank, so zero characters and control codes are
    // removed too.
    while (n > 0 && text.at(n - 1).unicode() <= 0x20)
        --n;
    return text.left(n);
}

QString trimBoth(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

qsizetype findTerminator(const QByteArray &data, qsizetype from, char encoding)
{
    if (terminatorSize(encoding) == 1)
        return data.indexOf('\0', from);
    // Pairs are tested only at from, from+2 and so on. For example, bytes 41 00 00 00 scanned from
    // 0 give 2, not the misaligned 1. A trailing odd byte is never part of a terminator.
    for (qsizetype i = from; i + 1 < data.size(); i += 2) {
        if (data.at(i) == 0 && data.at(i + 1) == 0)
            return i;
    }
    return -1;
}

namespace
{

QString decodeUtf16(const char *p, qsizetype n, bool bigEndian)
{
    QString out;
    out.reserve(n / 2);
    // An odd last byte is dropped, and a zero unit ends the text.
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        const uchar a = uchar(p[i]), b = uchar(p[i + 1]);
        const char16_t unit = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

} // namespace

QString decodeString(char encoding, const char *p, qsizetype n)
{
    QString text;
    switch (encoding) {
    case 1: {
        // Without a BOM, encoding 1 is read as little-endian. Example: FF FE 41 00 gives "A".
        bool bigEndian = false;
        if (n >= 2 && uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE) {
            p += 2, n -= 2;
        } else if (n >= 2 && uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF) {
            p += 2, n -= 2;
            bigEndian = true;
        }
        text = decodeUtf16(p, n, bigEndian);
        break;
    }
    case 2:
        // A leading FE FF here decodes to U+FEFF, which the loop after the switch removes.
        text = decodeUtf16(p, n, true);
        break;
    case 3: {
        const qsizetype end = QByteArrayView(p, n).indexOf('\0');
        text = QString::fromUtf8(p, end < 0 ? n : end);
        break;
    }
    default: {
        // UTF-16 behind the Latin-1 byte, as some writers leave a year: its BOM tells.
        if (n >= 2 &&
            ((uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE) || (uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF)))
            return decodeString(1, p, n);
        // Text ends at its first zero byte, whatever follows it.
        const qsizetype end = QByteArrayView(p, n).indexOf('\0');
        text = platform::fromWindows1252(QByteArray(p, end < 0 ? n : end));
        break;
    }
    }
    // A byte-order mark inside the text (written twice, or in the wrong place) is no character.
    while (text.startsWith(QChar(0xFEFF)) || text.startsWith(QChar(0xFFFE)))
        text.remove(0, 1);
    return text;
}

QString DecodeFrameText(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    const char enc = data.at(0);
    // An unknown encoding byte is read as the first character of Windows-1252 text.
    if (enc >= 0 && enc <= 3)
        return trimBoth(decodeString(enc, data.constData() + 1, data.size() - 1));
    return trimBoth(decodeString(0, data.constData(), data.size()));
}

namespace
{

// Encoding 0 is Latin-1 to every other reader: characters that only Windows-1252 has
// (’ “ ” — € ™ ...) would show as control codes there, so they go as UTF-16.
bool fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0xFF || (u >= 0x80 && u < 0xA0))
            return false;
    }
    return true;
}

QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        // Low byte first for each UTF-16 unit; a character outside the BMP goes as its two
        // surrogate units.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

QByteArray encodeFrameText(const QString &text)
{
    return encodeFrameStrings({}, {text});
}

QByteArray encodeFrameStrings(const QString &prefixLatin, const QStringList &texts, bool utf16Only)
{
    // One string that does not fit switches all of them to UTF-16, because they share one encoding
    // byte. An empty list keeps byte 0 unless utf16Only is set.
    bool legacy = !utf16Only;
    for (const QString &t : texts)
        legacy = legacy && fitsLatin1(t);
    QByteArray out(1, legacy ? '\0' : '\1');
    // The prefix goes as raw Latin-1 bytes right after the encoding byte in both encodings, with
    // no terminator of its own.
    out += prefixLatin.toLatin1();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (legacy) {
            out += texts.at(i).toLatin1();
            if (i + 1 < texts.size())
                out.append('\0');
        } else {
            // Each string gets its own BOM. Example: {"d", "v"} becomes 01 FF FE 64 00 00 00 FF FE
            // 76 00.
            out += utf16le(texts.at(i));
            if (i + 1 < texts.size())
                out.append("\0\0", 2);
        }
    }
    return out;
}

QByteArray toLatin1OrQuestion(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // A surrogate pair is consumed as one unit, and its high half is above 0xFF, so it yields
        // a single '?'. A lone surrogate also yields '?'.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one question mark
        out.append(u > 0xFF || (u >= 0x80 && u < 0xA0) ? '?' : char(u));
    }
    return out;
}

} // namespace metadata
