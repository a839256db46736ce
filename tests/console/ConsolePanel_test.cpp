// The output panel fed by real console programs through the main window's runner.

#include "ConsoleLog.h"
#include "console/CommandLine.h"
#include "console/ConsoleRunner.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/OutputView.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class ConsolePanelTest : public ::testing::Test {
protected:
    // Each test gets a freshly shown main window built on share.
    void SetUp() override {
        form = std::make_unique<TMainForm>(share);
        form->show();
        // The window is made active and events are processed so the focus checks in the tests have
        // an active window to look at.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    QString memo() const { return form->OutputMemo->toPlainText(); }
    // Matching the end, not any part, makes sure the expected text is the last thing the panel
    // shows.
    bool waitForMemoEnd(const QString& End) {
        return QTest::qWaitFor([&] { return memo().endsWith(End); }, 20000);
    }

    TScriptedPrompts prompts;
    // Members are built in declaration order and destroyed in reverse, so the scripted prompts are
    // in place before the window exists and stay until after it is destroyed.
    TScopedPrompts scope{prompts};
    TShare share;
    std::unique_ptr<TMainForm> form;
};
// The panel shows the runner's CR LF breaks as plain LF.
const QString killedLine = QStringLiteral("\n>>> Konsolenanwendung abgebrochen.\n");
} // namespace

TEST_F(ConsolePanelTest, RunShowsOutputLiveTakesTypedLinesAndStops) {
    form->ConsoleRunner()->RunConsoleApp("cat");
    EXPECT_TRUE(form->OutputPanel->isVisible());
    EXPECT_TRUE(form->OutputEdit->hasFocus());
    QTest::keyClicks(form->OutputEdit, "hallo Welt");
    QTest::keyClick(form->OutputEdit, Qt::Key_Return);
    // The typed line comes back through cat after the echoed command, which shows the input
    // reached the program.
    ASSERT_TRUE(waitForMemoEnd("\n>>> cat\nhallo Welt\n"));
    EXPECT_TRUE(form->OutputEdit->isVisible());

    form->MenuItem("KillOutputMenu")->trigger();
    ASSERT_TRUE(waitForMemoEnd(killedLine));
    EXPECT_FALSE(form->OutputEdit->isVisible());
    EXPECT_TRUE(form->SynEdit->hasFocus());
}

TEST_F(ConsolePanelTest, CloseQueryStopsTheRunningProgramOnOk) {
    form->ConsoleRunner()->RunConsoleApp("sleep 100");
    prompts.Answer(mrCancel);
    EXPECT_FALSE(form->FormCloseQuery());
    // After Cancel the window stays open and the run goes on: WaitFor(100) returning false means
    // the thread has not ended.
    EXPECT_FALSE(form->ConsoleRunner()->ProcessThread()->WaitFor(100));
    prompts.Answer(mrOk);
    EXPECT_TRUE(form->FormCloseQuery());
    ASSERT_TRUE(waitForMemoEnd(killedLine));
    // Checked relative to the panel, so the result does not depend on whether the panel itself is
    // still shown.
    EXPECT_FALSE(form->OutputEdit->isVisibleTo(form->OutputPanel));
}

TEST_F(ConsolePanelTest, LineBreakSplitBetweenTwoReadsIsOneBreak) {
    // The CR ends the first read and the LF begins the second; the expected text below shows the
    // pair gives one break, not two.
    form->ConsoleRunner()->RunConsoleApp(R"(sh -c "printf 'a\r'; sleep 0.3; printf '\nb\r\n'")");
    ASSERT_TRUE(waitForMemoEnd("ExitCode 0.\n"));
    EXPECT_TRUE(memo().endsWith("\na\nb\n\n>>> Konsolenanwendung beendet mit ExitCode 0.\n"))
        << memo().toStdString();
}

TEST_F(ConsolePanelTest, WindowDestroyedWhileAProgramWritesStopsIt) {
    form->ConsoleRunner()->RunConsoleApp("sh -c 'echo $$; exec yes'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo().contains("y\ny\n"); }, 20000));
    // The memo starts with an empty line and the echoed command, so section 2 holds the pid the
    // shell printed before it exec'd yes; that pid is then used as the process group.
    const int program = memo().section('\n', 2, 2).toInt();
    ASSERT_GT(program, 1);
    form.reset();
    // Right after the window is gone, no live process of that group may remain.
    EXPECT_EQ(LiveProcessesInGroup(program), 0);
}

TEST_F(ConsolePanelTest, StopDuringAFloodEndsTheRunAtOnceAlsoWithAWriterOutsideTheGroup) {
    // The program floods the panel; a writer it started has left the process group and floods the same
    // output. Its process id goes to a file, since its lines may come before any other.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The outer shell prints its pid, starts a writer under setsid that stores its own pid in the
    // file, then execs yes itself.
    form->ConsoleRunner()->RunConsoleApp(
        QStringLiteral("sh -c 'echo $$; setsid sh -c \"echo \\$\\$ > %1; exec yes übrig\" & exec yes Zeile'")
            .arg(ShellQuote(pidFile)));
    // More than 10000 lines makes sure the stop comes in the middle of the flood.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OutputMemo->LineCount() > 10000; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 20000));
    const int program = form->OutputMemo->text(2).toInt();
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int leftover = file.readAll().trimmed().toInt();
    ASSERT_GT(program, 1);
    ASSERT_GT(leftover, 1);

    form->MenuItem("KillOutputMenu")->trigger();
    // The run ends without waiting for the writer outside the group.
    ASSERT_TRUE(waitForMemoEnd(killedLine));
    EXPECT_FALSE(form->OutputEdit->isVisible());
    EXPECT_EQ(LiveProcessesInGroup(program), 0);
    // The output is closed behind it, so that writer ends too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LiveProcessesInGroup(leftover) == 0; }, 20000));
}
