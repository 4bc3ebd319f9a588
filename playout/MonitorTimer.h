#pragma once
// A monitor that ticks at a fixed interval. Whether it is on is kept apart from the QTimer: the
// program runs the real timer, while tests leave it off and tick by hand on the manual clock, so
// the rules see the same "on" in both.
#include <QTimer>
#include <functional>

namespace playout
{

class MonitorTimer
{
public:
    explicit MonitorTimer(int intervalMs);
    MonitorTimer(const MonitorTimer &) = delete;
    MonitorTimer &operator=(const MonitorTimer &) = delete;

    // What each tick of the real timer calls; set once, by the owner.
    void onTick(std::function<void()> tick);
    void enable(bool on);
    bool on() const { return on_; }
    // With real time the QTimer runs while the monitor is on; without, nothing ticks by itself.
    void setRealTime(bool real);

private:
    QTimer timer_;
    bool on_ = false;
    bool real_ = false;
};

} // namespace playout
