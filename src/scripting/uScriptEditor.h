#pragma once
// The editor object for scripts in the window: the script's Editor works on the main window's editor
// control, its main menu and the shared document state. Menu entries, shortcuts and trigger characters
// call procedures of the compiled user script by name; a system-wide hot key brings the window back;
// console programs run through the console runner it owns.

#include "console/ConsoleRunner.h"
#include "scripting/uScriptInterfaces.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QMenuBar;
class QObject;
class QWidget;
class TAppHotKey;
class TScriptCalls;
class TShare;
namespace vx::pascal {
class Engine;
}

// Menus that do not belong to the list (it does not own them).
class TMenuList {
public:
    explicit TMenuList(QAction* First) { FItems << First; }
    void Add(QAction* Item) { FItems << Item; }
    int Count() const { return int(FItems.size()); }
    QAction* Items(int Index) const { return FItems.value(Index); }

private:
    QList<QAction*> FItems;
};

// Syntax name (compared without regard to case) -> the menus whose shortcuts work only under it.
class TSyntaxCondMenuList {
public:
    void AddMenu(const QString& SyntaxName, QAction* Menu);
    // nullptr when no menu is conditional on SyntaxName.
    TMenuList* FindMenus(const QString& SyntaxName) const;
    int Count() const { return int(FNames.size()); }

private:
    QStringList FNames;
    std::vector<std::unique_ptr<TMenuList>> FLists;
};

class TScriptEditor : public QObject, public TDocumentScriptEditor {
    Q_OBJECT
public:
    // Script: the engine that runs the user script (not owned); Calls runs every call of it. Owner: the
    // main window, owner of every menu entry made here and of the hot key. MenuRoot: the main menu, where
    // parent menus are looked for. View: the window's view of the document, which the script's text
    // operations work on.
    TScriptEditor(vx::pascal::Engine* Script, TScriptCalls& Calls, const QString& BatchFile, QWidget* Owner,
                  QMenuBar* MenuRoot, TTextView& View, TShare& Share);
    ~TScriptEditor() override;

    // ---- script operations ----
    QString GetFileName() override;
    void RegisterMenu(const QString& ParentMenuName, const QString& NewMenuName,
                      const QString& NewMenuTitle) override;
    void RegisterScript(const QString& ParentMenuName, const QString& ScriptTitle, const QString& ShortCut,
                        const QString& ProcName) override;
    void RegisterActiveCharScript(QChar c, const QString& SyntaxName, const QString& ProcName) override;
    void SetSyntaxConditionalShortcut(const QString& SyntaxName, const QString& MenuName) override;
    void SetGlobalVellumixHotKey(const QString& Shortcut) override;
    bool Save() override;
    void RunConsoleApp(const QString& Command) override;
    void RunConsoleBatchTool(const QString& Command) override;
    void SetOutputScrollback(qint64 MaxLines, qint64 MaxBytes) override;

    // ---- for the main window ----
    // True when a script procedure handled c (it ran, so c must not be inserted). A failing procedure
    // raises its error after it ran.
    bool RunActiveCharScript(QChar c);
    bool IsActiveChar(QChar c) const { return ActiveChars.contains(c.unicode()); }
    // The characters that have at least one trigger registration.
    QSet<char16_t> ActiveChars;
    void SyntaxChanged(const QString& NewSyntaxName);
    // After the window's managers added their entries: a shortcut that the script registered is the
    // script's, also where one of them had it too.
    void ClaimShortcuts();
    void ApplicationActivated();
    void KillConsoleApp() { FConsole.KillConsoleApp(); }
    void SendConsoleInput(const QString& Text) { FConsole.SendConsoleInput(Text); }
    TConsoleRunner& ConsoleRunner() { return FConsole; }
    // The scrollback limit the script asked for (the output buffer's defaults until it does).
    qint64 OutputScrollbackLines() const { return FOutputScrollbackLines; }
    qint64 OutputScrollbackBytes() const { return FOutputScrollbackBytes; }

    const QString& SyntaxName() const { return FSyntaxName; }
    TAppHotKey* HotKey() const { return FHotKey; }
    const TSyntaxCondMenuList& SyntaxCondMenus() const { return FSyntaxCondMenus; }

    // ---- inner operations ----
    // Depth-first, pre-order search by exact component name below Start (nullptr: the main menu); an
    // empty name is Start itself. Not found: nullptr with Found false.
    QAction* FindMenu(QAction* Start, const QString& Name, bool& Found) const;
    void ScriptMenuClick(QAction* Sender);
    // Shortcuts of Item and of every entry below it: each its tag when On, none when off.
    void SetShortcutsEnabled(QAction* Item, bool On);
    void HotKeyPressed(TAppHotKey* Sender);

signals:
    // A script asks for the document to be saved: a handler sets Saved when it was.
    void OnSave(TScriptEditor* Sender, bool& Saved);
    // The script changed the output panel's scrollback limit.
    void OnOutputScrollbackChange(TScriptEditor* Sender);

private:
    // The parent entry named Name (nullptr for the main menu itself); EMenuNotFound with Message.
    QAction* parentMenu(const QString& Name, const QString& Message) const;
    void checkComponentName(const QString& Name) const;
    void addEntry(QAction* Parent, QAction* Entry);
    void setShortcut(QAction* Entry, const QKeySequence& Key);

    vx::pascal::Engine* FScript;
    TScriptCalls& FCalls;
    QMenuBar* FMenuRoot;
    QWidget* FOwner;
    TShare& FShare;
    TSyntaxCondMenuList FSyntaxCondMenus;
    QList<QPair<char16_t, QString>> FActiveCharScripts; // character, SyntaxName=ProcName
    QSet<const QAction*> FScriptEntries;                // the entries RegisterScript made
    QString FSyntaxName = QStringLiteral("SynNon");
    TAppHotKey* FHotKey = nullptr; // belongs to the owner
    TConsoleRunner FConsole;
    qint64 FOutputScrollbackLines;
    qint64 FOutputScrollbackBytes;
};
