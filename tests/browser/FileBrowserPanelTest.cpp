/*
 * Drives the file browser panel, the exact-duration reader and the folder combo box through real
 * widgets and files in a temporary folder. The fixture shows the panel's standalone window over a
 * live controller and waits for its first directory refresh, so each test starts from a filled
 * list. Tests then click and type with Qt's test helpers and check the controller's state and the
 * model's row order. The duration test builds its audio with the external lame, sox and ffmpeg
 * tools and compares against a full ffmpeg decode. The combo test swaps the folder dialog for a
 * lambda, so "Browse…" is answered without a window.
 */
#include "browser/FileBrowserPanel.h"
#include <QAction>

#include "browser/ExactDurationReader.h"
#include "browser/FileBrowser.h"
#include "browser/FileListView.h"
#include "browser/FolderComboBox.h"
#include "platform/Paths.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace browser;

namespace
{

// Members are built in declaration order: the panel needs fb, and window is built from the panel,
// so reordering them would use a member that is not built yet.
struct PanelFixture {
    zvtest::TempDir dir;
    Pgglobal g;
    media::MediaProbe probe{2};
    FileBrowser fb{g, g, probe, {}};
    FileBrowserPanel panel{fb};
    std::unique_ptr<QWidget> window{panel.buildStandalone(nullptr)};

    PanelFixture()
    {
        // Each file holds one byte; only names and kinds matter here. With the folder "sub" and
        // "..", this gives the five rows that lblNumberFound shows as "5".
        for (const char *n : {"c.mp3", "a.wav", "b.flac", "sub/x.mp3"})
            zvtest::writeFile(dir.file(QString::fromLatin1(n)), "x");
        window->resize(800, 500);
        window->show();
        // The spy exists before changedir, so the refresh signal cannot fire unseen; the 10 s wait
        // fails the test instead of hanging it.
        QSignalSpy done(&fb, &FileBrowser::refreshFinished);
        fb.changedir(dir.path());
        EXPECT_TRUE(done.wait(10000));
    }
    // Linear search by bare name over the model's rows; -1 when no row matches.
    int row(const QString &name) const
    {
        for (int r = 0; r < fb.model().rowCount(); ++r)
            if (fb.model().entry(r).nome_sempath == name)
                return r;
        return -1;
    }
};

} // namespace

TEST(FileBrowserPanel, ControlsCarryTheirNamesAndFollowTheController)
{
    PanelFixture f;
    for (const char *name : {"vst_filelistbox", "DirectoryListBox1", "TabSet1", "Filtro", "lblNumberFound",
                             "ck_sub", "ck_duration", "bt_files", "bt_refresh", "bt_showall", "bt_today",
                             "bt_resize_fontes_filelist", "PopupMenu_listbox"})
        EXPECT_NE(f.window->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(f.panel.lblNumberFound->text(), "5");
    EXPECT_EQ(f.panel.DirectoryListBox1->path(), f.dir.slashed());
    // Index 0 is one tab ahead of the letters, since index 1 selects "A" below.
    EXPECT_EQ(f.panel.TabSet1->count(), 1 + 26 + 10 + 1);
    // The popup offers only what works: the file actions wait for their handlers.
    for (const auto &[name, enabled] : {std::pair{"rename_listbox", false},
                                        {"Mp3Tag1", false},
                                        {"delete_listbox", false},
                                        {"Font_maior_listbox", true},
                                        {"Font_menor_listbox", true}}) {
        const auto *action = f.window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->isEnabled(), enabled) << name;
    }

    // Typing "*" leaves the edit empty; the today button fills it.
    f.panel.Filtro->setText("*");
    EXPECT_EQ(f.panel.Filtro->text(), "");
    QTest::mouseClick(f.panel.bt_today, Qt::LeftButton);
    EXPECT_EQ(f.panel.Filtro->text(), QDate::currentDate().toString("MMdd"));
    // Picking a tab sets the controller's filter to that tab's text.
    f.panel.TabSet1->setCurrentIndex(1); // "A"
    EXPECT_EQ(f.fb.filtro(), "A");
    QTest::mouseClick(f.panel.bt_showall, Qt::LeftButton);
    EXPECT_EQ(f.panel.Filtro->text(), "");

    // A click on Sub reaches the controller; navigation unchecks the box again.
    QTest::mouseClick(f.panel.ck_sub, Qt::LeftButton);
    EXPECT_TRUE(f.fb.sub());
    QSignalSpy done(&f.fb, &FileBrowser::refreshFinished);
    f.fb.changedir(f.dir.file("sub"));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(f.panel.ck_sub->isChecked());
    EXPECT_EQ(f.panel.DirectoryListBox1->path(), f.dir.file("sub/"));
}

TEST(FileBrowserPanel, HeaderClicksSortAndEnterCopiesTheSelectionInListOrder)
{
    PanelFixture f;
    FileListView *view = f.panel.vst_filelistbox;
    QHeaderView *h = view->horizontalHeader();
    const QPoint nameHeader(h->sectionViewportPosition(0) + 10, h->height() / 2);
    // The list already sorts ascending by name, so the first click keeps it ascending and only the
    // second flips it.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameHeader); // first click: ascending again
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameHeader); // second: descending
    EXPECT_FALSE(f.fb.ascendente);
    QStringList order;
    for (int r = 0; r < f.fb.model().rowCount(); ++r)
        order << f.fb.model().entry(r).nome_sempath;
    // Descending keeps folders above files and also reverses them among themselves: "sub" before
    // "..", then c, b, a.
    EXPECT_EQ(order, (QStringList{"sub", "..", "c.mp3", "b.flac", "a.wav"}));

    // Select two files bottom-up; the copy hook sees them in the list's order.
    view->setFocus();
    view->selectionModel()->clearSelection();
    const auto select = [&](int row) {
        view->selectionModel()->select(f.fb.model().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(f.row("a.wav"));
    select(f.row("c.mp3"));
    // NoUpdate moves the current index to a.wav without touching the selection, so the focused
    // entry differs from the first selected row, as the checks below need.
    view->selectionModel()->setCurrentIndex(f.fb.model().index(f.row("a.wav"), 0),
                                            QItemSelectionModel::NoUpdate);
    QList<TFileListData> copied;
    // The slot reads the selection while the signal fires, so it records exactly what Return
    // handed over.
    QObject::connect(&f.fb, &FileBrowser::copyRequested, [&] { copied = view->selectedEntries(); });
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied.at(0).nome_sempath, "c.mp3");
    EXPECT_EQ(copied.at(1).nome_sempath, "a.wav");
    ASSERT_NE(view->focusedEntry(), nullptr);
    EXPECT_EQ(view->focusedEntry()->nome_sempath, "a.wav");
    // deselect takes the full path, not the bare name.
    view->deselect(f.dir.file("c.mp3"));
    EXPECT_EQ(view->selectedEntries().size(), 1);

    // A double click on a folder opens it.
    QSignalSpy done(&f.fb, &FileBrowser::refreshFinished);
    const QRect sub = view->visualRect(f.fb.model().index(f.row("sub"), 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, sub.center());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("sub/"));
}

// The browser's durations are the engine's exact lengths: a VBR MP3 without a VBR header (FFmpeg's
// encoder writing to a pipe) is measured by its frames, not by its first frame's bit rate.
TEST(ExactDurationReader, DurationsMatchAFullDecode)
{
    const QString lame = QStandardPaths::findExecutable("lame");
    const QString sox = QStandardPaths::findExecutable("sox");
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    ASSERT_FALSE(lame.isEmpty()) << "lame is needed to make the fixtures";
    ASSERT_FALSE(sox.isEmpty()) << "sox is needed to make the fixtures";
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is needed to make the fixtures";
    zvtest::TempDir dir;
    const QString wav = dir.file("tone.wav");
    ASSERT_EQ(QProcess::execute(sox, {"-n", "-r", "44100", "-c", "2", wav, "synth", "7.3", "sine", "440"}),
              0);
    // Mono s16le gives 2 bytes per sample, so µs = bytes / 2 × 1000000 / 44100. For example, 7.3 s
    // is 321930 samples, or 643860 bytes, which maps back to 7300000 µs. Multiplying in qint64
    // before dividing keeps the precision.
    const auto decodedUs = [&](const QString &path) {
        QProcess p;
        p.start(ffmpeg, {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
        p.waitForFinished(60000);
        return qint64(p.readAllStandardOutput().size() / 2) * 1000000 / 44100;
    };
    for (const char *name : {"cbr.mp3", "vbr.mp3", "cbr-notag.mp3"}) {
        const QString out = dir.file(QString::fromLatin1(name));
        // CBR at 128 kbit/s, VBR at quality 2, and CBR at 192 kbit/s with -t, which leaves out
        // lame's info frame.
        const QStringList args = QString::fromLatin1(name) == "cbr.mp3" ? QStringList{"--quiet", "-b", "128"}
                                 : QString::fromLatin1(name) == "vbr.mp3"
                                     ? QStringList{"--quiet", "-V", "2"}
                                     : QStringList{"--quiet", "-b", "192", "-t"};
        ASSERT_EQ(QProcess::execute(lame, args + QStringList{wav, out}), 0) << name;
    }
    // FFmpeg's MP3 encoder writes no VBR header into a pipe.
    QProcess pipe;
    pipe.setStandardOutputFile(dir.file("piped.mp3"));
    // Output goes straight into a file through a pipe, so ffmpeg cannot seek back to write a
    // header.
    pipe.start(ffmpeg, {"-v", "error", "-i", wav, "-c:a", "libmp3lame", "-q:a", "6", "-f", "mp3", "-"});
    ASSERT_TRUE(pipe.waitForFinished(60000));
    ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-i", wav, "-c:a", "libvorbis", dir.file("a.ogg")}),
              0);
    ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-i", wav, "-c:a", "aac", dir.file("a.m4a")}), 0);
    for (const char *name :
         {"cbr.mp3", "vbr.mp3", "cbr-notag.mp3", "piped.mp3", "tone.wav", "a.ogg", "a.m4a"}) {
        const QString path = dir.file(QString::fromLatin1(name));
        const std::optional<qint64> us = exactDurationUs(path);
        ASSERT_TRUE(us.has_value()) << name;
        // One MP3 frame is 26 ms; an AAC frame 23 ms.
        EXPECT_NEAR(*us, decodedUs(path), 26200) << name;
    }
    // 4000 copies of one letter hold no audio frames, so the reader must give no value rather than
    // a guessed length.
    zvtest::writeFile(dir.file("fake.mp3"), QByteArray(4000, 'z'));
    EXPECT_FALSE(exactDurationUs(dir.file("fake.mp3")).has_value());
}

TEST(FolderComboBox, OffersTheAncestorsAndBrowsesForOtherFolders)
{
    zvtest::TempDir dir;
    QDir().mkpath(dir.file("a/b"));
    FolderComboBox box;
    // The box stores the folder with a trailing slash, as both path() and the current item's data
    // show.
    box.setPath(dir.file("a/b"));
    EXPECT_EQ(box.path(), dir.file("a/b/"));
    EXPECT_EQ(box.currentData().toString(), dir.file("a/b/"));
    const int parent = box.findData(dir.file("a/"));
    ASSERT_GE(parent, 0);
    EXPECT_GE(box.findData(QStringLiteral("/")), 0);
    EXPECT_GE(box.findData(platform::addslash(QDir::homePath())), 0);

    QSignalSpy picked(&box, &FolderComboBox::folderPicked);
    // activated is emitted directly, standing in for a user's pick.
    box.activated(parent);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.takeFirst().at(0).toString(), dir.file("a/"));

    // "Browse…" asks for a folder; a cancelled dialog picks nothing.
    QString answer;
    QString asked;
    // The chooser gets the current folder as its start, and its return value is the pick; the
    // empty answer at first counts as a cancel.
    box.setChooser([&](const QString &start) {
        asked = start;
        return answer;
    });
    const int browse = box.findText(QStringLiteral("Browse…"));
    ASSERT_GE(browse, 0);
    box.activated(browse);
    EXPECT_EQ(asked, dir.file("a/b/"));
    EXPECT_TRUE(picked.isEmpty());
    // The answer has no trailing slash, and the signal carries it unchanged.
    answer = dir.path();
    box.activated(browse);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.takeFirst().at(0).toString(), dir.path());
}
