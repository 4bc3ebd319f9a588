#pragma once
// Keyboard control of the main window: cart keys and channel keys while a cart button has the
// focus, function keys (key mode "2") and arrow keys from anywhere in the window. One application
// event filter plays the part of the thread's keyboard hook; it swallows the keys it uses, so F2
// does not also start a rename in the file list. A cart key clicks the cart button itself (never
// whatever lies under the pointer), so it passes the click guard and the Ctrl rule like a mouse click.
#include <QObject>
#include <QPointer>

struct Pgglobal;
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
    MainKeys(const Pgglobal &g, pages::PageView &view, MainChannels &channels, QWidget *window,
             QObject *parent = nullptr);
    ~MainKeys() override;

    void instala_KBHook();
    void remove_KBHook();

    // mouse_no_controle: the pointer onto the control (where the window system lets us) and the
    // focus to it, as hovering a cart does.
    static void mouse_no_controle(QWidget *control);
    // clica_controle: the same, then a click of that control once the key handler has returned.
    static void clica_controle(QAbstractButton *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyEvent(QKeyEvent *e);
    void bt_cart1KeyUp(int code);
    int focusedCart() const;

    const Pgglobal &g_;
    pages::PageView &view_;
    MainChannels &channels_;
    QPointer<QWidget> window_;
    bool installed_ = false;
};

} // namespace mainwindow
