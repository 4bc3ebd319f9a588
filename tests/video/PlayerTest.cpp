// The video player on real FFmpeg and the real sound engine (SDL's dummy driver): clips and
// pictures made by ffmpeg, events as the window sees them.
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/System.h"
#include "platform/FileNames.h"
#include "support/HostileMedia.h"
#include "support/LeftChannelTap.h"
#include "support/VideoClips.h"
#include "support/testsupport.h"
#include "video/Player.h"
#include "video/VideoView.h"

namespace
{

TEST(VideoDisplayRect, AspectKeptFilledOrReplacedAndCentred)
{
    const struct {
        QSize area, picture;
        double pixelAspect, aspect;
        QRect expected;
    } cases[] = {
        {{400, 300}, {64, 48}, 1.0, 0, {0, 0, 400, 300}},   // same ratio: fills
        {{400, 400}, {64, 48}, 1.0, 0, {0, 50, 400, 300}},  // bars above and below
        {{800, 300}, {64, 48}, 1.0, 0, {200, 0, 400, 300}}, // bars left and right
        {{800, 300}, {64, 48}, 1.0, -1, {0, 0, 800, 300}},  // scaled to fit: stretched
        {{640, 480}, {64, 48}, 1.0, 16.0 / 9, {0, 60, 640, 360}},
        {{640, 480}, {720, 576}, 16.0 / 15, 0, {0, 0, 640, 480}}, // PAL 4:3 with non-square pixels
        {{0, 480}, {64, 48}, 1.0, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(video::displayRect(c.area, c.picture, c.pixelAspect, c.aspect), c.expected)
            << c.area.width() << "x" << c.area.height() << " aspect " << c.aspect;
}

// Real-time: the sound engine plays on SDL's dummy driver.
class AudioRealtime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sound.init(1));
        clip = dir.file("clip.mp4");
        ASSERT_TRUE(vtest::makeClip(clip, 64, 48, 1.0));
    }
    zvtest::TempDir dir;
    audio::System sound;
    QString clip;
};

TEST_F(AudioRealtime, VideoClipOpensRisesAndEndsOnce)
{
    video::Player player(sound);
    QSignalSpy opened(&player, &video::Player::fileOpened);
    QSignalSpy positions(&player, &video::Player::position);
    QSignalSpy ended(&player, &video::Player::ended);
    player.open(clip, 1);
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_NEAR(opened[0][0].value<std::int64_t>() / 1e6, 1.0, 0.1);
    EXPECT_EQ(opened[0][1].toInt(), 64);
    EXPECT_EQ(opened[0][2].toInt(), 48);
    ASSERT_TRUE(ended.wait(5000));
    QTest::qWait(300); // nothing more may follow
    EXPECT_EQ(ended.size(), 1);
    ASSERT_GE(positions.size(), 5);
    for (int i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i][0].value<std::int64_t>(), positions[i - 1][0].value<std::int64_t>());
    EXPECT_GT(positions.last()[0].value<std::int64_t>(), 800000);
    const video::Stats st = player.stats();
    EXPECT_GE(st.presented, 20);
    ASSERT_NE(player.latestFrame(), nullptr);
    EXPECT_EQ(player.latestFrame()->image.size(), QSize(64, 48));
}

// A clip whose name is no UTF-8 text (Latin-1 bytes) opens by the name's own bytes.
TEST_F(AudioRealtime, VideoWhoseNameIsNotUtf8Opens)
{
    const QByteArray folder = QFile::encodeName(dir.path()) + "/";
    const QByteArray bytes = folder + "caf\xE9.mp4";
    ASSERT_EQ(::rename(QFile::encodeName(clip).constData(), bytes.constData()), 0);
    const zvtest::RemovedAtEnd cleanup{{bytes}};
    video::Player player(sound);
    QSignalSpy opened(&player, &video::Player::fileOpened);
    player.open(platform::decodePath(bytes), 1);
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_EQ(opened[0][1].toInt(), 64);
}

TEST_F(AudioRealtime, VideoRepeatReplaysAndStopInsideTheEndHandlerReturns)
{
    video::Player player(sound);
    QSignalSpy positions(&player, &video::Player::position);
    int ends = 0;
    std::int64_t lowestAfterFirstEnd = -1, highestAfterFirstEnd = -1;
    QObject::connect(&player, &video::Player::position, [&](std::int64_t us) {
        if (ends == 1) {
            lowestAfterFirstEnd = lowestAfterFirstEnd < 0 ? us : std::min(lowestAfterFirstEnd, us);
            highestAfterFirstEnd = std::max(highestAfterFirstEnd, us);
        }
    });
    QObject::connect(&player, &video::Player::ended, [&] {
        ++ends;
        if (ends == 1) { // what the window does with repeat pressed
            player.seek(0);
            player.resume();
        } else {
            player.stop(); // what it does without: close, which stops the player
        }
    });
    player.open(clip, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, 8000));
    EXPECT_FALSE(player.isOpen());
    QTest::qWait(200);
    EXPECT_EQ(ends, 2);
    EXPECT_LT(lowestAfterFirstEnd, 300000);
    EXPECT_GT(highestAfterFirstEnd, 800000);
}

// Repeat on: the clip's sound loops inside its stream, no silence at the loop points longer than
// one audio period (512 frames), and the pictures go round with it; off again, it ends at its end.
TEST_F(AudioRealtime, VideoRepeatLoopsItsSoundWithoutAGapAndThePicturesGoRoundWithIt)
{
    zvtest::LeftChannelTap out;
    sound.setOutputTap(1, out.tap());
    const QString loop = dir.file("loop.mkv");
    ASSERT_TRUE(vtest::makePcmClip(loop, 64, 48, 1.0));
    video::Player player(sound);
    player.setRepeat(true);
    QSignalSpy ended(&player, &video::Player::ended);
    int rounds = 0;
    std::int64_t last = -1;
    QObject::connect(&player, &video::Player::position, [&](std::int64_t us) {
        rounds += last > 500000 && us < last - 500000;
        last = us;
    });
    player.open(loop, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds >= 2; }, 8000));
    EXPECT_EQ(ended.size(), 0);
    const video::Stats looped = player.stats();
    player.setRepeat(false);
    ASSERT_TRUE(ended.wait(5000));
    player.stop();
    sound.setOutputTap(1, {});
    EXPECT_GT(looped.presented, 30); // a pass has 25 pictures: the next passes showed theirs too

    const std::vector<float> left = out.samples();
    size_t first = 0, lastLoud = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) > 0.01f) {
            first = first == 0 ? i : first;
            lastLoud = i;
        }
    }
    ASSERT_GT(lastLoud, first + 3 * 44100 * 9 / 10); // three passes of a second were heard
    int quiet = 0, longest = 0;
    for (size_t i = first; i <= lastLoud; ++i) {
        quiet = std::fabs(left[i]) < 0.005f ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    EXPECT_LE(longest, 512);
}

TEST_F(AudioRealtime, VideoNoEventOfTheFirstFileAfterASecondOneOpened)
{
    const QString picture = dir.file("still.PNG");
    ASSERT_TRUE(vtest::makePicture(picture, 32, 24));
    video::Player player(sound);
    QSignalSpy opened(&player, &video::Player::fileOpened);
    QSignalSpy ended(&player, &video::Player::ended);
    QSignalSpy frames(&player, &video::Player::frameReady);
    player.open(clip, 1);
    // The clip plays to its end while this thread handles no events: all of its events wait in
    // the queue when the picture is opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    player.open(picture, 1);
    QTest::qWait(1500);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][1].toInt(), 32);
    EXPECT_EQ(ended.size(), 0); // neither the clip's end nor one of the picture: a picture stays
    EXPECT_GE(frames.size(), 1);
    ASSERT_NE(player.latestFrame(), nullptr);
    EXPECT_EQ(player.latestFrame()->image.size(), QSize(32, 24));
}

TEST_F(AudioRealtime, VideoSaturationZeroGivesGreyPictures)
{
    // A clip and a still picture alike: the still has no further pictures to carry the change.
    const QString picture = dir.file("still.png");
    ASSERT_TRUE(vtest::makePicture(picture, 64, 48));
    for (const QString &file : {clip, picture}) {
        SCOPED_TRACE(file.toStdString());
        video::Player player(sound);
        player.setVideoFilters("hue=b=0:s=1:h=0");
        QSignalSpy frames(&player, &video::Player::frameReady);
        player.open(file, 1);
        ASSERT_TRUE(frames.wait(5000));
        const auto colourSpread = [&] {
            const QImage img = player.latestFrame()->image;
            int spread = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb p = img.pixel(x, y);
                    spread =
                        std::max({spread, std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p))});
                }
            return spread;
        };
        EXPECT_GT(colourSpread(), 100); // testsrc2 is colourful
        QTest::qWait(300);              // the still has shown its one picture and has no more to come
        player.sendVideoFilterCommand("hue", "s", "0");
        ASSERT_TRUE(QTest::qWaitFor([&] { return colourSpread() <= 4; }, 3000)) << colourSpread();
        player.stop();
    }
}

TEST_F(AudioRealtime, VideoTheClipsToneReachesTheDevice)
{
    zvtest::LeftChannelTap out;
    sound.setOutputTap(1, out.tap());
    video::Player player(sound);
    QSignalSpy ended(&player, &video::Player::ended);
    player.open(clip, 1);
    ASSERT_TRUE(ended.wait(5000));
    player.stop();
    sound.setOutputTap(1, {});
    const std::vector<float> left = out.samples();
    int loud = 0, crossings = 0;
    for (size_t i = 1; i < left.size(); ++i) {
        loud += std::fabs(left[i]) > 0.02f;
        crossings += (left[i - 1] < 0) != (left[i] < 0) && std::fabs(left[i]) > 0.0f;
    }
    const double heard = loud / 44100.0;
    EXPECT_GT(heard, 0.6);
    EXPECT_NEAR(crossings / 2.0, 440.0, 40.0); // one second of 440 Hz
}

TEST_F(AudioRealtime, VideoViewFlipsAndFillsAtPaintTime)
{
    const QString picture = dir.file("still.png");
    ASSERT_TRUE(vtest::makePicture(picture, 64, 48));
    video::Player player(sound);
    video::VideoView view(player);
    view.resize(64, 48);
    QSignalSpy frames(&player, &video::Player::frameReady);
    player.open(picture, 1);
    ASSERT_TRUE(frames.wait(5000));
    const QImage upright = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(upright, player.latestFrame()->image.convertToFormat(QImage::Format_RGB32));
    player.verticalFlip = true;
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), upright.mirrored(false, true));
    player.verticalFlip = false;

    // Twice as wide: the own ratio leaves black bars beside the picture, "fit" fills the view.
    view.resize(128, 48);
    const auto leftColumnBlack = [&] {
        const QImage img = view.grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(2, y) != qRgb(0, 0, 0))
                return false;
        return true;
    };
    EXPECT_TRUE(leftColumnBlack());
    player.aspectRatio = -1;
    EXPECT_FALSE(leftColumnBlack());
}

TEST_F(AudioRealtime, VideoPlayerRefusesWhatIsNoVideo)
{
    const QString text = dir.file("notes.mp4");
    zvtest::writeFile(text, "not a video at all");
    video::Player player(sound);
    QSignalSpy failed(&player, &video::Player::openFailed);
    QSignalSpy opened(&player, &video::Player::fileOpened);
    for (const QString &path : {text, dir.file("missing.mp4"), dir.path()}) {
        failed.clear();
        player.open(path, 1);
        ASSERT_TRUE(failed.wait(5000)) << path.toStdString();
        EXPECT_FALSE(failed[0][0].toString().isEmpty());
    }
    EXPECT_EQ(opened.size(), 0);
}

} // namespace

namespace
{

// A playlist, a concat list or a pattern pointing at named pipes: the player's worker refuses
// them rather than waiting on a pipe, and a stop never hangs.
TEST(VideoPlayer, FilesThatPullInOtherFilesAreRefusedWithoutBlocking)
{
    zvtest::TempDir dir;
    QStringList pipes;
    const QList<zvtest::HostileMedia> files = zvtest::makeHostileMedia(dir.file(""), pipes);
    audio::System sound;
    for (const zvtest::HostileMedia &f : files) {
        auto player = std::make_unique<video::Player>(sound);
        QSignalSpy failed(player.get(), &video::Player::openFailed);
        QSignalSpy opened(player.get(), &video::Player::fileOpened);
        player->open(f.path, 0);
        const bool refused = failed.wait(20000);
        if (!refused)
            zvtest::returnsWithin([] {}, 0, pipes); // frees a worker stuck on a pipe
        EXPECT_TRUE(refused) << f.name.toStdString();
        EXPECT_EQ(opened.size(), 0) << f.name.toStdString();
        EXPECT_TRUE(zvtest::returnsWithin([&] { player.reset(); }, 20000, pipes)) << f.name.toStdString();
    }
}

} // namespace
