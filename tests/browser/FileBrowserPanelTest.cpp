#include <QAction>
#include "browser/FileBrowserPanel.h"

#include "browser/FileBrowser.h"
#include "browser/FileListView.h"
#include "browser/FolderComboBox.h"
#include "browser/MpegDurationReader.h"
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

namespace {

struct PanelFixture {
    zvtest::TempDir dir;
    Pgglobal g;
    platform::MediaProbe probe{2};
    FileBrowser fb{g, probe, {}};
    FileBrowserPanel panel{fb};
    std::unique_ptr<QWidget> window{panel.buildStandalone(nullptr)};

    PanelFixture()
    {
        for (const char *n : {"c.mp3", "a.wav", "b.flac", "sub/x.mp3"})
            zvtest::writeFile(dir.file(QString::fromLatin1(n)), "x");
        window->resize(800, 500);
        window->show();
        QSignalSpy done(&fb, &FileBrowser::refreshFinished);
        fb.changedir(dir.path());
        EXPECT_TRUE(done.wait(10000));
    }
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
    for (const char *name : {"vst_filelistbox", "DirectoryListBox1", "TabSet1", "Filtro", "lblNumberFound", "ck_sub",
                             "ck_duration", "bt_files", "bt_refresh", "bt_showall", "bt_today",
                             "bt_resize_fontes_filelist", "PopupMenu_listbox"})
        EXPECT_NE(f.window->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(f.panel.lblNumberFound->text(), "5");
    EXPECT_EQ(f.panel.DirectoryListBox1->path(), f.dir.slashed());
    EXPECT_EQ(f.panel.TabSet1->count(), 1 + 26 + 10 + 1);
    // The popup offers only what works: the file actions wait for their handlers.
    for (const auto &[name, enabled] : {std::pair{"Rename1", false}, {"Mp3Tag1", false}, {"Delete1", false},
                                        {"Font_maior_listbox", true}, {"Font_menor_listbox", true}}) {
        const auto *action = f.window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->isEnabled(), enabled) << name;
    }

    // Typing "*" leaves the edit empty; the today button fills it.
    f.panel.Filtro->setText("*");
    EXPECT_EQ(f.panel.Filtro->text(), "");
    QTest::mouseClick(f.panel.bt_today, Qt::LeftButton);
    EXPECT_EQ(f.panel.Filtro->text(), QDate::currentDate().toString("MMdd"));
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
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameHeader); // first click: ascending again
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameHeader); // second: descending
    EXPECT_FALSE(f.fb.ascendente);
    QStringList order;
    for (int r = 0; r < f.fb.model().rowCount(); ++r)
        order << f.fb.model().entry(r).nome_sempath;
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
    view->selectionModel()->setCurrentIndex(f.fb.model().index(f.row("a.wav"), 0), QItemSelectionModel::NoUpdate);
    QList<TFileListData> copied;
    QObject::connect(&f.fb, &FileBrowser::copyRequested, [&] { copied = view->selectedEntries(); });
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied.at(0).nome_sempath, "c.mp3");
    EXPECT_EQ(copied.at(1).nome_sempath, "a.wav");
    ASSERT_NE(view->focusedEntry(), nullptr);
    EXPECT_EQ(view->focusedEntry()->nome_sempath, "a.wav");
    view->deselect(f.dir.file("c.mp3"));
    EXPECT_EQ(view->selectedEntries().size(), 1);

    // A double click on a folder opens it.
    QSignalSpy done(&f.fb, &FileBrowser::refreshFinished);
    const QRect sub = view->visualRect(f.fb.model().index(f.row("sub"), 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, sub.center());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("sub/"));
}

TEST(MpegDurationReader, LengthsOfCbrAndVbrMp3sWithinATenthOfTheirDecodedLength)
{
    const QString lame = QStandardPaths::findExecutable("lame");
    const QString sox = QStandardPaths::findExecutable("sox");
    ASSERT_FALSE(lame.isEmpty()) << "lame is needed to make the fixtures";
    ASSERT_FALSE(sox.isEmpty()) << "sox is needed to make the fixtures";
    zvtest::TempDir dir;
    const QString wav = dir.file("tone.wav");
    ASSERT_EQ(QProcess::execute(sox, {"-n", "-r", "44100", "-c", "2", wav, "synth", "7.3", "sine", "440"}), 0);
    struct Case {
        const char *name;
        QStringList args;
    };
    const Case cases[] = {{"cbr.mp3", {"--quiet", "-b", "128"}}, {"vbr.mp3", {"--quiet", "-V", "2"}},
                          {"cbr-notag.mp3", {"--quiet", "-b", "192", "-t"}}};
    for (const Case &c : cases) {
        const QString out = dir.file(QString::fromLatin1(c.name));
        ASSERT_EQ(QProcess::execute(lame, c.args + QStringList{wav, out}), 0) << c.name;
        const std::optional<qint64> us = mpegDurationUs(out);
        ASSERT_TRUE(us.has_value()) << c.name;
        EXPECT_NEAR(*us / 1e6, 7.3, 0.1) << c.name;
    }
    zvtest::writeFile(dir.file("fake.mp3"), QByteArray(4000, 'z'));
    EXPECT_FALSE(mpegDurationUs(dir.file("fake.mp3")).has_value());
}

TEST(FolderComboBox, OffersTheAncestorsAndBrowsesForOtherFolders)
{
    zvtest::TempDir dir;
    QDir().mkpath(dir.file("a/b"));
    FolderComboBox box;
    box.setPath(dir.file("a/b"));
    EXPECT_EQ(box.path(), dir.file("a/b/"));
    EXPECT_EQ(box.currentData().toString(), dir.file("a/b/"));
    const int parent = box.findData(dir.file("a/"));
    ASSERT_GE(parent, 0);
    EXPECT_GE(box.findData(QStringLiteral("/")), 0);
    EXPECT_GE(box.findData(platform::addslash(QDir::homePath())), 0);

    QSignalSpy picked(&box, &FolderComboBox::folderPicked);
    box.activated(parent);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.takeFirst().at(0).toString(), dir.file("a/"));

    // "Browse…" asks for a folder; a cancelled dialog picks nothing.
    QString answer;
    QString asked;
    box.setChooser([&](const QString &start) {
        asked = start;
        return answer;
    });
    const int browse = box.findText(QStringLiteral("Browse…"));
    ASSERT_GE(browse, 0);
    box.activated(browse);
    EXPECT_EQ(asked, dir.file("a/b/"));
    EXPECT_TRUE(picked.isEmpty());
    answer = dir.path();
    box.activated(browse);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.takeFirst().at(0).toString(), dir.path());
}
