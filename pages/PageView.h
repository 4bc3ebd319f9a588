#pragma once
// The visible cart page: fills each of the 24 cells of the cart grid with its cart button, number
// panel, duration label and finish-time box (objectNames bt_cart1, ncart_1, lbl_duracao_1,
// lb_timefinished_1 ..., Tag = slot in the "Tag" property), and drives the six page buttons and
// the total label it is given.
#include <QPointer>
#include <array>

#include "pages/CartSlotsView.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
class TvynParButton;

namespace pages
{

class PageView final : public CartSlotsView
{
public:
    // cells[n - 1] is the cell of slot n, pageButtons[p - 1] the button of page p.
    PageView(const std::array<QWidget *, 24> &cells, const std::array<QAbstractButton *, 6> &pageButtons,
             QLabel *lbl_total);

    TvynParButton *bt_cart(int n) const { return slots_[idx(n)].button; }
    QLabel *ncart(int n) const { return slots_[idx(n)].panel; }
    QLabel *lbl_duracao(int n) const { return slots_[idx(n)].duracao; }
    QLineEdit *lb_timefinished(int n) const { return slots_[idx(n)].finish; }
    QAbstractButton *bt_page(int p) const { return pages_[qBound(1, p, 6) - 1]; }

    QString caption(int n) const override;
    void setCaption(int n, const QString &text) override;
    platform::TColor cartColor(int n) const override;
    void setCartColor(int n, platform::TColor c) override;
    platform::TColor ncartColor(int n) const override { return slots_[idx(n)].panelColor; }
    void setNcartColor(int n, platform::TColor c) override;
    QString duracao(int n) const override;
    void setDuracao(int n, const QString &text) override;
    void showFinishTime(int n, const QString &time) override;
    void hideFinishTime(int n) override;
    bool finishTimeShown(int n) const override;
    QString finishTime(int n) const override;

    QString pageCaption(int p) const override;
    void setPageCaption(int p, const QString &text) override;
    void setCurrentPageButton(int p) override;

    QString total() const override;
    void setTotal(const QString &text) override;

private:
    static int idx(int n) { return qBound(1, n, 24) - 1; }
    struct Slot {
        TvynParButton *button = nullptr;
        QLabel *panel = nullptr;
        QLabel *duracao = nullptr;
        QLineEdit *finish = nullptr;
        platform::TColor panelColor = platform::clBtnFace;
    };
    std::array<Slot, 24> slots_;
    std::array<QAbstractButton *, 6> pages_;
    QLabel *total_;
};

} // namespace pages
