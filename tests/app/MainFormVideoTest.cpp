// Video carts through the main window: the channel hands them to the video window, a click on
// the red cart closes it, and the channel ends the cart and logs it.
#include <QDate>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Program.h"
#include "audio/System.h"
#include "components/TvynParButton.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "playout/PlayLogWriter.h"
#include "support/RecordingMessages.h"
#include "support/VideoClips.h"
#include "support/testsupport.h"
#include "video/Player.h"
#include "windows/TTela.h"
#include "windows/Tform_video.h"

using pages::PageTable;

// Real time: the main window's sound engine plays the clip's sound on SDL's dummy driver.
TEST(AudioRealtime, MainFormVideoCartClosedByItsRedCartEndsOnItsChannel)
{
    QFile::remove(platform::dataFolder() + QStringLiteral("zorvant2.ini"));
    zvtest::TempDir dir;
    ASSERT_TRUE(vtest::makeClip(dir.file("clip.mp4"), 64, 48, 3.0));

    Pgglobal g;
    g.libera_inicio = true;
    zvtest::RecordingMessages msgs;
    platform::SystemClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &f = program.form();
    g.rec_log = true;
    g.pasta_logs = dir.slashed();
    video::Player player(f.sound());
    windows::TTela tela(player);
    windows::Tform_video form_video(g, g, tela, player, msgs);
    TMainForm::Windows w;
    w.Tela = &tela;
    w.form_video = &form_video;
    f.setWindows(w);

    PageTable &t = f.pages().table(1);
    t.setCell(1, PageTable::ColKind, "M");
    t.setCell(1, PageTable::ColFile, "clip.mp4");
    t.setCell(1, PageTable::ColFolder, dir.slashed());
    f.pageView().setCaption(1, "clip.mp4");
    f.show();

    QTest::mouseClick(f.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(g.estado_video, VideoState::Playing1);
    EXPECT_EQ(g.arquivo_video, dir.file("clip.mp4"));
    EXPECT_TRUE(form_video.isVisible());
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(f.pageView().ncartColor(1), platform::clRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.stats().presented > 5; }, 5000));

    // The playing cart clicked again: the video window closes and the channel ends the cart.
    QTest::qWait(250); // past the click guard
    QTest::mouseClick(f.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_FALSE(form_video.isVisible());
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(player.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.estado_video == VideoState::None; }, 2000));
    EXPECT_NE(f.pageView().ncartColor(1), platform::clRed);
    // Written by the log's own thread.
    const QString day = playout::PlayLogWriter::dayFile(g.pasta_logs, QDateTime::currentDateTime());
    QString log;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log = QFile::exists(day) ? QString::fromLatin1(zvtest::readFile(day)) : QString();
            return log.contains("CH1v - ") && log.contains("clip.mp4");
        },
        5000))
        << log.toStdString();
}
