#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "components/TvynParButton.h"
#include "platformgui/QtColor.h"

using namespace platform;
using Look = TvynParButton::Look;
using Rect = TvynParButton::Rect;

TEST(TvynParButton, TextRectangleFollowsTheLook)
{
    struct Case {
        int w, h;
        Look look;
        Rect expected;
    };
    const Case cases[] = {
        {100, 50, Look::Flat, {5, 2, 94, 47}},   {100, 50, Look::Raised, {6, 3, 93, 46}},
        {100, 50, Look::Sunken, {8, 5, 93, 46}}, {200, 80, Look::Flat, {10, 4, 189, 75}},
        {19, 19, Look::Raised, {1, 1, 17, 17}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TvynParButton::textRect(c.w, c.h, c.look), c.expected) << c.w << "x" << c.h;
}

TEST(TvynParButton, ColourRuleKeepsRedAndYellowWhileFocused)
{
    struct Case {
        TColor color;
        bool focused;
        TColor expected;
    };
    const TColor hot = clLime, border = 0xEBEBEB;
    const Case cases[] = {
        {0xEBEBEB, true, clLime},   {clBtnFace, true, clLime}, {clRed, true, clRed},
        {clYellow, true, clYellow}, {clRed, false, border},    {clYellow, false, border},
        {clLime, false, border},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TvynParButton::colorAfterPaint(c.color, hot, border, c.focused), c.expected)
            << c.color << " focused " << c.focused;
}

TEST(TvynParButton, StartsWithItsDesignDefaults)
{
    TvynParButton b;
    EXPECT_EQ(b.size(), QSize(100, 50));
    EXPECT_EQ(b.Color(), clWindow);
    EXPECT_EQ(b.HotColor(), clYellow);
    EXPECT_EQ(b.FlatBorderColor(), clWhite);
    EXPECT_FALSE(b.Flat());
}

TEST(TvynParButton, FocusPaintsHotColourAndLeavingReturnsToTheBorderColour)
{
    QWidget window;
    auto *a = new TvynParButton(&window);
    auto *b = new TvynParButton(&window);
    b->move(0, 60);
    a->setHotColor(clLime);
    a->setCartColor(0xCBCBCB);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    a->setFocus();
    ASSERT_TRUE(a->hasFocus());
    (void)QTest::qWaitFor([&] { return a->Color() == clLime; }, 5000); // the EXPECT below reports a timeout
    EXPECT_EQ(a->Color(), clLime);

    b->setFocus();
    (void)QTest::qWaitFor([&] { return a->Color() == TColor(0xCBCBCB); },
                          5000); // the EXPECT below reports a timeout
    EXPECT_EQ(a->Color(), TColor(0xCBCBCB));

    // A red cart keeps red under the focus, and gets its border colour back when the focus goes.
    a->setColor(clRed);
    a->setFocus();
    a->grab();
    EXPECT_EQ(a->Color(), clRed);
    b->setFocus();
    (void)QTest::qWaitFor([&] { return a->Color() == TColor(0xCBCBCB); },
                          5000); // the EXPECT below reports a timeout
    EXPECT_EQ(a->Color(), TColor(0xCBCBCB));
}

TEST(TvynParButton, DoubleClickGivesTwoClicks)
{
    TvynParButton b;
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QSignalSpy clicks(&b, &QAbstractButton::clicked);

    // Down, up, then a double-click message in place of the second down, then up.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 2);

    // Through the window system: the second press also arrives, and still counts once.
    QTest::mouseDClick(b.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(clicks.count(), 4);
}

TEST(TvynParButton, PaintsItsColourAndFlatFrame)
{
    TvynParButton b;
    b.setFlat(true);
    b.setColor(0x0000AA);           // dark red in BGR
    b.setFlatBorderColor(0x00AA00); // green frame
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(50, 25), QColor(0xAA, 0, 0));
    EXPECT_EQ(img.pixelColor(0, 25), QColor(0, 0xAA, 0));
    // The paint left the unfocused button in its border colour.
    EXPECT_EQ(b.Color(), TColor(0x00AA00));
}

TEST(TvynParButton, FlatUntilHotRaisedUnderTheMouseSunkenWhenPressed)
{
    const TColor windowFrame = static_cast<TColor>(0xFF000006u);
    TvynParButton b;
    b.setFlat(true);
    b.setCartColor(0x0000AA);
    const QString border = toQColor(0x0000AA).name(), white = toQColor(clWhite, b.palette()).name(),
                  frame = toQColor(windowFrame, b.palette()).name();
    ASSERT_NE(white, frame);

    // The left and top edges tell the looks apart: the border colour, white, the window frame.
    auto leftAndTop = [&b] {
        const QImage img = b.grab().toImage();
        return std::pair(img.pixelColor(0, 25).name(), img.pixelColor(50, 0).name());
    };
    EXPECT_EQ(leftAndTop(), std::pair(border, border));

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&b, &enter);
    ASSERT_TRUE(b.isHot());
    EXPECT_EQ(leftAndTop(), std::pair(white, white));

    b.setDown(true);
    EXPECT_EQ(leftAndTop(), std::pair(frame, frame));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    b.setDown(false);
    EXPECT_EQ(leftAndTop(), std::pair(border, border));
}
