#pragma once
// What the playout benchmarks share: a message sink that prints to stderr, percentiles, and the
// channel engine on the real sound engine with fake strips and a fake page deck.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/System.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/PlayLogWriter.h"
#include "support/ChannelFakes.h"

namespace enginebench
{

class StderrMessages : public platform::MessageService
{
public:
    platform::MsgResult show(const QString &text, const QString &, platform::MsgIcon,
                             platform::MsgButtons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return platform::MsgResult::Ok;
    }
};

// The value at fraction p of sorted values.
inline double pct(const std::vector<double> &sorted, double p)
{
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5))];
}

// The engine on the real sound engine, FADE and the log off; the click guard on a manual clock
// that the benchmark moves past the guard before each click. Carts go into `deck`.
struct EngineRig {
    EngineRig()
    {
        g.dev_canal1 = g.dev_canal2 = 1;
        g.cfg_fade = false;
        g.rec_log = false;
    }
    // Made once the settings are as the benchmark wants them.
    playout::ChannelEngine &engine(audio::System &audio)
    {
        if (!engine_)
            engine_ = std::make_unique<playout::ChannelEngine>(g, g, audio, deck, s1, s2, log, guardClock,
                                                               messages);
        return *engine_;
    }

    StderrMessages messages;
    Pgglobal g;
    platform::ManualClock guardClock;
    playout::PlayLogWriter log{guardClock, messages};
    chtest::FakeStrip s1, s2;
    chtest::FakeDeck deck;

private:
    std::unique_ptr<playout::ChannelEngine> engine_;
};

} // namespace enginebench
