#pragma once
// Keyboard control of the program. One application event filter plays the part of the thread's
// keyboard hook: cart, channel and function keys act whenever a window of the program is active
// and neither a text field nor a modal dialog has the focus, whatever control the pointer last
// touched; the arrow keys move between the carts while a cart has the focus. It swallows the keys
// it uses, so F2 does not also start a rename in the file list and S does not also search it.
// A key acts once, on the release of a press made here, with the modifiers of that press: the
// repeats of a held key, the release of a key whose press closed a message box, and a key held
// down in another program before ours got the keyboard do nothing. A cart key clicks the cart
// button itself (never whatever lies under the pointer), so it passes the click guard and the
// Ctrl rule like a mouse click.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

struct PgSettings;
class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace pages
{
class PageView;
}

namespace mainwindow
{

class MainChannels;

class MainKeys final : public QObject
{
    Q_OBJECT
public:
    MainKeys(const PgSettings &g, pages::PageView &view, MainChannels &channels, QWidget *window,
             QObject *parent = nullptr);
    ~MainKeys() override;

    void installKeyHook();
    void removeKeyHook();

    // mouse_no_controle: the pointer onto the control (where the window system lets us) and the
    // focus to it, as hovering a cart does.
    static void mouse_no_controle(QWidget *control);
    // clica_controle: the pointer onto the control, then a click of it once the key handler has
    // returned. Only a cart takes the focus, as hovering gives it; the pause and page buttons
    // leave it where it is.
    static void clica_controle(QAbstractButton *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyEvent(QKeyEvent *e, bool mainActive);
    void bt_cart1KeyUp(int code);
    void applicationActive(bool active);
    // The cart of the main window whose button has the focus there (kept while another window of
    // the program is active); 0 none.
    int focusedCart() const;

    const PgSettings &g_;
    pages::PageView &view_;
    MainChannels &channels_;
    QPointer<QWidget> window_;
    bool installed_ = false;
    // Key codes pressed in reach of the keys and not yet released, with the modifiers of the press.
    QHash<int, Qt::KeyboardModifiers> pressed_;
    // Keys that were already down when the program got the keyboard (by native key code): theirs
    // are the presses and the release of another program.
    QSet<quint32> heldElsewhere_;
};

} // namespace mainwindow
