#include "scripting/ScriptRunner.h"

#include "document/PlainDocument.h"
#include "io/SafeWriter.h"
#include "io/TextCodec.h"
#include "io/TextFileReader.h"
#include "pascal/Engine.h"
#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"
#include "scripting/uScriptManager.h"
#include "scripting/uScriptTools.h"
#include "ui/Prompts.h"

namespace {
enum TExitCode { exOk = 0, exCompile = 1, exRun = 2, exUsage = 3 };

void print(std::FILE* F, const QString& Text) {
    const QByteArray bytes = Text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), F);
    std::fflush(F);
}

const char usage[] = "Aufruf: vellumix-script [--check] [--verbose] [--input DATEI] [--output DATEI] [--call "
                     "PROZEDUR]... SCRIPT\n";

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
            reader.Scan();
            // A U+FEFF right after the byte-order mark is text, as in the window.
            reader.Decode(document);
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
    DeclareScriptInterfaces(engine, &editor, &tools);
    const bool compiled = engine.Compile(source.toStdU16String());
    if (options.Check || !compiled) {
        std::FILE* target = options.Check ? Out : Err;
        for (const auto& m : engine.Messages())
            print(target, QStringLiteral("%1(%2:%3): %4: %5\n")
                              .arg(options.Script)
                              .arg(m.line)
                              .arg(m.column)
                              .arg(kindText(m.kind), QString::fromStdU16String(m.text)));
    }
    if (!compiled) return exCompile;
    if (options.Check) return exOk;

    vx::pascal::RunResult result = engine.RunMain();
    for (int i = 0; result.ok && i < options.Calls.size(); ++i) {
        if (!engine.HasProcedure(options.Calls[i].toStdU16String())) {
            print(Err, QStringLiteral("Prozedur \"%1\" gibt es im Script nicht.\n").arg(options.Calls[i]));
            return exRun;
        }
        result = engine.Call(options.Calls[i].toStdU16String());
    }
    if (!result.ok) {
        print(Err, QString::fromStdU16String(result.Text()) + QLatin1Char('\n'));
        return exRun;
    }

    if (!options.Output.isEmpty()) {
        const QByteArrayView utf8 = document.Utf8View();
        quint8 charset = format.Charset;
        if (charset == TextCodec::csCp1252 && TextCodec::FirstUnencodable(utf8) >= 0) {
            // Never replace characters silently: such a text is written as UTF-8.
            charset = TextCodec::csUtf8;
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
