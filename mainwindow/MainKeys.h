#pragma once
// Keyboard control of the program: cart keys and channel keys while a cart button of the main
// window has the focus, function keys (key mode "2") from anywhere, arrow keys in the main window.
// One application event filter plays the part of the thread's keyboard hook, so the keys act in
// every window of the program (the cue window too) but never behind a modal dialog; it swallows
// the keys it uses, so F2 does not also start a rename in the file list. A key acts once, on the
// release of a press it saw: the repeats of a held key and the release of a key whose press
// closed a message box do nothing. A cart key clicks the cart button itself (never whatever lies
// under the pointer), so it passes the click guard and the Ctrl rule like a mouse click.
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
    // returned. Only a cart takes the focus: the cart and channel keys keep working after a click
    // on a pause or page button.
    static void clica_controle(QAbstractButton *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyEvent(QKeyEvent *e, bool mainActive);
    void bt_cart1KeyUp(int code);
    // The cart of the main window whose button has the focus there (kept while another window of
    // the program is active); 0 none.
    int focusedCart() const;

    const PgSettings &g_;
    pages::PageView &view_;
    MainChannels &channels_;
    QPointer<QWidget> window_;
    bool installed_ = false;
    QSet<int> pressed_; // key codes pressed in reach of the keys and not yet released
};

} // namespace mainwindow
