#pragma once
// A panel that, with its gradient on, covers its whole area with two linear gradients, one per
// half: top and bottom halves graded downwards, or left and right halves graded rightwards.
// Children lay themselves out in it as in any panel and draw over the gradient.
#include <QFrame>

#include "platform/TColor.h"

namespace components
{

enum class TGradientDirection { gdHorizontal, gdVertical };

class TVYN_GridPanelGradiente : public QFrame
{
    Q_OBJECT
public:
    explicit TVYN_GridPanelGradiente(QWidget *parent = nullptr);
    ~TVYN_GridPanelGradiente() override;

    platform::TColor Color1_Start() const { return FColor1_Start; }
    void setColor1_Start(platform::TColor c);
    platform::TColor Color2_Center() const { return FColor2_Center; }
    void setColor2_Center(platform::TColor c);
    platform::TColor Color3_Center() const { return FColor3_Center; }
    void setColor3_Center(platform::TColor c);
    platform::TColor Color4_End() const { return FColor4_End; }
    void setColor4_End(platform::TColor c);
    bool ColorGradient() const { return FColorGradient; }
    void setColorGradient(bool on);
    TGradientDirection ColorGradientDirection() const { return FColorGradientDirection; }
    void setColorGradientDirection(TGradientDirection d);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void setAndInvalidate(T &field, T value);

    platform::TColor FColor1_Start = platform::clSilver;
    platform::TColor FColor2_Center = platform::clGray;
    platform::TColor FColor3_Center = platform::clGray;
    platform::TColor FColor4_End = platform::clSilver;
    bool FColorGradient = false;
    TGradientDirection FColorGradientDirection = TGradientDirection::gdVertical;
};

} // namespace components
