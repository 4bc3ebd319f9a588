// The video window and the output screen: the rules behind their controls, the placement of the
// output screen, and the window with the real player handing ends back to the channel.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSlider>
#include <atomic>
#include <cmath>

#include "audio/System.h"
#include "settings/Pgglobal.h"
#include "support/RecordingMessages.h"
#include "support/VideoClips.h"
#include "support/testsupport.h"
#include "video/Player.h"
#include "windows/TTela.h"
#include "windows/TelaPlacement.h"
#include "windows/Tform_video.h"
#include "windows/VideoRules.h"

using namespace windows;

namespace
{

TEST(VideoRules, TimesAspectItemsFilterCommandsAndSeekArithmetic)
{
    EXPECT_EQ(videoTime(0), "0:00:00");
    EXPECT_EQ(videoTime(187), "0:03:07");
    EXPECT_EQ(videoTime(3723), "1:02:03");
    EXPECT_EQ(videoTime(36000), "10:00:00");

    const double ratios[] = {0, -1, 4.0 / 3, 16.0 / 9, 1.85, 2.35};
    for (int item = 0; item < 6; ++item) {
        EXPECT_DOUBLE_EQ(aspectOfItem(item), ratios[item]);
        EXPECT_EQ(itemOfAspect(ratios[item]), item);
    }
    EXPECT_DOUBLE_EQ(aspectOfItem(7), 0.0);
    EXPECT_EQ(itemOfAspect(1.5), 0);
    EXPECT_EQ(itemOfAspect(1.3333), 2); // compared after rounding to two decimals
    EXPECT_EQ(itemOfAspect(1.8501), 4);

    const struct {
        FilterCommand got, want;
    } commands[] = {
        {brightnessCommand(25), {"hue", "b", "2.5"}}, {brightnessCommand(-100), {"hue", "b", "-10"}},
        {brightnessCommand(0), {"hue", "b", "0"}},    {saturationCommand(-100), {"hue", "s", "-10"}},
        {saturationCommand(10), {"hue", "s", "1"}},   {saturationCommand(-3), {"hue", "s", "-0.3"}},
        {hueCommand(90), {"hue", "h", "90"}},         {hueCommand(360), {"hue", "h", "360"}},
    };
    for (const auto &c : commands)
        EXPECT_EQ(c.got, c.want) << c.got.command.toStdString() << " " << c.got.arg.toStdString();
    EXPECT_EQ(neutralFilters(), "hue=b=0:s=1:h=0");

    // 64-bit: 400 pixels of a ten-hour file overflow 32 bits on the way.
    const std::int64_t tenHours = 36000LL * 1000000;
    EXPECT_EQ(seekTarget(200, 400, tenHours), tenHours / 2);
    EXPECT_EQ(seekTarget(1, 3, 1000000), 333333);
    EXPECT_EQ(seekTarget(5, 0, tenHours), 0);
    EXPECT_EQ(selectionEnd(400, tenHours / 4, tenHours), 100);
    EXPECT_EQ(selectionEnd(400, 5, 0), 0);

    const QString ext = ".bmp;.gif;.jpeg;.jpg;.png;";
    EXPECT_TRUE(isPicture("/x/Logo.PNG", ext));
    EXPECT_TRUE(isPicture("/x/a.jpeg", ext));
    EXPECT_FALSE(isPicture("/x/a.mp4", ext));
    EXPECT_FALSE(isPicture("/x/a.pn", ext));
    EXPECT_FALSE(isPicture("/x/png", ext));
}

// Monitor 1 1280 x 720 with a 30-pixel panel (or none); monitor 2 to its right, higher up.
Monitors twoMonitors(int panel = 30)
{
    Monitors m;
    m.geometry = {QRect(0, 0, 1280, 720), QRect(1280, -200, 1920, 1080)};
    m.workArea1 = QRect(0, 0, 1280, 720 - panel);
    return m;
}
constexpr int kControlHeight = 213;
// The video window's frame where it stands: 30 pixels above the bottom of monitor 1.
const QRect kControl(100, 720 - kControlHeight - 30, 658, kControlHeight);

TEST(TelaPlacement, WhereTheOutputScreenGoesWhenAVideoStarts)
{
    const struct {
        const char *name;
        int monitor_out;
        bool fullScreenBox, originalSizeBox;
        QRect rect;
        bool frameless, tela_cheia, fullScreenAfter;
        int panel;
    } cases[] = {
        {"monitor 1 plain", 1, false, false, {0, 0, 1280, 690 - kControlHeight}, false, false, false, 30},
        {"monitor 1, no panel: ends above the video window",
         1,
         false,
         false,
         {0, 0, 1280, kControl.top()},
         false,
         false,
         false,
         0},
        {"monitor 1 full screen", 1, true, false, {0, 0, 1280, 720}, true, false, true, 30},
        {"monitor 1 original size", 1, false, true, {0, 0, 320, 240}, false, false, false, 30},
        {"monitor 2 from its own top", 2, false, false, {1280, -200, 1920, 1080}, true, true, true, 30},
        {"monitor 3 of 2: monitor 1",
         3,
         false,
         false,
         {0, 0, 1280, 690 - kControlHeight},
         false,
         false,
         false,
         30},
    };
    for (const auto &c : cases) {
        Pgglobal g;
        g.monitor_out = c.monitor_out;
        TelaPlacement placement(g, g);
        TelaView v;
        v.fullScreenBox = c.fullScreenBox;
        v.originalSizeBox = c.originalSizeBox;
        placement.FormShow(v, twoMonitors(c.panel), kControl);
        EXPECT_EQ(v.rect, c.rect) << c.name;
        EXPECT_EQ(v.frameless, c.frameless) << c.name;
        EXPECT_EQ(g.tela_cheia, c.tela_cheia) << c.name;
        EXPECT_EQ(v.fullScreenBox, c.fullScreenAfter) << c.name;
        EXPECT_EQ(QRect(g.tela_left, g.tela_top, g.tela_width, g.tela_height), c.rect) << c.name;
        EXPECT_EQ(g.monitor_out, c.monitor_out) << c.name; // a missing monitor's number is kept
    }
}

TEST(TelaPlacement, FullScreenAndOriginalSizeRoundTrips)
{
    Pgglobal g;
    TelaPlacement placement(g, g);
    const Monitors m = twoMonitors();
    TelaView v;
    placement.FormShow(v, m, kControl);
    const QRect plain = v.rect;

    // A click on monitor 1 hides and shows the video window.
    placement.FormClick(v, m);
    EXPECT_FALSE(v.controlVisible);
    placement.FormClick(v, m);
    EXPECT_TRUE(v.controlVisible);

    placement.FormDblClick(v, m);
    EXPECT_TRUE(g.tela_cheia);
    EXPECT_EQ(v.rect, m.geometry[0]);
    EXPECT_TRUE(v.frameless && v.fullScreenBox);
    EXPECT_FALSE(v.controlVisible);
    placement.FormDblClick(v, m);
    EXPECT_FALSE(g.tela_cheia);
    EXPECT_EQ(v.rect, plain);
    EXPECT_FALSE(v.frameless || v.fullScreenBox);
    EXPECT_TRUE(v.controlVisible);

    // Original size: the picture's own size, full screen and back to it, then unticked.
    v.originalSizeBox = true;
    placement.cb_originalsizeClick(v, 64, 48);
    EXPECT_EQ(v.rect, QRect(plain.topLeft(), QSize(64, 48)));
    placement.FormDblClick(v, m);
    EXPECT_EQ(v.rect, m.geometry[0]);
    EXPECT_FALSE(v.originalSizeBox);
    EXPECT_FALSE(v.controlVisible);
    placement.FormDblClick(v, m);
    EXPECT_EQ(v.rect, QRect(plain.topLeft(), QSize(64, 48)));
    EXPECT_FALSE(v.frameless);
    EXPECT_TRUE(v.controlVisible);
    v.originalSizeBox = true;
    placement.cb_originalsizeClick(v, 64, 48);
    v.originalSizeBox = false;
    placement.cb_originalsizeClick(v, 64, 48);
    EXPECT_EQ(v.rect.size(), QSize(64, 48)); // the size it had when ticked the second time

    // The full-screen box unticks "Original size" as well.
    v.originalSizeBox = true;
    placement.cb_fullscreenMouseUp(v, m);
    EXPECT_TRUE(g.tela_cheia);
    EXPECT_FALSE(v.originalSizeBox);
}

TEST(TelaPlacement, MonitorChoiceGoesFullScreenThereAndClicksLeaveTheWindowAlone)
{
    Pgglobal g;
    TelaPlacement placement(g, g);
    const Monitors m = twoMonitors();
    TelaView v;
    placement.FormShow(v, m, kControl);
    placement.cb_monitorSelect(v, m, 1);
    EXPECT_EQ(g.monitor_out, 2);
    EXPECT_TRUE(g.tela_cheia);
    EXPECT_EQ(v.rect, m.geometry[1]);
    EXPECT_TRUE(v.frameless);
    EXPECT_TRUE(v.controlVisible);
    placement.FormClick(v, m);
    EXPECT_TRUE(v.controlVisible); // monitor 2: the click does nothing
    // Leaving full screen keeps the monitor's bounds, now with a border.
    placement.FormDblClick(v, m);
    EXPECT_EQ(v.rect, m.geometry[1]);
    EXPECT_FALSE(v.frameless);
    EXPECT_TRUE(v.controlVisible);
}

// The window with the real player on the sound engine (SDL's dummy driver): real time.
class AudioRealtime : public ::testing::Test
{
protected:
    AudioRealtime() : player(sound), tela(player), form_video(g, g, tela, player, messages)
    {
        form_video.onClosed = [this] { ++closes; };
    }
    zvtest::TempDir dir;
    Pgglobal g;
    audio::System sound;
    video::Player player;
    TTela tela;
    zvtest::RecordingMessages messages;
    Tform_video form_video;
    int closes = 0; // the ends the window handed back
};

TEST_F(AudioRealtime, VideoWindowShowsAPictureUntilStopClosesIt)
{
    const QString picture = dir.file("logo.PNG");
    ASSERT_TRUE(vtest::makePicture(picture, 32, 24));
    g.arquivo_video = picture;
    QSignalSpy frames(&player, &video::Player::frameReady);
    form_video.cb_originalsize->setChecked(true);
    form_video.playOn(1);
    EXPECT_TRUE(form_video.isVisible());
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(form_video.windowTitle(), "Zorvant2 - logo.PNG");
    EXPECT_EQ(tela.windowTitle(), "logo");
    ASSERT_TRUE(frames.wait(5000));
    QTest::qWait(1500);
    EXPECT_EQ(form_video.lb_size->text(), "(32 x 24)");
    EXPECT_EQ(tela.size(), QSize(32, 24)); // "Original size": the picture's own, once it opened
    EXPECT_EQ(closes, 0);                  // a picture does not end
    EXPECT_TRUE(form_video.isVisible());

    QTest::mouseClick(form_video.bt_stop1, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form_video.isVisible());
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(player.isOpen());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AudioRealtime, VideoWindowHandsTheEndOfAClipToItsChannelOrRepeats)
{
    const QString clip = dir.file("clip.mp4");
    ASSERT_TRUE(vtest::makeClip(clip, 64, 48, 1.0));
    g.arquivo_video = clip;
    form_video.playOn(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 5000));
    EXPECT_EQ(form_video.lb_size->text(), "(64 x 48)");
    EXPECT_FALSE(form_video.isVisible());
    EXPECT_FALSE(tela.isVisible());

    // Paused before it ended, the window shows play again for the next file.
    QTest::mouseClick(form_video.bt_pause1, Qt::LeftButton);
    EXPECT_TRUE(form_video.bt_pause1->isChecked());

    // Repeat pressed: the clip starts again and the window stays until the channel closes it.
    form_video.bt_repeat->setChecked(true);
    int rounds = 0;
    std::int64_t last = -1;
    QObject::connect(&player, &video::Player::position, [&](std::int64_t us) {
        rounds += last > 500000 && us < last - 500000;
        last = us;
    });
    form_video.playOn(1);
    EXPECT_TRUE(form_video.bt_play1->isChecked());
    EXPECT_FALSE(form_video.bt_pause1->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds >= 2; }, 8000));
    EXPECT_EQ(closes, 1); // repeating, it never ends
    EXPECT_TRUE(form_video.isVisible());
    form_video.closeWindow(); // a click on the red cart
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(AudioRealtime, VideoWindowReportsAFileItCannotOpenAndHandsBack)
{
    const QString bad = dir.file("broken.avi");
    zvtest::writeFile(bad, QByteArray(4096, 'x'));
    g.arquivo_video = bad;
    form_video.playOn(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 5000));
    EXPECT_EQ(messages.texts(), QStringList{"Error opening file: " + bad});
    EXPECT_FALSE(form_video.isVisible());
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(AudioRealtime, VideoWindowVolumeFaderScalesTheSoundLinearly)
{
    const QString clip = dir.file("clip.mp4");
    ASSERT_TRUE(vtest::makeClip(clip, 64, 48, 1.0));
    ASSERT_TRUE(sound.init(1));
    std::atomic<float> peak{0};
    sound.setOutputTap(1, [&](const float *frames, int count) {
        for (int i = 0; i < 2 * count; ++i)
            if (std::fabs(frames[i]) > peak)
                peak = std::fabs(frames[i]);
    });
    const auto playAt = [&](int fader) {
        form_video.SoundLevel->setValue(fader);
        peak = 0;
        g.arquivo_video = clip;
        const int before = closes;
        form_video.playOn(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closes == before + 1; }, 5000));
        return peak.load();
    };
    const float full = playAt(100);
    const float half = playAt(50); // gain 0.5, not a 0..128 scale
    sound.setOutputTap(1, {});
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(half / full, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(player.audioVolume(), 0.5f);
}

} // namespace
