#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

#include "platform/Clock.h"
#include "playout/CartClickRules.h"
#include "playout/ClickGuard.h"

using namespace playout;

namespace
{

enum class Ch { Free, Cued, Playing, Paused };

// Page 1 on screen; channel 1 holds cart 1, channel 2 cart 2 when busy. Records every call.
class FakeTarget : public CartClickTarget
{
public:
    Ch state[3] = {Ch::Free, Ch::Free, Ch::Free};
    int page[3] = {0, 1, 1};
    bool fading[3] = {false, false, false};
    bool mix = false, fade = false, stopAndPlay = false, timeFolder = true;
    int video = 0;   // the channel whose video plays
    int picture = 0; // the cart of page 1 whose picture is on the output screen
    int emptyCart = 0, timeCart = 0;
    std::optional<CartMark> markOverride; // a mark for cart 1 other than its state's
    QStringList calls;

    bool cartEmpty(int n) const override { return n == emptyCart; }
    bool isTimeCart(int n) const override { return n == timeCart; }
    CartMark mark(int n) const override
    {
        if (n == 1 && markOverride)
            return *markOverride;
        for (int k = 1; k <= 2; ++k) {
            if (n == k && page[k] == 1 && state[k] != Ch::Free)
                return state[k] == Ch::Playing ? CartMark::Playing : CartMark::Cued;
        }
        return CartMark::None;
    }
    int pageShown() const override { return 1; }
    bool hasTimeFolder() const override { return timeFolder; }
    bool hasStream(int k) const override { return state[k] != Ch::Free; }
    bool isPlaying(int k) const override { return state[k] == Ch::Playing; }
    int channelCart(int k) const override { return state[k] == Ch::Free ? 0 : k; }
    int channelPage(int k) const override { return state[k] == Ch::Free ? 0 : page[k]; }
    int cartCanal(int k) const override { return k; }
    bool isFading(int k) const override { return fading[k]; }
    int videoChannel() const override { return video; }
    bool showsPicture(int n) const override { return n == picture; }
    bool mixOn() const override { return mix; }
    bool fadeOn() const override { return fade; }
    bool stopAndPlayOn() const override { return stopAndPlay; }

    void setCartCanal(int k, int n) override { calls << QStringLiteral("cart%1=%2").arg(k).arg(n); }
    void startTimeAnnouncement() override { calls << "clock"; }
    void play(int k) override { calls << QStringLiteral("play%1").arg(k); }
    void stopPlayingCart(int k) override { calls << QStringLiteral("stopcart%1").arg(k); }
    void stop(int k) override { calls << QStringLiteral("stop%1").arg(k); }
    void endNow(int k) override { calls << QStringLiteral("end%1").arg(k); }
    void openPlay(int k, int n) override { calls << QStringLiteral("open%1(%2)").arg(k).arg(n); }
    void cue(int k) override { calls << QStringLiteral("cue%1").arg(k); }
    void fadeOut(int k) override { calls << QStringLiteral("fade%1").arg(k); }
    void closeVideo(int k) override { calls << QStringLiteral("closevideo%1").arg(k); }
    void closePicture() override { calls << "closepicture"; }
    void showBothBusy(int n) override { calls << QStringLiteral("busy(%1)").arg(n); }
};

} // namespace

TEST(CartClickRules, ThirdCartGoesToAChannelTable)
{
    struct Case {
        Ch ch1, ch2;
        bool mix, stopAndPlay, fade, fading1;
        const char *calls;
    } cases[] = {
        {Ch::Free, Ch::Free, false, true, true, false, "cart1=5 open1(5)"},
        {Ch::Free, Ch::Free, true, false, false, false, "cart1=5 open1(5)"},
        // NEXT regime
        {Ch::Playing, Ch::Free, false, false, false, false, "cart2=5 cue2"},
        {Ch::Playing, Ch::Free, false, false, true, false, "cart2=5 cue2"},
        {Ch::Playing, Ch::Free, false, true, false, false, "stop1 cart2=5 open2(5)"},
        {Ch::Playing, Ch::Free, false, true, true, false, "stop1 cart2=5 cue2"},
        {Ch::Paused, Ch::Free, false, true, false, false, "stop1 cart2=5 open2(5)"},
        {Ch::Free, Ch::Playing, false, false, false, false, "cart1=5 cue1"},
        {Ch::Free, Ch::Playing, false, true, false, false, "stop2 cart1=5 open1(5)"},
        // Play2=Stop1 and FADE with a channel that does not play: it cannot fade, so it ends
        // at once and the clicked cart starts (cued, it would wait for ever)
        {Ch::Free, Ch::Cued, false, true, true, false, "end2 cart1=5 open1(5)"},
        {Ch::Paused, Ch::Free, false, true, true, false, "end1 cart2=5 open2(5)"},
        // MIX regime
        {Ch::Playing, Ch::Free, true, false, false, false, "cart2=5 open2(5)"},
        {Ch::Playing, Ch::Free, true, true, false, false, "cart2=5 open2(5)"},
        {Ch::Playing, Ch::Free, true, true, true, false, "fade1 cart2=5 open2(5)"},
        {Ch::Playing, Ch::Free, true, true, true, true, "cart2=5 open2(5)"},
        {Ch::Cued, Ch::Free, true, true, true, false, "cart2=5 open2(5)"},
        {Ch::Free, Ch::Playing, true, true, true, false, "fade2 cart1=5 open1(5)"},
        // both busy: always channel 2's cart in the message
        {Ch::Playing, Ch::Playing, false, true, true, false, "busy(2)"},
        {Ch::Cued, Ch::Paused, true, false, false, false, "busy(2)"},
    };
    for (const Case &c : cases) {
        FakeTarget t;
        t.state[1] = c.ch1;
        t.state[2] = c.ch2;
        t.mix = c.mix;
        t.stopAndPlay = c.stopAndPlay;
        t.fade = c.fade;
        t.fading[1] = c.fading1;
        cartClick(t, 5);
        EXPECT_EQ(t.calls.join(' '), QString::fromLatin1(c.calls)) << c.calls;
    }

    // Play2=Stop1 over a video, whatever MIX and FADE: it cannot fade, so it closes at once and
    // the clicked cart starts (cued, it would wait for a fade's end that never comes); without
    // Play2=Stop1 it plays on beside the cart
    const struct {
        bool mix, fade, stopAndPlay;
        const char *calls;
    } overVideo[] = {
        {false, true, true, "end1 cart2=5 open2(5)"}, {false, false, true, "stop1 cart2=5 open2(5)"},
        {true, true, true, "end1 cart2=5 open2(5)"},  {true, false, true, "end1 cart2=5 open2(5)"},
        {true, true, false, "cart2=5 open2(5)"},      {false, false, false, "cart2=5 cue2"},
    };
    for (const auto &c : overVideo) {
        FakeTarget t;
        t.state[1] = Ch::Playing;
        t.video = 1;
        t.mix = c.mix;
        t.fade = c.fade;
        t.stopAndPlay = c.stopAndPlay;
        cartClick(t, 5);
        EXPECT_EQ(t.calls.join(' '), QString::fromLatin1(c.calls)) << c.mix << c.fade << c.stopAndPlay;
    }
}

TEST(CartClickRules, CartsTheChannelsHold)
{
    struct Case {
        const char *name;
        Ch ch1, ch2;
        int page1;
        int clicked;
        int video;
        std::optional<CartMark> mark1;
        const char *calls;
        int picture = 0;
    } cases[] = {
        {"cued cart 1 starts", Ch::Cued, Ch::Playing, 1, 1, 0, {}, "play1"},
        {"paused cart 2 resumes", Ch::Playing, Ch::Paused, 1, 2, 0, {}, "play2"},
        {"playing cart stops", Ch::Playing, Ch::Free, 1, 1, 0, {}, "stopcart1"},
        {"second click during its fade", Ch::Playing, Ch::Free, 1, 1, 0, CartMark::None, ""},
        {"playing cart of channel 2 stops", Ch::Free, Ch::Playing, 1, 2, 0, {}, "stopcart2"},
        // cart 1 of page 2 is yellow on channel 1; cart 1 of page 1 is only marked yellow
        {"yellow of another page", Ch::Cued, Ch::Free, 2, 1, 0, CartMark::Cued, ""},
        {"the video cart", Ch::Playing, Ch::Free, 1, 1, 1, {}, "closevideo1"},
        {"the video cart of channel 2", Ch::Free, Ch::Playing, 1, 2, 2, {}, "closevideo2"},
        // the other channel's cart stops as ever while the video plays on
        {"audio cart beside a video", Ch::Playing, Ch::Playing, 1, 2, 1, {}, "stopcart2"},
        // the picture's cart takes it off the screen; the channels play on
        {"the picture's cart", Ch::Playing, Ch::Free, 1, 7, 0, {}, "closepicture", 7},
        {"another cart beside a picture", Ch::Playing, Ch::Free, 1, 5, 0, {}, "cart2=5 cue2", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget t;
        t.state[1] = c.ch1;
        t.state[2] = c.ch2;
        t.page[1] = c.page1;
        t.video = c.video;
        t.markOverride = c.mark1;
        t.picture = c.picture;
        t.fade = true;
        cartClick(t, c.clicked);
        EXPECT_EQ(t.calls.join(' '), QString::fromLatin1(c.calls));
    }
}

TEST(CartClickRules, EmptyAndTimeCarts)
{
    FakeTarget t;
    t.emptyCart = 5;
    cartClick(t, 5);
    EXPECT_TRUE(t.calls.isEmpty());

    t.timeCart = 6;
    cartClick(t, 6);
    EXPECT_EQ(t.calls.join(' '), "cart2=6 clock");

    t.calls.clear();
    t.state[2] = Ch::Playing; // channel 2's cart stays where the sequence will go on
    cartClick(t, 6);
    EXPECT_EQ(t.calls.join(' '), "clock");

    t.calls.clear();
    t.timeFolder = false;
    cartClick(t, 6);
    EXPECT_TRUE(t.calls.isEmpty());
}

TEST(ClickGuard, SecondClickWithin200msIsIgnored)
{
    platform::ManualClock clock;
    ClickGuard guard(clock);
    EXPECT_TRUE(guard.accept());
    clock.advance(199);
    EXPECT_FALSE(guard.accept());
    clock.advance(1); // 200 ms after the accepted click, not after the refused one
    EXPECT_TRUE(guard.accept());
    clock.advance(250);
    EXPECT_TRUE(guard.accept());
    EXPECT_FALSE(guard.accept());
}
