#include "CopyToCarts.h"

#include <QEventLoop>
#include <QFile>

#include <functional>
#include <optional>
#include <thread>

#include "audio/Decoder.h"
#include "media/MediaProbe.h"
#include "metadata/FileTags.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "platform/FileNames.h"

namespace mainwindow
{

namespace
{

// Worker thread: the tags of an MP3 (le_tags) and the engine's exact length.
CartProbe::Audio readAudio(const QString &folder, const QString &name)
{
    CartProbe::Audio a;
    a.tags = metadata::le_tags(folder, name);
    a.title = a.tags.title;
    a.artist = a.tags.artist;
    const std::string native = platform::encodePath(folder + name).toStdString();
    audio::Error error = audio::Error::Unknown;
    const auto decoder = audio::Decoder::open(native, a.tags.vbr, error); // VBR files with the pre-scan
    if (!decoder) {
        a.error = static_cast<int>(error);
        return a;
    }
    audio::FileLength length = decoder->fileLength();
    if (!length.exact)
        if (const auto counted = audio::countLength(native))
            length = *counted;
    a.ok = true;
    // Whole milliseconds, cut as the engine's duration is.
    a.durationMs = length.frames44100() * 1000 / audio::kRate;
    return a;
}

// Runs read on a worker while paint and timers go on: a long file whose exact length needs its
// packets counted, or a video whose probe takes its time, must not freeze the window.
template <typename Result> Result onWorker(const std::function<Result()> &read)
{
    std::optional<Result> result;
    QEventLoop loop;
    std::thread worker([&] {
        result = read();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return *result;
}

} // namespace

std::optional<qint64> FileReads::videoDuration(const QString &path)
{
    const media::ProbeResult r = media::MediaProbe::probeDurationFFmpeg(path);
    if (r.status == media::ProbeResult::Failed)
        return std::nullopt;
    return r.durationUs / 1000;
}

CartProbe::Audio FileReads::audio(const QString &folder, const QString &name)
{
    return readAudio(folder, name);
}

std::optional<qint64> FileProbe::videoDuration(const QString &path)
{
    return onWorker<std::optional<qint64>>([&] { return reads_.videoDuration(path); });
}

CartProbe::Audio FileProbe::audio(const QString &folder, const QString &name)
{
    return onWorker<Audio>([&] { return reads_.audio(folder, name); });
}

class CopyToCarts::Target final : public AddTarget
{
public:
    Target(pages::PageController &pc, pages::PageView &v) : pc_(pc), v_(v) {}
    pages::PageTable &visibleTable() override { return pc_.currentTable(); }
    int visiblePage() const override { return pc_.page(); }
    QString caption(int n) const override { return pc_.label(n); }
    void setCaption(int n, const QString &c) override { pc_.setLabel(n, c); }
    void setDurationLabel(int n, const QString &t) override { v_.setDuracao(n, t); }
    platform::TColor panelColour(int n) const override { return v_.ncartColor(n); }
    void setPanelColour(int n, platform::TColor c) override { v_.setNcartColor(n, c); }
    void openPageFile(const QString &path) override { pc_.OpenPlaylist2(path); }
    void atualiza_total() override { pc_.atualiza_total(); }

private:
    pages::PageController &pc_;
    pages::PageView &v_;
};

CopyToCarts::CopyToCarts(const PgSettings &settings, PgState &g, pages::PageController &pages,
                         pages::PageView &view, platform::MessageService &messages)
    : target_(std::make_unique<Target>(pages, view)), job_(settings, g, *target_, reads_, messages)
{
}

CopyToCarts::~CopyToCarts() = default;

void CopyToCarts::bt_copyClick(std::unique_ptr<FileSelection> selection)
{
    if (job_.running())
        return; // the walk in progress goes on; press Copy again for what it leaves selected
    selection_ = std::move(selection); // kept until the next Copy: the walk deselects through it
    job_.start(*selection_);
}

} // namespace mainwindow
