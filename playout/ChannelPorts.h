#pragma once
// What the channel engine needs of the main window, as two small interfaces: the cart pages
// (rows of any page, the colours and focus of the carts of a page, the pointer) and the display
// strip of one channel. The window implements them over its widgets; tests over plain fakes.
// What a channel holds and shows is the engine's own (ChannelState): the colours, title, fader
// and repeat switch go out through these setters and are never read back from the window.
#include <QString>

#include "platform/TColor.h"

namespace playout
{

// One cart row of a page table, as the channels read it.
struct CartRow {
    QString tipo;                                  // "M" media, "H" time cart, "" empty
    QString file;                                  // file name
    QString folder;                                // folder ending in "/"
    QString caption;                               // the title its button shows on its page
    QString durationText;                          // the duration label as shown
    double durationMs = 0;                         // stored length
    platform::TColor colour = platform::clBtnFace; // the cart's own colour
    // A slot holds a cart by its kind and file, whatever its button shows; a cleared slot may
    // keep old tag text.
    bool empty() const { return file.isEmpty() && !isTimeCart(); }
    bool isTimeCart() const { return tipo == QLatin1String("H"); }
    QString path() const { return folder + file; }
};

class CartDeck
{
public:
    virtual ~CartDeck() = default;
    // The page on screen: what an operator's click or key acts on.
    virtual int pageShown() const = 0;
    virtual CartRow row(int page, int n) const = 0;
    // Controls of slot n of page p: the window applies them only while p is on screen (a page
    // that comes on screen paints its carts from the engine's marks).
    virtual void setPanelColour(int page, int n, platform::TColor c) = 0;
    virtual void setButtonColour(int page, int n, platform::TColor c) = 0; // Color and frame
    virtual void setButtonFrame(int page, int n, platform::TColor c) = 0;  // the frame alone
    virtual void focusCart(int page, int n) = 0;
    // The pointer lies on slot n of page p: false while p is not on screen.
    virtual bool cursorOnCart(int page, int n) const = 0;
    virtual void parkCursorOn(int page, int n) = 0;
    // The length the engine measured when cart n of page p opened replaces the stored one
    // (duration cells and label, and the page total).
    virtual void storeLength(int page, int n, int ms) = 0;
    // calcula_timefinished(cart, elapsed) and the total label; the page total stays as it was.
    virtual void refreshFinishTimes(int cart, qint64 elapsedMs) = 0;
};

// The display and the buttons of one channel strip.
class ChannelStrip
{
public:
    enum class Button { Play, Pause, Stop, Back, Step, Next, Eject };
    virtual ~ChannelStrip() = default;
    virtual void setTitle(const QString &t) = 0;
    virtual void setElapsed(const QString &t) = 0;
    virtual void setRemain(const QString &t) = 0;
    virtual void setLevels(int left, int right) = 0;
    virtual void setPositionBar(int percent) = 0;
    // The fader follows the engine's volume; moving it from here must not set the volume again.
    virtual void setFader(int value) = 0;
    virtual void setNextVisible(bool visible) = 0;
    virtual void showPressed(Button b) = 0;
};

} // namespace playout
