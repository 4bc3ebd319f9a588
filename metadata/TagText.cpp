#include "TagText.h"

#include "platform/TextCodec.h"

#include <QStringList>

namespace metadata {

QString trimRight(const QString &text)
{
    qsizetype n = text.size();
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
    for (qsizetype i = from; i + 1 < data.size(); i += 2) {
        if (data.at(i) == 0 && data.at(i + 1) == 0)
            return i;
    }
    return -1;
}

namespace {

QString decodeUtf16(const char *p, qsizetype n, bool bigEndian)
{
    QString out;
    out.reserve(n / 2);
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        const uchar a = uchar(p[i]), b = uchar(p[i + 1]);
        const char16_t unit = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

}  // namespace

QString decodeString(char encoding, const char *p, qsizetype n)
{
    QString text;
    switch (encoding) {
    case 1: {
        bool bigEndian = false;
        if (n >= 2 && uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE) {
            p += 2, n -= 2;
        } else if (n >= 2 && uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF) {
            p += 2, n -= 2;
            bigEndian = true;
        }
        return decodeUtf16(p, n, bigEndian);
    }
    case 2:
        text = decodeUtf16(p, n, true);
        break;
    case 3: {
        const qsizetype end = QByteArrayView(p, n).indexOf('\0');
        text = QString::fromUtf8(p, end < 0 ? n : end);
        break;
    }
    default:
        // Zero bytes inside Windows-1252 text stay, as they always have.
        return platform::fromWindows1252(QByteArray(p, n));
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString DecodeFrameText(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    const char enc = data.at(0);
    if (enc >= 1 && enc <= 3)
        return trimBoth(decodeString(enc, data.constData() + 1, data.size() - 1));
    // The encoding byte and the zero padding go with the trimming.
    return trimBoth(platform::fromWindows1252(data));
}

namespace {

bool fits1252(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return platform::isWindows1252Lossless(text);
    }
    return true;
}

QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

}  // namespace

QByteArray encodeFrameText(const QString &text) { return encodeFrameStrings({}, {text}); }

QByteArray encodeFrameStrings(const QString &prefixLatin, const QStringList &texts, bool utf16Only)
{
    bool legacy = !utf16Only;
    for (const QString &t : texts)
        legacy = legacy && fits1252(t);
    QByteArray out(1, legacy ? '\0' : '\1');
    out += prefixLatin.toLatin1();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (legacy) {
            out += platform::toWindows1252(texts.at(i));
            if (i + 1 < texts.size())
                out.append('\0');
        } else {
            out += utf16le(texts.at(i));
            if (i + 1 < texts.size())
                out.append("\0\0", 2);
        }
    }
    return out;
}

}  // namespace metadata
