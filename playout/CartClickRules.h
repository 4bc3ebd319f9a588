#pragma once
// bt_cart1Click: what a click on cart n does, against a small interface over the two main
// channels, so every branch of the rules can be checked without sound or widgets.
#include <QString>

#include "playout/ChannelState.h"

namespace playout
{

class CartClickTarget
{
public:
    virtual ~CartClickTarget() = default;

    // The cart of the page on screen.
    virtual bool cartEmpty(int n) const = 0;
    virtual bool isTimeCart(int n) const = 0;
    virtual CartMark mark(int n) const = 0; // the engine's mark, as the slot shows it
    virtual int pageShown() const = 0;
    virtual bool hasTimeFolder() const = 0;

    // Channel k = 1 or 2.
    virtual bool hasStream(int k) const = 0;
    virtual bool isPlaying(int k) const = 0;  // the stream's activity is "playing"
    virtual int channelCart(int k) const = 0; // canal[k].cart, 0 = free
    virtual int channelPage(int k) const = 0; // canal[k].pagina
    virtual int cartCanal(int k) const = 0;   // cart_canal1 / cart_canal2
    virtual bool isFading(int k) const = 0;   // statusfade
    // The channel whose video plays or has ended with its end not yet taken; 0 none.
    virtual int videoChannel() const = 0;
    // Cart n of the page on screen is the picture on the output screen (it holds no channel).
    virtual bool showsPicture(int n) const = 0;

    virtual bool mixOn() const = 0;         // cfg_mix
    virtual bool fadeOn() const = 0;        // cfg_fade
    virtual bool stopAndPlayOn() const = 0; // cfg_stop_and_play

    virtual void setCartCanal(int k, int n) = 0;
    virtual void startTimeAnnouncement() = 0; // bt_clockClick
    virtual void play(int k) = 0;             // bt_play1Click / bt_play2Click
    virtual void stopPlayingCart(int k) = 0;  // panel idle, frame back to the cart's colour, btnStopClick
    virtual void stop(int k) = 0;             // btnStopClick / btnStop2Click
    virtual void endNow(int k) = 0;           // the stop without a fade: ends the channel at once
    virtual void openPlay(int k, int n) = 0;  // AudioOpenPlay
    virtual void cue(int k) = 0;              // carrega_nextplay1 / carrega_nextplay2
    virtual void fadeOut(int k) = 0;          // the fade-out slide of the MIX regime
    virtual void closeVideo(int k) = 0;       // closes channel k's video and ends the channel at once
    virtual void closePicture() = 0;          // takes the picture off the output screen
    virtual void showBothBusy(int cartOfChannel2) = 0; // msg101 + n + msg102
};

// Runs the click rules for cart n of the page on screen (the guard has already let it through).
void cartClick(CartClickTarget &t, int n);

} // namespace playout
