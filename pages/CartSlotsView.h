#pragma once
// The visible controls of the cart page as the page logic sees them: slot n (1..24) is the cart
// button bt_cart[n], the number panel ncart[n], the duration label lbl_duracao[n] and the
// finish-time box lb_timefinished[n]; page p (1..6) has the button bt_page[p]; lbl_total shows
// the page total. PageView implements it with widgets.
#include <QString>

#include "platform/TColor.h"

namespace pages
{

class CartSlotsView
{
public:
    virtual ~CartSlotsView() = default;

    virtual QString caption(int n) const = 0;
    virtual void setCaption(int n, const QString &text) = 0;
    virtual platform::TColor cartColor(int n) const = 0;
    // Color and then FlatBorderColor of the cart button, the same value.
    virtual void setCartColor(int n, platform::TColor c) = 0;
    virtual platform::TColor ncartColor(int n) const = 0;
    virtual void setNcartColor(int n, platform::TColor c) = 0;
    virtual QString duracao(int n) const = 0;
    virtual void setDuracao(int n, const QString &text) = 0;
    // The finish-time box, brought in front of its cart with a time, or hidden behind it.
    virtual void showFinishTime(int n, const QString &time) = 0;
    virtual void hideFinishTime(int n) = 0;
    virtual bool finishTimeShown(int n) const = 0;
    virtual QString finishTime(int n) const = 0;

    virtual QString pageCaption(int p) const = 0;
    virtual void setPageCaption(int p, const QString &text) = 0;
    // The current page's button flat black with lime text, the others raised blue with white text.
    virtual void setCurrentPageButton(int p) = 0;

    virtual QString total() const = 0;
    virtual void setTotal(const QString &text) = 0;
};

} // namespace pages
