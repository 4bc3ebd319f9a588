#pragma once
// A push button that paints itself in its own face and caption colours and swaps both for its
// hover colours while the mouse is over it; flat, or with the classic push-button frame.
#include <QPushButton>

#include "platform/TColor.h"

namespace components
{

class TVYN_ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TVYN_ColorButton(QWidget *parent = nullptr);
    ~TVYN_ColorButton() override;

    // While the mouse is over the button these read the hover colours; a colour set meanwhile
    // is replaced by the saved one when the mouse leaves.
    platform::TColor Color() const { return FColor; }
    void setColor(platform::TColor c);
    platform::TColor ColorHover() const { return FColorHover; }
    void setColorHover(platform::TColor c);
    platform::TColor ColorFont() const { return FColorFont; }
    void setColorFont(platform::TColor c);
    platform::TColor ColorFontHover() const { return FColorFontHover; }
    void setColorFontHover(platform::TColor c);
    // The flat look is QPushButton's own flat property (true from construction on).

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void setAndInvalidate(T &field, T value);
    // The active button of its window: focused, or the default button while none is focused.
    bool IsFocused() const;

    platform::TColor FBackBeforeColorHover = platform::clBtnFace;
    platform::TColor FBackBeforeColorFontHover = platform::clBlack;
    platform::TColor FColor = platform::clBtnFace;
    platform::TColor FColorHover = platform::clBtnFace;
    platform::TColor FColorFontHover = platform::clBlack;
    platform::TColor FColorFont = platform::clBlack;
    bool FHovered = false;
};

} // namespace components
