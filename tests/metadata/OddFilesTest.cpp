// Files a user can name that are no audio files, and a tag save on a full disk.
#include <QDir>
#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"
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
