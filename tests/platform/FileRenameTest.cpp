/*
 * Tests renameThroughX, which gives a file a new name in its folder by moving it first to an
 * intermediate name, "x" plus the target, and then to the target. The function rejects targets
 * that are not plain file names and does not overwrite either the target or the intermediate name.
 * On failure its error names the source path. A RenameSystem subclass can be passed in to fail a
 * chosen move, so that the rollback can be checked.
 */
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileRename.h"
#include "support/testsupport.h"

using namespace platform;

namespace
{

// Fails the chosen call (1-based) with the given error.
class FailingMove : public RenameSystem
{
public:
    FailingMove(int failAt, int error) : failAt_(failAt), error_(error) {}
    // Counts every move. Call number failAt_ returns -1 with errno set to error_, and all other
    // calls go through to the real move.
    int moveNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        if (++calls == failAt_) {
            errno = error_;
            return -1;
        }
        return RenameSystem::moveNoReplace(from, to);
    }
    int calls = 0;

private:
    int failAt_, error_;
};

} // namespace

TEST(FileRename, RefusesNamesThatAreNoPlainFileNames)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "a.mp3", "A");
    // Empty, dot, dot-dot, names with a slash and a name with an embedded NUL must all fail while
    // a.mp3 stays untouched.
    for (const QString &bad : {QString(), QString("."), QString(".."), QString("sub/b.mp3"),
                               QString("/b.mp3"), QString("b") + QChar(0) + "c.mp3"}) {
        SCOPED_TRACE(bad.toStdString());
        const RenameResult r = renameThroughX(folder, "a.mp3", bad);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(folder + "a.mp3")) << r.error.toStdString();
        EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    }
}

TEST(FileRename, NeverReplacesAnExistingFile)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "a.mp3", "A");
    zvtest::writeFile(folder + "b.mp3", "B");
    const RenameResult r = renameThroughX(folder, "a.mp3", "b.mp3");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("exists")) << r.error.toStdString();
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_EQ(zvtest::readFile(folder + "b.mp3"), "B");
    // The refusal leaves no intermediate file behind.
    EXPECT_FALSE(QFile::exists(folder + "xb.mp3"));

    // The intermediate name taken by another file: the first move is refused, nothing moves,
    // and the message says which name is in the way.
    zvtest::writeFile(folder + "xc.mp3", "X");
    const RenameResult x = renameThroughX(folder, "a.mp3", "c.mp3");
    EXPECT_FALSE(x.ok);
    EXPECT_EQ(x.error,
              "Unable to rename file " + folder +
                  "a.mp3: the file passes through the name \"xc.mp3\", and a file of that name exists");
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_EQ(zvtest::readFile(folder + "xc.mp3"), "X");
}

TEST(FileRename, MovesThroughTheXNameAndChangesCaseOnly)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "song.mp3", "S");
    // A change of case alone goes through xSong.MP3, and neither the old name nor the intermediate
    // name remains afterwards.
    ASSERT_TRUE(renameThroughX(folder, "song.mp3", "Song.MP3").ok);
    EXPECT_FALSE(QFile::exists(folder + "song.mp3"));
    EXPECT_FALSE(QFile::exists(folder + "xSong.MP3"));
    EXPECT_EQ(zvtest::readFile(folder + "Song.MP3"), "S");
}

TEST(FileRename, NamesUpToTheFileSystemLimitWork)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "a.mp3", "A");
    // 255 bytes: ASCII, and two-byte characters with one ASCII byte.
    const QString ascii = QString(251, QLatin1Char('n')) + ".mp3";
    // Each é is two bytes in UTF-8, so 125 of them plus ".mp3" and "n" make 250 + 4 + 1 = 255
    // bytes. The asserts confirm that count under the encoding QFile::encodeName uses.
    const QString wide = QString(125, QChar(0x00E9)) + ".mp3" + "n";
    ASSERT_EQ(QFile::encodeName(ascii).size(), 255);
    ASSERT_EQ(QFile::encodeName(wide).size(), 255);
    QString from = "a.mp3";
    for (const QString &to : {ascii, wide, QString("a.mp3")}) {
        const RenameResult r = renameThroughX(folder, from, to);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(zvtest::readFile(folder + to), "A");
        EXPECT_FALSE(QFile::exists(folder + from));
        from = to;
    }
    // At its limit a move in one step still replaces nothing.
    zvtest::writeFile(folder + ascii, "other");
    // Prefixing "x" would push the name past 255 bytes, so the file moves in one step, and that
    // move still refuses to overwrite.
    EXPECT_TRUE(renameThroughX(folder, "a.mp3", ascii).error.endsWith("a file of that name exists"));
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_EQ(zvtest::readFile(folder + ascii), "other");
}

TEST(FileRename, ASecondMoveThatFailsIsRolledBack)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "a.mp3", "A");
    // The second move, xb.mp3 to b.mp3, fails with EIO, so a third call moves xb.mp3 back to
    // a.mp3.
    FailingMove sys(2, EIO);
    const RenameResult r = renameThroughX(folder, "a.mp3", "b.mp3", sys);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(sys.calls, 3); // there, failed back, moved back
    EXPECT_TRUE(r.error.contains(folder + "a.mp3")) << r.error.toStdString();
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_FALSE(QFile::exists(folder + "xb.mp3"));
    EXPECT_FALSE(QFile::exists(folder + "b.mp3"));
}
