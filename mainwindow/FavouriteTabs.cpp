/*
 * Draws the favourite folder tabs as rows of gradient rectangles that wrap with the widget width,
 * reading captions and folders from browser::Favourites, whose changed callback triggers a
 * relayout. Tab rectangles are recomputed from the font and width whenever needed, for painting,
 * hit testing and height-for-width. Tabs are numbered from 1 in Favourites and by tabAt, while
 * current_ is a 0-based index with -1 for none. A left release selects and opens a tab, a right
 * release opens a menu with Clear and font steps, and a folder dropped on a tab is handed to
 * Favourites.
 */
#include "mainwindow/FavouriteTabs.h"

#include <QDragEnterEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "browser/Favourites.h"

namespace mainwindow
{

namespace
{
// Readable sizes only, as for the jingle buttons.
constexpr int kMinFont = 6, kMaxFont = 36;
} // namespace

FavouriteTabs::FavouriteTabs(browser::Favourites &favourites, QWidget *parent)
    : QWidget(parent), fav_(favourites)
{
    setObjectName(QStringLiteral("AdvPageControl1"));
    setAcceptDrops(true);
    setMouseTracking(true);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    PopupMenu_tabsheet = new QMenu(this);
    PopupMenu_tabsheet->setObjectName(QStringLiteral("PopupMenu_tabsheet"));
    clear_ = PopupMenu_tabsheet->addAction(QStringLiteral("Clear"));
    QAction *clear = clear_;
    clear->setObjectName(QStringLiteral("Clear_item_tabset"));
    // Clears the tab the menu was opened on, recorded in menuTab_ by the right release.
    connect(clear, &QAction::triggered, this, [this] { fav_.Clear_item_tabsetClick(menuTab_); });
    QAction *bigger = PopupMenu_tabsheet->addAction(QStringLiteral("Font +"));
    bigger->setObjectName(QStringLiteral("Font_maior_tabsheet"));
    connect(bigger, &QAction::triggered, this, &FavouriteTabs::Font_maior_tabsheetClick);
    QAction *smaller = PopupMenu_tabsheet->addAction(QStringLiteral("Font -"));
    smaller->setObjectName(QStringLiteral("Font_menor_tabsheet"));
    connect(smaller, &QAction::triggered, this, &FavouriteTabs::Font_menor_tabsheetClick);

    fav_.changed = [this] { relayout(); };
    relayout();
}

void FavouriteTabs::setCurrentIndex(int index)
{
    // Any index outside 0..count-1, -1 included, leaves no tab highlighted.
    current_ = (index >= 0 && index < fav_.count()) ? index : -1;
    update();
}

QList<QRect> FavouriteTabs::layoutTabs(int width) const
{
    QList<QRect> r;
    const QFontMetrics fm(font());
    int x = 0, y = 0;
    for (int n = 1; n <= fav_.count(); ++n) {
        QString text = fav_.caption(n);
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        // Caption advance plus 12 px, at least 24. A tab that would pass the right edge starts a
        // new row unless it is first in its row; at width 200, tabs of 80, 80 and 80 put the third
        // at x 0 one row down, and a tab wider than 200 sits alone.
        const int w = std::max(24, fm.horizontalAdvance(text) + 12);
        if (x > 0 && x + w > width) {
            x = 0;
            y += kTabHeight;
        }
        r.append(QRect(x, y, w, kTabHeight));
        x += w;
    }
    return r;
}

int FavouriteTabs::heightForWidth(int w) const
{
    const QList<QRect> r = layoutTabs(std::max(w, 1));
    // Bottom of the last tab plus one; with no tabs the widget still keeps one row.
    return r.isEmpty() ? kTabHeight : r.last().bottom() + 1;
}

QSize FavouriteTabs::sizeHint() const
{
    // Before the widget has a width, 300 px is assumed.
    return {width() > 0 ? width() : 300, heightForWidth(width())};
}

void FavouriteTabs::relayout()
{
    // Removing tabs can leave current_ past the end, so it falls back to none.
    if (current_ >= fav_.count())
        current_ = -1;
    updateGeometry();
    update();
}

void FavouriteTabs::resizeEvent(QResizeEvent *)
{
    // The number of rows follows the width.
    updateGeometry();
}

QList<QRect> FavouriteTabs::rects() const
{
    return layoutTabs(std::max(width(), 1));
}

int FavouriteTabs::tabAt(const QPoint &p) const
{
    const QList<QRect> r = rects();
    for (int i = 0; i < r.size(); ++i)
        if (r[i].contains(p))
            return i + 1;
    // 0 means no tab, since tab numbers start at 1.
    return 0;
}

QRect FavouriteTabs::tabRect(int n) const
{
    // An n outside 1..count gives an empty QRect.
    return rects().value(n - 1);
}

void FavouriteTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QList<QRect> all = rects();
    for (int i = 0; i < all.size(); ++i) {
        // Shrunk by one pixel so the outline drawn by drawRect stays inside the tab's cell.
        const QRect r = all[i].adjusted(0, 0, -1, -1);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        if (i == current_) {
            g.setColorAt(0, QColor(0xFF, 0xFF, 0x00));
            g.setColorAt(1, QColor(0xFF, 0x80, 0x40)); // 0x4080FF in the BGR of the settings
        } else {
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
        }
        p.fillRect(r, g);
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.drawRect(r);
        p.setPen(Qt::black);
        QString text = fav_.caption(i + 1);
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        p.drawText(r, Qt::AlignCenter, text);
    }
}

void FavouriteTabs::mouseMoveEvent(QMouseEvent *e)
{
    // AdvPageControl1MouseMove: the hint of the tab under the mouse; elsewhere it stays.
    if (const int n = tabAt(e->position().toPoint()))
        setToolTip(fav_.folder(n));
}

void FavouriteTabs::mouseReleaseEvent(QMouseEvent *e)
{
    const int n = tabAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        if (n)
            setCurrentIndex(n - 1);
        // A left release off the tabs reopens the tab already current; with none current it does
        // nothing.
        if (current_ >= 0)
            fav_.openTab(current_ + 1);
    } else if (e->button() == Qt::RightButton) {
        // Clear acts on the tab the menu was opened on; off the tabs there is none to clear.
        menuTab_ = n;
        // Off the tabs there is no tab to clear, so Clear is greyed out.
        clear_->setEnabled(n != 0);
        PopupMenu_tabsheet->popup(e->globalPosition().toPoint());
    }
}

void FavouriteTabs::dragEnterEvent(QDragEnterEvent *e)
{
    // Every drag is accepted here; the drop decides whether it lands.
    e->acceptProposedAction();
}
void FavouriteTabs::dragMoveEvent(QDragMoveEvent *e)
{
    e->acceptProposedAction();
}

void FavouriteTabs::dropEvent(QDropEvent *e)
{
    // folderOf_ turns the drop into a folder; when it is unset the folder is empty and the drop is
    // refused.
    if (AdvPageControl1DragDrop(e->position().toPoint(), folderOf_ ? folderOf_(e) : QString()))
        e->acceptProposedAction();
    else
        e->ignore();
}

bool FavouriteTabs::AdvPageControl1DragDrop(const QPoint &at, const QString &folder)
{
    const int n = tabAt(at);
    // Favourites is asked only when the point is on a tab and the folder is not empty.
    return n && !folder.isEmpty() && fav_.AdvPageControl1DragDrop(n, folder);
}

void FavouriteTabs::setFontSize(int size)
{
    QFont f = font();
    // Kept within 6..36 points, so Font + at 36 stays 36 and Font - at 6 stays 6.
    f.setPointSize(std::clamp(size, kMinFont, kMaxFont));
    setFont(f);
    relayout();
}

void FavouriteTabs::Font_maior_tabsheetClick()
{
    // Steps by 2 points, e.g. 8 becomes 10, and the tabs are laid out again in the new font.
    setFontSize(font().pointSize() + 2);
}
void FavouriteTabs::Font_menor_tabsheetClick()
{
    setFontSize(font().pointSize() - 2);
}

} // namespace mainwindow
