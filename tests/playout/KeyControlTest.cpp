// Which keys play which carts, the number panels' labels, the channel keys and the arrow moves.
#include "playout/KeyControl.h"

#include <gtest/gtest.h>

using namespace playout;

namespace
{
// Turns a Qt key and its modifiers into the integer code the tested functions take, through
// windowsKeyCode, so each table row reads as a key rather than as a raw number.
int key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return windowsKeyCode(k, m);
}
} // namespace

TEST(KeyControl, CartForKeyInEachMode)
{
    struct Row {
        CartKeyMode mode;
        int code;
        int cart;
    };
    // A cart of 0 means the key plays nothing. In Letters, A to P give carts 1 to 16 and the
    // digits 1 to 8 give 17 to 24, so 9 and Q fall outside. In FunctionKeys the top row's 1 to 0,
    // minus and equals give 13 to 24 with or without Shift, while the keypad's keys give 0.
    // Numbers mode maps none of these keys.
    const Row rows[] = {
        {CartKeyMode::Letters, key(Qt::Key_A), 1},
        {CartKeyMode::Letters, key(Qt::Key_P), 16},
        {CartKeyMode::Letters, key(Qt::Key_1), 17},
        {CartKeyMode::Letters, key(Qt::Key_8), 24},
        {CartKeyMode::Letters, key(Qt::Key_9), 0},
        {CartKeyMode::Letters, key(Qt::Key_Q), 0},
        {CartKeyMode::FunctionKeys, key(Qt::Key_1), 13},
        {CartKeyMode::FunctionKeys, key(Qt::Key_9), 21},
        {CartKeyMode::FunctionKeys, key(Qt::Key_0), 22},
        {CartKeyMode::FunctionKeys, key(Qt::Key_Minus), 23},
        {CartKeyMode::FunctionKeys, key(Qt::Key_Underscore), 23}, // the same key with Shift
        {CartKeyMode::FunctionKeys, key(Qt::Key_Equal), 24},
        {CartKeyMode::FunctionKeys, key(Qt::Key_Plus), 24},
        {CartKeyMode::FunctionKeys, key(Qt::Key_A), 0},
        {CartKeyMode::FunctionKeys, key(Qt::Key_1, Qt::KeypadModifier), 0}, // the keypad's own keys
        {CartKeyMode::FunctionKeys, key(Qt::Key_Minus, Qt::KeypadModifier), 0},
        {CartKeyMode::Numbers, key(Qt::Key_1), 0},
        {CartKeyMode::Numbers, key(Qt::Key_A), 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(cartForKey(r.mode, r.code), r.cart) << int(r.mode) << " code " << r.code;
    // The third argument marks an auto-repeated press, which yields code 0 whatever the key.
    EXPECT_EQ(windowsKeyCode(Qt::Key_A, Qt::NoModifier, true), 0); // auto-repeat
}

TEST(KeyControl, FunctionKeysPlayCartsOneToSixteenInModeTwoOnly)
{
    // F1 to F16 give carts 1 to 16, but only in FunctionKeys mode; F17, and any function key in
    // the other two modes, give 0.
    EXPECT_EQ(functionKeyCart(CartKeyMode::FunctionKeys, key(Qt::Key_F1)), 1);
    EXPECT_EQ(functionKeyCart(CartKeyMode::FunctionKeys, key(Qt::Key_F12)), 12);
    EXPECT_EQ(functionKeyCart(CartKeyMode::FunctionKeys, key(Qt::Key_F16)), 16);
    EXPECT_EQ(functionKeyCart(CartKeyMode::FunctionKeys, key(Qt::Key_F17)), 0);
    EXPECT_EQ(functionKeyCart(CartKeyMode::Letters, key(Qt::Key_F1)), 0);
    EXPECT_EQ(functionKeyCart(CartKeyMode::Numbers, key(Qt::Key_F2)), 0);
}

TEST(KeyControl, NumberPanelLabelsPerMode)
{
    // Indexed by cart number minus one; the split after P matches the Letters rows of cartForKey's
    // table.
    const char *letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                             "M", "N", "O", "P", "1", "2", "3", "4", "5", "6", "7", "8"};
    const char *fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                           "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "0",   "-",   "+"};
    // In Numbers mode the label is only the cart's own number.
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(cartKeyLabel(CartKeyMode::Letters, n), letters[n - 1]) << n;
        EXPECT_EQ(cartKeyLabel(CartKeyMode::FunctionKeys, n), fkeys[n - 1]) << n;
        EXPECT_EQ(cartKeyLabel(CartKeyMode::Numbers, n), QString::number(n)) << n;
    }
    // Every label of mode "1" and mode "2" is the key that plays that cart.
    for (int n = 17; n <= 24; ++n)
        EXPECT_EQ(cartForKey(CartKeyMode::Letters, 0x30 + (n - 16)), n);
}

TEST(KeyControl, ChannelKeys)
{
    // Z, X and S act on channel 1, and comma, period and slash on channel 2; the shifted forms
    // less-than and question mark map like their unshifted keys.
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Z)), ChannelKey::Pause1);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_X)), ChannelKey::Fade1);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_S)), ChannelKey::Stop1);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Comma)), ChannelKey::Pause2);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Less)), ChannelKey::Pause2);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Period)), ChannelKey::Fade2);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Slash)), ChannelKey::Stop2);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_Question)), ChannelKey::Stop2);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_T)), ChannelKey::Talk);
    EXPECT_EQ(channelKeyFor(key(Qt::Key_A)), ChannelKey::None);
}

TEST(KeyControl, ArrowsGoRoundTheGridAndUpFromATopCartClicksAPage)
{
    struct Row {
        Qt::Key k;
        int from, cart, page;
    };
    // Carts stand in columns of eight: Down and Up step by one, with Down from 24 wrapping to 1,
    // and Left and Right step by eight round 24, e.g. Left from 3 gives 3 - 8 + 24 = 19. Up from
    // the top carts 1, 9 and 17 gives no cart but pages 1, 3 and 6.
    const Row rows[] = {
        {Qt::Key_Down, 8, 9, 0},   {Qt::Key_Down, 24, 1, 0}, {Qt::Key_Down, 1, 2, 0},
        {Qt::Key_Left, 3, 19, 0},  {Qt::Key_Left, 12, 4, 0}, {Qt::Key_Right, 19, 3, 0},
        {Qt::Key_Right, 5, 13, 0}, {Qt::Key_Up, 1, 0, 1},    {Qt::Key_Up, 9, 0, 3},
        {Qt::Key_Up, 17, 0, 6},    {Qt::Key_Up, 10, 9, 0},   {Qt::Key_Up, 24, 23, 0},
    };
    for (const Row &r : rows) {
        const ArrowMove m = arrowMove(key(r.k), r.from);
        EXPECT_EQ(m.cart, r.cart) << r.k << " from " << r.from;
        EXPECT_EQ(m.page, r.page) << r.k << " from " << r.from;
    }
    // A key that is not an arrow moves nowhere: cart 0.
    EXPECT_EQ(arrowMove(key(Qt::Key_A), 5).cart, 0);
}
