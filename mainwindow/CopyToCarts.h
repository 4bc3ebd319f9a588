#pragma once
// The Copy button's walk on the real window: the visible page as AddSelected writes it, and the
// probes a file passes (the duration probe on the cue device, the tag readers, the video decoder).
#include <QString>

#include "cartplayer/AddSelected.h"

namespace platform
{
class MessageService;
}

namespace cartplayer
{

class ChannelEngine;
class FileSelection;
class PageController;
class PageView;

class CopyToCarts
{
public:
    CopyToCarts(ChannelEngine &engine, PageController &pages, PageView &view,
                platform::MessageService &messages);

    // bt_copyClick over the given selection; true when the Copy button stays enabled.
    bool bt_copyClick(FileSelection &selection);
    bool walking() const { return walking_; }

private:
    ChannelEngine &engine_;
    PageController &pages_;
    PageView &view_;
    platform::MessageService &messages_;
    bool walking_ = false;
};

} // namespace cartplayer
