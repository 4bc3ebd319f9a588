#pragma once
// Text files as the program meets them: old Windows files in Windows-1252, newer ones in
// UTF-8 or UTF-16 with a byte-order mark. Conversions go through Qt's converters.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform
{

enum class TextEncoding { Windows1252, Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// By BOM (UTF-16LE/BE, UTF-8), else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
DecodedText decodeText(const QByteArray &bytes);
// Encodes with the BOM the encoding calls for.
QByteArray encodeText(const QString &text, TextEncoding encoding);
// Windows-1252 when every character survives the round trip and the bytes read back as
// Windows-1252, else UTF-8 with a BOM.
TextEncoding preferredEncoding(const QString &text);
QByteArray encodeLegacyOrUtf8Bom(const QString &text);

bool isWindows1252Lossless(const QString &text);
QString fromWindows1252(const QByteArray &bytes);
QByteArray toWindows1252(const QString &text); // unmappable characters become '?'

// Splits on CR LF, lone LF or lone CR.
QStringList splitLines(const QString &text);

} // namespace platform
