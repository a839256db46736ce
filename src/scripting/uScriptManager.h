#pragma once
// The script host: finds the user script Vellumix.pas and the batch file Vellumix.sh, sets up the
// script engine with the Editor and Tools objects, compiles the script and runs its main block once.
// The main block registers menus, shortcuts and trigger characters; later they call procedures of the
// same compiled script, whose global variables live until the program ends.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMenuBar;
class QWidget;
class TScriptCalls;
class TScriptEditor;
class TScriptTools;
class TShare;
class TTextView;
namespace vx::pascal {
class Engine;
struct Message;
} // namespace vx::pascal

// The folder of the program's vendor below the per-user configuration folder.
inline constexpr char16_t VendorFolder[] = u"org.vellumix";

// The seven candidates (full paths without extension) in lookup order, from A (per-user configuration
// folder), D (documents folder) and P (program folder). An empty A or D is a folder that could not be
// determined: its candidates are left out.
QStringList ScriptCandidates(const QString& AppData, const QString& Documents, const QString& ProgramFolder);
// The first candidate whose file with Extension (".pas") exists; the last candidate's when none does.
QString FindCandidateFile(const QStringList& Candidates, const QString& Extension);
// The candidates of this user and program.
QStringList SystemScriptCandidates();
// Where the script host takes its candidates from at start-up: the system's, unless a test points it
// at folders of its own (the program folder always holds the default script).
extern std::function<QStringList()> ScriptCandidateSource;

class TScriptManager {
public:
    // Does the whole start-up of scripting: lookup, engine, editor and tools objects, compile and run.
    // Failures are reported in error boxes; the editor and tools objects exist in every case.
    TScriptManager(TTextView& View, QWidget* Owner, QMenuBar* MenuRoot, TShare& Share);
    ~TScriptManager();
    TScriptManager(const TScriptManager&) = delete;
    TScriptManager& operator=(const TScriptManager&) = delete;

    TScriptEditor* ScriptEditor() const { return FEditor.get(); }
    // Every call of the script goes through it: it can always be stopped.
    TScriptCalls& Calls() const { return *FCalls; }
    TScriptTools* ScriptTools() const { return FTools.get(); }
    vx::pascal::Engine& Script() const { return *FScript; }
    const QString& ScriptFile() const { return FScriptFile; }
    const QString& BatchFile() const { return FBatchFile; }

    // The user script to edit. When the loaded script is not the user's own (it is the program's default
    // or there is none), the default is first copied into the first candidate's folder, so the user edits
    // a copy of their own that is found first from the next start on. Raises Exception when that fails.
    QString UserScriptFile() const;

private:
    void loadAndRun();

    std::unique_ptr<vx::pascal::Engine> FScript; // declared first: it goes last
    std::unique_ptr<TScriptCalls> FCalls;
    TTextView& FView;
    std::unique_ptr<TScriptEditor> FEditor;
    std::unique_ptr<TScriptTools> FTools;
    QStringList FCandidates;
    QString FScriptFile;
    QString FBatchFile;
};

// Reads a script file through the program's codec (UTF-8 or code page 1252). Raises Exception with
// the German file-open error when it cannot be read.
QString ReadScriptFile(const QString& FileName);
// The box text for a failed compile: the first line, then every compiler message on a line of its own.
QString CompileErrorText(const vx::pascal::Engine& Engine);
// The box text for the warnings of the registrations' check, in the same form.
QString CompileWarningText(const std::vector<vx::pascal::Message>& Warnings);
