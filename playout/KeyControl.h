#pragma once
// Keyboard control of the carts and channels, as key codes of the Windows keyboard that the key
// modes are stated in: which cart a key plays, the labels on the number panels, the channel keys,
// and where the arrow keys go round the 3 x 8 grid. Qt's keys come in through windowsKeyCode().
#include <QString>
#include <Qt>

#include "settings/Pgglobal.h"

namespace playout
{

// Virtual-key codes the key rules use.
namespace vk
{
inline constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
inline constexpr int F1 = 0x70, F16 = 0x7F;
inline constexpr int OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF;
} // namespace vk

// The Windows key code of a Qt key; 0 for a key the rules never name, for keypad keys (their
// digits and signs are other keys on Windows too) and for auto-repeated events.
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);

// Cart 1..24 of the visible page that a key plays while a cart button has the focus; 0 none.
int cartForKey(CartKeyMode mode, int code);
// Cart 1..16 that a function key plays from anywhere in the window (key mode "2" only); 0 none.
int functionKeyCart(CartKeyMode mode, int code);
// The caption of number panel n (1..24) in a key mode.
QString cartKeyLabel(CartKeyMode mode, int n);

enum class ChannelKey { None, Pause1, Fade1, Stop1, Pause2, Fade2, Stop2, Talk };
// What a key does to the channels while a cart button has the focus.
ChannelKey channelKeyFor(int code);

// Where an arrow key goes from the focused cart: another cart, or a click on a page button.
struct ArrowMove {
    int cart = 0; // 1..24, or 0
    int page = 0; // 1..6, or 0
};
ArrowMove arrowMove(int code, int focusedCart);

} // namespace playout
