/*
 * Tests the cart pick handler. Clicks on cart panels select a cart, or, with a mode on, clear it,
 * recolour it or send it to prelisten; the scheme button cycles colour palettes over page 1. A rig
 * builds a real PageView and PageController on plain widgets, plus a fake PickSurface that logs
 * its calls and returns a preset colour. A query reports which page-1 carts the channels mark as
 * on air. Each test drives CartPicks, then reads the view, the page table and the surface's log.
 */
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>

#include "mainwindow/CartPicks.h"
#include "pages/CartColours.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "settings/Pgglobal.h"
#include "support/NoFiles.h"
#include "support/RecordingMessages.h"

using namespace pages;
using namespace mainwindow;
using platform::TColor;

namespace
{

using zvtest::NoFiles;

// Logs each surface call as text so tests can search for it. chooseColour returns whatever answer
// holds, which is empty until a test sets it.
class FakeSurface : public PickSurface
{
public:
    std::optional<TColor> answer;
    QStringList calls;
    TColor font[25] = {};
    std::optional<TColor> chooseColour(TColor) override { return answer; }
    void markJingles(bool on) override { calls << QStringLiteral("jingles%1").arg(on); }
    void markFileList(bool on) override { calls << QStringLiteral("list%1").arg(on); }
    void setPickCursor(bool on) override { calls << QStringLiteral("cursor%1").arg(on); }
    void showMode(Mode m, bool on) override { calls << QStringLiteral("mode%1=%2").arg(int(m)).arg(on); }
    void setCartFontColour(int n, TColor c) override { font[n] = c; }
    void prelisten(const QString &path) override { calls << "cue " + path; }
};

// The form parents every cell and page button, so they are deleted with it. The view and
// controller are built on those widgets and are declared after form, so they are destroyed first.
struct PickRig {
    Pgglobal g;
    platform::ManualClock clock;
    zvtest::RecordingMessages messages;
    NoFiles files;
    QWidget form;
    std::array<QWidget *, 24> cells{};
    std::array<QAbstractButton *, 6> pages{};
    std::unique_ptr<PageView> view;
    std::unique_ptr<PageController> pc;
    FakeSurface surface;
    std::unique_ptr<CartPicks> picks;
    std::set<int> onAir; // carts of page 1 the channels mark
    PickRig()
    {
        for (auto &c : cells)
            c = new QWidget(&form);
        for (auto &b : pages)
            b = new QPushButton(&form);
        view = std::make_unique<PageView>(cells, pages, new QLabel(&form));
        pc = std::make_unique<PageController>(g, g, *view, messages, files, clock);
        // A cart counts as on air only when the page is 1 and its number is in onAir. Tests use
        // this, together with a red panel, to make a cart playing.
        pc->setMarkQuery([this](int p, int n) { return p == 1 && onAir.count(n) > 0; });
        picks = std::make_unique<CartPicks>(g, g, *pc, *view, surface, messages);
        // Carts 2, 3 and 8 get a file, folder, title and length, so clear, length-clear and
        // prelisten each have a loaded cart to act on.
        for (int n : {2, 3, 8}) {
            PageTable &t = pc->table(1);
            t.setCell(n, PageTable::ColKind, "M");
            t.setCell(n, PageTable::ColFile, "song.mp3");
            t.setCell(n, PageTable::ColFolder, "/music/");
            t.setCell(n, PageTable::ColTitle, "Title");
            t.setCell(n, PageTable::ColLength, "1000.0");
            pc->setLabel(n, "song.mp3");
        }
    }
};

} // namespace

TEST(CartPicks, SelectionAndTheThreeModes)
{
    PickRig r;
    r.view->setNcartColor(4, platform::clRed);
    r.onAir.insert(4);
    // The selection stays at its starting value of 1.
    r.picks->ncart_1Click(4); // a playing cart cannot be selected
    EXPECT_EQ(r.g.cart_sel, 1);
    r.picks->ncart_1Click(2);
    EXPECT_EQ(r.g.cart_sel, 2);
    EXPECT_EQ(r.view->ncartColor(2), platform::clLime);
    EXPECT_EQ(r.view->ncartColor(1), platform::clBtnFace);

    r.picks->bt_ejectClick(); // clear mode on: idle panels highlighted, red one kept
    EXPECT_EQ(r.view->ncartColor(5), kPickHighlight);
    EXPECT_EQ(r.view->ncartColor(4), platform::clRed);
    r.picks->ncart_1Click(2);
    EXPECT_EQ(r.view->caption(2), "");
    EXPECT_EQ(r.pc->table(1).cell(2, PageTable::ColTitle), "");
    EXPECT_EQ(r.pc->table(1).cell(2, PageTable::ColLength), "0");
    r.picks->bt_ejectClick();
    EXPECT_EQ(r.view->ncartColor(5), platform::clBtnFace);
    EXPECT_EQ(r.view->ncartColor(2), platform::clLime);

    r.picks->lbl_duracao_1MouseUp(3, true); // right click on the length: cleared, tags kept
    EXPECT_EQ(r.view->caption(3), "");
    EXPECT_EQ(r.pc->table(1).cell(3, PageTable::ColTitle), "Title");

    r.surface.answer = platform::clYellow;
    r.picks->ncart_1MouseUp(6, true); // right button: the colour dialog
    EXPECT_EQ(r.messages.texts(), QStringList{"Warning: reserved color."});
    r.surface.answer = 0x0000FE; // #FE0000: red to the eye
    r.picks->ncart_1Click(6);
    // The near-red colour is refused with a second warning, the cart keeps its old colour, and
    // colour mode stays on for another try.
    EXPECT_EQ(r.messages.texts().size(), 2);
    EXPECT_NE(r.view->cartColor(6), 0x0000FE);
    EXPECT_TRUE(r.picks->modeOn(PickSurface::Mode::Colour));
    r.surface.answer = platform::clLime;
    r.picks->ncart_1Click(6);
    EXPECT_EQ(r.view->cartColor(6), platform::clLime);
    // An accepted colour goes to both the panel and the table, stored as its decimal number.
    EXPECT_EQ(r.pc->table(1).cell(6, PageTable::ColColour), QString::number(platform::clLime));

    r.picks->bt_colorClick(); // colour off
    // With colour mode off, cue mode sends the cart's folder plus file name to prelisten.
    r.picks->bt_cueClick();
    r.picks->ncart_1Click(8);
    EXPECT_TRUE(r.surface.calls.contains("cue /music/song.mp3"));
}

TEST(CartPicks, ColourSchemesCycleAndSkipChannelColours)
{
    PickRig r;
    r.g.color_font = 0x123456;
    r.view->setCartColor(7, platform::clRed);
    r.onAir.insert(7); // playing
    // From scheme 0 one click gives scheme 1. Four more clicks wrap back to 0, so the cycle has
    // five steps. The playing cart 7 keeps its red panel.
    r.picks->bt_corpadraoClick();
    EXPECT_EQ(r.picks->px_color(), 1);
    EXPECT_EQ(r.view->cartColor(1), schemeColour(1, 1, 0, 0));
    EXPECT_EQ(r.pc->table(1).cell(1, PageTable::ColColour), QString::number(schemeColour(1, 1, 0, 0)));
    EXPECT_EQ(r.view->cartColor(7), platform::clRed);
    EXPECT_EQ(r.surface.font[7], 0x123456); // the font colour reaches red carts too
    for (int i = 0; i < 4; ++i)
        r.picks->bt_corpadraoClick();
    EXPECT_EQ(r.picks->px_color(), 0);
    // Back at scheme 0, carts take the design grey for their number.
    EXPECT_EQ(r.view->cartColor(9), designGrey(9));
}
