#pragma once
// The headless script runner (vellumix-script): runs a user script against a document held in a plain
// text buffer, without a window, for checking scripts and for batch edits.
//
//   vellumix-script [--check] [--verbose] [--timeout SECONDS] [--input FILE] [--output FILE]
//                   [--call PROC]... SCRIPT
//
// --check compiles only and lists the compiler's messages and the warnings of the registrations' check.
// --timeout, SIGINT and SIGTERM stop the script ("Skript abgebrochen."); the output file is then not
// written. Exit status: 0 success (warnings too), 1 compile errors, 2 run-time error or stop, 3 bad
// usage or unreadable/unwritable files.

#include "scripting/uScriptInterfaces.h"

#include <QStringList>
#include <cstdio>

// The script's Editor without a window: text, caret and selection work on the buffer; registrations
// and console runs are accepted (and listed on Log when it is set); Save reports false.
class THeadlessScriptEditor : public TDocumentScriptEditor {
public:
    THeadlessScriptEditor(TTextView& View, const QString& FileName)
        : TDocumentScriptEditor(View), FFileName(FileName) {}

    QString GetFileName() override { return FFileName; }
    void RegisterMenu(const QString& ParentMenuName, const QString& NewMenuName,
                      const QString& NewMenuTitle) override;
    void RegisterScript(const QString& ParentMenuName, const QString& ScriptTitle, const QString& ShortCut,
                        const QString& ProcName) override;
    void RegisterActiveCharScript(QChar c, const QString& SyntaxName, const QString& ProcName) override;
    void SetSyntaxConditionalShortcut(const QString& SyntaxName, const QString& MenuName) override;
    void SetGlobalVellumixHotKey(const QString& Shortcut) override;
    bool Save() override { return false; }
    void RunConsoleApp(const QString& Command) override;
    void RunConsoleBatchTool(const QString& Command) override;
    void SetOutputScrollback(qint64 MaxLines, qint64 MaxBytes) override;

    // Where accepted registrations are listed, one line each; nullptr: nowhere.
    std::FILE* Log = nullptr;

private:
    void log(const QString& Line);
    QString FFileName;
};

// Runs the program with its arguments (without the program name); messages go to Out and Err.
int RunScriptRunner(const QStringList& Arguments, std::FILE* Out, std::FILE* Err);
