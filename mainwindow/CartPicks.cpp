/*
 * Handles clicks on the cart buttons and their duration labels while the clear, colour or
 * prelisten pick mode may be on, and recolours the cart page. The mode buttons call toggle, which
 * flips the mode's flag in on_ and has the PickSurface show it, set the cursor and highlight
 * carts, jingles and the file list; a later click on a cart acts by the first mode that is on.
 * Every selection goes through select, which keeps g_.cart_sel and the lime colour in step and
 * refuses carts the page controller marks.
 */
#include "CartPicks.h"

#include "pages/CartColours.h"
#include "pages/CartSlotsView.h"
#include "pages/PageController.h"
#include "platform/MessageService.h"
#include "settings/Pgglobal.h"

namespace mainwindow
{

using platform::TColor;
using Mode = PickSurface::Mode;

CartPicks::CartPicks(const PgSettings &settings, PgState &g, pages::PageController &pages,
                     pages::CartSlotsView &view, PickSurface &surface, platform::MessageService &messages)
    : cfg_(settings), g_(g), pages_(pages), view_(view), surface_(surface), messages_(messages)
{
}

bool CartPicks::select(int n)
{
    // A marked cart is neither selected nor acted on by any mode.
    if (pages_.marked(n))
        return false;
    // The old selection turns plain unless it is itself marked, which keeps its own colour.
    if (!pages_.marked(g_.cart_sel))
        view_.setNcartColor(g_.cart_sel, platform::clBtnFace);
    g_.cart_sel = n;
    view_.setNcartColor(n, platform::clLime);
    return true;
}

void CartPicks::ncart_1Click(int n)
{
    if (!select(n))
        return;
    // Modes are tried in the order clear, colour, prelisten; only the first that is on acts.
    if (on_[static_cast<int>(Mode::Clear)]) {
        clearSlot(n, false);
    } else if (on_[static_cast<int>(Mode::Colour)]) {
        const std::optional<TColor> c = surface_.chooseColour(view_.cartColor(n));
        // No colour from the chooser leaves the cart as it was.
        if (!c)
            return;
        // A reserved colour is refused and nothing is written.
        if (pages::isReservedColour(*c)) {
            messages_.message(QStringLiteral("Warning: reserved color."));
            return;
        }
        view_.setCartColor(n, *c);
        // The colour is kept in the page's table as its number, as recolour also writes it.
        pages_.currentTable().setCell(n, pages::PageTable::ColColour, QString::number(*c));
    } else if (on_[static_cast<int>(Mode::Prelisten)]) {
        surface_.prelisten(pages::cartPath(pages_.currentTable(), n));
    }
}

void CartPicks::ncart_1MouseUp(int n, bool rightButton)
{
    if (!rightButton || !select(n))
        return;
    // The colour mode by its state alone: no highlight, no cursor; it stays on afterwards.
    on_[static_cast<int>(Mode::Colour)] = true;
    surface_.showMode(Mode::Colour, true);
    ncart_1Click(n);
}

void CartPicks::lbl_duracao_1MouseUp(int n, bool rightButton)
{
    if (!rightButton || !select(n))
        return;
    // A right click on the duration label clears the slot but keeps its title and artist cells.
    clearSlot(n, true);
}

void CartPicks::clearSlot(int n, bool keepTags)
{
    pages_.setLabel(n, QString());
    view_.setDuracao(n, QStringLiteral("00:00"));
    pages::PageTable &t = pages_.currentTable();
    for (int col : {pages::PageTable::ColNumber, pages::PageTable::ColKind, pages::PageTable::ColTime,
                    pages::PageTable::ColFile, pages::PageTable::ColFolder})
        t.setCell(n, col, QString());
    t.setCell(n, pages::PageTable::ColLength, QStringLiteral("0"));
    if (!keepTags) {
        t.setCell(n, pages::PageTable::ColTitle, QString());
        t.setCell(n, pages::PageTable::ColArtist, QString());
    }
    pages_.atualiza_total();
}

void CartPicks::marca_carts(bool ativo)
{
    for (int n = 1; n <= pages::PageTable::kCarts; ++n) {
        if (pages_.marked(n))
            continue;
        // Switching on highlights every unmarked cart, the selection too; switching off turns them
        // plain except the lime selection.
        if (ativo)
            view_.setNcartColor(n, pages::kPickHighlight);
        else if (view_.ncartColor(n) != platform::clLime)
            view_.setNcartColor(n, platform::clBtnFace);
    }
}

void CartPicks::toggle(Mode m)
{
    // Clear and colour first take the file list's mark away, colour the jingles' too; the common
    // code below then sets the jingles again from the new state.
    if (m == Mode::Clear) {
        surface_.markFileList(false);
    } else if (m == Mode::Colour) {
        surface_.markJingles(false);
        surface_.markFileList(false);
    }
    bool &on = on_[static_cast<int>(m)];
    // Each mode has its own flag, so two modes can be on at once; ncart_1Click then acts by the
    // first.
    on = !on;
    surface_.showMode(m, on);
    surface_.setPickCursor(on);
    marca_carts(on);
    surface_.markJingles(on);
    if (m == Mode::Prelisten)
        surface_.markFileList(on);
}

void CartPicks::bt_ejectClick()
{
    toggle(Mode::Clear);
}
void CartPicks::bt_colorClick()
{
    toggle(Mode::Colour);
}
void CartPicks::bt_cueClick()
{
    toggle(Mode::Prelisten);
}

void CartPicks::filelistCue()
{
    surface_.setPickCursor(false);
    surface_.prelisten(g_.arquivo_cue);
}

void CartPicks::restoreCursor()
{
    surface_.setPickCursor(false);
}

void CartPicks::reapplyModes()
{
    // Only the first mode that is on is reapplied, with the same highlights toggle gives it.
    for (Mode m : {Mode::Clear, Mode::Colour, Mode::Prelisten}) {
        if (on_[static_cast<int>(m)]) {
            marca_carts(true);
            surface_.markJingles(true);
            if (m == Mode::Prelisten)
                surface_.markFileList(true);
            return;
        }
    }
}

void CartPicks::recolour(bool scheme)
{
    pages::PageTable &t = pages_.currentTable();
    for (int n = 1; n <= pages::PageTable::kCarts; ++n) {
        if (pages_.marked(n)) // a cart on the air keeps its mark
            continue;
        // With scheme, schemeColour picks the colour for the current scheme and cart; otherwise
        // every unmarked cart takes the configured cart colour.
        const TColor v =
            scheme ? pages::schemeColour(px_color_, n, pages_.cor_cart(n), cfg_.color_cart) : cfg_.color_cart;
        view_.setCartColor(n, v);
        t.setCell(n, pages::PageTable::ColColour, QString::number(v));
    }
}

void CartPicks::bt_corpadraoClick()
{
    // Schemes cycle: the last index wraps back to 0.
    px_color_ = (px_color_ + 1) % pages::kColourSchemes;
    recolour(true);
    bt_mudacorfonte();
}

void CartPicks::bt_mudacorfundo()
{
    recolour(false);
}

void CartPicks::bt_mudacorfonte()
{
    for (int n = 1; n <= pages::PageTable::kCarts; ++n)
        surface_.setCartFontColour(n, cfg_.color_font);
}

} // namespace mainwindow
