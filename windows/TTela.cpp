/*
 * A top-level, always-on-top black window whose video view is kept the size of the whole window.
 * place() moves it to a chosen screen and rectangle, with or without a frame, and shows it in
 * front. Left clicks emit FormClick and left double clicks FormDblClick, and closing it does not
 * quit the application.
 */
#include "windows/TTela.h"

#include "video/VideoView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace
{
Qt::WindowFlags telaFlags(bool frameless)
{
    Qt::WindowFlags f = Qt::Window | Qt::WindowStaysOnTopHint;
    if (frameless)
        f |= Qt::FramelessWindowHint;
    return f;
}
} // namespace

namespace windows
{

TTela::TTela(video::Player &player, QWidget *parent) : QWidget(parent, telaFlags(false))
{
    setObjectName(QStringLiteral("Tela"));
    setWindowTitle(QStringLiteral("Tela"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(320, 240);
    view = new video::VideoView(player, this);
    view->setGeometry(rect());
}

void TTela::place(int screenIndex, const QRect &rect, bool frameless)
{
    // Flags are set only when they differ, because setting them hides the window and rebuilds it.
    if (windowFlags() != telaFlags(frameless))
        setWindowFlags(telaFlags(frameless)); // hides the window; shown again below
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Creates the native window so windowHandle() is not null; an out-of-range screen index keeps
    // the current screen.
    winId(); // the native window exists from here on
    if (screenIndex >= 0 && screenIndex < screens.size() && windowHandle())
        windowHandle()->setScreen(screens[screenIndex]);
    setGeometry(rect);
    show();
    raise();
}

void TTela::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A double click sends press, release, double-click, release; this swallows that last release
    // so it gives no extra FormClick.
    if (afterDouble_)
        afterDouble_ = false;
    else
        emit FormClick();
}

void TTela::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    afterDouble_ = true;
    emit FormDblClick();
}

void TTela::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    view->setGeometry(rect());
}

} // namespace windows
