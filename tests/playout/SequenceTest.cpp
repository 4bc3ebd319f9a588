#include <gtest/gtest.h>

#include <algorithm>

#include "support/ChannelFakes.h"
#include "support/SequenceModel.h"

using namespace chtest;
using seqmodel::Play;

namespace
{

struct Slot {
    int n;
    int ms;          // the file's length
    int stored = -1; // the length stored with the cart; -1: the file's
};

struct SequenceCase {
    const char *name;
    bool mix, fade;
    int timeMix, timeFadeOut;
    bool stopblank;
    std::vector<Slot> carts; // filled slots of page 1 in page order
};

QString slotName(int n)
{
    return QStringLiteral("cart%1.wav").arg(n);
}

// Runs the page under AUTO from a start of its first cart on `firstChannel` for three rounds
// and compares the starts (cart, channel, tick) and the play-log lines with the model.
void runCase(const SequenceCase &c, int firstChannel)
{
    Rig r;
    r.g.cfg_mix = c.mix;
    r.g.cfg_fade = c.fade;
    r.g.timefadein = 0;
    r.g.time_mix = c.timeMix;
    r.g.timefadeout = c.timeFadeOut;
    r.g.cfg_stopblank = c.stopblank;
    std::vector<int> order;
    std::vector<std::int64_t> lengths;
    for (const Slot &s : c.carts) {
        r.cart(s.n, s.ms);
        if (s.stored >= 0)
            r.deck.rows[1][s.n].durationMs = s.stored;
        order.push_back(s.n);
        lengths.push_back(s.ms);
    }
    r.e->setAuto(true);
    seqmodel::StartRecorder rec(*r.e);
    r.afterTick = [&] { rec.observe(r.clock.elapsedMs()); };

    const int rounds = 3;
    const pages::MixTimes times{c.mix, c.fade, c.timeMix, c.timeFadeOut};
    std::vector<Play> expected =
        seqmodel::expectedPlays(order, lengths, times, 0, 1LL << 40, firstChannel, rounds * order.size() + 1);
    const std::int64_t until = expected.back().start;
    expected.pop_back();
    if (c.stopblank) { // the sequence halts at the first empty slot
        size_t n = 1;
        while (n < order.size() && order[n] == order[n - 1] + 1)
            ++n;
        expected.resize(n);
    }

    r.g.cart_canal1 = r.g.cart_canal2 = order.front();
    r.e->AudioOpenPlay(firstChannel, order.front());
    rec.observeNow(0);
    r.run(static_cast<int>(until));
    if (!c.stopblank)
        expected.push_back({order.front(), 0, until, 0}); // the fourth round begins on time

    ASSERT_EQ(rec.plays.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.plays[i].slot, expected[i].slot);
        EXPECT_EQ(rec.plays[i].start, expected[i].start); // at most a tick after its end or mix point
        if (expected[i].channel != 0) {
            EXPECT_EQ(rec.plays[i].channel, expected[i].channel);
        }
    }

    // One line for each cart that ended, in the order of their ends.
    std::vector<Play> ended;
    for (const Play &p : expected)
        if (p.end != 0 && p.end <= until)
            ended.push_back(p);
    std::stable_sort(ended.begin(), ended.end(), [](const Play &a, const Play &b) {
        return a.end != b.end ? a.end < b.end : a.channel < b.channel;
    });
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(ended.size()));
    for (size_t i = 0; i < ended.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].contains(QStringLiteral("[CH%1]").arg(ended[i].channel)) &&
                    lines[i].contains("] " + slotName(ended[i].slot)))
            << lines[i].toStdString();
    }
    EXPECT_TRUE(r.messages.texts().isEmpty()) << r.messages.texts().join('\n').toStdString();
}

} // namespace

TEST(Sequence, EveryCartOnceARoundInPageOrderOnTime)
{
    const SequenceCase cases[] = {
        {"AUTO alone", false, false, 2000, 1500, false, {{1, 3000}, {2, 700}, {3, 2510}, {4, 1230}}},
        {"AUTO and FADE", false, true, 2000, 1500, false, {{1, 3000}, {2, 700}, {3, 2510}, {4, 1230}}},
        {"MIX: a cart shorter than the mix time between long ones",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 1000}, {3, 5030}, {4, 3000}}},
        {"MIX: short carts in a row",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 800}, {3, 610}, {4, 1500}, {5, 4270}}},
        {"MIX: short carts at the wrap, empty slots skipped",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 1000}, {2, 5000}, {5, 4000}, {24, 700}}},
        {"MIX: carts between one and two mix times",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 3000}, {2, 3520}, {3, 2110}, {4, 6000}}},
        {"MIX and FADE, fade shorter than the mix",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 800}, {3, 1800}, {4, 1500}, {5, 4270}}},
        {"MIX and FADE, fade longer than the mix",
         true,
         true,
         2000,
         3000,
         false,
         {{1, 5000}, {2, 800}, {3, 2800}, {4, 3100}, {5, 7270}}},
        {"a page of one cart", true, true, 2000, 1500, false, {{7, 2500}}},
        {"a page of one short cart", true, false, 2000, 1500, false, {{7, 900}}},
        {"stored lengths wrong or 0",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 5000, 1200}, {2, 1000, 0}, {3, 4000, 60000}, {4, 3000, 3000}}},
        {"stopblank halts at the empty slot",
         true,
         false,
         2000,
         1500,
         true,
         {{1, 5000}, {2, 3000}, {4, 3000}}},
    };
    for (const SequenceCase &c : cases) {
        for (int first = 1; first <= 2; ++first) {
            SCOPED_TRACE(std::string(c.name) + (first == 1 ? ", from channel 1" : ", from channel 2"));
            runCase(c, first);
        }
    }
}
