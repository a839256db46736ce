#pragma once
// The main window: the one editor of the process, its menus, status bar, title and output panel. It
// creates every manager in a fixed order and attaches the menu entries to their operations.

#include "common/ShortcutText.h"
#include "document/uShare.h"
#include "io/uIO.h"
#include "ui/SynEdit.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class TOutputView;
class QSplitter;
class TViewManager;
class TToolsManager;
class TConsoleRunner;
class TScriptEditor;
class TScriptManager;
class TDocumentRecovery;
class TSearchManager;
class TPrintManager;
class TWindowReadProgress;
class TSpellChecker;
class TBrowserPreview;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up (FormCreate). Share is the document state the window follows; the program
    // passes the process-wide one, tests their own.
    explicit TMainForm(TShare& Share = ::Share, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Opens the first command-line argument, if any; the last step of start-up. FILE:LINE[:COL] opens
    // FILE with the caret there, unless a file of the whole name exists.
    void OpenCommandLine(const QStringList& Arguments);

    // ---- controls ----
    TSynEdit* SynEdit = nullptr;
    QMenu* SynEditPopupMenu = nullptr;
    QMenu* OutputPopupMenu = nullptr;
    QWidget* MainPanel = nullptr;
    QSplitter* OutputSplitter = nullptr;
    QWidget* OutputPanel = nullptr;
    TOutputView* OutputMemo = nullptr;
    QLineEdit* OutputEdit = nullptr;

    // A menu entry of the main menu or of the two context menus, by component name.
    QAction* MenuItem(const QString& Name) const;
    QString StatusText(int Panel) const;
    void SetStatusText(int Panel, const QString& Text);
    const QString& Version() const { return FVersion; }
    TShare& DocumentState() const { return FShare; }
    TToolsManager* ToolsManager() const { return FToolsManager.get(); }
    TIO* IO() const { return FIO.get(); }
    TSearchManager* SearchManager() const { return FSearchManager.get(); }
    TPrintManager* PrintManager() const { return FPrintManager.get(); }
    TScriptManager* ScriptManager() const { return FScriptManager.get(); }
    // The recovery journal of the document and the offer of recoveries at start.
    TDocumentRecovery* Recovery() const { return FRecovery.get(); }
    // The editor object for scripts; nullptr only during start-up before the script host exists.
    TScriptEditor* ScriptEditor() const;

    TViewManager* ViewManager() const { return FViewManager.get(); }
    TSpellChecker* SpellChecker() const { return FSpellChecker.get(); }
    TBrowserPreview* BrowserPreview() const { return FBrowserPreview.get(); }

    // ---- handlers ----
    void TitleUpdate(TShare* Sender);
    // The view manager changed the highlighter: scripts follow the new syntax name.
    void ViewManagerHighlighterChange(TViewManager* Sender);
    void SynEditStatusChange(TSynEdit* Sender, TSynStatusChanges Changes);
    void CheckEditMenuStatus();
    void ApplicationActivate();
    bool FormCloseQuery();
    void IOUpdate(TIO* Sender);
    // A script asks for the document to be saved: the document manager's answer.
    bool ScriptEditorSave(TScriptEditor* Sender);
    // A character typed into the editor: a script's trigger character runs its procedure instead.
    void RunActiveCharScript(TSynEdit* Sender, QChar Key, bool& Handled);

    void UndoMenuClick();
    void RedoMenuClick();
    void CopyMenuClick();
    void CutMenuClick();
    void PasteMenuClick();
    void SelectAllMenuClick();

    void NewInstanceMenuClick();
    void AboutMenuClick();
    void ShowHighlighterMenuClick();
    void SettingsMenuClick();
    void CloseMenuClick();
    void BackupMenuClick();

    // Opening the text under the caret, Ctrl and click, dropped files.
    void OpenSelectionMenuClick();
    void SynEditMouseUp(TSynEdit* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers,
                        QPoint Position);
    void SynEditDropFiles(TSynEdit* Sender, QPoint Position, const QStringList& Files);
    // Where those hand over what they do not open here: another process of the program (the document
    // manager's OpenInNewInstance) and the desktop's program for an address or file. Tests record.
    std::function<void(const QString& FileName)> OpenNewInstance;
    std::function<void(const QUrl& Url)> OpenWithDesktop;

    // "Seite prüfen": the checks that suit the document, as lines "FILE:LINE:COL: Fehler: text" in the
    // output panel.
    void CheckPageMenuClick();
    // "Im Browser ansehen": the document as the browser would show it, never saving it.
    void BrowserMenuClick();

    // Spelling: the context menu's suggestions and entries for the wrong word under the caret.
    void SynEditPopupMenuPrepare();

    // Output panel
    void OutputMenuClick();
    void HideOutputMenuClick();
    void KillOutputMenuClick();
    void ClearOutputMenuClick();
    void OutputCopyMenuClick();
    void OutputSelectAllMenuClick();
    void OutputSplitterMoved();
    void ScriptEditorOutputUpdate(void* Sender, const QString& Text, bool Running);
    // A line typed into the output input line was sent (Enter).
    void OutputEditReturn();
    // Up and Down without modifiers walk the history; true when the key was taken.
    bool OutputEditKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    // Messages in the output that name a place in a file: F8 and Umsch+F8 go to the next and previous
    // one. A message that is gone to or activated (double-click, Enter) shows its place: here when it
    // is the window's document, else in a new instance (through OpenNewInstance, as FILE:LINE:COL).
    void NextMessageMenuClick();
    void PrevMessageMenuClick();
    void OutputMessageActivated(const QString& File, int Line, int Column);
    // Text of the program's own for the output panel (not a console program's), shown as console
    // output is; relative file names in its messages are looked for in MessageFolder first.
    void AppendOutput(const QString& Text, const QString& MessageFolder = QString());
    // Caret to Line and Column of the document (from 1; Column 0: the line's start), the editor focused.
    void GotoPosition(int Line, int Column);

    const QStringList& InputHistory() const { return FInputHistory; }
    int HistoryIndex() const { return FHistoryIndex; }

    // Where console input and stops go: by default the console runner of the editor object for
    // scripts; tests record instead.
    std::function<void(const QString& Text)> SendConsoleInput;
    std::function<void()> KillConsoleApp;
    TConsoleRunner* ConsoleRunner() const;

protected:
    void closeEvent(QCloseEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void createMenus();
    void createOutputPanel();
    void configureEditor();
    // An entry with the shortcut the table of the window's entries gives it.
    QAction* addEntry(QMenu* Menu, const char* Name, const QString& Caption, std::function<void()> Handler);
    void setOutputPanelVisible(bool Visible);
    bool isWindowShortcut(QKeyCombination Key) const;
    void showOutput(const QString& Text);
    void updateMessageContext();
    void applyOutputScrollback();
    // Makes Handler the click handler of a menu entry created without one; it gets the entry as sender.
    void attach(const char* Name, std::function<void(QAction* Sender)> Handler);

    TShare& FShare;
    std::unique_ptr<TViewManager> FViewManager;
    std::unique_ptr<TToolsManager> FToolsManager;
    std::unique_ptr<TIO> FIO;
    std::unique_ptr<TWindowReadProgress> FReadProgress;
    std::unique_ptr<TPrintManager> FPrintManager;
    QString FVersion;
    QStringList FInputHistory;
    int FHistoryIndex = 0;
    int FOutputHeight = 150;
    QStringList FMessageFolders; // where AppendOutput's messages were looked for, latest first
    QAction* FOutputMenu = nullptr;
    QList<QLabel*> FStatusPanels;
    QActionGroup* FLineBreakGroup = nullptr;
    QActionGroup* FCharsetGroup = nullptr;
    bool FClosing = false;
    std::unique_ptr<TScriptManager> FScriptManager;
    std::unique_ptr<TSearchManager> FSearchManager;
    std::unique_ptr<TSpellChecker> FSpellChecker;
    std::unique_ptr<TBrowserPreview> FBrowserPreview;
    std::unique_ptr<TDocumentRecovery> FRecovery;
};

// The font the editor asks for, or the system's fixed-pitch font when it is missing.
QFont EditorFont(const QString& Family, int PointSize);
