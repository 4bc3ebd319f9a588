// Video carts through the main window: the channel hands them to the video window, a click on
// the red cart closes it, and the channel ends the cart and logs it.
#include <QDate>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include "app/Program.h"
#include "audio/System.h"
#include "components/TvynParButton.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainFormLayout.h"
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
    video::Player player(program.sound());
    windows::TTela tela(player);
    windows::Tform_video form_video(g, g, tela, player, msgs);
    TMainForm::Windows w;
    w.Tela = &tela;
    w.form_video = &form_video;
    program.setWindows(w);

    PageTable &t = program.pages().table(1);
    t.setCell(1, PageTable::ColKind, "M");
    t.setCell(1, PageTable::ColFile, "clip.mp4");
    t.setCell(1, PageTable::ColFolder, dir.slashed());
    program.pages().setLabel(1, "clip.mp4");
    f.show();

    QTest::mouseClick(program.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(g.estado_video, VideoState::Playing1);
    EXPECT_EQ(g.arquivo_video, dir.file("clip.mp4"));
    EXPECT_TRUE(form_video.isVisible());
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(program.pageView().ncartColor(1), platform::clRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.stats().presented > 5; }, 5000));

    // The playing cart clicked again: the video window closes and the channel ends the cart.
    QTest::qWait(250); // past the click guard
    QTest::mouseClick(program.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_FALSE(form_video.isVisible());
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(player.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.estado_video == VideoState::None; }, 2000));
    EXPECT_NE(program.pageView().ncartColor(1), platform::clRed);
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

// A video's sound is its channel's: TALK ducks it and the channel's fader sets it, heard on the
// device as an audio cart would be (RMS of the clip's tone after each step, against full level).
TEST(AudioRealtime, MainFormVideoSoundFollowsTalkAndTheChannelFader)
{
    QFile::remove(platform::dataFolder() + QStringLiteral("zorvant2.ini"));
    zvtest::TempDir dir;
    ASSERT_TRUE(vtest::makeClip(dir.file("clip.mp4"), 64, 48, 8.0));

    Pgglobal g;
    g.libera_inicio = true;
    zvtest::RecordingMessages msgs;
    platform::SystemClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &f = program.form();
    g.fademic = 100;
    video::Player player(program.sound());
    windows::TTela tela(player);
    windows::Tform_video form_video(g, g, tela, player, msgs);
    TMainForm::Windows w;
    w.Tela = &tela;
    w.form_video = &form_video;
    program.setWindows(w);
    PageTable &t = program.pages().table(1);
    t.setCell(1, PageTable::ColKind, "M");
    t.setCell(1, PageTable::ColFile, "clip.mp4");
    t.setCell(1, PageTable::ColFolder, dir.slashed());
    program.pages().setLabel(1, "clip.mp4");
    f.show();

    std::mutex m;
    std::vector<float> left;
    program.sound().setOutputTap(g.dev_canal1, [&](const float *frames, int count) {
        std::lock_guard<std::mutex> lock(m);
        for (int i = 0; i < count; ++i)
            left.push_back(frames[2 * i]);
    });
    const auto heard = [&] {
        std::lock_guard<std::mutex> lock(m);
        return left.size();
    };
    // RMS of 0.3 s of output, taken once 0.3 s have passed after the step.
    const auto levelAfter = [&](const std::function<void()> &step) {
        step();
        const size_t from = heard() + 44100 * 3 / 10, to = from + 44100 * 3 / 10;
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard() >= to; }, 5000));
        std::lock_guard<std::mutex> lock(m);
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(left[i]) * left[i];
        return std::sqrt(sum / double(to - from));
    };
    QSlider *fader = program.channels().strip(1).trackVolume;
    QAbstractButton *talk = f.ui().bt_mic;
    const double full = levelAfter([&] { QTest::mouseClick(program.pageView().bt_cart(1), Qt::LeftButton); });
    ASSERT_EQ(g.estado_video, VideoState::Playing1) << msgs.texts().join('\n').toStdString();
    ASSERT_GT(full, 0.05);
    const struct {
        const char *step;
        std::function<void()> act;
        double ratio;
    } steps[] = {
        {"TALK on", [&] { QTest::mouseClick(talk, Qt::LeftButton); }, 0.30},
        {"TALK off", [&] { QTest::mouseClick(talk, Qt::LeftButton); }, 1.0},
        {"fader at 50", [&] { fader->setValue(50); }, 0.50},
        {"fader at 20", [&] { fader->setValue(20); }, 0.20},
        {"fader back at 100", [&] { fader->setValue(100); }, 1.0},
    };
    for (const auto &s : steps)
        EXPECT_NEAR(levelAfter(s.act) / full, s.ratio, 0.04) << s.step;
    program.sound().setOutputTap(g.dev_canal1, {});
    form_video.closeWindow();
}
