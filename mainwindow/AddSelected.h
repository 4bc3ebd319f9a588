#pragma once
// Adding the entries selected in the file browser to the visible cart page, from the selected
// slot on (bt_copyClick, AddSelected). The walk talks to the page, the list and the probes through
// small interfaces, so each rule can be checked with fakes.
#include <QList>
#include <QString>
#include <optional>

#include "browser/FileSelection.h"
#include "browser/TFileListData.h"
#include "metadata/FileTags.h"
#include "platform/TColor.h"

struct PgSettings;
struct PgState;

namespace platform
{
class MessageService;
}

namespace pages
{
class PageTable;
}

namespace mainwindow
{

using browser::FileSelection;

// The visible cart page as the walk writes it.
class AddTarget
{
public:
    virtual ~AddTarget() = default;
    virtual pages::PageTable &visibleTable() = 0;
    virtual QString caption(int n) const = 0;
    virtual void setCaption(int n, const QString &caption) = 0;
    virtual void setDurationLabel(int n, const QString &text) = 0;
    virtual platform::TColor panelColour(int n) const = 0;
    virtual void setPanelColour(int n, platform::TColor c) = 0;
    virtual void openPageFile(const QString &path) = 0; // OpenPlaylist2 into the visible page
    virtual void atualiza_total() = 0;
    // Lets paint and timers run between entries; user input waits until the walk is over.
    virtual void processPendingPaint() = 0;
};

// The probes a file goes through before it becomes a cart.
class CartProbe
{
public:
    struct Audio {
        bool ok = false;
        int error = 0; // the engine's code when !ok
        qint64 durationMs = 0;
        QString title, artist;   // captions
        metadata::FileTags tags; // every tag (le_tags), for the tag globals
    };
    virtual ~CartProbe() = default;
    // Length of a video in ms; nullopt when it cannot be opened.
    virtual std::optional<qint64> videoDuration(const QString &path) = 0;
    virtual Audio audio(const QString &folder, const QString &name) = 0;
};

// AddSelected: the walk itself. cart_sel moves on with every file added.
void AddSelected(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
                 CartProbe &probe, platform::MessageService &messages);

// bt_copyClick: picks the first empty slot when none is selected, walks, and answers whether
// the Copy button stays enabled (entries left selected).
bool bt_copyClick(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
                  CartProbe &probe, platform::MessageService &messages);

} // namespace mainwindow
