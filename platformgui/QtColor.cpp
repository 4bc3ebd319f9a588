#include "platformgui/QtColor.h"

#include <QGuiApplication>

namespace platform
{

namespace
{
struct SysEntry {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
// Windows system colour indices mapped onto the palette roles that play the same part.
constexpr SysEntry kSystem[] = {
    {0, QPalette::Active, QPalette::Window},           // scroll bar
    {1, QPalette::Active, QPalette::Dark},             // background (desktop)
    {2, QPalette::Active, QPalette::Highlight},        // active caption
    {3, QPalette::Inactive, QPalette::Highlight},      // inactive caption
    {4, QPalette::Active, QPalette::Window},           // menu
    {5, QPalette::Active, QPalette::Base},             // window
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {9, QPalette::Active, QPalette::HighlightedText},  // caption text
    {10, QPalette::Active, QPalette::Mid},             // active border
    {11, QPalette::Inactive, QPalette::Mid},           // inactive border
    {12, QPalette::Active, QPalette::Dark},            // app workspace
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlight text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // gray text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {19, QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},     // info text
    {24, QPalette::Active, QPalette::ToolTipBase},     // info background
    {26, QPalette::Active, QPalette::Link},            // hot light
    {27, QPalette::Active, QPalette::Highlight},       // gradient active caption
    {28, QPalette::Inactive, QPalette::Highlight},     // gradient inactive caption
    {29, QPalette::Active, QPalette::Highlight},       // menu highlight
    {30, QPalette::Active, QPalette::Window},          // menu bar
};

} // namespace

QColor toQColor(TColor c, const QPalette &palette)
{
    if (isSystemColor(c)) {
        const int index = static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu);
        for (const SysEntry &e : kSystem)
            if (e.index == index)
                return palette.color(e.group, e.role);
        return palette.color(QPalette::Button);
    }
    const auto u = static_cast<std::uint32_t>(c);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

QColor toQColor(TColor c)
{
    return toQColor(c, QGuiApplication::palette());
}

TColor fromQColor(const QColor &c)
{
    return static_cast<TColor>(std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
                               (std::uint32_t(c.blue()) << 16));
}

TColor resolveColor(TColor c)
{
    return isSystemColor(c) ? fromQColor(toQColor(c)) : c;
}

} // namespace platform
