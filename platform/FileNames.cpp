#include "platform/FileNames.h"

#include <QFile>

namespace platform
{

namespace
{

constexpr char16_t kEscapeBase = 0xDC00; // bytes 0x80..0xFF become U+DC80..U+DCFF

// Length of the well-formed UTF-8 sequence at p (of n bytes left), 0 when there is none.
int sequenceAt(const unsigned char *p, qsizetype n)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0; // no overlong forms
        if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        if (b == 0xF4)
            hi = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return len;
}

bool isEscape(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

} // namespace

QString decodePath(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype run = 0; // start of the pending well-formed run
    qsizetype i = 0;
    while (i < n) {
        const int len = sequenceAt(p + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run, i - run);
        out += QChar(char16_t(kEscapeBase + p[i]));
        run = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + run, n - run);
    return out;
}

QByteArray encodePath(const QString &path)
{
    qsizetype i = 0;
    const qsizetype n = path.size();
    while (i < n && !isEscape(path.at(i).unicode()))
        ++i;
    if (i == n)
        return QFile::encodeName(path);
    QByteArray out = QFile::encodeName(path.left(i));
    qsizetype run = i;
    for (; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        // An escape stands alone: a low surrogate after a high one is half of a real character.
        const bool alone = isEscape(c) && (i == 0 || !path.at(i - 1).isHighSurrogate());
        if (!alone)
            continue;
        out += path.mid(run, i - run).toUtf8();
        out += char(c - kEscapeBase);
        run = i + 1;
    }
    out += path.mid(run).toUtf8();
    return out;
}

} // namespace platform
