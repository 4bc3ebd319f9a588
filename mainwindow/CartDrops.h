#pragma once
// Drops onto the carts and the jingles: a file list entry, another cart, a jingle or a clock
// dragged inside the window, and files dropped from the desktop. Which file goes to which slot is
// decided by the two planners below, pure functions; CartDrops writes the page, the jingles and
// the channels from them. Widget-free: the window hands in what was dropped where.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "mainwindow/AddSelected.h"
#include "platform/InWindowDrag.h"

struct PgSettings;
struct PgState;

namespace platform
{
class MessageService;
}

namespace pages
{
class CartSlotsView;
class JinglePage;
class JingleSlotsView;
class PageController;
} // namespace pages

namespace playout
{
class ChannelEngine;
class TransportController;
} // namespace playout

namespace mainwindow
{

// A file dropped from the desktop.
struct DroppedFile {
    QString path;
    bool folder = false;
};

// How a desktop file onto the cart page is taken.
enum class FileKind { Audio, Video, Picture, PageFile, Text };
// By extension: a name without one counts as a picture.
FileKind fileKind(const QString &name);

struct CartDropStep {
    int slot = 0;
    FileKind kind = FileKind::Audio;
    QString path;
};

// Desktop files onto cart r: one slot each from r on, in the order given, up to slot 24. Folders
// take no slot; a playing slot is passed over; a text file takes its slot and leaves it as it
// was; a page file ends the plan.
QList<CartDropStep> planCartDrop(const QList<DroppedFile> &files, int r,
                                 const std::function<bool(int slot)> &playing);

// Desktop files onto jingle r, which must be empty: each sound file goes to the next empty jingle
// from r on; place(pos, file) writes it and answers whether the probe took it (a failed one leaves
// the jingle free for the next file). Page files, videos, pictures, text files and folders are
// passed over. Ends after a file placed at 18 or when no empty jingle is left.
void planJingleDrop(const QList<DroppedFile> &files, int r, const std::function<bool(int pos)> &filled,
                    const std::function<bool(int pos, const DroppedFile &file)> &place);

class CartDrops
{
public:
    struct Services {
        // Captions of the message-text window's labels; "" while it has none.
        std::function<QString(const QString &label)> msgText;
        // Takes a list entry out of the file list's selection after it filled a slot.
        std::function<void(const QString &path)> deselectListEntry;
        // Puts the file list's selection back as it was before a drag from it that filled nothing.
        std::function<void()> restoreListSelection;
    };

    CartDrops(const PgSettings &settings, PgState &g, pages::PageController &pages,
              pages::CartSlotsView &view, playout::ChannelEngine &engine,
              playout::TransportController &transport, CartProbe &probe, platform::MessageService &messages,
              Services services);
    // The jingle page, once it exists.
    void setJingles(pages::JinglePage *page, pages::JingleSlotsView *buttons);

    // bt_cart1DragDrop: a drag from inside the window onto cart n (a cart onto itself does nothing).
    void bt_cart1DragDrop(int n, const platform::InWindowDrag &source);
    // A drag from inside the window that is none of ours (msg08).
    void bt_cart1DragDropOther(int n);
    // AGB1DragDrop: onto jingle n.
    void AGB1DragDrop(int n, const platform::InWindowDrag &source);
    void AGB1DragDropOther(int n);
    // Files from the desktop onto cart r (refused with msg07 while r plays) or jingle r.
    void dropFilesOnCart(int r, const QList<DroppedFile> &files);
    void dropFilesOnJingle(int r, const QList<DroppedFile> &files);

    // Length in ms of the last video probed for a drop; 0 while its probe runs or when it failed.
    qint64 videoduration() const { return videoduration_; }

    // A channel that holds cart n of the page on screen drops it and cues the slot again.
    void recarrega_next(int n);

private:
    void adiciona_dragdrop(int n, const platform::InWindowDrag &source);
    bool fromList(int n, const platform::InWindowDrag &source);
    void fromCart(int n, int m);
    void fromJingle(int n, int j);
    bool fromClock(int n);
    void selectFirstEmpty();
    void adiciona_dragdrop_jingle(int n, const platform::InWindowDrag &source);
    bool isYellow(int n) const;
    bool isRed(int n) const;
    // The media probe's length of a video (videoduration), or nothing when it cannot be opened.
    std::optional<qint64> probeVideo(const QString &path);
    QString text(const QString &label, const char *builtIn) const;

    const PgSettings &cfg_;
    PgState &g_;
    pages::PageController &pages_;
    pages::CartSlotsView &view_;
    playout::ChannelEngine &engine_;
    playout::TransportController &transport_;
    CartProbe &probe_;
    platform::MessageService &messages_;
    Services services_;
    pages::JinglePage *jinglePage_ = nullptr;
    pages::JingleSlotsView *jingleButtons_ = nullptr;
    qint64 videoduration_ = 0;
};

} // namespace mainwindow
