// Files a user can name that are no audio files, and a tag save on a full disk.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include "MetadataFixtures.h"
#include "metadata/FileTags.h"
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"
#include "metadata/TagFile.h"
#include "support/testsupport.h"

using namespace metadata;

TEST(TagOddFiles, PipesFoldersAndHugeFilesAreRefusedWithoutBlocking)
{
    zvtest::TempDir dir;
    zvtest::makeFifo(dir.file("pipe.mp3"));
    QDir(dir.path()).mkdir("folder.mp3");
    zvtest::makeSparseFile(dir.file("zeros.mp3"), qint64(2) << 30);
    zvtest::Watchdog watchdog(5000, "reading tags of a pipe, a folder and 2 GB of zeros");
    for (const char *name : {"pipe.mp3", "folder.mp3"}) {
        SCOPED_TRACE(name);
        TID3v1 v1;
        TID3v2 v2;
        TMPEGaudio mpeg;
        EXPECT_FALSE(v1.ReadFromFile(dir.file(name)));
        EXPECT_FALSE(v2.ReadFromFile(dir.file(name)));
        EXPECT_FALSE(mpeg.ReadFromFile(dir.file(name)));
        EXPECT_FALSE(mpeg.Valid());
    }
    TMPEGaudio mpeg;
    mpeg.ReadFromFile(dir.file("zeros.mp3"));
    EXPECT_FALSE(mpeg.Valid());
}

TEST(TagOddFiles, TagSaveOnAFullDiskKeepsTheFile)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    const QByteArray original =
        mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Old"), 0) + mdtest::mpegFrames(40);
    zvtest::writeFile(f, original);
    // The new title does not fit the old tag: the file is rewritten through a temporary one,
    // which the limit cuts short at once or after a first block.
    for (const qint64 limit : {qint64(0), qint64(1000)}) {
        SCOPED_TRACE(limit);
        const QString result = zvtest::runWithFileSizeLimit(limit, [&] {
            TID3v2 t;
            t.setTitle(QString(3000, QLatin1Char('n')));
            return t.SaveToFile(f) ? QStringLiteral("saved") : QStringLiteral("failed");
        });
        EXPECT_EQ(result, "failed");
        EXPECT_EQ(zvtest::readFile(f), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp3"});
    }
}

namespace
{

// A tag rewrite killed once the copy is made, before its rename (a power cut, kill -9).
class KilledAtSync : public TagFileSystem
{
public:
    bool sync(int) override { std::_Exit(0); }
};

// The rewrite's temporary file cannot be made or written: the disk is full.
class NoSpace : public TagFileSystem
{
public:
    int createTemp(const QByteArray &, mode_t, QByteArray &) override
    {
        errno = ENOSPC;
        return -1;
    }
    qint64 writeAt(int, const char *, qint64, qint64) override
    {
        errno = ENOSPC;
        return -1;
    }
};

QStringList hidden(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

} // namespace

TEST(TagOddFiles, AKilledRewriteLeavesNothingPastTheNextSaveIntoItsFolder)
{
    zvtest::TempDir dir;
    const QString a = dir.file("a.mp3"), b = dir.file("b.mp3");
    const QByteArray original =
        mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Old"), 0) + mdtest::mpegFrames(400);
    zvtest::writeFile(a, original);
    zvtest::writeFile(b, original);
    const pid_t pid = ::fork();
    if (pid == 0) {
        KilledAtSync killed;
        TID3v2 t(&killed);
        t.setTitle("A new title longer than the old one"); // no room in the old tag: a new file
        t.SaveToFile(a);
        std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(zvtest::readFile(a), original);
    const QStringList left = hidden(dir.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(".a.mp3.tmp-")) << left[0].toStdString();
    EXPECT_GT(QFileInfo(dir.file(left[0])).size(), original.size());

    // The next tag save of any file of the folder takes it away.
    TID3v2 t;
    t.setTitle("B");
    ASSERT_TRUE(t.SaveToFile(b));
    EXPECT_TRUE(hidden(dir.path()).isEmpty());
    EXPECT_EQ(zvtest::readFile(a), original);
}

// The full tag is saved first and the short one only after it: a failing ID3v2 save leaves the
// ID3v1 tag as it was, and the message says which tag failed and why.
TEST(TagOddFiles, TheShortTagIsSavedOnlyAfterTheFullOne)
{
    zvtest::TempDir dir;
    const QString f = dir.file("a.mp3");
    TID3v1 old1;
    old1.setTitle("Old");
    const QByteArray original = mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Old"), 0) +
                                mdtest::mpegFrames(40) + old1.BuildTagBlock();
    zvtest::writeFile(f, original);
    for (const bool fits : {false, true}) {
        SCOPED_TRACE(fits ? "written in place" : "rewritten");
        NoSpace full;
        TID3v1 v1;
        TID3v2 v2(&full);
        v1.setTitle("New");
        // A title longer than the old tag's room makes a new file; a tag saved with padding
        // takes it in place.
        v2.setTitle("A new title longer than the old one");
        if (fits) {
            TID3v2 padded;
            padded.setTitle("Old");
            ASSERT_TRUE(padded.SaveToFile(f));
        }
        const QByteArray before = zvtest::readFile(f);
        EXPECT_EQ(saveTags(v1, v2, f), "Unable to save the ID3v2 tag of " + f + ": No space left on device");
        EXPECT_EQ(zvtest::readFile(f), before);
        TID3v1 read;
        ASSERT_TRUE(read.ReadFromFile(f));
        EXPECT_EQ(read.Title(), "Old");
    }
    // With room, both are saved.
    TID3v1 v1;
    TID3v2 v2;
    v1.setTitle("New");
    v2.setTitle("New");
    EXPECT_EQ(saveTags(v1, v2, f), "");
    TID3v1 read1;
    TID3v2 read2;
    ASSERT_TRUE(read1.ReadFromFile(f) && read2.ReadFromFile(f));
    EXPECT_EQ(read1.Title(), "New");
    EXPECT_EQ(read2.Title(), "New");
}
