/*
 * Reads and writes text in Windows-1252, in UTF-8 with or without a BOM, or in UTF-16 with a BOM.
 * decodeText picks the encoding by BOM first, then by whether non-ASCII bytes form valid UTF-8,
 * and otherwise falls back to Windows-1252; encodeText writes text back with the BOM that matches.
 * preferredEncoding picks Windows-1252 only when the text survives that round trip and decodes
 * back as Windows-1252. When Qt has no Windows-1252 converter, conversions use Latin-1 instead and
 * isWindows1252Lossless answers false.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace platform
{

namespace
{
const char *const kCp1252 = "windows-1252";

// The decoded text is thrown away; only whether the decoder met an invalid sequence matters.
bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    return !dec.hasError();
}
} // namespace

QString fromWindows1252(const QByteArray &bytes)
{
    QStringDecoder dec(kCp1252);
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray toWindows1252(const QString &text)
{
    QStringEncoder enc(kCp1252);
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

bool isWindows1252Lossless(const QString &text)
{
    QStringEncoder enc(kCp1252);
    if (!enc.isValid())
        return false;
    const QByteArray bytes = enc.encode(text);
    if (enc.hasError())
        return false;
    // A clean encode is not enough: the bytes must also decode back to exactly the same text.
    return fromWindows1252(bytes) == text;
}

namespace
{

// UTF-16 may carry half of a surrogate pair, which no encoding can write back: it becomes the
// replacement character, as an invalid UTF-8 sequence does.
QString withoutLoneSurrogates(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

} // namespace

DecodedText decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The BOM is taken off here; a second one is text and stays.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return {dec.decode(bytes.mid(3)), TextEncoding::Utf8Bom};
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
        return {withoutLoneSurrogates(dec.decode(bytes.mid(2))), TextEncoding::Utf16LE};
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
        return {withoutLoneSurrogates(dec.decode(bytes.mid(2))), TextEncoding::Utf16BE};
    }
    // Pure ASCII is reported as Windows-1252, so "abc" comes back with that encoding even though
    // it is also valid UTF-8.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii && validUtf8(bytes))
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    // Anything that is not valid UTF-8 lands here; a lone 0xE9 byte, for example, decodes as "é".
    return {fromWindows1252(bytes), TextEncoding::Windows1252};
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Windows1252:
        return toWindows1252(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc.encode(text));
    }
    }
    // Only a value outside the enumerators reaches this line, and it is written as UTF-8 without a
    // BOM.
    return text.toUtf8();
}

TextEncoding preferredEncoding(const QString &text)
{
    // Windows-1252 bytes that happen to form valid UTF-8 ("Ã©") would be read back as UTF-8.
    return isWindows1252Lossless(text) &&
                   decodeText(toWindows1252(text)).encoding == TextEncoding::Windows1252
               ? TextEncoding::Windows1252
               : TextEncoding::Utf8Bom;
}

QByteArray encodeLegacyOrUtf8Bom(const QString &text)
{
    return encodeText(text, preferredEncoding(text));
}

// A trailing terminator adds no empty last line: "a\r\nb\n" gives ["a","b"], "a\n\nb" gives
// ["a","","b"], and empty text gives an empty list.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF counts as a single break, so it does not produce an empty line between the two
            // characters.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace platform
