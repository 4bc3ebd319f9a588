/*
 * Turns colours into the text that the settings and page files store, and back again. Reading
 * accepts "$" hex, decimal within signed or unsigned 32-bit range, or a name from kNames matched
 * regardless of case.
 */
#include "platform/TColor.h"

namespace platform
{

namespace
{
struct NamedColor {
    const char *name;
    TColor value;
};
constexpr NamedColor kNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clBtnFace", clBtnFace},
    {"clBtnText", clBtnText},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clGrayText", clGrayText},
    {"clBtnShadow", clBtnShadow},
    {"clBtnHighlight", clBtnHighlight},
    {"clNone", clNone},
    {"clDefault", clDefault},
};
} // namespace

QString colorToText(TColor c)
{
    return QString::number(c);
}

std::optional<TColor> colorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // "$FF00000F" gives clBtnFace. Hex beyond 32 bits fails toUInt and gives nullopt, with no
    // fallback to names.
    if (t.startsWith(QLatin1Char('$'))) {
        const uint u = t.mid(1).toUInt(&ok, 16);
        if (ok)
            return static_cast<TColor>(u);
        return std::nullopt;
    }
    const qlonglong v = t.toLongLong(&ok, 10);
    // The signed and unsigned forms map to the same bits: -16777201 and 4278190095 both give
    // clBtnFace.
    if (ok && v >= INT32_MIN && v <= qlonglong(UINT32_MAX))
        return static_cast<TColor>(static_cast<std::uint32_t>(v));
    // Names are tried only after the decimal parse fails. Anything that is neither a number nor a
    // listed name gives nullopt.
    for (const NamedColor &n : kNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return std::nullopt;
}

} // namespace platform
