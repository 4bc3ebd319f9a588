/*
 * Checks text decoding and encoding. Decoding detects a byte order mark first, then valid UTF-8,
 * and otherwise falls back to Windows-1252. Writing picks Windows-1252 only when the text survives
 * it and reads back as it. Line splitting and UTF-16 round trips with broken surrogates are also
 * covered.
 */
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
    // Plain ASCII is reported as Windows1252, not Utf8. The UTF-16 inputs pass explicit sizes
    // because their bytes contain zeros.
    const Case cases[] = {
        {"plain", "plain", TextEncoding::Windows1252},
        {"caf\xE9 \x80", QStringLiteral("café €"), TextEncoding::Windows1252},
        {"caf\xC3\xA9", QStringLiteral("café"), TextEncoding::Utf8},
        {"\xEF\xBB\xBF\xC3\xA7", QStringLiteral("ç"), TextEncoding::Utf8Bom},
        {QByteArray("\xFF\xFE"
                    "a\0\xE7\0",
                    6),
         QStringLiteral("aç"), TextEncoding::Utf16LE},
        {QByteArray("\xFE\xFF\0a\0\xE7", 6), QStringLiteral("aç"), TextEncoding::Utf16BE},
    };
    for (const Case &c : cases) {
        const DecodedText d = decodeText(c.bytes);
        // On failure the input is printed as hex, so the bytes behind a wrong decode are visible.
        EXPECT_EQ(d.text, c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(d.encoding, c.enc) << c.bytes.toHex().toStdString();
    }
}

TEST(TextCodec, WritesWindows1252OnlyWhenLossless)
{
    // Every character here exists in Windows-1252, so the output is one byte per character with no
    // BOM.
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
    // A final line break ends the last line without adding an empty one, while the blank line
    // between stays.
    EXPECT_EQ(splitLines("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(splitLines("").isEmpty());
}

TEST(TextCodec, HalfASurrogatePairInUtf16BecomesTheReplacementAndRoundTrips)
{
    // "a", a lone high surrogate, "b", a lone low surrogate, then a whole pair (U+1F3B5).
    const QByteArray le("\xFF\xFE"
                        "a\0"
                        "\x00\xD8"
                        "b\0"
                        "\x00\xDC"
                        "\x3C\xD8\xB5\xDF",
                        14);
    // Each lone half becomes U+FFFD and the whole pair survives; re-encoding in each Unicode
    // encoding keeps exactly that text.
    const QString expected = QStringLiteral("a\uFFFDb\uFFFD") + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    const DecodedText d = decodeText(le);
    EXPECT_EQ(d.text, expected);
    for (const TextEncoding e : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        EXPECT_EQ(decodeText(encodeText(d.text, e)).text, expected);
}

TEST(TextCodec, Windows1252OnlyWhenItReadsBackAsWindows1252)
{
    // "Ã©" in Windows-1252 is C3 A9, which reads as UTF-8 "é".
    const QString mojibake = QString::fromUtf8("Ã©");
    // In Windows-1252 this text would give bytes that read back as UTF-8 "é", so a BOM is chosen
    // instead.
    EXPECT_EQ(preferredEncoding(mojibake), TextEncoding::Utf8Bom);
    EXPECT_EQ(decodeText(encodeLegacyOrUtf8Bom(mojibake)).text, mojibake);
    EXPECT_EQ(preferredEncoding(QString::fromUtf8("Ã© ç")), TextEncoding::Windows1252); // E7 breaks the UTF-8
}

TEST(TextCodec, OnlyTheFirstByteOrderMarkIsTakenOff)
{
    // Only the leading mark is dropped, and a second one stays in the text as U+FEFF.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF\xEF\xBB\xBF"
                         "a")
                  .text,
              QStringLiteral("\uFEFFa"));
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE\xFF\xFE"
                                    "a\0",
                                    6))
                  .text,
              QStringLiteral("\uFEFFa"));
    EXPECT_EQ(decodeText(encodeText(QStringLiteral("\uFEFFa"), TextEncoding::Utf8Bom)).text,
              QStringLiteral("\uFEFFa"));
}
