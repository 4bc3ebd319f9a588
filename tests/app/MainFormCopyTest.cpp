// Enter in the browser list puts the selected files onto the carts of the visible page.
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "components/TvynParButton.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/BrowserFixtures.h"
#include "support/FileListRows.h"
#include "support/HostileMedia.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// Opens the folder in the browser, selects list rows 1..lastRow (row 0 is "..") and presses Enter;
// returns once the walk is over.
void copyRows(zvtest::MainFormPtr &form, const QString &folder, int lastRow)
{
    app::Program &p = form.program();
    ASSERT_TRUE(zvtest::showInFileList(p, folder));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    list->selectionModel()->select(
        QItemSelection(list->model()->index(1, 0),
                       list->model()->index(lastRow, browser::FileListModel::ColumnCount - 1)),
        QItemSelectionModel::Select);
    list->setFocus();
    QSignalSpy copied(&form.program().copyToCarts().job(), &mainwindow::CopyJob::finished);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(copied.wait(20000));
}
} // namespace

TEST(MainFormCopy, EnterInTheListFillsCartsFromTheSelectedSlot)
{
    zvtest::MainWindowRig<> w;
    w.noSettings();
    zvtest::writeFile(w.dir.file("one.wav"), wav(1500));
    zvtest::writeFile(w.dir.file("two.wav"), wav(2500));
    zvtest::writeFile(w.dir.file("bad.mp3"), QByteArray(5000, '\x07'));

    w.make();
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();

    // The list reads "..", bad.mp3, one.wav, two.wav: the three files are selected.
    copyRows(w.f, w.dir.path(), 3);
    if (HasFatalFailure())
        return;

    // The walk starts at slot 1 (the selected slot); the unreadable file is reported and skipped.
    EXPECT_EQ(p.pageView().caption(1), "one.wav");
    EXPECT_EQ(p.pageView().caption(2), "two.wav");
    EXPECT_EQ(p.pageView().duracao(1), "00:01"); // half a second does not round up
    EXPECT_EQ(p.pageView().duracao(2), "00:02");
    EXPECT_EQ(p.pageView().caption(3), "");
    EXPECT_EQ(w.g.cart_sel, 3);
    ASSERT_EQ(w.msgs.texts().size(), 1) << w.msgs.texts().join(" / ").toStdString();
    EXPECT_TRUE(w.msgs.texts().first().startsWith("E2079[")) << w.msgs.texts().first().toStdString();
    EXPECT_TRUE(w.msgs.texts().first().endsWith(w.dir.file("bad.mp3")));
    EXPECT_TRUE(p.browserPanel().vst_filelistbox->selectedEntries().isEmpty());
    EXPECT_FALSE(f.findChild<QToolButton *>("bt_copy")->isEnabled());
}

// Copy stores the engine's exact length: a VBR MP3 without a VBR header (FFmpeg's encoder writing
// into a pipe; quiet at first, so its first frames' bit rate says several times its length) and a
// raw AAC file (no length in it at all, counted).
TEST(MainFormCopy, FilesWithoutAStatedLengthGetTheirExactLength)
{
    zvtest::MainWindowRig<> w;
    w.noSettings();
    const QString source = QStringLiteral("anoisesrc=duration=20.3:amplitude=0.5:sample_rate=44100,"
                                          "volume='if(lt(t,2),0,1)':eval=frame");
    QProcess pipe;
    pipe.setStandardOutputFile(w.dir.file("a piped.mp3"));
    pipe.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", source, "-ac", "2", "-c:a",
                          "libmp3lame", "-q:a", "4", "-f", "mp3", "-"});
    ASSERT_TRUE(pipe.waitForFinished(60000)) << "ffmpeg is needed to make the fixtures";
    ASSERT_EQ(pipe.exitCode(), 0);
    ASSERT_EQ(QProcess::execute("ffmpeg",
                                {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-t", "12.3",
                                 "-ac", "2", "-c:a", "aac", "-f", "adts", w.dir.file("b raw.aac")}),
              0);

    w.make();
    app::Program &p = w.f.program();
    copyRows(w.f, w.dir.path(), 2);
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join(" / ").toStdString();
    EXPECT_EQ(p.pageView().caption(1), "a piped.mp3");
    EXPECT_EQ(p.pageView().duracao(1), "00:20");
    EXPECT_EQ(p.pageView().caption(2), "b raw.aac");
    EXPECT_EQ(p.pageView().duracao(2), "00:12");
}

// Copy and the drops read files through the one probe: a playlist named like a video or a sound
// file, a concat list or a pattern is an invalid file, told at once.
TEST(MainFormCopy, FilesThatPullInOtherFilesAreInvalidAtOnce)
{
    zvtest::TempDir dir;
    QStringList pipes;
    const QList<zvtest::HostileMedia> files = zvtest::makeHostileMedia(dir.file(""), pipes);
    for (const zvtest::HostileMedia &f : files) {
        std::optional<qint64> video = 0;
        mainwindow::CartProbe::Audio sound;
        sound.ok = true;
        EXPECT_TRUE(zvtest::returnsWithin(
            [&] {
                mainwindow::FileProbe probe;
                video = probe.videoDuration(f.path);
                const QFileInfo info(f.path);
                sound = probe.audio(info.absolutePath() + "/", info.fileName());
            },
            20000, pipes))
            << f.name.toStdString();
        EXPECT_FALSE(video.has_value()) << f.name.toStdString();
        EXPECT_FALSE(sound.ok) << f.name.toStdString();
    }
}
