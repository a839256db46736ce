#include "scripting/ScriptRunner.h"

#include "document/PlainDocument.h"
#include "io/SafeWriter.h"
#include "io/TextCodec.h"
#include "io/TextFileReader.h"
#include "pascal/Engine.h"
#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"
#include "scripting/RegistrationCheck.h"
#include "scripting/ScriptCalls.h"
#include "scripting/uScriptManager.h"
#include "scripting/uScriptTools.h"
#include "ui/Prompts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {
enum TExitCode { exOk = 0, exCompile = 1, exRun = 2, exUsage = 3 };

void print(std::FILE* F, const QString& Text) {
    const QByteArray bytes = Text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), F);
    std::fflush(F);
}

const char usage[] = "Aufruf: vellumix-script [--check] [--verbose] [--timeout SEKUNDEN] [--input DATEI] "
                     "[--output DATEI] [--call PROZEDUR]... SCRIPT\n";

// A run that does not end after it was stopped (a routine of the program that waits) is ended this much
// later without it.
constexpr auto stopGrace = std::chrono::seconds(2);

// SIGINT and SIGTERM stop the script as the stop window does; the run then ends with "Skript
// abgebrochen." and the output file stays as it was. The handler only stores (async-signal-safe).
std::atomic<vx::pascal::Engine*> runningEngine{nullptr};
volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int Signal) {
    if (stopSignal) { // asked twice
        signal(Signal, SIG_DFL);
        raise(Signal);
    }
    stopSignal = Signal;
    if (vx::pascal::Engine* engine = runningEngine.load()) engine->Interrupt();
}

// While the script runs: the handlers of SIGINT and SIGTERM, and a watchdog that stops the run at its
// time limit and ends the program when a stopped run does not end.
class TRunGuard {
public:
    TRunGuard(vx::pascal::Engine& Engine, double TimeoutSeconds, std::FILE* Err)
        : FEngine(Engine), FErr(Err) {
        stopSignal = 0;
        runningEngine = &Engine;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (int s : {SIGINT, SIGTERM})
            sigaction(s, &action, &FOld[s == SIGINT ? 0 : 1]);
        const auto now = std::chrono::steady_clock::now();
        if (TimeoutSeconds > 0)
            FDeadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(TimeoutSeconds));
        FWatchdog = std::thread([this] { watch(); });
    }
    ~TRunGuard() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FWatchdog.join();
        runningEngine = nullptr;
        sigaction(SIGINT, &FOld[0], nullptr);
        sigaction(SIGTERM, &FOld[1], nullptr);
    }
    // A stop was asked for (time limit or signal): no further call may begin.
    bool Stopped() const { return FTimedOut || stopSignal; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(FMutex);
        std::optional<std::chrono::steady_clock::time_point> stoppedAt;
        while (!FDone) {
            FWake.wait_for(lock, std::chrono::milliseconds(20));
            if (FDone) break;
            const auto now = std::chrono::steady_clock::now();
            if (!stoppedAt && ((FDeadline && now >= *FDeadline) || stopSignal)) {
                FTimedOut = FDeadline && now >= *FDeadline;
                stoppedAt = now;
                FEngine.Interrupt();
            } else if (stoppedAt) {
                FEngine.Interrupt(); // a call that began just now is stopped too
                if (now - *stoppedAt >= stopGrace) {
                    const QByteArray text =
                        (QString::fromStdU16String(std::u16string(vx::pascal::kAbortedMessage)) +
                         QLatin1Char('\n'))
                            .toLocal8Bit();
                    std::fwrite(text.constData(), 1, size_t(text.size()), FErr);
                    std::fflush(FErr);
                    _exit(exRun);
                }
            }
        }
    }

    vx::pascal::Engine& FEngine;
    std::FILE* FErr;
    std::optional<std::chrono::steady_clock::time_point> FDeadline;
    std::atomic<bool> FTimedOut{false};
    struct sigaction FOld[2]{};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FWatchdog;
};

// Without a window, boxes with only an OK button are printed; questions and dialogs get their cancel
// answer.
class TConsolePrompts : public TPrompts {
public:
    explicit TConsolePrompts(std::FILE* Out) : FOut(Out) {}
    int MessageDlg(const QString& Msg, TMsgDlgType, TMsgDlgButtons Buttons, TMsgDlgBtn,
                   const QString&) override {
        if (Buttons == mbOK) {
            QString text = Msg;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            print(FOut, text + QLatin1Char('\n'));
            return mrOk;
        }
        return (Buttons & mbCancel) ? mrCancel : (Buttons & mbNo) ? mrNo : mrOk;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFileName(const TFileDialogOptions&, QString&) override { return false; }
    bool SaveFileName(const TFileDialogOptions&, QString&) override { return false; }
    bool SelectDirectory(const QString&, QString&) override { return false; }

private:
    std::FILE* FOut;
};

struct TOptions {
    bool Check = false;
    bool Verbose = false;
    double Timeout = 0; // seconds; 0: none
    QString Input;
    QString Output;
    QStringList Calls;
    QString Script;
};

bool parseArguments(const QStringList& Arguments, TOptions& O) {
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments[i];
        auto value = [&](QString& Target) {
            if (i + 1 >= Arguments.size() || Arguments[i + 1].isEmpty()) return false;
            Target = Arguments[++i];
            return true;
        };
        if (a == QLatin1String("--check")) {
            O.Check = true;
        } else if (a == QLatin1String("--verbose")) {
            O.Verbose = true;
        } else if (a == QLatin1String("--timeout")) {
            QString seconds;
            bool ok = false;
            if (O.Timeout > 0 || !value(seconds)) return false;
            O.Timeout = seconds.toDouble(&ok);
            if (!ok || !(O.Timeout > 0) || O.Timeout > 1e9) return false;
        } else if (a == QLatin1String("--input")) {
            if (!O.Input.isEmpty() || !value(O.Input)) return false;
        } else if (a == QLatin1String("--output")) {
            if (!O.Output.isEmpty() || !value(O.Output)) return false;
        } else if (a == QLatin1String("--call")) {
            QString proc;
            if (!value(proc)) return false;
            O.Calls << proc;
        } else if (a.startsWith(QLatin1String("--")) || !O.Script.isEmpty() || a.isEmpty()) {
            return false;
        } else {
            O.Script = a;
        }
    }
    return !O.Script.isEmpty();
}

QString kindText(vx::pascal::MessageKind Kind) {
    switch (Kind) {
    case vx::pascal::MessageKind::Error:
        return QStringLiteral("Error");
    case vx::pascal::MessageKind::Warning:
        return QStringLiteral("Warning");
    case vx::pascal::MessageKind::Hint:
        return QStringLiteral("Hint");
    }
    return QString();
}
} // namespace

// ---- the Editor without a window ----

void THeadlessScriptEditor::log(const QString& Line) {
    if (Log) print(Log, Line + QLatin1Char('\n'));
}

void THeadlessScriptEditor::RegisterMenu(const QString& ParentMenuName, const QString& NewMenuName,
                                         const QString& NewMenuTitle) {
    log(QStringLiteral("RegisterMenu: %1 / %2 \"%3\"").arg(ParentMenuName, NewMenuName, NewMenuTitle));
}

void THeadlessScriptEditor::RegisterScript(const QString& ParentMenuName, const QString& ScriptTitle,
                                           const QString& ShortCut, const QString& ProcName) {
    log(QStringLiteral("RegisterScript: %1 / \"%2\" [%3] -> %4")
            .arg(ParentMenuName, ScriptTitle, ShortCut, ProcName));
}

void THeadlessScriptEditor::RegisterActiveCharScript(QChar c, const QString& SyntaxName,
                                                     const QString& ProcName) {
    log(QStringLiteral("RegisterActiveCharScript: '%1' %2 -> %3").arg(QString(c), SyntaxName, ProcName));
}

void THeadlessScriptEditor::SetSyntaxConditionalShortcut(const QString& SyntaxName, const QString& MenuName) {
    log(QStringLiteral("SetSyntaxConditionalShortcut: %1 %2").arg(SyntaxName, MenuName));
}

void THeadlessScriptEditor::SetGlobalVellumixHotKey(const QString& Shortcut) {
    log(QStringLiteral("SetGlobalVellumixHotKey: %1").arg(Shortcut));
}

void THeadlessScriptEditor::RunConsoleApp(const QString& Command) {
    log(QStringLiteral("RunConsoleApp: %1").arg(Command));
}

void THeadlessScriptEditor::RunConsoleBatchTool(const QString& Command) {
    log(QStringLiteral("RunConsoleBatchTool: %1").arg(Command));
}

void THeadlessScriptEditor::SetOutputScrollback(qint64 MaxLines, qint64 MaxBytes) {
    log(QStringLiteral("SetOutputScrollback: %1 %2").arg(MaxLines).arg(MaxBytes));
}

// ---- the program ----

int RunScriptRunner(const QStringList& Arguments, std::FILE* Out, std::FILE* Err) {
    TOptions options;
    if (!parseArguments(Arguments, options)) {
        print(Err, QString::fromLatin1(usage));
        return exUsage;
    }

    QString source;
    try {
        source = ReadScriptFile(options.Script);
    } catch (const Exception& E) {
        print(Err, E.Message() + QLatin1Char('\n'));
        return exUsage;
    }

    // A new document is CR LF and code page 1252; an input file keeps what it had.
    TextCodec::TFormat format{TextCodec::lbDos, TextCodec::csCp1252};
    TPlainDocument document;
    QString fileName;
    if (!options.Input.isEmpty()) {
        // Read in pieces straight into the document: the text never exists twice. Never waits on a
        // FIFO or a device: only a regular file is read.
        const auto failed = [&](const QString& Reason) {
            print(Err, QStringLiteral("Datei \"%1\" kann nicht gelesen werden: %2\n")
                           .arg(DisplayFileName(options.Input), Reason));
            return exUsage;
        };
        TFileHandle file;
        TFileStatus status;
        if (const TFileFault fault = OpenForReading(NativeFileName(options.Input), file, status))
            return failed(fault.Reason);
        if (status.Identity.Size >= TTextFileReader::MaxFileSize) return failed(TTextFileReader::TooLarge());
        struct TReadFailure {
            QString Reason;
        };
        try {
            TTextFileReader reader(file, status.Identity.Size,
                                   [](const QString& Reason) { throw TReadFailure{Reason}; });
            reader.Start();
            // A U+FEFF right after the byte-order mark is text, as in the window.
            reader.Read(document);
            format = reader.Format();
        } catch (const TReadFailure& F) {
            return failed(F.Reason);
        }
        fileName = AbsoluteFileName(options.Input);
    }

    TPlainView view(document);
    THeadlessScriptEditor editor(view, fileName);
    if (options.Verbose) editor.Log = Err;
    TScriptTools tools;
    tools.RadioChoice = [](const QString&) { return -1; };
    TConsolePrompts prompts(Out);
    TScopedPrompts scope(prompts);

    vx::pascal::Engine engine;
    engine.SetMemoryLimit(ScriptSettings().MemoryLimit);
    DeclareScriptInterfaces(engine, &editor, &tools);
    engine.RecordCalls(options.Check);
    const bool compiled = engine.Compile(source.toStdU16String());
    if (options.Check || !compiled) {
        std::FILE* target = options.Check ? Out : Err;
        // A check also tells what the registrations will run into; that alone is no failure.
        const std::vector<vx::pascal::Message> messages =
            options.Check ? WithRegistrationWarnings(engine, CheckRegistrations(engine)) : engine.Messages();
        for (const auto& m : messages)
            print(target, QStringLiteral("%1(%2:%3): %4: %5\n")
                              .arg(options.Script)
                              .arg(m.line)
                              .arg(m.column)
                              .arg(kindText(m.kind), QString::fromStdU16String(m.text)));
    }
    if (!compiled) return exCompile;
    if (options.Check) return exOk;

    vx::pascal::RunResult result;
    {
        TRunGuard guard(engine, options.Timeout, Err);
        // The clock thread of the engine wakes long loop turns for the poll handler, which looks at the
        // signals too (an interrupt before a run began would be forgotten when it begins).
        engine.SetPollHandler([&] {
            if (guard.Stopped()) engine.Interrupt();
        });
        const auto stopped = [&] {
            vx::pascal::RunResult r;
            r.ok = false;
            r.aborted = true;
            r.message = vx::pascal::kAbortedMessage;
            return r;
        };
        result = guard.Stopped() ? stopped() : engine.RunMain();
        for (int i = 0; result.ok && i < options.Calls.size(); ++i) {
            if (!engine.HasProcedure(options.Calls[i].toStdU16String())) {
                print(Err,
                      QStringLiteral("Prozedur \"%1\" gibt es im Script nicht.\n").arg(options.Calls[i]));
                return exRun;
            }
            result = guard.Stopped() ? stopped() : engine.Call(options.Calls[i].toStdU16String());
        }
        engine.SetPollHandler({});
    }
    if (!result.ok) {
        print(Err, QString::fromStdU16String(result.Text()) + QLatin1Char('\n'));
        return exRun;
    }

    if (!options.Output.isEmpty()) {
        const QByteArrayView utf8 = document.Utf8View();
        // Never replace characters silently: such a text is written as UTF-8.
        const quint8 charset = TextCodec::LosslessCharset(utf8, format.Charset);
        if (charset != format.Charset) {
            print(Err, QStringLiteral("Der Text enthält Zeichen, die Codepage 1252 nicht darstellen kann; "
                                      "\"%1\" wird als UTF-8 geschrieben.\n")
                           .arg(DisplayFileName(options.Output)));
        }
        // The window's writer: a failure leaves the file as it was and is never reported as success.
        try {
            WriteFileSafely(options.Output, [&](const TWriteSink& Sink) {
                TextCodec::Encode(utf8, format.LineBreak, charset, Sink);
            });
        } catch (const EFileError& E) {
            print(Err, E.Message() + QLatin1Char('\n'));
            return exUsage;
        }
    }
    return exOk;
}
