// The console runner with real programs: deliveries, exit codes, input, stopping, one run at a time.

#include "ConsoleLog.h"
#include "console/ConsoleRunner.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QString oneAtATime =
    QStringLiteral("Konsolenanwendung läuft noch. Nur eine Konsolenanwendung zur Zeit unterstützt.\r\n\r\n"
                   "Konsolenanwendung abbrechen um neue zu starten?");

class ConsoleRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { log.Follow(runner); }

    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    TConsoleLog log;
    TConsoleRunner runner;
};
} // namespace

TEST_F(ConsoleRunnerTest, SilentProgramGivesEchoAndFinalMessageOnly) {
    runner.RunConsoleApp("true");
    ASSERT_TRUE(log.WaitForFinals());
    ASSERT_EQ(log.Items.size(), 2);
    EXPECT_EQ(log.Items[0].Text, Echo("true"));
    EXPECT_TRUE(log.Items[0].Running);
    EXPECT_EQ(log.Items[1].Text, ExitMessage(0));
    EXPECT_FALSE(log.Items[1].Running);
    for (const auto& item : log.Items)
        EXPECT_EQ(item.Sender, runner.ProcessThread());
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

TEST_F(ConsoleRunnerTest, ExitCodesAsShellsReportThem) {
    const struct {
        const char* Command;
        int Code;
    } cases[] = {
        {"sh -c 'exit 3'", 3},
        {"sh -c 'exit 255'", 255},
        {"sh -c 'kill -TERM $$'", 128 + SIGTERM},
    };
    int runs = 0;
    for (const auto& c : cases) {
        runner.RunConsoleApp(c.Command);
        ASSERT_TRUE(log.WaitForFinals(++runs)) << c.Command;
        EXPECT_EQ(log.Items.last().Text, ExitMessage(c.Code)) << c.Command;
    }
    // Stopping a program that has already ended changes nothing.
    runner.KillConsoleApp();
    EXPECT_FALSE(runner.ProcessThread()->Killed());
    // Each run started without the one-at-a-time question.
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

TEST_F(ConsoleRunnerTest, LongOutputArrivesInChunksOfAtMost4000Bytes) {
    runner.RunConsoleApp("seq 1 30000");
    ASSERT_TRUE(log.WaitForFinals());
    QString expected;
    for (int i = 1; i <= 30000; ++i)
        expected += QString::number(i) + QLatin1Char('\n');
    EXPECT_EQ(log.Output(), expected);
    const int chunks = int(log.Items.size()) - 2;
    EXPECT_GE(chunks, (expected.size() + 3999) / 4000);
    for (int i = 1; i <= chunks; ++i) {
        EXPECT_LE(log.Items[i].Text.size(), 4000);
        EXPECT_TRUE(log.Items[i].Running);
    }
    EXPECT_EQ(log.Items.last().Text, ExitMessage(0));
}

TEST_F(ConsoleRunnerTest, SplitCharactersArriveWhole) {
    // "ä" is C3 A4: its two bytes come in two reads.
    runner.RunConsoleApp(R"(sh -c "printf 'x\303'; sleep 0.3; printf '\244y'")");
    ASSERT_TRUE(log.WaitForFinals());
    EXPECT_EQ(log.Output(), QStringLiteral("xäy"));
    EXPECT_FALSE(log.All().contains(QChar::ReplacementCharacter));
    // A character cut off by the end of the output is marked, not dropped silently.
    runner.RunConsoleApp(R"(printf 'z\303')");
    ASSERT_TRUE(log.WaitForFinals(2));
    EXPECT_TRUE(log.Items.last().Text.startsWith(QStringLiteral("\uFFFD\r\n>>> ")));
}

TEST_F(ConsoleRunnerTest, InputLinesReachTheProgram) {
    runner.RunConsoleApp("cat");
    runner.SendConsoleInput("hallo\r\n");
    ASSERT_TRUE(log.WaitForText("hallo\n"));
    EXPECT_FALSE(log.All().contains("hallo\r"));
    // A line far larger than the pipe holds: the user interface does not wait for the program, and
    // everything arrives in order.
    const QString big = QString(300000, QLatin1Char('b')) + QStringLiteral("ende");
    runner.SendConsoleInput(big + "\r\n");
    ASSERT_TRUE(log.WaitForText("ende\n"));
    EXPECT_TRUE(log.All().contains("hallo\n" + big + "\n"));
    runner.KillConsoleApp();
    ASSERT_TRUE(log.WaitForFinals());

    // A program that closed its input: the line is dropped, the editor is not hurt by the broken pipe.
    runner.RunConsoleApp("sh -c 'exec 0<&-; echo zu; sleep 100'");
    ASSERT_TRUE(log.WaitForText("zu\n"));
    runner.SendConsoleInput("verloren\r\n");
    runner.SendConsoleInput("auch verloren\r\n");
    runner.KillConsoleApp();
    ASSERT_TRUE(log.WaitForFinals(2));
    EXPECT_EQ(log.Items.last().Text, KilledMessage());

    // Lines end in LF for the program; non-ASCII text goes as UTF-8.
    runner.RunConsoleApp(R"(sh -c 'read x; printf "[%s]" "$x"')");
    runner.SendConsoleInput("Grüße\r\n");
    ASSERT_TRUE(log.WaitForFinals(3));
    EXPECT_TRUE(
        log.All().endsWith(Echo("sh -c 'read x; printf \"[%s]\" \"$x\"'") + "[Grüße]" + ExitMessage(0)));
}

TEST_F(ConsoleRunnerTest, KillEndsTheProgramAndWhatItStarted) {
    runner.RunConsoleApp("sleep 100");
    runner.KillConsoleApp();
    ASSERT_TRUE(log.WaitForFinals());
    EXPECT_EQ(log.Texts(), QStringList({Echo("sleep 100"), KilledMessage()}));

    // The shell waits for its sleep, which holds the output open: both end at once.
    runner.RunConsoleApp("sh -c 'echo $$; sleep 100; echo x'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Items.size() >= 4; }, 20000));
    const int shell = log.Items[3].Text.trimmed().toInt();
    ASSERT_GT(shell, 1);
    runner.KillConsoleApp();
    ASSERT_TRUE(log.WaitForFinals(2));
    EXPECT_EQ(log.Items.last().Text, KilledMessage());
    EXPECT_FALSE(log.Items.last().Running);
    EXPECT_FALSE(log.All().contains("x\n"));
    EXPECT_EQ(LiveProcessesInGroup(shell), 0);
}

TEST_F(ConsoleRunnerTest, SecondRunAsksNoKeepsFirstYesReplacesIt) {
    runner.RunConsoleApp("sleep 100");
    TProcessThread* first = runner.ProcessThread();
    prompts.Answer(mrNo);
    runner.RunConsoleApp("echo zwei");
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text, oneAtATime);
    EXPECT_EQ(prompts.Asked[0].Type, mtConfirmation);
    EXPECT_EQ(prompts.Asked[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(runner.ProcessThread(), first);
    EXPECT_FALSE(first->Ended());
    EXPECT_EQ(log.Texts(), QStringList({Echo("sleep 100")}));

    prompts.Answer(mrYes);
    runner.RunConsoleApp("echo zwei");
    ASSERT_TRUE(log.WaitForFinals(2));
    EXPECT_EQ(log.Texts(),
              QStringList({Echo("sleep 100"), KilledMessage(), Echo("echo zwei"), "zwei\n", ExitMessage(0)}));
    EXPECT_EQ(prompts.Asked.size(), 2);
}

TEST_F(ConsoleRunnerTest, ProgramThatCannotStartDeliversNothing) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath("kein Programm");
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("echo nie\n");
    file.close();
    const struct {
        QString Command;
        QString Reason;
    } cases[] = {
        {"vellumix-gibt-es-nicht --x", "Das Programm wurde nicht gefunden."},
        {"'" + notExecutable + "'", "Das Programm darf nicht ausgeführt werden."},
        {"   ", "Es wurde kein Programm angegeben."},
    };
    for (const auto& c : cases) {
        runner.RunConsoleApp(c.Command);
        EXPECT_TRUE(log.Items.isEmpty()) << c.Command.toStdString();
        ASSERT_FALSE(prompts.Asked.isEmpty());
        EXPECT_EQ(prompts.Asked.last().Type, mtError);
        EXPECT_TRUE(prompts.Asked.last().Text.endsWith(c.Reason)) << prompts.Asked.last().Text.toStdString();
    }
    // The failed runner counts as ended: the next run starts without the question.
    const qsizetype asked = prompts.Asked.size();
    runner.RunConsoleApp("true");
    ASSERT_TRUE(log.WaitForFinals());
    EXPECT_EQ(prompts.Asked.size(), asked);
}

TEST_F(ConsoleRunnerTest, BatchToolRunsTheBatchFileAndEchoesOnlyTheCommand) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("mein 'Batch'"));
    const QString batch = dir.filePath("mein 'Batch'/Vellumix.sh");
    QFile file(batch);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // not executable: it is run by the shell
    file.write("printf '<%s>' \"$@\"\nexit 4\n");
    file.close();
    runner.SetBatchFile(batch);
    runner.RunConsoleBatchTool("build 'zwei Worte'");
    ASSERT_TRUE(log.WaitForFinals());
    EXPECT_EQ(log.Texts(), QStringList({Echo("build 'zwei Worte'"), "<build><zwei Worte>", ExitMessage(4)}));
}

TEST_F(ConsoleRunnerTest, WithoutHandlerNothingIsShownButTheProgramCanBeStopped) {
    QObject::disconnect(&runner, &TConsoleRunner::OnOutputUpdate, nullptr, nullptr);
    runner.RunConsoleApp("sh -c 'echo still; sleep 100'");
    TProcessThread* thread = runner.ProcessThread();
    ASSERT_TRUE(thread->Started());
    EXPECT_FALSE(thread->WaitFor(200));
    runner.KillConsoleApp();
    EXPECT_TRUE(thread->WaitFor(20000));
    EXPECT_TRUE(thread->Killed());
    EXPECT_TRUE(log.Items.isEmpty());
}

TEST_F(ConsoleRunnerTest, FreeingARunnerInTheMiddleOfItsOutputServesItAndEnds) {
    // `yes` never stops writing: the reader always waits on a delivery when the runner goes.
    {
        TConsoleRunner busy;
        log.Follow(busy);
        busy.RunConsoleApp("yes");
        ASSERT_TRUE(log.WaitForText("y\ny\n"));
    }
    // Chunks served after the runner was told to stop already report the end (Running false).
    EXPECT_EQ(log.Texts().count(KilledMessage()), 1);
    EXPECT_EQ(log.Items.last().Text, KilledMessage());
    EXPECT_FALSE(log.Items.last().Running);
}

TEST_F(ConsoleRunnerTest, LeftoverProgramOutsideTheGroupDoesNotHoldUpTheNextRun) {
    // The background sleep leaves the process group and keeps the output pipe open.
    runner.RunConsoleApp("sh -c 'setsid sleep 60 & echo $!; sleep 100'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Items.size() >= 2; }, 20000));
    const int leftover = log.Items[1].Text.trimmed().toInt();
    ASSERT_GT(leftover, 1);
    prompts.Answer(mrYes);
    runner.RunConsoleApp("echo weiter");
    ASSERT_TRUE(log.WaitForFinals(2));
    EXPECT_TRUE(log.All().endsWith(KilledMessage() + Echo("echo weiter") + "weiter\n" + ExitMessage(0)));
    ::kill(leftover, SIGKILL);
}
