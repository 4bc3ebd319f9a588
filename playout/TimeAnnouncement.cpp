/*
 * Plays the spoken time as one or two files in turn on the engine's announcement slot, with two
 * polling timers that watch for each file's end. bt_clockClick fixes both file names, opens the
 * hour file under fimplay_HC1_ and starts Timer_HC1. When that flag reports the end,
 * Timer_HC1Timer frees the stream and starts the minute file under fimplay_HC2_ and Timer_HC2,
 * whose end calls resume. Most failure paths also end in resume, so AUTO goes on.
 */
#include "TimeAnnouncement.h"

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "playout/ChannelEngine.h"
#include "playout/StudioClock.h"

namespace playout
{

namespace
{
constexpr int kTimeSlot = 6; // AudioOpen's slot of stream_hc
}

TimeAnnouncement::TimeAnnouncement(ChannelEngine &engine, QObject *parent) : QObject(parent), e_(engine)
{
    Timer_HC1_.onTick([this] { Timer_HC1Timer(); });
    Timer_HC2_.onTick([this] { Timer_HC2Timer(); });
}

TimeAnnouncement::~TimeAnnouncement()
{
    stop();
}

void TimeAnnouncement::stop()
{
    enable(1, false);
    enable(2, false);
    freeStream();
}

void TimeAnnouncement::setRealTimers(bool on)
{
    Timer_HC1_.setRealTime(on);
    Timer_HC2_.setRealTime(on);
}

// n equal to 2 picks Timer_HC2, and any other n picks Timer_HC1.
void TimeAnnouncement::enable(int n, bool on)
{
    (n == 2 ? Timer_HC2_ : Timer_HC1_).enable(on);
}

bool TimeAnnouncement::running() const
{
    // An open stream or either monitor counts as running, so a click that falls between the hour
    // file and the minute file is still refused.
    return e_.announcementStream() != 0 || Timer_HC1_.on() || Timer_HC2_.on();
}

void TimeAnnouncement::freeStream()
{
    // Both watched handles are cleared first, so neither flag still names the stream the engine is
    // about to free.
    fimplay_HC1_->watched.store(0);
    fimplay_HC2_->watched.store(0);
    e_.freeAnnouncement();
}

bool TimeAnnouncement::startFile(const QString &name, const std::shared_ptr<EndFlag> &flag)
{
    const PgSettings &g = e_.settings();
    const QString path = findTimeFile(g.pasta_time, name);
    if (path.isEmpty())
        return false;
    const HSTREAM s = e_.AudioOpen(kTimeSlot, path, g.dev_canal1, false);
    if (s == 0)
        return false;
    // The flag is reset and pointed at the new stream before play starts, so an end left over from
    // the previous file is not taken for this one's.
    flag->fimplay.store(false);
    flag->watched.store(s);
    // When the engine will not play the file, the stream just opened is freed here, so nothing
    // stays open when startFile returns false.
    if (!e_.playAnnouncement(flag)) {
        freeStream();
        return false;
    }
    return true;
}

void TimeAnnouncement::resume()
{
    e_.timeAnnounced();
}

void TimeAnnouncement::bt_clockClick()
{
    const PgSettings &g = e_.settings();
    if (g.pasta_time.isEmpty()) {
        e_.messages().message(QStringLiteral("Please configure folder to times"));
        return;
    }
    if (running())
        return;
    // Both names now: a minute that turns while the hour file plays must not be told.
    const AnnouncementFiles files = announcementFiles(e_.clock().now().time(), g.cfg_clock_fmt);
    minuteFile_ = files.minute;
    if (startFile(files.hour, fimplay_HC1_))
        enable(1, true);
    else
        resume(); // a missing file must not stop AUTO in silence
}

void TimeAnnouncement::Timer_HC1Timer()
{
    enable(1, false);
    // Each tick turns its timer off and turns it back on only while the file has not ended, so the
    // monitor stops by itself at the end.
    if (!fimplay_HC1_->fimplay.load()) {
        enable(1, true);
        return;
    }
    fimplay_HC1_->fimplay.store(false);
    // With no announcement stream left, the sequence stops here without playing the minute file.
    if (e_.announcementStream() == 0)
        return;
    freeStream();
    // A full hour has no minute file, so the end of the hour file is the end of the announcement.
    if (minuteFile_.isEmpty()) {
        resume();
        return;
    }
    if (startFile(minuteFile_, fimplay_HC2_))
        enable(2, true);
    else
        resume();
}

void TimeAnnouncement::Timer_HC2Timer()
{
    enable(2, false);
    if (!fimplay_HC2_->fimplay.load()) {
        enable(2, true);
        return;
    }
    freeStream();
    fimplay_HC2_->fimplay.store(false);
    resume();
}

} // namespace playout
