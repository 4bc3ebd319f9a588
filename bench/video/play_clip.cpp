// play_clip [CLIP]: plays a clip to its end through the video player (pictures painted by the
// view on the offscreen platform, sound on SDL's dummy driver) and decodes the same clip with
// `ffmpeg -re -i CLIP -f null -` as the floor. Without CLIP it first makes a 60 s 1280 x 720
// H.264 + AAC clip with ffmpeg's lavfi sources. Prints CPU time of both and their ratio, the
// pictures shown and dropped, and the clock minus the last picture's time at the end.
// NOVIEW=1 leaves the view hidden, which tells the cost of painting from that of decoding.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "audio/System.h"
#include "video/Player.h"
#include "video/VideoView.h"

namespace
{

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg missing\n");
        return 1;
    }
    QTemporaryDir dir;
    QString clip = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("clip.mp4");
    if (argc <= 1) {
        std::printf("making a 60 s 1280x720 H.264 + AAC clip...\n");
        std::fflush(stdout);
        if (!run(ffmpeg, {"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=1280x720:rate=25:duration=60",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:duration=60",
                          "-ac",
                          "2",
                          "-c:v",
                          "libx264",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-shortest",
                          clip})) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
    }

    // The floor: FFmpeg decoding the clip at its own pace, pictures and sound thrown away.
    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    if (!run(ffmpeg, {"-v", "error", "-re", "-i", clip, "-f", "null", "-"})) {
        std::fprintf(stderr, "ffmpeg could not decode the clip\n");
        return 1;
    }
    const double floorCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    const double floorWall = wall.elapsed() / 1000.0;

    audio::System sound;
    if (!sound.init(1)) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    video::Player player(sound);
    player.setVideoFilters("hue=b=0:s=1:h=0");
    video::VideoView view(player);
    view.resize(1280, 720);
    if (!qEnvironmentVariableIsSet("NOVIEW"))
        view.show();
    bool failed = false;
    QObject::connect(&player, &video::Player::ended, &app, &QCoreApplication::quit);
    QObject::connect(&player, &video::Player::openFailed, &app, [&](const QString &why) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(why));
        failed = true;
        app.quit();
    });
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    wall.restart();
    player.open(clip, 1);
    app.exec();
    const double oursCpu = cpuSeconds(RUSAGE_SELF) - selfBefore;
    const double oursWall = wall.elapsed() / 1000.0;
    const video::Stats st = player.stats();
    player.stop();
    if (failed)
        return 1;

    std::printf("ffmpeg -re -f null: cpu %.2f s, wall %.2f s\n", floorCpu, floorWall);
    std::printf("player:             cpu %.2f s, wall %.2f s\n", oursCpu, oursWall);
    std::printf("cpu ratio:          %.2f\n", floorCpu > 0 ? oursCpu / floorCpu : 0.0);
    std::printf("pictures shown %lld, dropped %lld\n", static_cast<long long>(st.presented),
                static_cast<long long>(st.dropped));
    std::printf("drift at the end:   %.1f ms (clock minus the last picture's time)\n", st.lastDriftMs);
    return 0;
}
