#pragma once
// The two classes a user script sees, Editor and Tools, and their registration with the script
// engine from the exact declaration texts of the script interface.

#include "document/TextView.h"
#include "ui/Exceptions.h"

#include <QString>
#include <utility>
#include <vector>

namespace vx::pascal {
class Engine;
}
class TScriptTools;

// A menu that a script names does not exist.
class EMenuNotFound : public Exception {
    using Exception::Exception;
};

// A menu entry name that is no identifier or that another entry of the window already has.
class EComponentError : public Exception {
    using Exception::Exception;
};

// The texts of the registration errors, also named by the check before a script runs.
QString MenuNotFoundText(const QString& Name, bool Quoted); // Quoted: the name in double quotes
QString InvalidComponentNameText(const QString& Name);
QString DuplicateComponentText(const QString& Name);
// A component name: a letter or "_", then letters, digits and "_".
bool IsValidComponentName(const QString& Name);

// The editor as the script sees it: 21 operations, in this slot order, and the output panel's
// scrollback limit after them. The window's editor object and the headless runner's implement it.
class TAbstractScriptEditor {
public:
    virtual ~TAbstractScriptEditor() = default;
    virtual int GetCol() = 0;
    virtual int GetRow() = 0;
    virtual int GetSelLength() = 0;
    virtual int GetSelStart() = 0;
    virtual QString GetSelText() = 0;
    virtual QString GetText() = 0;
    virtual QString GetCurLine() = 0;
    virtual QString GetFileName() = 0;
    virtual QString GetCurWord() = 0;
    virtual void SetSelLength(int Value) = 0;
    virtual void SetSelStart(int Value) = 0;
    virtual void SetSelText(const QString& Value) = 0;
    virtual void SetText(const QString& Value) = 0;
    virtual void RegisterMenu(const QString& ParentMenuName, const QString& NewMenuName,
                              const QString& NewMenuTitle) = 0;
    virtual void RegisterScript(const QString& ParentMenuName, const QString& ScriptTitle,
                                const QString& ShortCut, const QString& ProcName) = 0;
    virtual void RegisterActiveCharScript(QChar c, const QString& SyntaxName, const QString& ProcName) = 0;
    virtual void SetSyntaxConditionalShortcut(const QString& SyntaxName, const QString& MenuName) = 0;
    virtual void SetGlobalVellumixHotKey(const QString& Shortcut) = 0;
    virtual bool Save() = 0;
    virtual void RunConsoleApp(const QString& Command) = 0;
    virtual void RunConsoleBatchTool(const QString& Command) = 0;
    // The output panel keeps at most MaxLines lines and MaxBytes bytes of text; both are within the
    // bounds of the output buffer (the script's call checks them).
    virtual void SetOutputScrollback(qint64 MaxLines, qint64 MaxBytes) = 0;
};

// The text, caret and selection operations (slots 0 to 12) on a view of the document, shared by both
// implementations: the window's editor view and the headless runner's plain view agree on every offset.
class TDocumentScriptEditor : public TAbstractScriptEditor {
public:
    explicit TDocumentScriptEditor(TTextView& View) : FView(View) {}

    int GetCol() override;
    int GetRow() override;
    int GetSelLength() override;
    int GetSelStart() override;
    QString GetSelText() override;
    QString GetText() override;
    QString GetCurLine() override;
    QString GetCurWord() override;
    void SetSelLength(int Value) override;
    void SetSelStart(int Value) override;
    void SetSelText(const QString& Value) override;
    void SetText(const QString& Value) override;

    TTextView& View() const { return FView; }

protected:
    TTextView& FView;
};

// Word characters of CurWord: "-", 0-9, A-Z, a-z, "_".
bool IsScriptWordChar(QChar C);

// Declares TAbstractScriptEditor and TScriptTools with their declaration texts, bound to the objects'
// operations, and the global variables Editor and Tools referring to the two objects (not copies).
// Also declares EMenuNotFound, the exception class of a missing menu.
void DeclareScriptInterfaces(vx::pascal::Engine& Engine, TAbstractScriptEditor* Editor, TScriptTools* Tools);

// The declaration texts of the members of Editor and Tools, as declared to scripts: pairs of the
// object's name and one declaration ("Editor", "Function Save : Boolean").
std::vector<std::pair<QString, QString>> ScriptInterfaceDeclarations();
