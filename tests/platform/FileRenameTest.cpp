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
    EXPECT_FALSE(QFile::exists(folder + "xb.mp3"));

    // The intermediate name taken by another file: the first move is refused, nothing moves.
    zvtest::writeFile(folder + "xc.mp3", "X");
    EXPECT_FALSE(renameThroughX(folder, "a.mp3", "c.mp3").ok);
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_EQ(zvtest::readFile(folder + "xc.mp3"), "X");
}

TEST(FileRename, MovesThroughTheXNameAndChangesCaseOnly)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "song.mp3", "S");
    ASSERT_TRUE(renameThroughX(folder, "song.mp3", "Song.MP3").ok);
    EXPECT_FALSE(QFile::exists(folder + "song.mp3"));
    EXPECT_FALSE(QFile::exists(folder + "xSong.MP3"));
    EXPECT_EQ(zvtest::readFile(folder + "Song.MP3"), "S");
}

TEST(FileRename, ASecondMoveThatFailsIsRolledBack)
{
    zvtest::TempDir dir;
    const QString folder = dir.path() + "/";
    zvtest::writeFile(folder + "a.mp3", "A");
    FailingMove sys(2, EIO);
    const RenameResult r = renameThroughX(folder, "a.mp3", "b.mp3", sys);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(sys.calls, 3); // there, failed back, moved back
    EXPECT_TRUE(r.error.contains(folder + "a.mp3")) << r.error.toStdString();
    EXPECT_EQ(zvtest::readFile(folder + "a.mp3"), "A");
    EXPECT_FALSE(QFile::exists(folder + "xb.mp3"));
    EXPECT_FALSE(QFile::exists(folder + "b.mp3"));
}
