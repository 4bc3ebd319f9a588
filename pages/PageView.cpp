/*
 * Builds the widgets of each of the 24 cart cells, keeps pointers to them in slots_, and
 * implements CartSlotsView by forwarding each getter and setter to the widget of slot n. Each cell
 * gets a two-column grid: the number panel above the duration label on the left, the cart button
 * spanning both rows on the right, and the finish-time box in the button's lower right corner,
 * hidden until showFinishTime. Slot and page numbers are 1-based and clamped, so an out-of-range
 * number reaches slot 1 or 24, or page 1 or 6. Colours are applied through each widget's own style
 * sheet.
 */
#include "pages/PageView.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "components/TvynParButton.h"
#include "pages/CartColours.h"
#include "platformgui/QtColor.h"

using namespace platform;

namespace pages
{

namespace
{

// Through the widget's own style sheet, which wins over any sheet of the window around it.
void setBackground(QWidget *w, TColor c)
{
    // name() gives "#rrggbb"; the text stays black whatever the background.
    w->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(toQColor(c).name()));
}

// The background of every page button that is not the current one.
constexpr TColor kOtherPageColor = 0xFF8409;

} // namespace

PageView::PageView(const std::array<QWidget *, 24> &cells,
                   const std::array<QAbstractButton *, 6> &pageButtons, QLabel *lbl_total)
    : pages_(pageButtons), total_(lbl_total)
{
    // Slots run from 1 to 24 here, so object names and the Tag property carry the same numbers the
    // setters take.
    for (int n = 1; n <= 24; ++n) {
        QWidget *cell = cells[n - 1];
        Slot &s = slots_[n - 1];
        // The layout is installed on the cell, and the widgets created with the cell as parent are
        // placed in it below.
        auto *grid = new QGridLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);

        s.panel = new QLabel(cell);
        s.panel->setObjectName(QStringLiteral("ncart_%1").arg(n));
        s.panel->setAutoFillBackground(true);
        s.panel->setAlignment(Qt::AlignCenter);
        // Panel and duration label share a fixed width of 34 pixels, which sets the left column.
        s.panel->setFixedWidth(34);
        s.panel->setCursor(Qt::PointingHandCursor);
        s.panel->setToolTip(QStringLiteral("Click para selecionar o cartucho."));

        s.duracao = new QLabel(QStringLiteral("00:00"), cell);
        s.duracao->setObjectName(QStringLiteral("lbl_duracao_%1").arg(n));
        s.duracao->setAlignment(Qt::AlignCenter);
        s.duracao->setFixedWidth(34);
        s.duracao->setToolTip(QStringLiteral("click direito p/ apagar"));
        QFont small = s.duracao->font();
        small.setPixelSize(10);
        s.duracao->setFont(small);
        // The label alone: a bare "color" would reach its tooltip too (white on pale yellow).
        s.duracao->setStyleSheet(QStringLiteral("#%1 { color: white; }").arg(s.duracao->objectName()));

        s.button = new TvynParButton(cell);
        s.button->setObjectName(QStringLiteral("bt_cart%1").arg(n));
        s.button->setFlat(true);
        s.button->setHotColor(clLime);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(13);
        s.button->setFont(f);
        s.button->setFontColor(clNavy);
        s.button->setToolTip(QStringLiteral("1 click para reproduzir o áudio."));
        s.button->setMinimumSize(20, 20);
        s.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        s.finish = new QLineEdit(cell);
        s.finish->setObjectName(QStringLiteral("lb_timefinished_%1").arg(n));
        s.finish->setReadOnly(true);
        s.finish->setFrame(false);
        s.finish->setFocusPolicy(Qt::NoFocus);
        // It lies on the button: a click on it is a click on the cart.
        s.finish->setAttribute(Qt::WA_TransparentForMouseEvents);
        s.finish->setAlignment(Qt::AlignRight);
        // Wide enough for "00:00:00 PM" in the box's own font, plus a few pixels of margin.
        s.finish->setFixedWidth(s.finish->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 PM")) + 6);
        s.finish->hide();

        // Every widget of a slot carries the slot number, so the slot can be read back from
        // whichever of its widgets is at hand.
        for (QObject *o : {static_cast<QObject *>(s.panel), static_cast<QObject *>(s.duracao),
                           static_cast<QObject *>(s.button), static_cast<QObject *>(s.finish)})
            o->setProperty("Tag", n);

        grid->addWidget(s.panel, 0, 0);
        grid->addWidget(s.duracao, 1, 0);
        grid->addWidget(s.button, 0, 1, 2, 1);
        grid->addWidget(s.finish, 1, 1, Qt::AlignRight | Qt::AlignBottom);
        grid->setColumnMinimumWidth(1, 1);
        // This replaces the zero margins set earlier, so only the left edge keeps one pixel.
        grid->setContentsMargins(1, 0, 0, 0); // the button's left margin

        // The starting colours go through the setters, so panelColor and the finish box's
        // background begin in step with the widgets.
        setNcartColor(n, clBtnFace);
        setCartColor(n, designGrey(n));
    }
    for (int p = 1; p <= 6; ++p)
        pages_[p - 1]->setProperty("Tag", p);
    setTotal(QStringLiteral("00:00:00"));
}

QString PageView::caption(int n) const
{
    return bt_cart(n)->text();
}

void PageView::setCaption(int n, const QString &text)
{
    bt_cart(n)->setText(text);
}

TColor PageView::cartColor(int n) const
{
    return bt_cart(n)->Color();
}

void PageView::setCartColor(int n, TColor c)
{
    // The button and the finish box always change colour together.
    bt_cart(n)->setCartColor(c);
    setBackground(lb_timefinished(n), c); // the finish time sits on the button in its colour
}

void PageView::setNcartColor(int n, TColor c)
{
    // The panel colour is stored in slots_ because ncartColor reads it back from there, not from
    // the style sheet.
    slots_[idx(n)].panelColor = c;
    setBackground(ncart(n), c);
}

QString PageView::duracao(int n) const
{
    return lbl_duracao(n)->text();
}

void PageView::setDuracao(int n, const QString &text)
{
    lbl_duracao(n)->setText(text);
}

void PageView::showFinishTime(int n, const QString &time)
{
    QLineEdit *e = lb_timefinished(n);
    e->setText(time);
    e->show();
    // raise keeps the box above the button it shares its grid cell with.
    e->raise();
}

void PageView::hideFinishTime(int n)
{
    lb_timefinished(n)->hide();
}

bool PageView::finishTimeShown(int n) const
{
    // isHidden does not depend on whether the page itself is on screen, as isVisible would.
    return !lb_timefinished(n)->isHidden();
}

QString PageView::finishTime(int n) const
{
    return lb_timefinished(n)->text();
}

QString PageView::pageCaption(int p) const
{
    return bt_page(p)->text();
}

void PageView::setPageCaption(int p, const QString &text)
{
    bt_page(p)->setText(text);
}

void PageView::setCurrentPageButton(int p)
{
    for (int i = 1; i <= 6; ++i) {
        QAbstractButton *b = bt_page(i);
        const bool current = i == p;
        // Only a QPushButton can be made flat; other button types get the style sheet alone.
        if (auto *pb = qobject_cast<QPushButton *>(b))
            pb->setFlat(current);
        const QColor back = toQColor(current ? clBlack : kOtherPageColor);
        const QColor text = toQColor(current ? clLime : clWhite);
        // Both looks keep a 2-pixel border, so the row does not jump when the page changes. A new
        // style sheet resets the font to the parent's; the button keeps the size it was given.
        const QFont font = b->font();
        // %1 appears twice: the border takes the background colour, so only its style, solid or
        // outset, sets the current button apart.
        b->setStyleSheet(
            QStringLiteral("background-color: %1; color: %2; border: 2px %3 %1;")
                .arg(back.name(), text.name(), current ? QStringLiteral("solid") : QStringLiteral("outset")));
        b->setFont(font);
    }
}

QString PageView::total() const
{
    // The total label may be null: total() then gives "" and setTotal does nothing.
    return total_ ? total_->text() : QString();
}

void PageView::setTotal(const QString &text)
{
    if (total_)
        total_->setText(text);
}

} // namespace pages
