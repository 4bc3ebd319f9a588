#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

#include "platform/EndSignals.h"

using platform::EndSignals;

namespace
{

bool handledByDefault(int signo)
{
    struct sigaction now {
    };
    ::sigaction(signo, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

} // namespace

TEST(EndSignals, EachEndSignalIsToldOnceOnTheEventLoopAndTheNextOneTakesTheDefaultWay)
{
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        EndSignals end;
        ASSERT_TRUE(end.installed());
        QSignalSpy spy(&end, &EndSignals::requested);
        EXPECT_FALSE(handledByDefault(SIGTERM));
        ASSERT_EQ(::raise(signo), 0); // still alive: the handler only noted it
        EXPECT_EQ(spy.count(), 0);    // told on the event loop, not inside the handler
        ASSERT_TRUE(spy.wait(5000));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), signo);
        // A second signal would end the process at once.
        for (const int s : {SIGTERM, SIGINT, SIGHUP})
            EXPECT_TRUE(handledByDefault(s)) << s;
    }
    // Gone, the guard leaves the actions it found.
    EXPECT_TRUE(handledByDefault(SIGTERM));
}
