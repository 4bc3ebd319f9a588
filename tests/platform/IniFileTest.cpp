/*
 * Tests IniFile, which reads and writes a profile-style settings file with case-insensitive
 * sections and keys, and IniBatch, which gathers changes and saves them in one write at commit.
 * Each write reads the file afresh and changes only the affected lines, so comments, unknown lines
 * and keys written by other writers survive, and a UTF-16 file stays UTF-16. Values with line
 * breaks are refused. Files that are not regular, are too big or cannot be read are neither read
 * nor replaced.
 */
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/testsupport.h"

using platform::IniFile;

namespace
{

// The sample has CRLF lines, a comment, padded keys and values, quoted values, one key spelled
// twice in different case and a line with no equals sign, so each read rule below has a case.
const QByteArray kSample = "; written by hand\r\n"
                           "[Config]\r\n"
                           "Canal 1=2\r\n"
                           "  Mix  =  1  \r\n"
                           "diretorio=C:\\Audio\\Spots\\\r\n"
                           "list=a,b,c\r\n"
                           "quoted=\"  padded  \"\r\n"
                           "single='x'\r\n"
                           "dup=first\r\n"
                           "DUP=second\r\n"
                           "garbage line without equals\r\n"
                           "\r\n"
                           "[Files]\r\n"
                           "logs=/var/log/zv/\r\n";

struct ReadCase {
    const char *section;
    const char *key;
    const char *expected;
};

TEST(IniFile, ReadsWithProfileSemantics)
{
    zvtest::TempDir dir;
    const QString path = dir.file("z.ini");
    zvtest::writeFile(path, kSample);
    IniFile ini(path);
    // Sections and keys match in any case and blanks around keys and values are dropped. A pair of
    // double or single quotes is removed but the padding inside is kept, and a trailing backslash
    // stays. Of dup and DUP the first wins, and a key is looked up only in its own section.
    const ReadCase cases[] = {
        {"Config", "Canal 1", "2"},
        {"config", "CANAL 1", "2"},
        {"CONFIG", "mix", "1"},
        {"Config", "diretorio", "C:\\Audio\\Spots\\"},
        {"Config", "list", "a,b,c"},
        {"Config", "quoted", "  padded  "},
        {"Config", "single", "x"},
        {"Config", "dup", "first"},
        {"files", "LOGS", "/var/log/zv/"},
        {"Files", "Canal 1", "<def>"},
        {"Nope", "x", "<def>"},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<def>").toStdString(), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(ini.readInteger("Config", "Canal 1", 9), 2);
    // list is not a number, so readInteger gives the default and readIntegerStrict gives an empty
    // optional.
    EXPECT_EQ(ini.readInteger("Config", "list", 9), 9);
    EXPECT_FALSE(ini.readIntegerStrict("Config", "list").has_value());
    // Each key appears once, in file order and with its spelling from the file, so DUP is not
    // listed.
    EXPECT_EQ(ini.keys("config"),
              (QStringList{"Canal 1", "Mix", "diretorio", "list", "quoted", "single", "dup"}));
}

TEST(IniFile, WritesChangeOneLineAndKeepTheRest)
{
    zvtest::TempDir dir;
    const QString path = dir.file("z.ini");
    zvtest::writeFile(path, kSample);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("CONFIG", "canal 1", "3"));
    ASSERT_TRUE(ini.writeString("Config", "new key", "v\\w"));
    ASSERT_TRUE(ini.writeString("Size", "height", "600"));
    ASSERT_TRUE(ini.deleteKey("config", "LIST"));

    const QByteArray after = zvtest::readFile(path);
    EXPECT_TRUE(after.contains("; written by hand\r\n"));
    EXPECT_TRUE(after.contains("garbage line without equals\r\n"));
    EXPECT_TRUE(after.contains("Canal 1=3\r\n")); // the existing spelling of the key stays
    EXPECT_FALSE(after.contains("list="));
    EXPECT_TRUE(after.contains("DUP=second\r\n"));
    // A section not yet in the file is appended at the end with CRLF line ends.
    EXPECT_TRUE(after.endsWith("[Size]\r\nheight=600\r\n"));
    // the new key lands inside its section, before the blank line that ends it
    EXPECT_LT(after.indexOf("new key=v\\w"), after.indexOf("[Files]"));
    EXPECT_GT(after.indexOf("new key=v\\w"), after.indexOf("[Config]"));
    EXPECT_EQ(ini.readString("config", "NEW KEY"), "v\\w");
}

TEST(IniFile, NeverClobbersKeysWrittenByAnotherWriter)
{
    zvtest::TempDir dir;
    const QString path = dir.file("z.ini");
    IniFile a(path), b(path);
    ASSERT_TRUE(a.writeString("Config", "Mix", "1"));
    ASSERT_TRUE(b.writeString("Config", "Fade", "1"));
    // This write by a reads the file first, so the Fade key saved through b is kept.
    ASSERT_TRUE(a.writeString("Config", "AGC", "0"));
    EXPECT_EQ(b.readString("Config", "Mix"), "1");
    EXPECT_EQ(a.readString("Config", "Fade"), "1");
    EXPECT_EQ(a.readString("Config", "AGC"), "0");
}

TEST(IniFile, ReadsUtf16AndKeepsItsEncodingOnWrite)
{
    zvtest::TempDir dir;
    const QString path = dir.file("u.ini");
    const QString text = QStringLiteral("[Language]\r\nLanguage=/opt/Língua/español.lng\r\n");
    zvtest::writeFile(path, platform::encodeText(text, platform::TextEncoding::Utf16LE));
    IniFile ini(path);
    EXPECT_EQ(ini.readString("language", "language"), QStringLiteral("/opt/Língua/español.lng"));
    ASSERT_TRUE(ini.writeString("Language", "Other", QStringLiteral("ç")));
    const QByteArray after = zvtest::readFile(path);
    // FF FE is the UTF-16 little-endian byte order mark, so the file was written back in the
    // encoding it was read in.
    EXPECT_TRUE(after.startsWith("\xFF\xFE"));
    EXPECT_EQ(ini.readString("Language", "Other"), QStringLiteral("ç"));
}

TEST(IniFile, MissingFolderFailsWithReadableErrorAndLongValuesAreCut)
{
    zvtest::TempDir dir;
    IniFile missing(dir.file("no/such/folder/z.ini"));
    // Reading from a missing folder gives the default, but writing fails with a message.
    EXPECT_EQ(missing.readString("Config", "Mix", "0"), "0");
    const auto r = missing.writeString("Config", "Mix", "1");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Unable to write to ")) << r.error.toStdString();

    IniFile ini(dir.file("z.ini"));
    ASSERT_TRUE(ini.writeString("A", "long", QString(3000, QLatin1Char('x'))));
    // The 3000-character value reads back cut to kMaxValueLength characters.
    EXPECT_EQ(ini.readString("A", "long").size(), IniFile::kMaxValueLength);
}

} // namespace

TEST(IniFile, ValuesComeBackAsTheyWereWritten)
{
    zvtest::TempDir dir;
    IniFile ini(dir.file("zorvant2.ini"));
    zvtest::writeFile(ini.path(), "[Config]\r\nkept=1\r\n");
    // What the Windows format could store stays byte-identical.
    ASSERT_TRUE(ini.writeString("Config", "diretorio", "C:\\Audio\\"));
    // A value the plain format can hold, such as one with a trailing backslash, is written with no
    // quoting or escaping.
    EXPECT_EQ(zvtest::readFile(ini.path()), "[Config]\r\nkept=1\r\ndiretorio=C:\\Audio\\\r\n");
    // These values have blanks, tabs, quotes, separators, section-like text, nothing at all or
    // non-ASCII characters. Each must read back exactly, even though plain reading trims blanks
    // and strips quotes.
    const QString values[] = {
        "/music/",    " /music/with blanks/ ",
        "\t/tabbed/", "\"/quoted/\"",
        "'single'",   "\"",
        "\"open",     "close\"",
        "a = b ; c",  "[Language]",
        "",           "ção ♪",
    };
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        ASSERT_TRUE(ini.writeString("Config", "diretorio", v));
        EXPECT_EQ(ini.readString("Config", "diretorio"), v);
    }
}

TEST(IniFile, LineBreaksCannotInjectKeysOrSections)
{
    zvtest::TempDir dir;
    IniFile ini(dir.file("zorvant2.ini"));
    zvtest::writeFile(ini.path(), "[Config]\r\ndiretorio=/old/\r\npage1=/pages/a.rot\r\n");
    // A value with LF, CRLF or a lone CR could start a new key or section, so the write is
    // refused. The error names both the file and the key, and no line in the file changes.
    for (const QString v : {"/x\n[Language]\nLanguage=/evil.lng", "/x\r\npage1=/evil.rot", "/x\r"}) {
        SCOPED_TRACE(v.toStdString());
        const platform::WriteResult r = ini.writeString("Config", "diretorio", v);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(ini.path()) && r.error.contains("diretorio")) << r.error.toStdString();
        EXPECT_EQ(ini.readString("Config", "diretorio"), "/old/");
        EXPECT_EQ(ini.readString("Config", "page1"), "/pages/a.rot");
        EXPECT_FALSE(ini.sectionExists("Language"));
    }
    // In a batch the other keys are still saved.
    platform::IniBatch batch(ini);
    batch.writeString("Config", "diretorio", "/a\nb/");
    batch.writeString("Config", "Mix", "1");
    // commit reports the refused value, yet the batch's other keys are written.
    EXPECT_FALSE(batch.commit().ok);
    EXPECT_EQ(ini.readString("Config", "Mix"), "1");
    EXPECT_EQ(ini.readString("Config", "diretorio"), "/old/");
}

TEST(IniFile, BatchSavesOnceAndFailureKeepsTheFile)
{
    zvtest::TempDir dir;
    IniFile ini(dir.file("zorvant2.ini"));
    const QByteArray old = "[Config]\r\nMix=0\r\n[FAVORITES]\r\nqtde=2\r\n";
    zvtest::writeFile(ini.path(), old);
    // 200 new keys, a changed integer and a deleted key form one batch, large enough to pass the
    // size limits below.
    const auto fill = [&ini](platform::IniBatch &b) {
        for (int n = 1; n <= 200; ++n)
            b.writeString("FAVORITES", QStringLiteral("favorite_%1").arg(n),
                          QStringLiteral("/music/%1/").arg(n));
        b.writeInteger("Config", "Mix", 1);
        b.deleteKey("FAVORITES", "qtde");
    };
    // On a full disk nothing of the batch is saved and the old file stays whole.
    for (const qint64 limit : {qint64(0), qint64(old.size() + 100)}) {
        const QString error = zvtest::runWithFileSizeLimit(limit, [&] {
            platform::IniBatch b(ini);
            fill(b);
            return b.commit().error;
        });
        EXPECT_TRUE(error.startsWith("Unable to write to " + ini.path())) << error.toStdString();
        EXPECT_EQ(zvtest::readFile(ini.path()), old);
    }
    platform::IniBatch b(ini);
    fill(b);
    // Nothing reaches the file before commit.
    EXPECT_EQ(zvtest::readFile(ini.path()), old);
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(ini.readInteger("Config", "Mix", 0), 1);
    EXPECT_EQ(ini.readString("FAVORITES", "favorite_200"), "/music/200/");
    EXPECT_FALSE(ini.valueExists("FAVORITES", "qtde"));
}

TEST(IniFile, OddOrHugeFilesAreNeitherReadNorReplaced)
{
    zvtest::TempDir dir;
    zvtest::makeFifo(dir.file("pipe.ini"));
    zvtest::makeSparseFile(dir.file("huge.ini"), qint64(2) << 30);
    // Bounds the test at 5000 ms, since reading a pipe can block and reading 2 GB takes long.
    zvtest::Watchdog watchdog(5000, "reading a pipe and a 2 GB settings file");
    zvtest::writeFile(dir.file("closed.ini"), kSample);
    // With only write permission left, a normal user cannot read the file.
    ASSERT_TRUE(QFile::setPermissions(dir.file("closed.ini"), QFileDevice::WriteOwner));
    const bool root = QFile(dir.file("closed.ini")).open(QIODevice::ReadOnly); // root reads it all the same
    for (const char *name : {"pipe.ini", "huge.ini", "closed.ini"}) {
        SCOPED_TRACE(name);
        // Root can read it all the same, which leaves no unreadable file to check.
        if (root && QLatin1String(name) == QLatin1String("closed.ini"))
            continue;
        IniFile ini(dir.file(name));
        EXPECT_FALSE(ini.unreadable().isEmpty());
        // Both the live object and a readOnce snapshot report why the file cannot be read.
        EXPECT_FALSE(IniFile::readOnce(dir.file(name)).unreadable().isEmpty());
        EXPECT_EQ(ini.readString("Config", "Mix", "def"), "def");
        const platform::WriteResult r = ini.writeString("Config", "Mix", "1");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(ini.path()));
    }
    // None of the three files was replaced or resized by the failed writes.
    EXPECT_EQ(QFileInfo(dir.file("huge.ini")).size(), qint64(2) << 30);
    EXPECT_FALSE(QFileInfo(dir.file("pipe.ini")).isFile());
    EXPECT_EQ(QFileInfo(dir.file("closed.ini")).size(), kSample.size());
    EXPECT_TRUE(IniFile(dir.file("missing.ini")).unreadable().isEmpty()); // missing is no obstacle
}

// A load answers every key from one reading of the file, as it stood then; a write through it
// reads the file afresh, so it neither loses what others wrote since nor keeps reading the past.
TEST(IniFile, ReadOnceAnswersFromOneReadingUntilItWrites)
{
    zvtest::TempDir dir;
    const QString path = dir.file("z.ini");
    zvtest::writeFile(path, kSample);
    // The snapshot is taken here, before another IniFile changes logs.
    IniFile once = IniFile::readOnce(path);
    EXPECT_TRUE(once.unreadable().isEmpty());
    IniFile(path).writeString("Files", "logs", "/elsewhere/");
    EXPECT_EQ(once.readString("Config", "Mix"), "1");
    EXPECT_EQ(once.readString("Files", "logs"), "/var/log/zv/"); // the reading taken
    EXPECT_EQ(once.keys("Config").size(), 7);
    ASSERT_TRUE(once.writeString("Config", "Mix", "0"));
    EXPECT_EQ(once.readString("Files", "logs"), "/elsewhere/");
    EXPECT_EQ(once.readString("Config", "Mix"), "0");
}
