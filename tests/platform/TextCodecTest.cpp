#include <gtest/gtest.h>

#include "platform/TextCodec.h"

using namespace platform;

TEST(TextCodec, DecodesByBomThenUtf8ThenWindows1252)
{
    struct Case {
        QByteArray bytes;
        QString text;
        TextEncoding enc;
    };
    const Case cases[] = {
        {"plain", "plain", TextEncoding::Windows1252},
        {"caf\xE9 \x80", QStringLiteral("café €"), TextEncoding::Windows1252},
        {"caf\xC3\xA9", QStringLiteral("café"), TextEncoding::Utf8},
        {"\xEF\xBB\xBF\xC3\xA7", QStringLiteral("ç"), TextEncoding::Utf8Bom},
        {QByteArray("\xFF\xFE" "a\0\xE7\0", 6), QStringLiteral("aç"), TextEncoding::Utf16LE},
        {QByteArray("\xFE\xFF\0a\0\xE7", 6), QStringLiteral("aç"), TextEncoding::Utf16BE},
    };
    for (const Case &c : cases) {
        const DecodedText d = decodeText(c.bytes);
        EXPECT_EQ(d.text, c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(d.encoding, c.enc) << c.bytes.toHex().toStdString();
    }
}

TEST(TextCodec, WritesWindows1252OnlyWhenLossless)
{
    EXPECT_EQ(encodeLegacyOrUtf8Bom(QStringLiteral("Ação €")), QByteArray("A\xE7\xE3o \x80"));
    const QString japanese = QStringLiteral("曲.mp3");
    const QByteArray utf = encodeLegacyOrUtf8Bom(japanese);
    EXPECT_TRUE(utf.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeText(utf).text, japanese);
    EXPECT_FALSE(isWindows1252Lossless(japanese));
}

TEST(TextCodec, SplitsEveryLineEnding)
{
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(splitLines("").isEmpty());
}
