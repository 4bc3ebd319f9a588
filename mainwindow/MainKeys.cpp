#include "mainwindow/MainKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <optional>

#include "components/TGlowButton.h"
#include "components/TvynParButton.h"
#include "mainwindow/MainChannels.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platformgui/KeyRepeat.h"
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
        applicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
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

namespace
{

// A control that takes typed text: the keys there are the text's.
bool isTextField(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (const auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return !e->isReadOnly();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (const auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return false;
}

} // namespace

void MainKeys::applicationActive(bool active)
{
    // A press counts only while the program has the keyboard; a key already down when it gets it
    // was pressed for another program.
    pressed_.clear();
    heldElsewhere_ = active ? platform::keysHeldNow() : QSet<quint32>();
}

bool MainKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationStateChange && watched == qApp) {
        applicationActive(static_cast<QApplicationStateChangeEvent *>(event)->applicationState() ==
                          Qt::ApplicationActive);
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A key event travels up from the focus widget (from the window when nothing has the focus);
    // it is looked at once, where it starts.
    QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!start || watched != start)
        return false;
    auto *e = static_cast<QKeyEvent *>(event);
    // Another program's key: neither the keys nor the control under them (the file list's Enter)
    // see its repeats or its release.
    if (heldElsewhere_.contains(e->nativeScanCode())) {
        if (event->type() == QEvent::KeyRelease && !e->isAutoRepeat())
            heldElsewhere_.remove(e->nativeScanCode());
        return true;
    }
    const int code = playout::windowsKeyCode(e->key(), e->modifiers());
    // Keys act in every window of the program, never behind a modal dialog.
    if (!window_ || !QApplication::activeWindow() || QApplication::activeModalWidget()) {
        if (!e->isAutoRepeat())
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
    const int code = playout::windowsKeyCode(e->key(), e->modifiers());
    if (code == 0)
        return false;
    const bool typing = isTextField(QApplication::focusWidget());
    // Only the release of a press made here acts, once, with the modifiers of that press: a held
    // key repeats its press, and a press that closed a message box was never seen here.
    std::optional<Qt::KeyboardModifiers> press;
    if (!e->isAutoRepeat()) {
        if (release) {
            if (const auto it = pressed_.constFind(code); it != pressed_.cend()) {
                press = it.value();
                pressed_.erase(it);
            }
        } else if (!pressed_.contains(code)) {
            pressed_.insert(code, e->modifiers());
        }
    }
    const auto withCtrlOrAlt = [](Qt::KeyboardModifiers m) {
        return (m & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    };
    const bool acts = press && !withCtrlOrAlt(*press);

    if (const int cart = playout::functionKeyCart(g_.cfg_letras, code)) {
        if (acts)
            clica_controle(view_.bt_cart(cart));
        return true;
    }
    // In a text field the keys are the text's.
    if (typing) {
        pressed_.remove(code);
        return false;
    }
    if (code >= playout::vk::Left && code <= playout::vk::Down) {
        // The arrows move between the carts of the main window while one has the focus; elsewhere
        // they move where they are.
        const int focused = focusedCart();
        if (!mainActive || !focused)
            return false;
        if (press) {
            const playout::ArrowMove to = playout::arrowMove(code, focused);
            if (to.page)
                clica_controle(view_.bt_page(to.page));
            else if (to.cart)
                mouse_no_controle(view_.bt_cart(to.cart));
        }
        return true;
    }
    const bool ours = playout::cartForKey(g_.cfg_letras, code) != 0 ||
                      playout::channelKeyFor(code) != playout::ChannelKey::None;
    if (!ours)
        return false;
    if (acts)
        bt_cart1KeyUp(code);
    // Swallowed unless Ctrl or Alt make it another key (Ctrl+A in the file list).
    return !withCtrlOrAlt(e->modifiers());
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
