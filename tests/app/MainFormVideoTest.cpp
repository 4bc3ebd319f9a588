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
#include "support/LeftChannelTap.h"
#include "support/RecordingMessages.h"
#include "support/VideoClips.h"
#include "support/testsupport.h"
#include "video/Player.h"
#include "windows/TTela.h"
#include "windows/Tform_video.h"

using pages::PageTable;

namespace
{

// The program on the system clock with its video window, cart 1 of page 1 the clip "clip.mp4" of
// `dir`; the window is not shown yet.
struct VideoCartProgram {
    explicit VideoCartProgram(const zvtest::TempDir &dir)
        : program(freeStart(g), msgs, clock), f(program.form()), player(program.sound()), tela(player),
          form_video(g, g, tela, player, msgs)
    {
        TMainForm::Windows w;
        w.Tela = &tela;
        w.form_video = &form_video;
        program.setWindows(w);
        PageTable &t = program.pages().table(1);
        t.setCell(1, PageTable::ColKind, "M");
        t.setCell(1, PageTable::ColFile, "clip.mp4");
        t.setCell(1, PageTable::ColFolder, dir.slashed());
        program.pages().setLabel(1, "clip.mp4");
    }
    static Pgglobal &freeStart(Pgglobal &g)
    {
        g.libera_inicio = true;
        return g;
    }

    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::SystemClock clock;
    app::Program program;
    TMainForm &f;
    video::Player player;
    windows::TTela tela;
    windows::Tform_video form_video;
};

} // namespace

// Real time: the main window's sound engine plays the clip's sound on SDL's dummy driver.
TEST(AudioRealtime, MainFormVideoCartClosedByItsRedCartEndsOnItsChannel)
{
    QFile::remove(platform::dataFolder() + QStringLiteral("zorvant2.ini"));
    zvtest::TempDir dir;
    ASSERT_TRUE(vtest::makeClip(dir.file("clip.mp4"), 64, 48, 3.0));

    VideoCartProgram r(dir);
    r.g.rec_log = true;
    r.g.pasta_logs = dir.slashed();
    r.f.show();

    QTest::mouseClick(r.program.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_TRUE(r.msgs.shown.isEmpty()) << r.msgs.texts().join('\n').toStdString();
    EXPECT_EQ(r.g.estado_video, VideoState::Playing1);
    EXPECT_EQ(r.g.arquivo_video, dir.file("clip.mp4"));
    EXPECT_TRUE(r.form_video.isVisible());
    EXPECT_TRUE(r.tela.isVisible());
    EXPECT_EQ(r.program.pageView().ncartColor(1), platform::clRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.player.stats().presented > 5; }, 5000));

    // The playing cart clicked again: the video window closes and the channel ends the cart.
    QTest::qWait(250); // past the click guard
    QTest::mouseClick(r.program.pageView().bt_cart(1), Qt::LeftButton);
    EXPECT_FALSE(r.form_video.isVisible());
    EXPECT_FALSE(r.tela.isVisible());
    EXPECT_FALSE(r.player.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.g.estado_video == VideoState::None; }, 2000));
    EXPECT_NE(r.program.pageView().ncartColor(1), platform::clRed);
    // Written by the log's own thread.
    const QString day = playout::PlayLogWriter::dayFile(r.g.pasta_logs, QDateTime::currentDateTime());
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

    VideoCartProgram r(dir);
    r.g.fademic = 100;
    r.f.show();

    zvtest::LeftChannelTap out;
    r.program.sound().setOutputTap(r.g.dev_canal1, out.tap());
    const auto heard = [&] { return out.size(); };
    // RMS of 0.3 s of output, taken once 0.3 s have passed after the step.
    const auto levelAfter = [&](const std::function<void()> &step) {
        step();
        const size_t from = heard() + 44100 * 3 / 10, to = from + 44100 * 3 / 10;
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard() >= to; }, 5000));
        const std::vector<float> left = out.samples();
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(left[i]) * left[i];
        return std::sqrt(sum / double(to - from));
    };
    QSlider *fader = r.program.channels().strip(1).trackVolume;
    QAbstractButton *talk = r.f.ui().bt_mic;
    const double full =
        levelAfter([&] { QTest::mouseClick(r.program.pageView().bt_cart(1), Qt::LeftButton); });
    ASSERT_EQ(r.g.estado_video, VideoState::Playing1) << r.msgs.texts().join('\n').toStdString();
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
    r.program.sound().setOutputTap(r.g.dev_canal1, {});
    r.form_video.closeWindow();
}
