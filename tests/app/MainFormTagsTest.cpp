// The main window's tag actions: the browser's "Mp3 Tag" entry and the pre-scan of VBR files.
#include <QTest>

#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/Tform_tag.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using pages::PageTable;

namespace
{

QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// A tone that rises and falls, so a VBR encoder uses very different frame sizes.
void makeVbr(const QString &dir, const QString &name, bool xingHeader)
{
    const QString wav = dir + "/" + name + ".wav";
    runTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             "aevalsrc=0.6*sin(2*PI*(200+4000*t)*t)*lt(mod(t\\,2)\\,1):s=44100:d=6", "-ac", "2", wav});
    QStringList args{"--quiet", "-V", "0"};
    if (!xingHeader)
        args << "-t";
    runTool("lame", args + QStringList{wav, dir + "/" + name});
    QFile::remove(wav);
}

// Length in ms of a full decode.
int decodedMs(const QString &path)
{
    const QByteArray pcm =
        runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ar", "44100", "-ac", "2", "-"});
    return int(qint64(pcm.size() / 4) * 1000 / 44100);
}

} // namespace

TEST(MainFormTags, CueingPreScansVbrFilesAndGetsTheirExactLength)
{
    zvtest::MainWindowRig<> w;
    w.noSettings();
    makeVbr(w.dir.path(), "xing.mp3", true);
    makeVbr(w.dir.path(), "plain.mp3", false);
    w.make();
    app::Program &p = w.f.program();
    playout::ChannelEngine &e = p.channels().engine();
    ASSERT_TRUE(e.hooks.isVbr);
    EXPECT_TRUE(e.hooks.isVbr(w.dir.file("xing.mp3")));
    EXPECT_FALSE(e.hooks.isVbr(w.dir.file("plain.mp3")));
    // The check reads the file three times: the cue leaves it to the worker that opens the file.
    std::atomic<int> asked{0}, onGui{0};
    e.hooks.isVbr = [check = e.hooks.isVbr, gui = std::this_thread::get_id(), &asked,
                     &onGui](const QString &p) {
        ++asked;
        if (std::this_thread::get_id() == gui)
            ++onGui;
        return check(p);
    };

    for (const char *name : {"xing.mp3", "plain.mp3"}) {
        SCOPED_TRACE(name);
        PageTable &t = p.pages().table(1);
        t.setCell(1, PageTable::ColKind, "M");
        t.setCell(1, PageTable::ColFile, name);
        t.setCell(1, PageTable::ColFolder, w.dir.slashed());
        p.pages().setLabel(1, name);
        w.g.cart_canal1 = 1;
        ASSERT_TRUE(e.carrega_nextplay(1, 1));
        // A length from the first frame's bit rate would be far off for these files. The file is
        // opened and walked on the sound engine's worker: its length comes a moment after the cue.
        const int decoded = decodedMs(w.dir.file(name));
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(e.state(1).dur - decoded) <= 30; }, 10000))
            << e.state(1).dur;
        EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join(" / ").toStdString();
        p.stopAudio();
    }
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(onGui.load(), 0);
}

TEST(MainFormTags, TheBrowsersMp3TagEntryOpensTheTagWindow)
{
    zvtest::MainWindowRig<> w;
    w.noSettings();
    runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-ac", "2", "-b:a", "128k",
                       "-metadata", "title=From File", w.dir.file("a.mp3")});
    zvtest::writeFile(w.dir.file("b.txt"), "x");
    w.make();
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    auto *form_tag = new windows::Tform_tag(&f);
    TMainForm::Windows j;
    j.form_tag = form_tag;
    p.setWindows(j);

    QSignalSpy done(&p.browser(), &browser::FileBrowser::refreshFinished);
    p.browser().changedir(w.dir.path());
    ASSERT_TRUE(done.wait(10000));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    QMenu *menu = p.browserPanel().PopupMenu_listbox;
    auto *mp3Tag = menu->findChild<QAction *>("Mp3Tag1");
    ASSERT_TRUE(mp3Tag);
    // The list reads "..", a.mp3, b.txt (when the filter shows it).
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        list->setCurrentIndex(list->model()->index(row, 0));
        const browser::TFileListData *d = list->focusedEntry();
        ASSERT_TRUE(d);
        emit menu->aboutToShow();
        EXPECT_EQ(mp3Tag->isEnabled(), d->ext == ".mp3") << d->nome_sempath.toStdString();
        if (d->ext == ".mp3") {
            mp3Tag->trigger();
            EXPECT_FALSE(form_tag->isHidden());
            EXPECT_EQ(form_tag->ed_tagTitle->text(), "From File");
            EXPECT_EQ(form_tag->ed_tagFilename->text(), "a.mp3");
            EXPECT_EQ(form_tag->parentWidget(), &f);
        }
    }
}
