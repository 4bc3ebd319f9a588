#pragma once
// The cart click guard: a click is accepted only when at least 200 ms have passed since the
// last accepted one (a click on an empty cart counts as accepted).
#include <QtGlobal>

namespace platform
{
class Clock;
}

namespace playout
{

class ClickGuard
{
public:
    static constexpr qint64 kWindowMs = 200;
    explicit ClickGuard(const platform::Clock &clock) : clock_(clock) {}

    // True when the click may act; it then arms the guard.
    bool accept();

private:
    const platform::Clock &clock_;
    bool armed_ = false;
    qint64 last_ = 0;
};

} // namespace playout
