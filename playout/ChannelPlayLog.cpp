// The channel engine's play-log lines.
#include "playout/ChannelEngine.h"

#include "platform/Clock.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogWriter.h"

namespace playout
{

QString ChannelEngine::finishLine(int k, const QString &title) const
{
    const Channel &c = ch(k);
    // A paused cart's sound stopped at the pause.
    return playlog::finish(c.inicio, c.pausedAt.isValid() ? c.pausedAt : clock_.now(), c.durationLabel, title,
                           c.local);
}

void ChannelEngine::closeLine(int k)
{
    Channel &c = ch(k);
    if (!c.lineOpen)
        return;
    const QString line = finishLine(k, c.title);
    c.lineOpen = false;
    c.pausedAt = {};
    c.inicio = c.openPiece; // a second play of the cart is a play of its own
    if (cfg_.rec_log)
        writeLog(line);
}

void ChannelEngine::logOnAir()
{
    for (int k = 1; k <= 2; ++k) {
        Channel &c = ch(k);
        if (cfg_.rec_log && c.lineOpen && (stream(k) != 0 || videoChannel() == k))
            writeLog(finishLine(k, c.title));
        c.everStarted = c.lineOpen = false;
    }
    if (picture_) {
        OnScreen &p = *picture_;
        if (cfg_.rec_log && p.aired)
            writeLog(playlog::finish(p.inicio, clock_.now(), p.durationLabel, p.title, p.local));
        p.aired = false;
    }
}

void ChannelEngine::writeLog(const QString &line)
{
    log_.grava_log(cfg_.pasta_logs, line);
}

} // namespace playout
