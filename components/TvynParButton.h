#pragma once
// The cart button: paints itself completely on its own bitmap, looks flat until the mouse is over it
// or it is pressed, takes HotColor while it has the focus (a red or yellow state colour stays), and
// turns the second press of a double click into a second ordinary click.
#include <QAbstractButton>
#include <QPixmap>

#include "platform/TColor.h"

class TvynParButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TvynParButton(QWidget *parent = nullptr);

    platform::TColor Color() const { return color_; }
    // Repaints when the colour changes.
    void setColor(platform::TColor c);
    platform::TColor HotColor() const { return hotColor_; }
    void setHotColor(platform::TColor c) { hotColor_ = c; }
    bool Flat() const { return flat_; }
    void setFlat(bool flat);
    // Frame of the flat look and the colour the button returns to whenever it is not focused.
    platform::TColor FlatBorderColor() const { return flatBorderColor_; }
    void setFlatBorderColor(platform::TColor c) { flatBorderColor_ = c; }
    // What every caller does when it colours a cart: Color, then FlatBorderColor, the same value.
    void setCartColor(platform::TColor c)
    {
        setColor(c);
        setFlatBorderColor(c);
    }
    // Its own font colour, so a style sheet of the window cannot change it.
    platform::TColor fontColor() const { return fontColor_; }
    void setFontColor(platform::TColor c);

    bool isHot() const { return isHot_; }

    // Text rectangle (left, top, right, bottom, right and bottom exclusive) of a w x h button.
    struct Rect {
        int left, top, right, bottom;
        bool operator==(const Rect &) const = default;
    };
    enum class Look { Flat, Raised, Sunken };
    static Rect textRect(int w, int h, Look look);
    // The colour a paint leaves the button with.
    static platform::TColor colorAfterPaint(platform::TColor color, platform::TColor hot,
                                            platform::TColor flatBorder, bool focused);

    QSize sizeHint() const override { return {100, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Look currentLook() const;

    QPixmap bm_;
    bool isFocused_ = false;
    bool isHot_ = false;
    platform::TColor color_ = platform::clWindow;
    platform::TColor hotColor_ = platform::clYellow;
    bool flat_ = false;
    platform::TColor flatBorderColor_ = platform::clWhite;
    platform::TColor fontColor_ = platform::clWindowText;
};
