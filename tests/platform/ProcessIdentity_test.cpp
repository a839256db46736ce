#include "platform/ProcessIdentity.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A child that ends at once; reaped by the caller (or left a zombie).
pid_t endedChild() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    return pid;
}
} // namespace

TEST(ProcessIdentity, ThisRunIsRunningAndOthersRunsAreNot) {
    const TProcessIdentity& self = ThisProcess();
    EXPECT_EQ(self.Pid, qint64(getpid()));
    EXPECT_GT(self.StartTicks, 0u);
    EXPECT_FALSE(self.Host.isEmpty());
    EXPECT_EQ(StateOf(self), TProcessState::Running);

    // The same process id with another start time is an earlier run whose id came back.
    TProcessIdentity earlier = self;
    earlier.StartTicks -= 1;
    EXPECT_EQ(StateOf(earlier), TProcessState::Gone);
    // A run before the machine was restarted.
    TProcessIdentity beforeRestart = self;
    beforeRestart.BootId = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(StateOf(beforeRestart), TProcessState::Gone);
    // Another machine's process cannot be told from here.
    TProcessIdentity elsewhere = self;
    elsewhere.Host += QStringLiteral("-anderswo");
    EXPECT_EQ(StateOf(elsewhere), TProcessState::Unknown);
}

TEST(ProcessIdentity, AProcessThatEndedIsGoneAlsoWhileItIsAZombie) {
    const pid_t zombie = endedChild();
    ASSERT_GT(zombie, 0);
    // Wait until it has ended without reaping it: its state becomes "Z".
    TProcessIdentity seen;
    seen.Host = ThisProcess().Host;
    seen.BootId = ThisProcess().BootId;
    seen.Pid = zombie;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        siginfo_t info{};
        ended = waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == zombie;
        if (!ended) usleep(10000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(ProcessOf(zombie).Pid, 0) << "a zombie has no run any more";
    EXPECT_EQ(StateOf(seen), TProcessState::Gone);
    ASSERT_EQ(waitpid(zombie, nullptr, 0), zombie);
    EXPECT_EQ(StateOf(seen), TProcessState::Gone);
}
