#pragma once
// The channel rig with the time announcement wired as the program wires it, a time folder, and
// the announcement's monitors ticked with the channels' every 50 ms.
#include <QDir>
#include <functional>

#include "playout/TimeAnnouncement.h"
#include "support/ChannelFakes.h"

namespace chtest
{

struct AnnouncementRig : Rig {
    TimeAnnouncement ta{*e};
    QString timeDir;
    std::int64_t now = 0;              // milliseconds stepped so far
    std::function<void()> beforeTicks; // the window side of a step, before the monitors look
    std::function<void()> afterStep;   // sees every step (the sequence tests record starts)

    explicit AnnouncementRig(bool opensOnAdvance = false) : Rig(opensOnAdvance)
    {
        timeDir = dir.slashed() + "time/";
        QDir().mkpath(timeDir);
        g.pasta_time = timeDir;
        e->hooks.timeAnnouncement = [this] { ta.bt_clockClick(); };
    }
    void go(std::int64_t ms)
    {
        for (std::int64_t t = 0; t < ms; t += 50) {
            audio->advance(50);
            clock.advance(50);
            now += 50;
            if (beforeTicks)
                beforeTicks();
            for (int k = 1; k <= 2; ++k)
                if (e->timerOn(k))
                    e->tick(k);
            if (e->screenWatchOn())
                e->watchScreen();
            if (ta.timerOn(1))
                ta.Timer_HC1Timer();
            if (ta.timerOn(2))
                ta.Timer_HC2Timer();
            if (afterStep)
                afterStep();
        }
    }
};

} // namespace chtest
