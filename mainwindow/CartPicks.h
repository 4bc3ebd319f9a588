#pragma once
// The number panels and the pick modes of the cart page: selecting the target slot, the clear,
// colour and pre-listen modes acting on a slot, the right-click shortcuts, the colour schemes of
// the Colors button and the recolouring the settings dialog asks for.
#include <QString>
#include <optional>

#include "platform/TColor.h"

struct PgSettings;
struct PgState;

namespace platform
{
class MessageService;
}

namespace pages
{
class CartSlotsView;
class PageController;
} // namespace pages

namespace mainwindow
{

class PickSurface
{
public:
    enum class Mode { Clear, Colour, Prelisten };
    virtual ~PickSurface() = default;
    virtual std::optional<platform::TColor> chooseColour(platform::TColor current) = 0; // ColorDialog1
    virtual void markJingles(bool on) = 0;                                              // marca_jingles
    virtual void markFileList(bool on) = 0;                                             // marca_filelist
    virtual void setPickCursor(bool on) = 0; // the hand cursor over the application
    virtual void showMode(Mode m, bool on) = 0;
    virtual void setCartFontColour(int n, platform::TColor c) = 0;
    // The cue window closes; with a path it opens again and plays it.
    virtual void prelisten(const QString &path) = 0;
};

class CartPicks
{
public:
    CartPicks(const PgSettings &settings, PgState &g, pages::PageController &pages,
              pages::CartSlotsView &view, PickSurface &surface, platform::MessageService &messages);

    void ncart_1Click(int n);
    void ncart_1MouseUp(int n, bool rightButton);
    void lbl_duracao_1MouseUp(int n, bool rightButton);
    void bt_ejectClick(); // clear mode
    void bt_colorClick(); // colour mode
    void bt_cueClick();   // pre-listen mode
    // A file list click in the pre-listen mode (arquivo_cue holds the entry): the cursor returns to
    // its default shape and the cue window plays the file.
    void filelistCue();
    // A jingle acted on in a pick mode: the cursor returns to its default shape, the mode stays.
    void restoreCursor();
    // The page switch re-applies the first mode that is on.
    void reapplyModes();
    bool modeOn(PickSurface::Mode m) const { return on_[static_cast<int>(m)]; }

    void bt_corpadraoClick();
    void bt_mudacorfundo();
    void bt_mudacorfonte();
    int px_color() const { return px_color_; }

    void marca_carts(bool ativo);

private:
    bool select(int n); // steps 1..3 of a panel click; false when the slot is red or yellow
    void toggle(PickSurface::Mode m);
    void clearSlot(int n, bool keepTags);
    void recolour(bool scheme);

    const PgSettings &cfg_;
    PgState &g_;
    pages::PageController &pages_;
    pages::CartSlotsView &view_;
    PickSurface &surface_;
    platform::MessageService &messages_;
    bool on_[3] = {false, false, false};
    int px_color_ = 0;
};

} // namespace mainwindow
