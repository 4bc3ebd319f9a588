#pragma once
// The Copy button's walk on the real window: the visible page as AddSelected writes it, and the
// probes a file passes (the duration probe on the cue device, the tag readers, the video decoder).
#include <QString>

#include <memory>

#include "mainwindow/AddSelected.h"
#include "mainwindow/CopyJob.h"

namespace platform
{
class MessageService;
}

namespace browser
{
class FileSelection;
}

namespace pages
{
class PageController;
class PageView;
} // namespace pages

namespace mainwindow
{

using browser::FileSelection;

// The probes of the real program, blocking, for a worker: lengths from the engine and the media
// probe, tags of MP3s.
class FileReads final : public CartProbe
{
public:
    std::optional<qint64> videoDuration(const QString &path) override;
    Audio audio(const QString &folder, const QString &name) override;
};

// The same probes for the drops onto carts and jingles, which wait for them while paint and
// timers go on.
class FileProbe final : public CartProbe
{
public:
    std::optional<qint64> videoDuration(const QString &path) override;
    Audio audio(const QString &folder, const QString &name) override;

private:
    FileReads reads_;
};

// The Copy button's walk on the real window, its probes on a worker.
class CopyToCarts
{
public:
    CopyToCarts(const PgSettings &settings, PgState &g, pages::PageController &pages, pages::PageView &view,
                platform::MessageService &messages);
    ~CopyToCarts();

    // bt_copyClick over the selection, kept until the walk is over; the job's finished() tells
    // whether the Copy button stays enabled. A Copy while a walk runs is dropped: the walk goes on.
    void bt_copyClick(std::unique_ptr<FileSelection> selection);
    bool walking() const { return job_.running(); }
    CopyJob &job() { return job_; }

private:
    class Target;
    std::unique_ptr<Target> target_;
    FileReads reads_;
    std::unique_ptr<FileSelection> selection_;
    CopyJob job_;
};

} // namespace mainwindow
