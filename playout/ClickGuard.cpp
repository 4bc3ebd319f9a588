/*
 * Accepts a click unless an accepted one came under kWindowMs earlier; the first always passes.
 */
#include "ClickGuard.h"

#include "platform/Clock.h"

namespace playout
{

bool ClickGuard::accept()
{
    const qint64 t = clock_.elapsedMs();
    if (armed_ && t - last_ < kWindowMs)
        return false;
    armed_ = true;
    last_ = t;
    return true;
}

} // namespace playout
