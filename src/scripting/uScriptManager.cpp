#include "scripting/uScriptManager.h"

#include "common/Utf8Text.h"
#include "document/TextView.h"
#include "io/SafeWriter.h"
#include "io/TextCodec.h"
#include "pascal/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Instance.h"
#include "platform/NativeFileName.h"
#include "scripting/RegistrationCheck.h"
#include "scripting/ScriptCalls.h"
#include "scripting/uScriptEditor.h"
#include "scripting/uScriptTools.h"
#include "scripting/uSysFolderLocation.h"
#include "ui/Exceptions.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString scriptName = QStringLiteral("Vellumix");

QString withDelimiter(const QString& Folder) {
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

QString folderOrEmpty(int FolderId) {
    try {
        return TSysFolderLocation(FolderId).GetPath();
    } catch (const Exception&) {
        return QString();
    }
}
} // namespace

QStringList ScriptCandidates(const QString& AppData, const QString& Documents, const QString& ProgramFolder) {
    QStringList out;
    const QString vendor = QString::fromUtf16(VendorFolder);
    if (!AppData.isEmpty()) {
        const QString a = withDelimiter(AppData);
        out << a + vendor + QLatin1Char('/') + scriptName + QLatin1Char('/') + scriptName
            << a + vendor + QLatin1Char('/') + scriptName << a + scriptName + QLatin1Char('/') + scriptName
            << a + scriptName;
    }
    if (!Documents.isEmpty()) {
        const QString d = withDelimiter(Documents);
        out << d + scriptName + QLatin1Char('/') + scriptName << d + scriptName;
    }
    out << withDelimiter(ProgramFolder) + scriptName;
    return out;
}

QString FindCandidateFile(const QStringList& Candidates, const QString& Extension) {
    for (const QString& candidate : Candidates)
        if (QFileInfo(candidate + Extension).isFile()) return candidate + Extension;
    return Candidates.isEmpty() ? QString() : Candidates.last() + Extension;
}

QStringList SystemScriptCandidates() {
    return ScriptCandidates(folderOrEmpty(CSIDL_APPDATA), folderOrEmpty(CSIDL_PERSONAL), ProgramFolder());
}

std::function<QStringList()> ScriptCandidateSource = SystemScriptCandidates;

QString ReadScriptFile(const QString& FileName) {
    QByteArray bytes;
    if (const TFileFault fault = ReadWholeFile(NativeFileName(FileName), bytes))
        throw EFileError(QStringLiteral("Datei \"%1\" kann nicht geöffnet werden.\r\n%2")
                             .arg(DisplayFileName(FileName), fault.Reason));
    return StringFromUtf8(TextCodec::Decode(bytes, TextCodec::Detect(bytes).Charset));
}

namespace {
QString messageLines(QString Text, const std::vector<vx::pascal::Message>& Messages) {
    for (const auto& message : Messages)
        Text += QString::fromStdU16String(message.Text()) + QLatin1String("\r\n");
    return Text;
}
} // namespace

QString CompileErrorText(const vx::pascal::Engine& Engine) {
    return messageLines(QStringLiteral("Fehler beim Compilieren des Scriptes!\r\n"), Engine.Messages());
}

QString CompileWarningText(const std::vector<vx::pascal::Message>& Warnings) {
    return messageLines(QStringLiteral("Warnungen beim Compilieren des Scriptes!\r\n"), Warnings);
}

TScriptManager::TScriptManager(TTextView& View, QWidget* Owner, QMenuBar* MenuRoot, TShare& Share)
    : FScript(std::make_unique<vx::pascal::Engine>()), FView(View) {
    FScript->SetMemoryLimit(ScriptSettings().MemoryLimit);
    FCalls = std::make_unique<TScriptCalls>(*FScript, Owner);
    FCandidates = ScriptCandidateSource ? ScriptCandidateSource() : SystemScriptCandidates();
    FScriptFile = FindCandidateFile(FCandidates, QStringLiteral(".pas"));
    // The batch file is looked up on its own; it may lie in another folder than the script.
    FBatchFile = FindCandidateFile(FCandidates, QStringLiteral(".sh"));
    FEditor =
        std::make_unique<TScriptEditor>(FScript.get(), *FCalls, FBatchFile, Owner, MenuRoot, View, Share);
    FTools = std::make_unique<TScriptTools>();
    DeclareScriptInterfaces(*FScript, FEditor.get(), FTools.get());
    loadAndRun();
}

TScriptManager::~TScriptManager() {
    FTools.reset();
    FEditor.reset();
    FCalls.reset();
}

void TScriptManager::loadAndRun() {
    QString source;
    try {
        source = ReadScriptFile(FScriptFile);
    } catch (const Exception& E) {
        // Without a script the editor works on, with empty Editor and Tools objects.
        Prompts().MessageDlg(E.Message(), mtError, mbOK);
        return;
    }
    FScript->RecordCalls(true);
    if (!FScript->Compile(source.toStdU16String())) {
        Prompts().MessageDlg(CompileErrorText(*FScript), mtError, mbOK);
        return;
    }
    // What the registrations will run into, told once before they run.
    const std::vector<vx::pascal::Message> warnings = CheckRegistrations(*FScript);
    if (!warnings.empty()) Prompts().MessageDlg(CompileWarningText(warnings), mtWarning, mbOK);
    // Stoppable like every call: after "Abbrechen" the window comes up with what the script
    // registered so far, so the user can reach "Einstellungen..." and mend the script.
    const vx::pascal::RunResult result = FCalls->Run(QFileInfo(FScriptFile).fileName(), FView.Document(),
                                                     [this] { return FScript->RunMain(); });
    if (!result.ok)
        Prompts().MessageDlg(QStringLiteral("Fehler beim Ausführen des Scriptes!\r\n") +
                                 QString::fromStdU16String(result.Text()),
                             mtError, mbOK);
}

QString TScriptManager::UserScriptFile() const {
    const QString programCandidate = FCandidates.last() + QStringLiteral(".pas");
    if (FScriptFile != programCandidate || FCandidates.size() < 2) return FScriptFile;
    // The user has no script of their own yet: the first candidate gets a copy of the default.
    const QString own = FCandidates.first() + QStringLiteral(".pas");
    if (QFileInfo::exists(own)) return own;
    if (!QDir().mkpath(QFileInfo(own).absolutePath()))
        throw EFileError(
            QStringLiteral("Ordner \"%1\" kann nicht angelegt werden.").arg(QFileInfo(own).absolutePath()));
    QByteArray bytes = "begin\r\nend.\r\n";
    if (QFileInfo(programCandidate).isFile())
        if (const TFileFault fault = ReadWholeFile(NativeFileName(programCandidate), bytes))
            throw EFileError(QStringLiteral("Datei \"%1\" kann nicht geöffnet werden.\r\n%2")
                                 .arg(DisplayFileName(programCandidate), fault.Reason));
    // A new file of the user's, writable for the user even when the installed default is not.
    TWriteOptions options;
    options.CreateOnly = true;
    WriteFileSafely(own, bytes, options);
    return own;
}
