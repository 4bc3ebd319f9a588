// The pre-listen mode of the main window hands carts and listed files to the cue window.
#include "browser/FileBrowser.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/BrowserFixtures.h"
#include "support/FileListRows.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/Tfm_cue.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using pages::PageTable;

TEST(MainFormCue, CartsAndListedFilesInThePrelistenModeOpenInTheCueWindow)
{
    zvtest::MainWindowRig<> w;
    w.noSettings();
    zvtest::writeFile(w.dir.file("one.wav"), wav(3000));
    zvtest::writeFile(w.dir.file("two.wav"), wav(3000));
    zvtest::writeFile(w.dir.file("three.wav"), wav(3000));

    w.make();
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    auto *bt_cue = f.findChild<QToolButton *>("bt_cue");
    ASSERT_TRUE(bt_cue);
    EXPECT_FALSE(bt_cue->isEnabled()); // no cue window yet

    windows::EngineCueHost host(p.channels().engine(), p.sound());
    windows::Tfm_cue fm_cue(w.g, w.g, host, w.msgs, &f);
    fm_cue.player().setRealTimer(false);
    TMainForm::Windows j;
    j.fm_cue = &fm_cue;
    p.setWindows(j);
    ASSERT_TRUE(bt_cue->isEnabled());

    PageTable &t = p.pages().table(1);
    for (int n : {1, 2}) {
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, n == 1 ? "one.wav" : "two.wav");
        t.setCell(n, PageTable::ColFolder, w.dir.slashed());
        p.pages().setLabel(n, n == 1 ? "one.wav" : "two.wav");
    }

    // Cart pick: the number panel's click opens folder + file.
    bt_cue->click();
    EXPECT_TRUE(bt_cue->isChecked());
    EXPECT_TRUE(QApplication::overrideCursor());
    QTest::mouseClick(p.pageView().ncart(1), Qt::LeftButton);
    EXPECT_TRUE(fm_cue.isVisible());
    EXPECT_EQ(w.g.arquivo_cue, w.dir.file("one.wav"));
    EXPECT_EQ(fm_cue.lblfile3->text(), "one.wav");
    const HSTREAM first = w.g.stream_cue;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(w.g.stream1, 0u); // not on a programme channel
    // Another cart while the window shows: closed first, then the other file.
    QTest::mouseClick(p.pageView().ncart(2), Qt::LeftButton);
    EXPECT_EQ(w.g.arquivo_cue, w.dir.file("two.wav"));
    EXPECT_FALSE(p.sound().exists(first));
    EXPECT_NE(w.g.stream_cue, 0u);
    // An empty slot: the window closes and stays closed.
    QTest::mouseClick(p.pageView().ncart(5), Qt::LeftButton);
    EXPECT_FALSE(fm_cue.isVisible());
    EXPECT_EQ(w.g.stream_cue, 0u);
    EXPECT_EQ(w.g.arquivo_cue, "");

    // The file list: a click opens the entry and the cursor returns to its default shape.
    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    const auto row = [&](const QString &name) {
        for (int r = 0; r < p.browser().model().rowCount(); ++r)
            if (p.browser().model().entry(r).nome_sempath == name)
                return r;
        return -1;
    };
    p.browser().vst_filelistboxClick(row("three.wav"));
    EXPECT_TRUE(fm_cue.isVisible());
    EXPECT_EQ(w.g.arquivo_cue, w.dir.file("three.wav"));
    EXPECT_EQ(fm_cue.lblfile3->text(), "three.wav");
    EXPECT_NE(w.g.stream_cue, 0u);
    EXPECT_FALSE(QApplication::overrideCursor());

    // Mode off: list clicks and panel clicks no longer reach the cue window.
    bt_cue->click();
    EXPECT_FALSE(bt_cue->isChecked());
    p.browser().vst_filelistboxClick(row("one.wav"));
    QTest::mouseClick(p.pageView().ncart(1), Qt::LeftButton);
    EXPECT_EQ(w.g.arquivo_cue, w.dir.file("three.wav"));
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join(" / ").toStdString();
    fm_cue.close();
}
