#pragma once
// The spoken time: the hour file and then the minute file from the time folder, played on
// channel 1's device beside whatever plays there, touching neither channel's display nor the
// play log. At its end (or when a file cannot be played) the channels are told, and AUTO goes on
// with the cart after the time cart.
#include <QObject>
#include <QString>
#include <memory>

#include "playout/Channel.h"
#include "playout/MonitorTimer.h"

namespace playout
{

class ChannelEngine;

class TimeAnnouncement : public QObject
{
    Q_OBJECT
public:
    explicit TimeAnnouncement(ChannelEngine &engine, QObject *parent = nullptr);
    ~TimeAnnouncement() override;

    // Runs the monitors on real 50 ms timers (the program); tests tick them by hand.
    void setRealTimers(bool on);

    // bt_clockClick: the Clock button, a clicked time cart and the sequence. Ignored while an
    // announcement runs: a second stream would be lost, and the first one's end cut it short.
    void bt_clockClick();
    void Timer_HC1Timer(); // hour file
    void Timer_HC2Timer(); // minute file
    bool timerOn(int n) const { return (n == 2 ? Timer_HC2_ : Timer_HC1_).on(); }
    bool running() const;
    // Shutdown: the monitors stop and the stream is freed.
    void stop();

private:
    // Opens and starts a file of the time folder on the engine's slot 6, watched by `flag`; false (nothing
    // left open) when the file is missing or cannot play.
    bool startFile(const QString &name, const std::shared_ptr<EndFlag> &flag);
    void freeStream();
    void enable(int n, bool on);
    // The end, told to the channels.
    void resume();

    ChannelEngine &e_;
    std::shared_ptr<EndFlag> fimplay_HC1_ = std::make_shared<EndFlag>();
    std::shared_ptr<EndFlag> fimplay_HC2_ = std::make_shared<EndFlag>();
    QString minuteFile_; // decided when the announcement starts; "" after a full hour
    MonitorTimer Timer_HC1_{50};
    MonitorTimer Timer_HC2_{50};
};

} // namespace playout
