// The output panel fed by real console programs through the main window's runner.

#include "ConsoleLog.h"
#include "console/ConsoleRunner.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/OutputMemo.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class ConsolePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(share);
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    QString memo() const { return form->OutputMemo->toPlainText(); }
    bool waitForMemoEnd(const QString& End) {
        return QTest::qWaitFor([&] { return memo().endsWith(End); }, 20000);
    }

    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    TShare share;
    std::unique_ptr<TMainForm> form;
};
const QString killedLine = QStringLiteral("\n>>> Konsolenanwendung abgebrochen.\n");
} // namespace

TEST_F(ConsolePanelTest, RunShowsOutputLiveTakesTypedLinesAndStops) {
    form->ConsoleRunner()->RunConsoleApp("cat");
    EXPECT_TRUE(form->OutputPanel->isVisible());
    EXPECT_TRUE(form->OutputEdit->hasFocus());
    QTest::keyClicks(form->OutputEdit, "hallo Welt");
    QTest::keyClick(form->OutputEdit, Qt::Key_Return);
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
    EXPECT_FALSE(form->ConsoleRunner()->ProcessThread()->WaitFor(100));
    prompts.Answer(mrOk);
    EXPECT_TRUE(form->FormCloseQuery());
    ASSERT_TRUE(waitForMemoEnd(killedLine));
    EXPECT_FALSE(form->OutputEdit->isVisibleTo(form->OutputPanel));
}

TEST_F(ConsolePanelTest, LineBreakSplitBetweenTwoReadsIsOneBreak) {
    form->ConsoleRunner()->RunConsoleApp(R"(sh -c "printf 'a\r'; sleep 0.3; printf '\nb\r\n'")");
    ASSERT_TRUE(waitForMemoEnd("ExitCode 0.\n"));
    EXPECT_TRUE(memo().endsWith("\na\nb\n\n>>> Konsolenanwendung beendet mit ExitCode 0.\n"))
        << memo().toStdString();
}

TEST_F(ConsolePanelTest, WindowDestroyedWhileAProgramWritesStopsIt) {
    form->ConsoleRunner()->RunConsoleApp("sh -c 'echo $$; exec yes'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo().contains("y\ny\n"); }, 20000));
    const int program = memo().section('\n', 2, 2).toInt();
    ASSERT_GT(program, 1);
    form.reset();
    EXPECT_EQ(LiveProcessesInGroup(program), 0);
}
