// Looks of the colour button and the gradient panel, checked on pixels of grab().
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "components/TVYN_ColorButton.h"
#include "components/TVYN_GridPanelGradiente.h"
#include "platformgui/QtColor.h"

using namespace components;
using platform::TColor;
using platform::toQColor;

namespace
{

// 8-bit RGB of a pixel or a colour, for exact comparisons.
QRgb rgb(QRgb pixel)
{
    // Alpha is masked off so that only red, green and blue are compared.
    return pixel & 0xFFFFFFu;
}
QRgb rgb(const QColor &c)
{
    return c.rgb() & 0xFFFFFFu;
}

// grab() renders the widget offscreen, and converting to RGB32 gives pixel() values in a single
// format.
QImage shot(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each channel may differ by up to the tolerance.
bool near(QRgb a, const QColor &b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Bounding box of the pixels close to a colour.
QRect pixelsOf(const QImage &img, const QColor &c, int tolerance = 40)
{
    // The rectangle starts null and stays invalid if no pixel matches, which the tests read as
    // "this colour is absent". Each match widens it by union.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), c, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

void enter(QWidget &w)
{
    // A synthetic enter event drives hover without moving the real pointer.
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&w, &e);
}

void leave(QWidget &w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

// The settings dialog's OK button.
void makeOk(TVYN_ColorButton &b)
{
    // At 145 by 46, x 144 is the last column.
    b.setText("OK");
    b.resize(145, 46);
    QFont f("Verdana");
    f.setPixelSize(16);
    b.setFont(f);
    b.setColor(platform::clTeal);
    b.setColorHover(0xB7B700);
    b.setColorFont(platform::clWhite);
    b.setColorFontHover(platform::clBlack);
}

} // namespace

TEST(TVYN_ColorButton, HoverSwapsFaceAndCaptionColoursAndBack)
{
    TVYN_ColorButton b;
    // These are the defaults before makeOk changes them.
    EXPECT_TRUE(b.isFlat());
    EXPECT_EQ(b.Color(), platform::clBtnFace);
    EXPECT_EQ(b.ColorFont(), platform::clBlack);
    makeOk(b);
    const QColor teal = toQColor(platform::clTeal), hover = toQColor(0xB7B700);

    QImage img = shot(b);
    // A flat button paints its face right into the corner.
    EXPECT_EQ(rgb(img.pixel(0, 0)), rgb(teal)); // flat: no frame
    EXPECT_EQ(rgb(img.pixel(3, 40)), rgb(teal));
    EXPECT_TRUE(pixelsOf(img, Qt::white).isValid());
    EXPECT_FALSE(pixelsOf(img, Qt::black).isValid());

    // Under the mouse, Color() itself reports the hover colour, and the caption turns from white
    // to black.
    enter(b);
    EXPECT_EQ(b.Color(), 0xB7B700);
    img = shot(b);
    EXPECT_EQ(rgb(img.pixel(0, 0)), rgb(hover));
    EXPECT_TRUE(pixelsOf(img, Qt::black).isValid());
    EXPECT_FALSE(pixelsOf(img, Qt::white).isValid());

    // A colour set under the mouse gives way to the saved one when the mouse leaves.
    b.setColor(platform::clRed);
    leave(b);
    // The caption colour is restored along with the face.
    EXPECT_EQ(b.Color(), platform::clTeal);
    EXPECT_EQ(b.ColorFont(), platform::clWhite);
    EXPECT_EQ(rgb(shot(b).pixel(0, 0)), rgb(teal));
}

TEST(TVYN_ColorButton, PressedFlatButtonShowsShadowLineAndShiftsItsCaption)
{
    TVYN_ColorButton b;
    makeOk(b);
    // Tolerance 0 bounds exactly the white caption pixels before the press.
    const QRect up = pixelsOf(shot(b), Qt::white, 0);
    b.setDown(true);
    const QImage img = shot(b);
    const QColor shadow = toQColor(platform::clBtnShadow), face = toQColor(platform::clBtnFace);
    // Pressed and flat, the left and top edges get a one-pixel shadow line, then a face-coloured
    // line, then the teal face.
    EXPECT_EQ(rgb(img.pixel(0, 20)), rgb(shadow)); // left edge
    EXPECT_EQ(rgb(img.pixel(20, 0)), rgb(shadow)); // top edge
    EXPECT_EQ(rgb(img.pixel(1, 20)), rgb(face));
    EXPECT_EQ(rgb(img.pixel(20, 1)), rgb(face));
    EXPECT_EQ(rgb(img.pixel(2, 20)), rgb(toQColor(platform::clTeal)));
    EXPECT_EQ(rgb(img.pixel(144, 20)), rgb(toQColor(platform::clTeal))); // the face covers the right edge
    const QRect down = pixelsOf(img, Qt::white, 0);
    ASSERT_TRUE(up.isValid());
    // The caption moves one pixel right and one down.
    EXPECT_EQ(down, up.translated(1, 1));
}

TEST(TVYN_ColorButton, RaisedButtonHasAFrameAndDisabledCaptionIsEmbossed)
{
    TVYN_ColorButton b;
    makeOk(b);
    // A raised button draws a frame on its outer pixels, and by x 3 the teal face shows again.
    b.setFlat(false);
    QImage img = shot(b);
    EXPECT_NE(rgb(img.pixel(0, 20)), rgb(toQColor(platform::clTeal)));
    EXPECT_EQ(rgb(img.pixel(3, 20)), rgb(toQColor(platform::clTeal)));

    b.setFlat(true);
    // The enabled caption's box is kept to compare with the disabled one, which is drawn in the
    // palette's Dark colour.
    const QRect enabledCaption = pixelsOf(shot(b), Qt::white, 0);
    b.setEnabled(false);
    img = shot(b);
    const QRect dark = pixelsOf(img, b.palette().color(QPalette::Dark), 0);
    ASSERT_TRUE(dark.isValid());
    // Centred like the enabled caption.
    EXPECT_NEAR(dark.center().x(), enabledCaption.center().x(), 2);
    EXPECT_NEAR(dark.center().y(), enabledCaption.center().y(), 2);
}

TEST(TVYN_ColorButton, ActiveRaisedButtonGetsADarkRectangleAndFocusDots)
{
    TVYN_ColorButton b;
    makeOk(b);
    b.setFlat(false);
    const QRgb frame = rgb(toQColor(static_cast<TColor>(0xFF000006u))); // window frame
    EXPECT_NE(rgb(shot(b).pixel(0, 20)), frame);
    b.setDefault(true); // the active button of its window
    // As the default button it gets a dark rectangle on both the left edge and the right edge.
    EXPECT_EQ(rgb(shot(b).pixel(0, 20)), frame);
    EXPECT_EQ(rgb(shot(b).pixel(144, 20)), frame);

    // Keyboard focus adds the dotted rectangle 4 pixels inside the edge.
    b.show();
    // Focus is only taken in an active window, so the button is shown and the test waits for its
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    b.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.hasFocus(); }, 5000)) << "b.hasFocus()";
    const QImage img = shot(b);
    const QRgb face = rgb(toQColor(b.Color())); // the window may have come up under the pointer
    int dots = 0;
    // Row 4 is scanned from x 4 to 140. Between 30 and 110 pixels that differ from the face make a
    // dotted line, neither solid nor absent.
    for (int x = 4; x < 141; ++x)
        dots += rgb(img.pixel(x, 4)) != face;
    EXPECT_GT(dots, 30); // dotted: about every other pixel
    EXPECT_LT(dots, 110);
    b.setFlat(true);
    const QImage flat = shot(b);
    // Going flat removes the frame at x 0 and the dots at row 4.
    EXPECT_EQ(rgb(flat.pixel(0, 20)), face); // flat: neither frame nor dots
    EXPECT_EQ(rgb(flat.pixel(6, 4)), face);
}

TEST(TVYN_GridPanelGradiente, HalvesGradeFromTheirStartToTheirEndColour)
{
    const QColor c1(Qt::red), c2(Qt::blue), c3(Qt::green), c4(Qt::white);
    TVYN_GridPanelGradiente p;
    // These are the defaults: gradient off, silver and gray, vertical.
    EXPECT_FALSE(p.ColorGradient());
    EXPECT_EQ(p.Color1_Start(), platform::clSilver);
    EXPECT_EQ(p.Color2_Center(), platform::clGray);
    EXPECT_EQ(p.ColorGradientDirection(), TGradientDirection::gdVertical);
    p.setColor1_Start(platform::fromQColor(c1));
    p.setColor2_Center(platform::fromQColor(c2));
    p.setColor3_Center(platform::fromQColor(c3));
    p.setColor4_End(platform::fromQColor(c4));
    p.resize(41, 41);

    QImage img = shot(p);
    // With the gradient off, tolerance 0 finds none of the four colours.
    for (const QColor &c : {c1, c2, c3, c4})
        EXPECT_FALSE(pixelsOf(img, c, 0).isValid()) << "gradient painted while off";

    p.setColorGradient(true);
    img = shot(p);
    // Odd height: the first half is 20 rows, the second 21.
    EXPECT_TRUE(near(img.pixel(10, 0), c1, 8));
    EXPECT_TRUE(near(img.pixel(10, 19), c2, 16));
    EXPECT_TRUE(near(img.pixel(10, 20), c3, 8));
    EXPECT_TRUE(near(img.pixel(10, 40), c4, 16));
    // A vertical gradient gives a whole row a single colour.
    EXPECT_EQ(img.pixel(0, 10), img.pixel(40, 10)); // graded downwards only

    p.setColorGradientDirection(TGradientDirection::gdHorizontal);
    img = shot(p);
    // Horizontally, the same split applies to columns: 0 to 19 and 20 to 40.
    EXPECT_TRUE(near(img.pixel(0, 10), c1, 8));
    EXPECT_TRUE(near(img.pixel(19, 10), c2, 16));
    EXPECT_TRUE(near(img.pixel(20, 10), c3, 8));
    EXPECT_TRUE(near(img.pixel(40, 10), c4, 16));
    EXPECT_EQ(img.pixel(10, 0), img.pixel(10, 40));
}

TEST(TVYN_GridPanelGradiente, TopBarDarkensToMidnightBlueAtHalfHeight)
{
    TVYN_GridPanelGradiente p;
    const TColor midnight = 0x701919;
    p.setColor1_Start(platform::clHighlight);
    p.setColor2_Center(midnight);
    p.setColor3_Center(midnight);
    p.setColor4_End(midnight);
    p.setColorGradient(true);
    p.resize(300, 41);
    const QImage img = shot(p);
    // The top row starts near the highlight colour.
    EXPECT_TRUE(near(img.pixel(150, 0), toQColor(platform::clHighlight), 8));
    // Rows 20 to 40 form the second half, which runs from midnight to midnight, so every row there
    // is exactly that colour.
    for (int y = 20; y < 41; ++y)
        EXPECT_EQ(rgb(img.pixel(150, y)), rgb(toQColor(midnight))) << y;
}
