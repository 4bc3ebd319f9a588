#pragma once
// Drag and drop on the real window: carts and jingles start a drag on a right-button press once
// the mouse moves, the clocks on any press once it moves; carts and jingles take drops. The drop
// itself is handled after the drag has ended (queued), so its messages and probes never run
// inside the window system's drag. What a drop does lives in CartDrops.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

#include "mainwindow/CartDrops.h"
#include "mainwindow/CopyToCarts.h"

class QWidget;
class QDropEvent;

namespace pages
{
class PageView;
}

namespace mainwindow
{

class MainJingles;

class CartDragDrop final : public QObject
{
    Q_OBJECT
public:
    CartDragDrop(const PgSettings &settings, PgState &state, pages::PageController &pages,
                 pages::PageView &view, playout::ChannelEngine &engine,
                 playout::TransportController &transport, MainJingles *jingles,
                 platform::MessageService &messages, CartDrops::Services services, QObject *parent = nullptr);
    ~CartDragDrop() override;

    CartDrops &drops() { return *drops_; }
    // Files dropped from the desktop are taken only while this is on.
    void aceita_dropfiles(bool on) { desktop_ = on; }
    bool acceptsDesktopDrops() const { return desktop_; }
    // While this answers true (the Copy walk), drops are refused: rows must not move under a walk.
    void setBusyQuery(std::function<bool()> q) { otherWalk_ = std::move(q); }
    // A clock becomes a drag source: it drags a time cart.
    void watchClock(QWidget *clock);

    // Starts a drag inside the window from `from`; returns when it has been dropped or given up.
    static void beginDrag(QWidget *from, const platform::InWindowDrag &what);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int cartOf(const QObject *o) const;
    int jingleOf(const QObject *o) const;
    bool dragStart(QObject *watched, QEvent *event);
    bool accepts(QDropEvent *e, int cart, int jingle) const;
    void drop(QDropEvent *e, int cart, int jingle);

    pages::PageView &view_;
    MainJingles *jingles_;
    FileProbe probe_;
    std::unique_ptr<CartDrops> drops_;
    bool desktop_ = false;
    bool dropping_ = false; // a drop is being handled: its probes let events run
    std::function<bool()> otherWalk_;
    QPointer<QObject> pressed_;
    QPoint pressPos_;
    QList<QObject *> clocks_;
};

} // namespace mainwindow
