/*
 * The QTimer runs only while the on flag and real time are both set; setRealTime re-applies the
 * stored flag through enable.
 */
#include "MonitorTimer.h"

namespace playout
{

MonitorTimer::MonitorTimer(int intervalMs)
{
    timer_.setInterval(intervalMs);
}

void MonitorTimer::onTick(std::function<void()> tick)
{
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

void MonitorTimer::enable(bool on)
{
    on_ = on;
    if (on_ && real_)
        timer_.start();
    else
        timer_.stop();
}

void MonitorTimer::setRealTime(bool real)
{
    real_ = real;
    enable(on_);
}

} // namespace playout
