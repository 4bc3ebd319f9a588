/*
 * Makes the cart and jingle buttons, and any clocks given to watchClock, into drag sources, and
 * the carts and jingles into drop targets, by filtering their events. A move past the drag
 * distance with a drag button held starts an in-window drag whose kind and index name the source.
 * accepts decides whether a drop is taken; an accepted drop reaches CartDrops one event-loop turn
 * later, so its probes and message boxes run outside the drag. dropping_ allows one drop at a
 * time, and the destructor removes the filters the constructor and watchClock installed.
 */
#include "mainwindow/CartDragDrop.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include "components/TvynParButton.h"
#include "mainwindow/MainJingles.h"
#include "pages/PageView.h"
#include "platform/FileNames.h"

namespace mainwindow
{

using platform::InWindowDrag;

CartDragDrop::CartDragDrop(const PgSettings &settings, PgState &state, pages::PageController &pages,
                           pages::PageView &view, playout::ChannelEngine &engine,
                           playout::TransportController &transport, MainJingles *jingles,
                           platform::MessageService &messages, CartDrops::Services services, QObject *parent)
    : QObject(parent), view_(view), jingles_(jingles),
      drops_(std::make_unique<CartDrops>(settings, state, pages, view, engine, transport, probe_, messages,
                                         std::move(services)))
{
    // CartDrops learns of the jingle page only when a jingle window was given. Without one no
    // jingle button is filtered, and jingleOf always gives 0.
    if (jingles_)
        drops_->setJingles(&jingles_->page(), jingles_);
    // Cart and jingle numbers start at 1, which leaves 0 free to mean "not one of ours" in cartOf
    // and jingleOf.
    for (int n = 1; n <= pages::PageTable::kCarts; ++n) {
        view_.bt_cart(n)->setAcceptDrops(true);
        view_.bt_cart(n)->installEventFilter(this);
    }
    if (jingles_)
        for (int n = 1; n <= pages::kJingles; ++n) {
            jingles_->bt_jingle(n)->setAcceptDrops(true);
            jingles_->bt_jingle(n)->installEventFilter(this);
        }
}

CartDragDrop::~CartDragDrop()
{
    for (int n = 1; n <= pages::PageTable::kCarts; ++n)
        view_.bt_cart(n)->removeEventFilter(this);
    if (jingles_)
        for (int n = 1; n <= pages::kJingles; ++n)
            jingles_->bt_jingle(n)->removeEventFilter(this);
    for (QObject *c : clocks_)
        c->removeEventFilter(this);
}

void CartDragDrop::watchClock(QWidget *clock)
{
    // A null clock is ignored, so it never enters clocks_ or the destructor's removal loop.
    if (!clock)
        return;
    clock->installEventFilter(this);
    clocks_.append(clock);
}

void CartDragDrop::beginDrag(QWidget *from, const InWindowDrag &what)
{
    auto *mime = new QMimeData;
    platform::putInWindowDrag(*mime, what);
    // exec runs its own event loop until the drag ends, so the source widget may be gone when it
    // returns; the QPointer is checked before it is used.
    auto *drag = new QDrag(from);
    drag->setMimeData(mime);
    QPointer<QWidget> source(from);
    const Qt::DropAction done = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::CopyAction);
    // A cart dragged where nothing takes it (a page button, the list) is not left looking chosen:
    // it gives up the focus, and its lime, that it took when the pointer came over it.
    if (done == Qt::IgnoreAction && source && qobject_cast<TvynParButton *>(source.data()))
        source->clearFocus();
}

int CartDragDrop::cartOf(const QObject *o) const
{
    // A linear search over every cart button; anything else, clocks included, gives 0.
    for (int n = 1; n <= pages::PageTable::kCarts; ++n)
        if (o == view_.bt_cart(n))
            return n;
    return 0;
}

int CartDragDrop::jingleOf(const QObject *o) const
{
    if (jingles_)
        for (int n = 1; n <= pages::kJingles; ++n)
            if (o == jingles_->bt_jingle(n))
                return n;
    return 0;
}

bool CartDragDrop::dragStart(QObject *watched, QEvent *event)
{
    const bool clock = clocks_.contains(watched);
    const int cart = cartOf(watched);
    const int jingle = jingleOf(watched);
    if (!clock && cart == 0 && jingle == 0)
        return false;
    // The cast holds because eventFilter sends only press, release and move events here.
    auto *m = static_cast<QMouseEvent *>(event);
    // Carts and jingles drag with the right button, which clicks nothing; the clocks with any.
    const Qt::MouseButtons drags =
        clock ? Qt::MouseButtons(Qt::LeftButton | Qt::RightButton) : Qt::RightButton;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a press with a drag button arms a drag. The event is not consumed, so the button
        // still handles its own click.
        if (m->button() & drags) {
            pressed_ = watched;
            pressPos_ = m->position().toPoint();
        }
        return false;
    case QEvent::MouseButtonRelease:
        // Any release disarms, so a later move with no press starts nothing.
        pressed_ = nullptr;
        return false;
    case QEvent::MouseMove: {
        // A drag starts only on the widget that was pressed, with a drag button still held, once
        // the pointer is startDragDistance away in Manhattan terms: 3 right and 2 down counts as
        // 5.
        if (pressed_ != watched || !(m->buttons() & drags) ||
            (m->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Disarmed before exec so that moves arriving during or after the drag do not start a
        // second one. Returning true swallows this move.
        pressed_ = nullptr;
        InWindowDrag d;
        // A clock wins over cart and jingle and carries index 0, since it is neither.
        d.kind = clock ? InWindowDrag::Clock : cart != 0 ? InWindowDrag::Cart : InWindowDrag::Jingle;
        d.index = cart != 0 ? cart : jingle;
        beginDrag(static_cast<QWidget *>(watched), d);
        return true;
    }
    default:
        return false;
    }
}

bool CartDragDrop::accepts(QDropEvent *e, int /*cart*/, int jingle) const
{
    // Nothing is taken while a drop is still being handled, or while otherWalk_ reports another
    // walk under way.
    if (dropping_ || (otherWalk_ && otherWalk_()))
        return false;
    // A drag with a source widget comes from this program even without in-window data, and is
    // accepted so that drop can send it to the Other handlers.
    if (platform::takeInWindowDrag(e->mimeData()) || e->source())
        return true; // every drag from inside the window; the drop tells what it does
    if (!desktop_ || !e->mimeData()->hasUrls())
        return false;
    // From the desktop only an empty jingle takes files.
    return jingle == 0 || jingles_->caption(jingle).isEmpty();
}

void CartDragDrop::drop(QDropEvent *e, int cart, int jingle)
{
    // Handled once the drag is over: the probes and message boxes must not run inside it.
    const std::optional<InWindowDrag> inside = platform::takeInWindowDrag(e->mimeData());
    // other is a drag from a widget of this program that carries no in-window data; only drags
    // that are neither become files.
    const bool other = !inside && e->source() != nullptr;
    QList<DroppedFile> files;
    if (!inside && !other)
        for (const QUrl &u : e->mimeData()->urls())
            if (u.isLocalFile()) {
                // The name's own bytes: toLocalFile() turns bytes that are no UTF-8 into U+FFFD, and
                // that file does not exist.
                const QString path = platform::decodePath(
                    QByteArray::fromPercentEncoding(u.path(QUrl::FullyEncoded).toLatin1()));
                struct stat st {
                };
                // A path that cannot be stat'ed counts as a file, not a folder.
                const bool folder =
                    ::stat(platform::encodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
                files.append({path, folder});
            }
    QPointer<CartDragDrop> self(this);
    // Everything the handlers need is copied into the lambda, since the event and its mime data do
    // not outlive this call.
    QTimer::singleShot(0, this, [self, inside, other, files, cart, jingle] {
        // The QPointer skips the call when this object was destroyed before the timer fired, and
        // dropping_ rejects a second queued drop while one is running.
        if (!self || self->dropping_)
            return;
        self->dropping_ = true;
        CartDrops &d = *self->drops_;
        if (inside)
            cart != 0 ? d.bt_cart1DragDrop(cart, *inside) : d.AGB1DragDrop(jingle, *inside);
        else if (other)
            cart != 0 ? d.bt_cart1DragDropOther(cart) : d.AGB1DragDropOther(jingle);
        else if (cart != 0)
            d.dropFilesOnCart(cart, files);
        else
            d.dropFilesOnJingle(jingle, files);
        // The handlers can open message boxes with their own event loops, during which this object
        // may be destroyed, so self is checked again before the flag is cleared.
        if (self)
            self->dropping_ = false;
    });
}

bool CartDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // A mouse event the drag logic does not consume goes to the base filter and on to the
        // button.
        return dragStart(watched, event) || QObject::eventFilter(watched, event);
    case QEvent::ContextMenu:
        // The right button drags a jingle; the font menu stays on the pager and its file buttons.
        return jingleOf(watched) != 0;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const int cart = cartOf(watched);
        const int jingle = jingleOf(watched);
        // Clocks are only drag sources, so drags over them fall through to the base filter.
        if (cart == 0 && jingle == 0)
            break;
        auto *e = static_cast<QDropEvent *>(event);
        // A refused drag is ignored but still consumed, so the button's own drop handling never
        // sees it.
        if (!accepts(e, cart, jingle)) {
            e->ignore();
            return true;
        }
        // DragEnter and DragMove are accepted too so the cursor shows that a drop is possible;
        // only Drop schedules any work.
        e->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            drop(e, cart, jingle);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mainwindow
