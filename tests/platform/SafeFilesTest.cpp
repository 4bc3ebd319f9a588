#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/SafeOpen.h"
#include "platform/TempFiles.h"
#include "support/KilledWriter.h"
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

TEST(AtomicFile, NeverReplacesAFileTheUserMayNotWrite)
{
    zvtest::TempDir dir;
    const QString path = dir.file("page.rot");
    const auto inode = [](const QString &p) {
        struct stat st {
        };
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // Run as root too (the tests do): root may write anything, so the mode alone refuses.
    const mode_t modes[] = {0444, 0400, 0555, 0000};
    for (const bool viaLink : {false, true}) {
        for (const mode_t mode : modes) {
            SCOPED_TRACE(QString::number(mode, 8).toStdString() + (viaLink ? " via link" : ""));
            QFile::remove(path);
            zvtest::writeFile(path, "old bytes");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            const ino_t before = inode(path);
            const QString named = viaLink ? dir.file("link.rot") : path;
            if (viaLink)
                QFile::link(path, named);
            const WriteResult r = writeFileAtomic(named, "new bytes");
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "Existing file " + named + " is not writable");
            EXPECT_EQ(checkWritable(named).error, r.error);
            ::chmod(QFile::encodeName(path).constData(), 0600);
            EXPECT_EQ(zvtest::readFile(path), "old bytes");
            EXPECT_EQ(inode(path), before);
            QFile::remove(dir.file("link.rot"));
            EXPECT_EQ(folderEntries(dir.path()), QStringList{"page.rot"});
        }
    }
    // Another user's file in a folder anyone may write: the rename could replace it, the file
    // says no.
    if (::geteuid() == 0) {
        zvtest::writeFile(path, "root's");
        ::chmod(QFile::encodeName(path).constData(), 0644);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        const QString error = zvtest::runAsNobody([&] { return writeFileAtomic(path, "nobody's").error; });
        EXPECT_EQ(error, "Existing file " + path + " is not writable");
        EXPECT_EQ(zvtest::readFile(path), "root's");
    }
}

TEST(AtomicFile, LinksAreRefusedWhenAsked)
{
    zvtest::TempDir dir;
    zvtest::writeFile(dir.file("target.txt"), "keep");
    QFile::link(dir.file("target.txt"), dir.file("report.xlsx"));
    QFile::link(dir.file("missing.txt"), dir.file("dangling.xlsx"));
    for (const char *name : {"report.xlsx", "dangling.xlsx"}) {
        SCOPED_TRACE(name);
        const WriteResult r = writeFileAtomic(dir.file(name), "new", SaveSystem::real(), Links::Refuse);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Unable to write to " + dir.file(name) + ": it is a symbolic link");
        EXPECT_TRUE(QFileInfo(dir.file(name)).isSymLink());
    }
    EXPECT_EQ(zvtest::readFile(dir.file("target.txt")), "keep");
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing.txt")));
}

namespace
{

// A save killed between its write and its rename, as a power cut or a kill -9 leaves it.
class KilledAtFsync : public SaveSystem
{
public:
    int fsync(int) override { std::_Exit(0); }
};

// A save that, while its own temporary file is open, lets another save of the same file run.
class SaveInTheMiddle : public SaveSystem
{
public:
    explicit SaveInTheMiddle(QString path) : path_(std::move(path)) {}
    int fsync(int fd) override
    {
        inner = writeFileAtomic(path_, "inner");
        return SaveSystem::fsync(fd);
    }
    WriteResult inner;

private:
    QString path_;
};

} // namespace

// What killed saves of any file left in a folder goes at the next save into it, whatever that
// save writes; names not of our shape, what is no regular file of this user and what a running
// writer holds stay.
TEST(AtomicFile, StaleTemporariesOfEveryKindGoAtASaveIntoTheirFolder)
{
    zvtest::TempDir dir;
    const QString path = dir.file("zorvant2.ini");
    zvtest::writeFile(path, "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        KilledAtFsync sys;
        (void)writeFileAtomic(path, QByteArray(1000, 'k'), sys);
        std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(zvtest::readFile(path), "old");
    for (const char *target : {"page.rot", "20240101-20240131.xlsx", "song.mp3", "b.rot"})
        zvtest::killedWriter(dir.file(target));
    // An old tag rewrite's, which took no lock: gone once untouched for long, kept while fresh.
    zvtest::writeFile(dir.file(".old.mp3.tag-2x7c"), "old rewrite");
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(".old.mp3.tag-2x7c")).constData(), hourAgo, 0),
              0);
    const QStringList stale = folderEntries(dir.path()).filter(QRegularExpression("^\\..*\\.(tmp|tag)-"));
    ASSERT_EQ(stale.size(), 6) << stale.join(' ').toStdString();

    // Not ours, or not to be touched.
    QStringList others = {".zorvant2.ini.tmp-UPPER",
                          ".zorvant2.ini.tmp-",
                          "zorvant2.ini.tmp-abc",
                          ".tmp-abc",
                          ".a.rot.tmp-12345678901234",
                          ".new.mp3.tag-2x7c",
                          "notes.txt"};
    for (const QString &n : others)
        zvtest::writeFile(dir.file(n), "theirs");
    QFile::link(dir.file("notes.txt"), dir.file(".link.rot.tmp-abc"));
    QDir(dir.path()).mkdir(".folder.rot.tmp-abc");
    zvtest::makeFifo(dir.file(".pipe.rot.tmp-abc"));
    others += QStringList{".link.rot.tmp-abc", ".folder.rot.tmp-abc", ".pipe.rot.tmp-abc"};
    if (::geteuid() == 0) {
        zvtest::writeFile(dir.file(".nobody.rot.tmp-abc"), "another user's");
        ASSERT_EQ(::chown(QFile::encodeName(dir.file(".nobody.rot.tmp-abc")).constData(), 65534, 65534), 0);
        others += ".nobody.rot.tmp-abc";
    }
    // A writer of this process at work: its file is held for as long as it is open.
    const TemporaryBeside live(dir.file("report.docx"));
    ASSERT_TRUE(live.isValid());
    const QString liveName = QFile::decodeName(live.nativePath()).section('/', -1);

    // A save running beside another one keeps the other's temporary file.
    SaveInTheMiddle outer(dir.file("other.rot"));
    ASSERT_TRUE(writeFileAtomic(dir.file("other.rot"), "outer", outer));
    EXPECT_TRUE(outer.inner.ok) << outer.inner.error.toStdString();
    EXPECT_EQ(zvtest::readFile(dir.file("other.rot")), "outer");
    QStringList expected = others + QStringList{"zorvant2.ini", "other.rot", liveName};
    expected.sort();
    EXPECT_EQ(folderEntries(dir.path()), expected);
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

    QFile::link(dir.file("loop.rot"), dir.file("loop.rot"));

    // Each refusal says why, in the words every message gives after its file or code.
    zvtest::Watchdog watchdog(2000, "opening odd files");
    struct Case {
        QString path;
        OpenStatus status;
        QString words;
    };
    const Case cases[] = {
        {dir.file("pipe.mp3"), OpenStatus::NotRegular, "Not a regular file"},
        {dir.file("folder.rot"), OpenStatus::NotRegular, "Not a regular file"},
        {dir.file("socket.lng"), OpenStatus::NotRegular, "Not a regular file"},
        {"/dev/zero", OpenStatus::NotRegular, "Not a regular file"},
        {dir.file("missing.rot"), OpenStatus::NotFound, "File not found"},
        {dir.file("small.rot/x.rot"), OpenStatus::NotFound, "File not found"},
        {QString(), OpenStatus::NotFound, "File not found"},
        {dir.file("loop.rot"), OpenStatus::LinkLoop, "Symbolic link loop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const OpenedFile f = openRegularFile(c.path);
        EXPECT_EQ(f.status, c.status);
        EXPECT_FALSE(f.file.isOpen());
        EXPECT_EQ(readSmallFile(c.path).status, c.status);
        EXPECT_EQ(openStatusText(f.status), c.words);
    }
    // A file no one but root may read (root reads anything: as root, read it as another user).
    zvtest::writeFile(dir.file("private.rot"), "abc");
    ::chmod(QFile::encodeName(dir.file("private.rot")).constData(), 0);
    const auto privateFile = [&] { return openStatusText(readSmallFile(dir.file("private.rot")).status); };
    EXPECT_EQ(::geteuid() == 0 ? zvtest::runAsNobody(privateFile) : privateFile(), "Permission denied");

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
