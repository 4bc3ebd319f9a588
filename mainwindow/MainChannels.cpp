/*
 * Builds the two-channel playout from the main window's widgets and wires their signals into it.
 * Deck lets playout::ChannelEngine read cart rows of any page, but paint, focus or point at carts
 * only on the page on screen. Switches lets the transport set the stop-and-play box and TALK, and
 * Surface gives CartPicks its dialog, cursor and marks. The constructor builds these in member
 * order, since the engine takes the deck and strips and the transport takes the engine. An event
 * filter sends releases on each cart's panel and duration label to CartPicks, and stopAudio, run
 * first by the destructor, quiets the engine while every member still exists.
 */
#include "MainChannels.h"
#include "mainwindow/MainKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

#include "components/TGlowButton.h"
#include "components/TvynParButton.h"
#include "pages/CartColours.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "pages/TimeFormats.h"
#include "platformgui/QtColor.h"

namespace mainwindow
{

using platform::TColor;

// The cart pages as the channels see them.
class MainChannels::Deck final : public playout::CartDeck
{
public:
    // The deck keeps only references, so the settings, page controller and view it is given have
    // to outlive it.
    Deck(const PgSettings &g, pages::PageController &pc, pages::PageView &v) : g_(g), pc_(pc), v_(v) {}
    int pageShown() const override { return pc_.page(); }
    playout::CartRow row(int page, int n) const override
    {
        playout::CartRow r;
        // A cart number outside 1..kCarts returns the default row, so callers get empty fields
        // instead of reading an out-of-range cell.
        if (n < 1 || n > pages::PageTable::kCarts)
            return r;
        const pages::PageTable &t = pc_.table(page);
        r.tipo = t.cell(n, pages::PageTable::ColKind);
        r.file = t.cell(n, pages::PageTable::ColFile);
        r.folder = pages::cartFolder(t, n);
        r.durationText = t.cell(n, pages::PageTable::ColTime);
        // A length cell that does not parse gives 0 ms, and a colour cell that does not parse
        // falls back to clBtnFace.
        r.durationMs = pages::parseLengthCell(t.cell(n, pages::PageTable::ColLength)).value_or(0);
        r.colour =
            platform::colorFromText(t.cell(n, pages::PageTable::ColColour)).value_or(platform::clBtnFace);
        // The page on screen: what its slot was given to show (a drop may show a name without
        // its extension); another page: the caption its row gives.
        if (page == pc_.page())
            r.caption = pc_.label(n);
        else if (!r.tipo.isEmpty())
            r.caption = pages::Monta_Caption(g_.cfg_use_tag, t.cell(n, pages::PageTable::ColTitle),
                                             t.cell(n, pages::PageTable::ColArtist), r.file);
        return r;
    }
    // The engine paints and points at carts of any page; only the page on screen shows it (a
    // page that comes on screen paints its carts from the engine's marks).
    void setPanelColour(int page, int n, TColor c) override
    {
        if (onScreen(page))
            v_.setNcartColor(n, c);
    }
    void setButtonColour(int page, int n, TColor c) override
    {
        if (onScreen(page))
            v_.setCartColor(n, c);
    }
    void setButtonFrame(int page, int n, TColor c) override
    {
        if (onScreen(page))
            v_.bt_cart(n)->setFlatBorderColor(c);
    }
    void focusCart(int page, int n) override
    {
        if (onScreen(page))
            v_.bt_cart(n)->setFocus();
    }
    bool cursorOnCart(int page, int n) const override
    {
        if (!onScreen(page))
            return false;
        const QWidget *b = v_.bt_cart(n);
        // A QRect built from a point and a size ends at left + width - 1. For example, a button at
        // x 100 that is 80 wide covers 100..179, and the adjustment widens this to 100..180, so a
        // cursor at x 180 also counts.
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        return r.adjusted(0, 0, 1, 1).contains(QCursor::pos()); // edges included
    }
    void parkCursorOn(int page, int n) override
    {
        if (onScreen(page))
            MainKeys::mouse_no_controle(v_.bt_cart(n));
    }
    void storeLength(int page, int n, int ms) override
    {
        // The table cells are written for any page, so the length is stored even when that page is
        // not shown. Only the shown page also updates its duration label and the page total.
        pages::PageTable &t = pc_.table(page);
        const QString tempo = pages::DurtoStr(ms);
        t.setCell(n, pages::PageTable::ColTime, tempo);
        t.setCell(n, pages::PageTable::ColLength, pages::formatLengthCell(ms));
        if (page == pc_.page()) {
            v_.setDuracao(n, tempo);
            pc_.atualiza_total();
        }
    }
    void refreshFinishTimes(int cart, qint64 elapsedMs) override { pc_.showFinishTimes(cart, elapsedMs); }

private:
    bool onScreen(int page) const { return page == pc_.page(); }
    const PgSettings &g_;
    pages::PageController &pc_;
    pages::PageView &v_;
};

class MainChannels::Switches final : public playout::SwitchPanel
{
public:
    // Keeps a copy of the widget pointers. Each one may be null, and a null control is skipped.
    explicit Switches(const Widgets &w) : w_(w) {}
    void setStopAndPlayChecked(bool on) override
    {
        if (w_.ck_stop_and_play)
            w_.ck_stop_and_play->setChecked(on);
    }
    void setStopAndPlayEnabled(bool on) override
    {
        if (w_.ck_stop_and_play)
            w_.ck_stop_and_play->setEnabled(on);
    }
    void setTalkOn(bool on) override
    {
        if (w_.bt_mic) {
            // setChecked does nothing on a button that is not checkable, so TALK is made checkable
            // first. showMode does the same for the mode buttons.
            w_.bt_mic->setCheckable(true);
            w_.bt_mic->setChecked(on);
        }
    }

private:
    Widgets w_;
};

// What the pick modes need of the window.
class MainChannels::Surface final : public PickSurface
{
public:
    Surface(const Widgets &w, pages::PageView &v) : w_(w), v_(v) {}
    // Restores any pick cursor still pushed, so the application's override-cursor stack is left as
    // it was found.
    ~Surface() override { setPickCursor(false); }
    std::optional<TColor> chooseColour(TColor current) override
    {
        // The dialog is parented to the window holding cart 1. Cancelling gives an invalid colour,
        // which is returned as nullopt.
        const QColor c = QColorDialog::getColor(platform::toQColor(current), v_.bt_cart(1)->window());
        if (!c.isValid())
            return std::nullopt;
        return platform::fromQColor(c);
    }
    void markJingles(bool on) override
    {
        // Both callbacks stay empty until setJingleMarker or setPrelisten fills them, and until
        // then these calls do nothing.
        if (markJingles_)
            markJingles_(on);
    }
    void markFileList(bool on) override
    {
        if (w_.fileList) {
            QPalette p = w_.fileList->palette();
            // When on, the text takes the pick highlight colour; when off, it takes a fixed
            // colour.
            p.setColor(QPalette::Text,
                       on ? platform::toQColor(pages::kPickHighlight) : QColor(0xC0, 0xDC, 0xC0));
            w_.fileList->setPalette(p);
        }
    }
    void setPickCursor(bool on) override
    {
        // cursorSet_ records whether this object has one override pushed, so repeated calls with
        // the same value push or pop nothing. For example, on, on, off pushes once and restores
        // once.
        if (on && !cursorSet_)
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
        else if (!on && cursorSet_)
            QApplication::restoreOverrideCursor();
        cursorSet_ = on;
    }
    void showMode(Mode m, bool on) override
    {
        // Clear maps to bt_eject, Colour to bt_color, and any other mode to bt_cue.
        QAbstractButton *b = m == Mode::Clear ? w_.bt_eject : m == Mode::Colour ? w_.bt_color : w_.bt_cue;
        if (b) {
            b->setCheckable(true);
            b->setChecked(on);
        }
    }
    void setCartFontColour(int n, TColor c) override { v_.bt_cart(n)->setFontColor(c); }
    void prelisten(const QString &path) override
    {
        if (prelisten_)
            prelisten_(path);
    }
    std::function<void(const QString &)> prelisten_;
    std::function<void(bool)> markJingles_;

private:
    Widgets w_;
    pages::PageView &v_;
    bool cursorSet_ = false;
};

// Members are initialised in the header's declaration order, which this list follows: deck_ and
// both strips before engine_, engine_ and switches_ before transport_, and surface_ before picks_.
// Reordering those declarations would hand an object a reference to one not yet built.
MainChannels::MainChannels(PgSettings &settings, PgState &state, audio::System &audio,
                           pages::PageController &pages, pages::PageView &view, const Widgets &w,
                           playout::PlayLogWriter &log, const platform::Clock &clock,
                           platform::MessageService &messages, int &vol_final, QObject *parent)
    : QObject(parent), deck_(std::make_unique<Deck>(settings, pages, view)),
      switches_(std::make_unique<Switches>(w)),
      strip1_(new ChannelStripWidgets(1, w.display1, w.controls, w.faders)),
      strip2_(new ChannelStripWidgets(2, w.display2, w.controls, w.faders)),
      engine_(std::make_unique<playout::ChannelEngine>(settings, state, audio, *deck_, *strip1_, *strip2_,
                                                       log, clock, messages)),
      transport_(std::make_unique<playout::TransportController>(*engine_, settings, *switches_, vol_final)),
      surface_(std::make_unique<Surface>(w, view)),
      picks_(std::make_unique<CartPicks>(settings, state, pages, view, *surface_, messages)), view_(view),
      pages_(pages)
{
    // Real timers stay on from here until stopAudio turns them off.
    engine_->setRealTimers(true);
    // The page controller asks the engine through these callbacks: what each channel holds (cart,
    // page and mark colour), whether AUTO is on, whether a cart of a page bears any mark, and
    // whether channel 1 starts over.
    pages.setChannelQuery([this](int k) {
        const playout::ChannelState c = engine_->state(k);
        return pages::ChannelHold{c.cart, c.pagina, playout::markColour(c.mark)};
    });
    pages.setAutoQuery([this] { return engine_->autoOn(); });
    pages.setMarkQuery([this](int p, int n) { return engine_->mark(p, n) != playout::CartMark::None; });
    pages.setStartOver([this] { return engine_->startOverOnChannel1(); });
    // AUTO switches reported by the transport are passed on to the page controller, together with
    // whether both channels are free.
    transport_->autoChanged = [&pages](bool on, bool bothFree) { pages.autoSwitched(on, bothFree); };

    for (int n = 1; n <= pages::PageTable::kCarts; ++n) {
        TvynParButton *b = view.bt_cart(n);
        connect(b, &QAbstractButton::clicked, this, [this, n] {
            // The Control key is read from the keyboard at click time rather than from an event;
            // when it is held, the second argument is true.
            engine_->bt_cart1Click(n, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
    }
    wireStrip(1);
    wireStrip(2);
    for (int n = 1; n <= pages::PageTable::kCarts; ++n) {
        // Panels and duration labels are filtered for button releases, and cart buttons for moves.
        // A click on the button itself arrives through the clicked signal connected above.
        view.ncart(n)->installEventFilter(this);
        view.lbl_duracao(n)->installEventFilter(this);
        // Mouse tracking makes the button send MouseMove without any mouse button held, which the
        // filter needs to move focus and the tooltip as the pointer passes.
        view.bt_cart(n)->setMouseTracking(true);
        view.bt_cart(n)->installEventFilter(this);
    }
    // Connects a mode button to a CartPicks handler through a member pointer and enables it,
    // undoing the disabled state the form starts with. A null button is skipped.
    const auto button = [this](QAbstractButton *b, void (CartPicks::*handler)()) {
        if (!b)
            return;
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (picks_.get()->*handler)(); });
        b->setEnabled(true);
    };
    button(w.bt_eject, &CartPicks::bt_ejectClick);
    button(w.bt_color, &CartPicks::bt_colorClick);
    button(w.bt_corpadrao, &CartPicks::bt_corpadraoClick);
    if (w.bt_cue) // enabled by the main window once the cue window exists
        connect(w.bt_cue, &QAbstractButton::clicked, this, [this] {
            picks_->bt_cueClick();
            // The signal carries whether pre-listen is on after the click has switched it.
            emit prelistenModeChanged(picks_->modeOn(PickSurface::Mode::Prelisten));
        });
    // These are enabled here because the layout starts every control disabled. Each non-null one
    // is connected just below.
    for (QWidget *b : {static_cast<QWidget *>(w.CHK_MIX), static_cast<QWidget *>(w.chk_fade),
                       static_cast<QWidget *>(w.ck_stop_and_play), static_cast<QWidget *>(w.chk_auto),
                       static_cast<QWidget *>(w.bt_mic)})
        if (b)
            b->setEnabled(true);

    if (w.CHK_MIX)
        connect(w.CHK_MIX, &QCheckBox::toggled, this, [this](bool on) { transport_->CHK_MIXClick(on); });
    if (w.chk_fade)
        connect(w.chk_fade, &QCheckBox::toggled, this, [this](bool on) { transport_->chk_fadeClick(on); });
    if (w.ck_stop_and_play)
        connect(w.ck_stop_and_play, &QCheckBox::toggled, this,
                [this](bool on) { transport_->ck_stop_and_playClick(on); });
    if (w.chk_auto)
        connect(w.chk_auto, &QCheckBox::toggled, this, [this](bool on) { transport_->CHK_AUTOClick(on); });
    if (w.bt_mic)
        connect(w.bt_mic, &QAbstractButton::clicked, this, [this] { transport_->bt_micClick(); });
}

MainChannels::~MainChannels()
{
    stopAudio();
}

bool MainChannels::eventFilter(QObject *watched, QEvent *event)
{
    int n = 0;
    // Searches the carts one by one and stops at the first cart whose panel, label or button
    // matches. For any other watched object n stays 0 and the event passes untouched.
    for (int i = 1; i <= pages::PageTable::kCarts && n == 0; ++i) {
        if (watched == view_.ncart(i) || watched == view_.lbl_duracao(i) || watched == view_.bt_cart(i))
            n = i;
    }
    if (n != 0) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool right = static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
            if (watched == view_.ncart(n)) {
                // A right release on the panel goes to the mouse-up handler and a left release to
                // the click handler. Other buttons do nothing here.
                if (right)
                    picks_->ncart_1MouseUp(n, true);
                else if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                    picks_->ncart_1Click(n);
            } else if (watched == view_.lbl_duracao(n)) {
                // The duration label passes every release on, with right telling which button it
                // was.
                picks_->lbl_duracao_1MouseUp(n, right);
            }
        } else if (event->type() == QEvent::MouseMove && watched == view_.bt_cart(n)) {
            // The cart under the mouse takes the focus (and the cart keys); its hint is its folder.
            TvynParButton *b = view_.bt_cart(n);
            b->setFocus();
            // An empty cart gets an empty tooltip, which clears any tooltip left from a file it
            // held. Otherwise the tooltip is the folder column of the shown page.
            b->setToolTip(b->text().isEmpty() ? QString()
                                              : pages_.currentTable().cell(n, pages::PageTable::ColFolder));
        }
    }
    // The base call returns false, so the watched widgets still receive every event.
    return QObject::eventFilter(watched, event);
}

void MainChannels::wireStrip(int k)
{
    // The lambdas hold plain pointers to the strip and the transport, and k fixes which channel
    // each handler acts on.
    ChannelStripWidgets *s = &strip(k);
    playout::TransportController *t = transport_.get();
    connect(s->bt_play, &QAbstractButton::clicked, this, [t, k] { t->bt_playClick(k); });
    connect(s->bt_pause, &QAbstractButton::clicked, this, [t, k] { t->bt_pauseClick(k); });
    connect(s->bt_stop, &QAbstractButton::clicked, this, [t, k] { t->bt_stopClick(k); });
    connect(s->bt_back, &QAbstractButton::clicked, this, [t, k] { t->bt_backClick(k); });
    connect(s->bt_step, &QAbstractButton::clicked, this, [t, k] { t->bt_stepClick(k); });
    connect(s->bt_next, &QAbstractButton::clicked, this, [t, k] { t->bt_nextClick(k); });
    connect(s->bt_eject, &QAbstractButton::clicked, this, [t, k] { t->bt_ejectClick(k); });
    connect(s->bt_repeat, &QAbstractButton::clicked, this,
            [t, k, s] { t->bt_repeatClick(k, s->bt_repeat->isChecked()); });
    connect(s, &ChannelStripWidgets::titleClicked, this, [t, k] { t->lblfileClick(k); });
    connect(s, &ChannelStripWidgets::barPressed, this,
            [t, k](int x, int width) { t->pbPositionMouseDown(k, x, width); });
    connect(s, &ChannelStripWidgets::barHovered, this,
            [t, k, s](int x, int width) { s->lb_position->setText(t->pbPositionHover(k, x, width)); });
    connect(s, &ChannelStripWidgets::faderMoved, this, [t, k](int v) { t->trackVolumeChange(k, v); });
    connect(s, &ChannelStripWidgets::faderReleased, this, [t, k](int v) { t->trackVolumeMouseUp(k, v); });
}

void MainChannels::setPrelisten(std::function<void(const QString &)> prelisten)
{
    // Replaces any earlier callback. An empty function makes the pre-listen mode do nothing again.
    surface_->prelisten_ = std::move(prelisten);
}

void MainChannels::setJingleMarker(std::function<void(bool on)> mark)
{
    surface_->markJingles_ = std::move(mark);
}

void MainChannels::stopAudio()
{
    // Nothing may tick or sound while the window takes itself apart; what was on air is logged
    // as ending now.
    engine_->logOnAir();
    // The destructor calls this first in its body, while the engine and every other member are
    // still alive.
    engine_->setRealTimers(false);
    engine_->silence();
}

} // namespace mainwindow
