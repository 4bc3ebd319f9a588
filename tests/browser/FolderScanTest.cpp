/*
 * Runs folderscan::varre_pasta on real temporary folders and collects what it hands to its sink,
 * one moved TFileListData per entry. Without Options::recursivo, a scan lists the ".." parent, the
 * sub-folders and the files with listed extensions of one folder. With it, the scan lists only the
 * files of the whole tree, each folder's own files first. Options::mascara filters files but not
 * folders, and a shared atomic flag stops the scan at every level. The last test writes names that
 * are not valid UTF-8 and checks that platform::decodePath and encodePath lead back to the same
 * bytes.
 */
#include "browser/FolderScan.h"

#include "platform/FileNames.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace browser;

namespace
{

// Folders come out as "[name]" and files as their path below the scanned folder plus the name. For
// example, d.dir "/tmp/x/sub/deep/" under "/tmp/x/" gives "sub/deep/d.ogg". The folder must
// therefore be passed with its trailing slash.
QStringList scanNames(const QString &folder, folderscan::Options opt, const std::atomic<bool> &abort)
{
    QStringList names;
    folderscan::varre_pasta(folder, opt, abort, [&](TFileListData &&d) {
        names << (d.isFolder() ? QStringLiteral("[%1]").arg(d.nome_sempath)
                               : d.dir.mid(folder.size()) + d.nome_sempath);
    });
    return names;
}

// Every file is 1500 bytes, which gives a size of 1. The tree holds entries that must stay out of
// a listing: hidden names, unlisted extensions, a fifo and a looping link.
struct Tree {
    zvtest::TempDir dir;
    Tree()
    {
        for (const char *f : {"a.mp3", "B.WAV", "notes.txt", "README", ".hidden.mp3", "page.rot", "pic.png",
                              "sub/c.flac", "sub/deep/d.ogg", "sub/deep/e.txt", "zz/f.mkv"})
            zvtest::writeFile(dir.file(QString::fromLatin1(f)), QByteArray(1500, 'x'));
        QDir(dir.path()).mkpath("emptydir");
        QDir(dir.path()).mkpath(".hiddendir");
        zvtest::writeFile(dir.file(".hiddendir/g.mp3"), "x");
        // The fifo carries a listed extension, so only its file type can keep it off the list, and
        // no expected list holds it.
        mkfifo(QFile::encodeName(dir.file("pipe.mp3")).constData(), 0600);
        // A link back up the tree: followed, it would never end.
        QFile::link(dir.path(), dir.file("sub/deep/loop"));
        // A link to a regular file is expected to be listed like the file.
        QFile::link(dir.file("a.mp3"), dir.file("link.mp3"));
    }
};

} // namespace

TEST(FolderScan, WithoutSubListsFoldersParentAndListedFiles)
{
    Tree t;
    std::atomic<bool> abort{false};
    // Only ".." has a fixed place, the first one; the rest is sorted before comparing. The sort is
    // case-sensitive, so "B.WAV" sorts before "[..]" and "[..]" before "a.mp3".
    QStringList names = scanNames(t.dir.slashed(), {}, abort);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), "[..]");
    names.sort();
    const QStringList expected{"B.WAV", "[..]",     "[emptydir]", "[sub]",  "[zz]",
                               "a.mp3", "link.mp3", "page.rot",   "pic.png"};
    EXPECT_EQ(names, expected);

    std::vector<TFileListData> entries;
    // The folder is passed here without a trailing slash, yet each d.dir must equal the slashed
    // form.
    folderscan::varre_pasta(t.dir.path(), {}, abort, [&](TFileListData &&d) { entries.push_back(d); });
    for (const TFileListData &d : entries) {
        EXPECT_EQ(d.dir, t.dir.slashed()) << d.nome_sempath.toStdString();
        if (d.nome_sempath == "B.WAV") {
            EXPECT_EQ(d.ext, ".wav");
            EXPECT_EQ(d.imgidx, TFileListData::Audio);
            // 1500 bytes gives 1 thousand, and a file's date text is 19 characters long.
            EXPECT_EQ(d.size, 1);
            EXPECT_EQ(d.data_mod.size(), 19);
        }
        if (d.nome_sempath == "sub") {
            EXPECT_EQ(d.imgidx, TFileListData::Folder);
            // Folder entries carry "dir" as their date and a size of 0.
            EXPECT_EQ(d.data_mod, "dir");
            EXPECT_EQ(d.size, 0);
        }
    }
}

TEST(FolderScan, RootHasNoParentAndMissingFolderIsEmpty)
{
    std::atomic<bool> abort{false};
    folderscan::Options opt;
    opt.mascara = "*zzzz-no-such-name*";
    // The mask matches no file, so only folder entries come back, and the root has no "[..]" among
    // them.
    EXPECT_EQ(scanNames("/", opt, abort).count("[..]"), 0);
    // A folder that does not exist produces no entries at all, not even "..".
    EXPECT_TRUE(scanNames("/no/such/folder/", {}, abort).isEmpty());
}

TEST(FolderScan, WithSubListsFilesOfTheTreeNoFoldersAndEndsDespiteALinkLoop)
{
    Tree t;
    std::atomic<bool> abort{false};
    folderscan::Options opt;
    opt.recursivo = true;
    // The link "sub/deep/loop" points back to the root, so this scan finishing at all shows the
    // loop is not followed without end.
    const QStringList names = scanNames(t.dir.slashed(), opt, abort);
    for (const QString &n : names)
        EXPECT_FALSE(n.startsWith('[')) << n.toStdString();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"B.WAV", "a.mp3", "link.mp3", "page.rot", "pic.png", "sub/c.flac",
                                   "sub/deep/d.ogg", "zz/f.mkv"}));
    // A folder's files come before those of its sub-folders.
    EXPECT_LT(names.indexOf("sub/c.flac"), names.indexOf("sub/deep/d.ogg"));
    // Top-level files all come before the first sub-folder's file.
    for (const char *top : {"a.mp3", "B.WAV", "pic.png"})
        EXPECT_LT(names.indexOf(top), names.indexOf("sub/c.flac"));
}

TEST(FolderScan, FilterSkipsFilesButNeverFolders)
{
    Tree t;
    std::atomic<bool> abort{false};
    folderscan::Options opt;
    opt.mascara = "*b*"; // initial "b"
    // "B.WAV" passes through case folding. Every folder, including "..", is kept whether or not it
    // matches.
    QStringList names = scanNames(t.dir.slashed(), opt, abort);
    names.sort();
    EXPECT_EQ(names, (QStringList{"B.WAV", "[..]", "[emptydir]", "[sub]", "[zz]"}));
}

TEST(FolderScan, AbortStopsEveryLevel)
{
    zvtest::TempDir dir;
    // 25 files, each alone in its own nested folder, so the scan must cross many folder levels.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            zvtest::writeFile(dir.file(QStringLiteral("d%1/e%2/f.mp3").arg(i).arg(j)), "x");
    std::atomic<bool> abort{false};
    folderscan::Options opt;
    opt.recursivo = true;
    int seen = 0;
    folderscan::varre_pasta(dir.path(), opt, abort, [&](TFileListData &&) {
        // The flag is set inside the third call. Exactly three calls then show that neither the
        // current folder nor any level above it delivers more.
        if (++seen == 3)
            abort = true;
    });
    EXPECT_EQ(seen, 3);
}

TEST(FolderScan, NamesThatAreNotUtf8AreListedAndLeadBackToTheirFiles)
{
    zvtest::TempDir dir;
    const QByteArray root = QFile::encodeName(dir.slashed());
    // Latin-1, a lone continuation byte, an encoded surrogate, a cut sequence; one valid name.
    const QList<QByteArray> names = {"caf\xE9.mp3", "\x80x.wav", "a\xED\xB2\x80.ogg", "cut\xE2\x82.flac",
                                     "ok \xC3\xA9.mp3"};
    // The sub-folder's name ends in a byte that is not valid UTF-8, so both the folder and the
    // file names need the round trip.
    ASSERT_EQ(::mkdir((root + "sub\xFF").constData(), 0700), 0);
    for (const QByteArray &n : names) {
        for (const QByteArray &folder : {root, root + "sub\xFF/"}) {
            // O_EXCL makes creation fail if the file already exists.
            const int fd = ::open((folder + n).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0) << n.toStdString();
            ASSERT_EQ(::write(fd, "data", 4), 4);
            ::close(fd);
        }
    }
    std::atomic<bool> abort{false};
    // The same checks run for a flat scan and a recursive one.
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        folderscan::Options opt;
        opt.recursivo = recursive;
        QList<QByteArray> found;
        QStringList folders;
        folderscan::varre_pasta(dir.path(), opt, abort, [&](TFileListData &&d) {
            if (d.isFolder()) {
                folders << d.nome_sempath;
                return;
            }
            // The name the list holds reaches the very file.
            const QByteArray native = platform::encodePath(d.dir + d.nome_sempath);
            struct stat st {
            };
            EXPECT_EQ(::stat(native.constData(), &st), 0) << native.toStdString();
            EXPECT_EQ(d.size, 0); // 4 bytes
            found << native;
        });
        QList<QByteArray> expected;
        for (const QByteArray &n : names) {
            expected << root + n;
            if (recursive)
                expected << root + "sub\xFF/" + n;
        }
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        // Comparing the sorted lists shows that each file was found exactly once, with none lost
        // or doubled.
        EXPECT_EQ(found, expected);
        if (!recursive) {
            EXPECT_EQ(folders.size(), 2); // ".." and the sub-folder
            // The folder entry's name equals the decoded form of its raw bytes.
            EXPECT_TRUE(folders.contains(platform::decodePath("sub\xFF")));
        }
    }
    // Valid UTF-8 reads as it always did.
    EXPECT_EQ(platform::decodePath("ok \xC3\xA9.mp3"), QString::fromUtf8("ok \xC3\xA9.mp3"));
    // A four-byte UTF-8 sequence and a two-byte one encode back unchanged.
    EXPECT_EQ(platform::encodePath(QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9")),
              QByteArray("\xF0\x9F\x98\x80 \xC3\xA9"));
}
