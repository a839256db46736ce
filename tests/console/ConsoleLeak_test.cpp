// Many runs in a row leave no descriptors, threads or child processes behind.

#include "ConsoleLog.h"
#include "console/ConsoleRunner.h"
#include "ui/Prompts.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/wait.h>

namespace {
int entries(const QString& Folder) {
    return int(QDir(Folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
int openDescriptors() {
    return entries(QStringLiteral("/proc/self/fd"));
}
int threads() {
    return entries(QStringLiteral("/proc/self/task"));
}
bool hasChildren() {
    siginfo_t info{};
    return !(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD);
}

// Runs Count programs through one runner, in turn: one that ends by itself, one that reads input and
// is stopped, one that is still running when the next run replaces it, one that cannot start.
void runMany(int Count, TScriptedPrompts& Prompts, int* DescriptorsMidway = nullptr) {
    TConsoleLog log;
    TConsoleRunner runner;
    log.Follow(runner);
    int finals = 0;
    for (int i = 0; i < Count; ++i) {
        switch (i % 4) {
        case 0:
            runner.RunConsoleApp("echo x");
            ASSERT_TRUE(log.WaitForFinals(++finals));
            break;
        case 1:
            runner.RunConsoleApp("cat");
            runner.SendConsoleInput(QStringLiteral("zeile %1\r\n").arg(i));
            ASSERT_TRUE(log.WaitForText(QStringLiteral("zeile %1\n").arg(i)));
            runner.KillConsoleApp();
            ASSERT_TRUE(log.WaitForFinals(++finals));
            break;
        case 2:
            runner.RunConsoleApp("sleep 100");
            Prompts.Answer(mrYes); // the next run replaces it
            ++finals;
            break;
        case 3:
            runner.RunConsoleApp("vellumix-gibt-es-nicht");
            break;
        }
        if (DescriptorsMidway && i == 19) *DescriptorsMidway = openDescriptors();
    }
    EXPECT_EQ(log.Finals(), finals);
    if (DescriptorsMidway) {
        EXPECT_EQ(openDescriptors(), *DescriptorsMidway);
    }
}
} // namespace

TEST(ConsoleLeaks, TwoHundredRunsLeaveDescriptorsThreadsAndChildrenAsTheyWere) {
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    runMany(4, prompts); // whatever Qt sets up once on first use
    ASSERT_FALSE(hasChildren());
    const int descriptorsBefore = openDescriptors();
    const int threadsBefore = threads();

    int descriptorsMidway = 0;
    runMany(200, prompts, &descriptorsMidway);

    const int descriptorsAfter = openDescriptors();
    const int threadsAfter = threads();
    std::cout << "200 Läufe: Deskriptoren " << descriptorsBefore << " -> " << descriptorsAfter << ", Threads "
              << threadsBefore << " -> " << threadsAfter << std::endl;
    EXPECT_EQ(descriptorsAfter, descriptorsBefore);
    EXPECT_EQ(threadsAfter, threadsBefore);
    EXPECT_FALSE(hasChildren()); // every child was reaped
    // Every replacement was confirmed; the boxes left unanswered are the start errors (OK).
    EXPECT_TRUE(prompts.Answers.empty());
    EXPECT_EQ(prompts.Unanswered, prompts.Messages().filter("nicht gestartet").size());
}
