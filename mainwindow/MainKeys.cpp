#include "mainwindow/MainKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include "components/TGlowButton.h"
#include "components/TvynParButton.h"
#include "mainwindow/MainChannels.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "playout/KeyControl.h"
#include "settings/Pgglobal.h"

namespace mainwindow
{

MainKeys::MainKeys(const PgSettings &g, pages::PageView &view, MainChannels &channels, QWidget *window,
                   QObject *parent)
    : QObject(parent), g_(g), view_(view), channels_(channels), window_(window)
{
}

MainKeys::~MainKeys()
{
    removeKeyHook();
}

void MainKeys::installKeyHook()
{
    if (!installed_ && qApp) {
        qApp->installEventFilter(this);
        installed_ = true;
    }
}

void MainKeys::removeKeyHook()
{
    if (installed_ && qApp)
        qApp->removeEventFilter(this);
    installed_ = false;
}

void MainKeys::mouse_no_controle(QWidget *control)
{
    if (!control)
        return;
    // Only X11 lets a program move the pointer; elsewhere the focus still moves.
    QCursor::setPos(control->mapToGlobal(control->rect().center()));
    control->setFocus(Qt::OtherFocusReason);
}

void MainKeys::clica_controle(QAbstractButton *control)
{
    if (!control)
        return;
    // Hovering gives the focus to carts only; the pause and page buttons leave it where it is.
    if (qobject_cast<TvynParButton *>(control))
        mouse_no_controle(control);
    else
        QCursor::setPos(control->mapToGlobal(control->rect().center()));
    // Posted, as a click through the input queue would be: the click runs after the key handler.
    QPointer<QAbstractButton> target(control);
    QMetaObject::invokeMethod(
        control,
        [target] {
            if (target && target->isEnabled())
                target->click();
        },
        Qt::QueuedConnection);
}

bool MainKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A key event travels up from the focus widget (from the window when nothing has the focus);
    // it is looked at once, where it starts.
    QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!start || watched != start)
        return false;
    auto *e = static_cast<QKeyEvent *>(event);
    const int code = playout::windowsKeyCode(e->key(), e->modifiers());
    // Keys act in every window of the program, never behind a modal dialog.
    if (!window_ || !QApplication::activeWindow() || QApplication::activeModalWidget()) {
        if (event->type() == QEvent::KeyRelease && !e->isAutoRepeat())
            pressed_.remove(code);
        return false;
    }
    return keyEvent(e, window_->isActiveWindow());
}

int MainKeys::focusedCart() const
{
    const QWidget *f = window_ ? window_->focusWidget() : nullptr;
    for (int n = 1; n <= pages::PageTable::kCarts && f; ++n)
        if (view_.bt_cart(n) == f)
            return n;
    return 0;
}

bool MainKeys::keyEvent(QKeyEvent *e, bool mainActive)
{
    const bool release = e->type() == QEvent::KeyRelease;
    // The code of the key itself, repeats included, decides what is swallowed. Only the release
    // of a press seen here acts, once: a held key repeats presses (and on X11 release and press
    // pairs marked as repeats), and a press that closed a message box was never seen here.
    const int code = playout::windowsKeyCode(e->key(), e->modifiers());
    bool acts = false;
    if (code != 0 && !e->isAutoRepeat()) {
        if (release)
            acts = pressed_.remove(code);
        else
            pressed_.insert(code);
    }
    const bool ctrlOrAlt = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);

    if (const int cart = playout::functionKeyCart(g_.cfg_letras, code)) {
        if (acts && !ctrlOrAlt)
            clica_controle(view_.bt_cart(cart));
        return true;
    }

    // In another window the keys typed into a text field are that field's.
    const QWidget *focus = QApplication::focusWidget();
    if (!mainActive && focus && focus->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    const int focused = focusedCart();
    if (!focused)
        return false;
    if (code >= playout::vk::Left && code <= playout::vk::Down) {
        // The arrows of another window move in that window.
        if (!mainActive)
            return false;
        if (acts) {
            const playout::ArrowMove to = playout::arrowMove(code, focused);
            if (to.page)
                clica_controle(view_.bt_page(to.page));
            else if (to.cart)
                mouse_no_controle(view_.bt_cart(to.cart));
        }
        return true;
    }
    if (acts && !ctrlOrAlt)
        bt_cart1KeyUp(code);
    return false;
}

void MainKeys::bt_cart1KeyUp(int code)
{
    if (const int cart = playout::cartForKey(g_.cfg_letras, code))
        clica_controle(view_.bt_cart(cart));
    switch (playout::channelKeyFor(code)) {
    case playout::ChannelKey::Pause1:
        clica_controle(channels_.strip(1).bt_pause);
        break;
    case playout::ChannelKey::Pause2:
        clica_controle(channels_.strip(2).bt_pause);
        break;
    case playout::ChannelKey::Fade1:
        channels_.engine().fade_canal(1);
        break;
    case playout::ChannelKey::Fade2:
        channels_.engine().fade_canal(2);
        break;
    case playout::ChannelKey::Stop1:
        channels_.transport().lblfileClick(1);
        break;
    case playout::ChannelKey::Stop2:
        channels_.transport().lblfileClick(2);
        break;
    case playout::ChannelKey::Talk:
        channels_.transport().bt_micClick();
        break;
    case playout::ChannelKey::None:
        break;
    }
}

} // namespace mainwindow
