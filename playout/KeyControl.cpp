/*
 * Turns Qt key events into Windows virtual-key codes and those codes into carts, channel keys and
 * arrow moves for each cart key layout. windowsKeyCode comes first; cartForKey, functionKeyCart,
 * channelKeyFor and arrowMove read its code, and cartKeyLabel gives the caption that matches a
 * cart's key.
 */
#include "playout/KeyControl.h"

namespace playout
{

int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // A held key acts once, and keypad keys never act; 0 means no key.
    if (autoRepeat || (modifiers & Qt::KeypadModifier))
        return 0;
    // Letters and digits map to their character codes: Key_C gives 0x43.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    // The OEM keys carry one code for both their characters (US layout: "=+", "-_", ",<", ".>", "/?").
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return vk::OemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return vk::OemMinus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return vk::OemComma;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return vk::OemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return vk::Oem2;
    default:
        return 0;
    }
}

int cartForKey(CartKeyMode mode, int code)
{
    if (mode == CartKeyMode::Letters) {
        // Letters layout: A to P are carts 1 to 16, 1 to 8 are carts 17 to 24; the key 3 (0x33)
        // gives 19.
        if (code >= 0x41 && code <= 0x50) // A..P
            return code - 0x41 + 1;
        if (code >= 0x31 && code <= 0x38) // 1..8
            return code - 0x31 + 17;
        return 0;
    }
    if (mode == CartKeyMode::FunctionKeys) {
        // Function key layout: digits 1 to 9 are carts 13 to 21 and 0 is cart 22; the key 5 (0x35)
        // gives 17. The Numbers layout gets 0 for every code.
        if (code >= 0x31 && code <= 0x39) // 1..9
            return code - 0x31 + 13;
        if (code == 0x30)
            return 22;
        // The top bit cleared, as the key tests it: minus and plus.
        if ((code & 0x7F) == 0x3D)
            return 23;
        if ((code & 0x7F) == 0x3B)
            return 24;
    }
    return 0;
}

int functionKeyCart(CartKeyMode mode, int code)
{
    if (mode != CartKeyMode::FunctionKeys || code < vk::F1 || code > vk::F16)
        return 0;
    return code - vk::F1 + 1;
}

QString cartKeyLabel(CartKeyMode mode, int n)
{
    // Out-of-range carts get an empty label; the Numbers layout shows the cart's number.
    if (n < 1 || n > 24)
        return {};
    switch (mode) {
    case CartKeyMode::Letters:
        if (n <= 16)
            return QString(QChar(u'A' + (n - 1)));
        return QString::number(n - 16);
    case CartKeyMode::FunctionKeys:
        if (n <= 12)
            return QStringLiteral("F%1").arg(n);
        if (n <= 21)
            return QString::number(n - 12);
        return n == 22 ? QStringLiteral("0") : n == 23 ? QStringLiteral("-") : QStringLiteral("+");
    case CartKeyMode::Numbers:
        break;
    }
    return QString::number(n);
}

ChannelKey channelKeyFor(int code)
{
    switch (code) {
    case 0x5A: // Z
        return ChannelKey::Pause1;
    case 0x58: // X
        return ChannelKey::Fade1;
    case 0x53: // S
        return ChannelKey::Stop1;
    case vk::OemComma:
        return ChannelKey::Pause2;
    case vk::OemPeriod:
        return ChannelKey::Fade2;
    case vk::Oem2:
        return ChannelKey::Stop2;
    case 0x54: // T
        return ChannelKey::Talk;
    default:
        return ChannelKey::None;
    }
}

ArrowMove arrowMove(int code, int i)
{
    // Carts stand in three columns of eight (1 to 8, 9 to 16, 17 to 24); out-of-range carts and
    // other keys give the default move.
    if (i < 1 || i > 24)
        return {};
    switch (code) {
    case vk::Left:
        // Left and right move one column and wrap: Left from 3 gives 19, Right from 19 gives 3.
        return {i <= 8 ? i + 16 : i - 8, 0};
    case vk::Right:
        return {i <= 16 ? i + 8 : i - 16, 0};
    case vk::Down:
        // Down runs on into the next column's top and wraps from 24 to 1: 8 gives 9.
        return {i == 24 ? 1 : i + 1, 0};
    case vk::Up:
        // The top cart of a column clicks the page button above it.
        if (i == 1)
            return {0, 1};
        if (i == 9)
            return {0, 3};
        if (i == 17)
            return {0, 6};
        return {i - 1, 0};
    default:
        return {};
    }
}

} // namespace playout
