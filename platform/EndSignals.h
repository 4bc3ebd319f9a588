#pragma once
// SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, kill, Ctrl+C) end the program the way Exit
// does, without its question: the handler only writes to a pipe, and requested() is emitted on
// the GUI thread, where the normal shutdown can run. The first signal puts the default actions
// back, so a second one ends the program at once should the orderly end hang.
#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace platform
{

class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject *parent = nullptr);
    // Puts back the actions that were there before.
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    // False when the pipe or a handler could not be had; the signals then act as before.
    bool installed() const { return installed_; }

signals:
    // The signal's number; emitted once.
    void requested(int signo);

private:
    void readPipe();

    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    bool installed_ = false;
    struct sigaction previous_[3]{};
};

} // namespace platform
