#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/SafeOpen.h"
#include "support/testsupport.h"

using namespace platform;

namespace
{

// A save system whose disk fills up after `room` bytes; with `shortFirst` the write that crosses
// the edge is cut short before the next one fails, as a real full disk does.
class FullDisk : public SaveSystem
{
public:
    explicit FullDisk(qint64 room) : room_(room) {}
    ssize_t write(int fd, const char *data, size_t n) override
    {
        if (room_ <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t k = size_t(qMin<qint64>(room_, qint64(n)));
        room_ -= qint64(k);
        return SaveSystem::write(fd, data, k);
    }

private:
    qint64 room_;
};

class FailingStep : public SaveSystem
{
public:
    enum Step { Fsync, Close, Rename, NoProgress } step;
    explicit FailingStep(Step s) : step(s) {}
    ssize_t write(int fd, const char *data, size_t n) override
    {
        return step == NoProgress ? 0 : SaveSystem::write(fd, data, n);
    }
    int fsync(int fd) override
    {
        if (step != Fsync)
            return SaveSystem::fsync(fd);
        errno = EIO;
        return -1;
    }
    int close(int fd) override
    {
        const int r = SaveSystem::close(fd);
        if (step != Close)
            return r;
        errno = EIO;
        return -1;
    }
    int rename(const char *from, const char *to) override
    {
        if (step != Rename)
            return SaveSystem::rename(from, to);
        errno = EXDEV;
        return -1;
    }
};

QStringList folderEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AtomicFile, ReplacesWholeAndKeepsModeAndLinks)
{
    zvtest::TempDir dir;
    const QString path = dir.file("page.rot");
    ASSERT_TRUE(writeFileAtomic(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray(100000, 'x')));
    EXPECT_EQ(zvtest::readFile(path), QByteArray(100000, 'x'));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Through a link the file it names is replaced; the link stays a link.
    ASSERT_TRUE(QFile::link(path, dir.file("link.rot")));
    ASSERT_TRUE(writeFileAtomic(dir.file("link.rot"), "via link"));
    EXPECT_TRUE(QFileInfo(dir.file("link.rot")).isSymLink());
    EXPECT_EQ(zvtest::readFile(path), "via link");
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"link.rot", "page.rot"}));
}

TEST(AtomicFile, EveryFailureLeavesTheOldFileAndNamesIt)
{
    zvtest::TempDir dir;
    const QString path = dir.file("zorvant2.ini");
    const QByteArray old(5000, 'o');
    const QByteArray fresh(20000, 'n');
    struct Case {
        const char *what;
        std::function<std::unique_ptr<SaveSystem>()> make;
    };
    const Case cases[] = {
        {"full disk from the start", [] { return std::make_unique<FullDisk>(0); }},
        {"short write then full", [] { return std::make_unique<FullDisk>(2048); }},
        {"write without progress", [] { return std::make_unique<FailingStep>(FailingStep::NoProgress); }},
        {"fsync fails", [] { return std::make_unique<FailingStep>(FailingStep::Fsync); }},
        {"close fails", [] { return std::make_unique<FailingStep>(FailingStep::Close); }},
        {"rename fails", [] { return std::make_unique<FailingStep>(FailingStep::Rename); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::writeFile(path, old);
        const auto sys = c.make();
        const WriteResult r = writeFileAtomic(path, fresh, *sys);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
        EXPECT_EQ(zvtest::readFile(path), old);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"zorvant2.ini"}); // no temporary left
    }
}

TEST(AtomicFile, RealFileSizeLimitFailsTheSave)
{
    zvtest::TempDir dir;
    const QString path = dir.file("page.rot");
    zvtest::writeFile(path, QByteArray(3000, 'o'));
    for (const qint64 limit : {qint64(0), qint64(2048)}) {
        SCOPED_TRACE(limit);
        const QString error = zvtest::runWithFileSizeLimit(limit, [&] {
            const WriteResult r = writeFileAtomic(path, QByteArray(4096, 'n'));
            return r.ok ? QString() : r.error;
        });
        EXPECT_TRUE(error.startsWith("Unable to write to " + path)) << error.toStdString();
        EXPECT_EQ(zvtest::readFile(path), QByteArray(3000, 'o'));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"page.rot"});
    }
}

TEST(AtomicFile, RefusesToReplaceWhatIsNoFileAndMissingFolders)
{
    zvtest::TempDir dir;
    zvtest::makeFifo(dir.file("pipe"));
    EXPECT_FALSE(writeFileAtomic(dir.file("pipe"), "x").ok);
    EXPECT_TRUE(QFileInfo(dir.file("pipe")).exists());
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(writeFileAtomic(dir.file("sub"), "x").ok);
    EXPECT_FALSE(writeFileAtomic(dir.file("missing/x.rot"), "x").ok);
}

TEST(SafeOpen, OddFilesAreRefusedLikeMissingOnesWithoutBlocking)
{
    zvtest::TempDir dir;
    zvtest::makeFifo(dir.file("pipe.mp3"));
    QDir(dir.path()).mkdir("folder.rot");
    QLocalServer server;
    ASSERT_TRUE(server.listen(dir.file("socket.lng")));
    zvtest::makeSparseFile(dir.file("huge.rot"), qint64(2) << 30);
    zvtest::writeFile(dir.file("small.rot"), "abc");

    zvtest::Watchdog watchdog(2000, "opening odd files");
    for (const QString name : {"pipe.mp3", "folder.rot", "socket.lng", "missing.rot"}) {
        SCOPED_TRACE(name.toStdString());
        const OpenedFile f = openRegularFile(dir.file(name));
        EXPECT_EQ(f.status, OpenStatus::NotFound);
        EXPECT_FALSE(f.file.isOpen());
        EXPECT_EQ(readSmallFile(dir.file(name)).status, OpenStatus::NotFound);
    }
    EXPECT_EQ(openRegularFile(QStringLiteral("/dev/zero")).status, OpenStatus::NotFound);
    EXPECT_EQ(openRegularFile(QString()).status, OpenStatus::NotFound);
    EXPECT_EQ(openStatusText(OpenStatus::NotFound), "File not found");

    // A 2 GB file opens for streaming, but is refused as a small file before any read.
    const OpenedFile huge = openRegularFile(dir.file("huge.rot"));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge.file.size(), qint64(2) << 30);
    EXPECT_EQ(readSmallFile(dir.file("huge.rot")).status, OpenStatus::TooLarge);
    EXPECT_EQ(openRegularFile(dir.file("huge.rot"), kSmallFileCap).status, OpenStatus::TooLarge);
    EXPECT_EQ(readFileHead(dir.file("huge.rot"), 3).bytes, QByteArray(3, '\0'));

    const ReadFileResult small = readSmallFile(dir.file("small.rot"));
    EXPECT_TRUE(small);
    EXPECT_EQ(small.bytes, "abc");
    EXPECT_EQ(readSmallFile(dir.file("small.rot"), 2).status, OpenStatus::TooLarge);
}
