#pragma once
// What a main channel holds and how it stands, and the mark its cart carries on the page. The
// channel engine owns both and alone changes them; the strips and the cart page show them, the
// window and the other controllers read them from the engine and send it commands.
#include <QString>
#include <cstdint>

#include "platform/TColor.h"

namespace playout
{

// The state colour of a cart slot while a main channel holds its cart: red while it plays,
// yellow while it is loaded without playing (cued, paused, stopped at its start). An operator's
// stop takes the red off while the cart still fades out, so a second click does nothing.
enum class CartMark { None, Playing, Cued };

// clRed, clYellow; clBtnFace for a slot without a mark.
constexpr platform::TColor markColour(CartMark m)
{
    return m == CartMark::Playing ? platform::clRed
           : m == CartMark::Cued  ? platform::clYellow
                                  : platform::clBtnFace;
}

struct ChannelState {
    enum class Play { Free, Cued, Playing, Paused };

    int cart = 0;                        // canal[k].cart: the cart on the channel, 0 = free
    int pagina = 0;                      // the page that cart came from, 0 = free
    QString title = QStringLiteral(" "); // the title the strip shows: " " while free
    Play play = Play::Free;              // Paused also for a cart held without its stream
    CartMark mark = CartMark::None;      // what the cart's slot shows
    bool loop = false;                   // the cart on the channel repeats
    bool repeat = false;                 // the repeat switch: the next cart opened takes it
    int volume = 100;                    // the fader's level, 0..100
    bool video = false;                  // the cart is a video in hand (playing or just ended)
    std::uint32_t stream = 0;            // the stream open on the channel (HSTREAM), 0 none
    int dur = 0;                         // its length in ms
    int cartCanal = 0;                   // cart_canal: the slot that Play, a cue and the end act on
    bool statusfade = false;             // fading out
    bool nextplay = false;               // a cued cart waits for its start
};

} // namespace playout
