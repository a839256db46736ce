#include "console/ConsoleRunner.h"

#include "console/CommandLine.h"

#include "ui/Prompts.h"
#include <QMetaMethod>

namespace {
// How long a stopped program gets to end before its runner is freed.
constexpr int killGraceMilliseconds = 500;
} // namespace

TConsoleRunner::TConsoleRunner(const QString& BatchFile) : FBatchFile(BatchFile) {}

TConsoleRunner::~TConsoleRunner() = default;

void TConsoleRunner::RunConsole(const QString& CommandLine, const QString& EchoText) {
    if (FProcessThread && FProcessThread->Ended()) FProcessThread.reset();
    if (FProcessThread) {
        const int answer = Prompts().MessageDlg(
            QStringLiteral(
                "Konsolenanwendung läuft noch. Nur eine Konsolenanwendung zur Zeit unterstützt.\r\n\r\n"
                "Konsolenanwendung abbrechen um neue zu starten?"),
            mtConfirmation, mbYesNo);
        if (answer != mrYes) return;
        // Should the program have ended while the question was open, Kill changes nothing.
        KillConsoleApp();
        FProcessThread->WaitFor(killGraceMilliseconds);
        FProcessThread.reset();
    }
    // The runner belongs to this object, so what it is given never outlives it.
    TOutputUpdateEvent deliver;
    if (isSignalConnected(QMetaMethod::fromSignal(&TConsoleRunner::OnOutputUpdate)))
        deliver = [this](void* Sender, const QString& Text, bool Running) {
            emit OnOutputUpdate(Sender, Text, Running);
        };
    FProcessThread =
        std::make_unique<TProcessThread>(CommandLine, EchoText.isEmpty() ? CommandLine : EchoText, deliver);
    if (!FProcessThread->Started())
        Prompts().MessageDlg(
            QStringLiteral("Die Konsolenanwendung konnte nicht gestartet werden.\r\n\r\n%1\r\n\r\n%2")
                .arg(CommandLine, FProcessThread->StartError()),
            mtError, mbOK);
}

void TConsoleRunner::KillConsoleApp() {
    if (FProcessThread) FProcessThread->Kill();
}

void TConsoleRunner::SendConsoleInput(const QString& Text) {
    if (!FProcessThread) return;
    // The panel ends each line with CR LF; programs here read lines that end in LF alone, and a CR
    // left in front of it would become part of what they read.
    QString text = Text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    FProcessThread->WriteInput(text.toLocal8Bit());
}

void TConsoleRunner::RunConsoleApp(const QString& Command) {
    RunConsole(Command, QString());
}

void TConsoleRunner::RunConsoleBatchTool(const QString& Command) {
    RunConsole(BatchToolCommandLine(FBatchFile, Command), Command);
}

QString TConsoleRunner::BatchToolCommandLine(const QString& BatchFile, const QString& Command) {
    const QString script = QLatin1String("/bin/sh ") + ShellQuote(BatchFile) + QLatin1Char(' ') + Command;
    return QLatin1String("/bin/sh -c ") + ShellQuote(script);
}
