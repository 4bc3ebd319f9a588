/*
 * Builds the benchmark tree with ffmpeg: each of 9 formats is encoded at 10 lengths into src/,
 * giving 90 distinct sources, and a source file that already exists is not encoded again. The
 * sources are then copied in turn into tree/folderNN/track NNNN.ext until count files exist. An
 * empty marker named after count, written only after every copy succeeded, lets a later run with
 * the same count skip copying and just rebuild the lists. decodedSeconds gives a source's
 * reference length by decoding all of it.
 */
#include "BenchTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{

struct Format {
    const char *name;
    const char *ext;
    QStringList args;
};

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 120 s; a timeout, a program that never started or a nonzero exit prints the
    // program's stderr and returns false.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

BenchTree makeBenchTree(const QString &rootIn, int count)
{
    BenchTree t;
    // Absolute and ending in '/', so every path below is a plain concatenation.
    const QString root = QDir(rootIn).absolutePath() + QLatin1Char('/');
    const QList<Format> formats{
        {"mp3cbr", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"mp3vbr", "mp3", {"-c:a", "libmp3lame", "-q:a", "2"}},
        // What FFmpeg's encoder writes into a pipe: VBR without a Xing header.
        {"mp3nohdr", "mp3", {"-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0"}},
        {"flac", "flac", {"-c:a", "flac"}},
        {"ogg", "ogg", {"-c:a", "libvorbis", "-q:a", "4"}},
        {"opus", "opus", {"-c:a", "libopus", "-b:a", "96k"}},
        {"wav", "wav", {"-ac", "1"}},
        {"m4a", "m4a", {"-c:a", "aac", "-b:a", "128k"}},
        {"wma", "wma", {"-c:a", "wmav2", "-b:a", "128k"}},
    };
    // Lengths in seconds, odd fractions so no format lands on a round frame count.
    const QList<double> lengths{2.37, 3.91, 5.13, 7.77, 9.02, 11.5, 13.33, 17.1, 19.9, 23.45};

    QDir().mkpath(root + QStringLiteral("src"));
    for (const Format &f : formats)
        for (int i = 0; i < lengths.size(); ++i) {
            // Source i of format f, e.g. src/mp3vbr-3.mp3 lasting 7.77 s; one that already exists
            // is kept as it is but still listed.
            const QString src =
                root +
                QStringLiteral("src/%1-%2.%3").arg(QLatin1String(f.name)).arg(i).arg(QLatin1String(f.ext));
            t.sources << src;
            if (QFile::exists(src))
                continue;
            QStringList args = QStringList{"-v", "error", "-y"} + toneWithNoiseInputs(i, lengths[i]);
            args << f.args << src;
            // A failed encode returns an empty BenchTree, whose empty root callers test for.
            if (!run(QStringLiteral("ffmpeg"), args))
                return {};
        }

    const QString marker = root + QStringLiteral("tree/.complete-%1").arg(count);
    const bool complete = QFile::exists(marker);
    for (int n = 0; n < count; ++n) {
        // Round-robin over the 90 sources: n = 1234 copies source 64 (wav, length index 4) to
        // tree/folder12/track 1234.wav.
        const QString src = t.sources.at(n % t.sources.size());
        const QString ext = QFileInfo(src).suffix();
        const QString file = root + QStringLiteral("tree/folder%1/track %2.%3")
                                        .arg(n / 100, 2, 10, QLatin1Char('0'))
                                        .arg(n, 4, 10, QLatin1Char('0'))
                                        .arg(ext);
        if (!complete) {
            QDir().mkpath(QFileInfo(file).path());
            // QFile::copy does not overwrite an existing file, so a leftover one is removed first.
            QFile::remove(file);
            if (!QFile::copy(src, file)) {
                std::fprintf(stderr, "cannot copy to %s\n", qPrintable(file));
                return {};
            }
        }
        // Filled on every run, so a complete tree is described without touching its files.
        t.files << file;
        t.sourceOf.insert(file, src);
    }
    if (!complete) {
        QFile m(marker);
        // Creates the empty marker; the file is closed when m goes out of scope.
        m.open(QIODevice::WriteOnly);
    }
    t.root = root;
    return t;
}

// Length in seconds of everything the decoder gives for the file's audio stream.
QStringList toneWithNoiseInputs(int n, double seconds)
{
    // Pitch 220 + 40n Hz (n = 3 gives 340 Hz) sets sources of different lengths apart; the noise
    // runs just as long, and amix with duration=shortest stops at the shorter input.
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(220 + 40 * n).arg(seconds),
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("anoisesrc=a=0.05:duration=%1").arg(seconds),
            "-filter_complex",
            "amix=inputs=2:duration=shortest"};
}

double decodedSeconds(const QString &path)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    // Stays -1 when the file, its stream info, an audio stream or its decoder fails.
    double seconds = -1;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (si >= 0) {
            const AVCodecParameters *par = fmt->streams[si]->codecpar;
            const AVCodec *codec = avcodec_find_decoder(par->codec_id);
            AVCodecContext *ctx = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(ctx, par);
            if (avcodec_open2(ctx, codec, nullptr) >= 0) {
                AVPacket *pkt = av_packet_alloc();
                AVFrame *frame = av_frame_alloc();
                qint64 samples = 0;
                const auto drain = [&] {
                    while (avcodec_receive_frame(ctx, frame) == 0) {
                        samples += frame->nb_samples;
                        av_frame_unref(frame);
                    }
                };
                while (av_read_frame(fmt, pkt) >= 0) {
                    if (pkt->stream_index == si && avcodec_send_packet(ctx, pkt) == 0)
                        drain();
                    av_packet_unref(pkt);
                }
                // An empty packet flushes the decoder so the frames it still holds are counted
                // too.
                avcodec_send_packet(ctx, nullptr);
                drain();
                // Samples over the decoder's own rate: 342,657 samples at 44100 Hz give 7.77 s.
                seconds = double(samples) / ctx->sample_rate;
                av_frame_free(&frame);
                av_packet_free(&pkt);
            }
            avcodec_free_context(&ctx);
        }
    }
    avformat_close_input(&fmt);
    return seconds;
}
