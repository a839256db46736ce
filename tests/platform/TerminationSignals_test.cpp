#include "platform/TerminationSignals.h"
#include "support/VxTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(TerminationSignals, EachSignalReachesTheMainLoopInsteadOfEndingTheProgram) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        QList<int> requested;
        {
            TTerminationSignals handover;
            QObject::connect(&handover, &TTerminationSignals::Requested, [&](int S) { requested << S; });
            ASSERT_EQ(raise(sig), 0); // the program goes on
            const QDeadlineTimer deadline(10000);
            while (requested.isEmpty() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_EQ(requested, QList<int>{sig});
            // The main loop answered in time: the fallback that would end a stuck program is off.
            EXPECT_EQ(alarm(0), 0u);
        }
        // Without the object the default handling is back.
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}
