#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but a global: the write end of the pipe of the one
// EndSignals that is installed.
std::atomic<int> g_writeFd{-1};

extern "C" void onEndSignal(int signo)
{
    const int saved = errno;
    // A second signal takes the default way out.
    struct sigaction dfl {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &dfl, nullptr);
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(signo);
        (void)!::write(fd, &b, 1);
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    int expected = -1;
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (!g_writeFd.compare_exchange_strong(expected, fds_[1])) { // only one at a time
        ::close(fds_[0]);
        ::close(fds_[1]);
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    struct sigaction sa {
    };
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    installed_ = true;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        installed_ = ::sigaction(kSignals[i], &sa, &previous_[i]) == 0 && installed_;
}

EndSignals::~EndSignals()
{
    if (fds_[1] < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    g_writeFd.store(-1);
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void EndSignals::readPipe()
{
    unsigned char b = 0;
    ssize_t n;
    do {
        n = ::read(fds_[0], &b, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1)
        return;
    notifier_->setEnabled(false); // once: the default actions are back for any further signal
    emit requested(int(b));
}

} // namespace platform
