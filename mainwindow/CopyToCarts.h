#pragma once
// The Copy button's walk on the real window: the visible page as AddSelected writes it, and the
// probes a file passes (the duration probe on the cue device, the tag readers, the video decoder).
#include <QString>

#include "mainwindow/AddSelected.h"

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

// The probes of the real program: lengths from the engine and the media probe, tags of MP3s. The
// drops onto carts and jingles read files through the same one.
class FileProbe final : public CartProbe
{
public:
    std::optional<qint64> videoDuration(const QString &path) override;
    Audio audio(const QString &folder, const QString &name) override;
};

class CopyToCarts
{
public:
    CopyToCarts(const PgSettings &settings, PgState &g, pages::PageController &pages, pages::PageView &view,
                platform::MessageService &messages);

    // bt_copyClick over the given selection; true when the Copy button stays enabled.
    bool bt_copyClick(FileSelection &selection);
    bool walking() const { return walking_; }

private:
    const PgSettings &cfg_;
    PgState &g_;
    pages::PageController &pages_;
    pages::PageView &view_;
    platform::MessageService &messages_;
    bool walking_ = false;
};

} // namespace mainwindow
