#pragma once
// The view manager: the registry of syntax highlighters with their radio entries in the Ansicht
// menu, the choice of a highlighter whenever the document's file name changes, and the view commands
// (font size steps, word wrap, visible special characters).

#include "document/uShare.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QObject;
class TBracketHighlighter;
class TCompletion;
class THighlighterSet;
class TSynCustomHighlighter;
class TSynEdit;
class TSynLexerAdapter;

class TViewManager : public QObject {
    Q_OBJECT
public:
    // Owner (the main window) owns the highlighters and menu entries made here; Menu is the Ansicht
    // menu's entry, to which the syntax entries are appended. "keine Syntax" is selected at the end.
    TViewManager(TSynEdit* Editor, QObject* Owner, QAction* Menu, TShare& Share = ::Share);
    ~TViewManager() override;

    // Component name of the current highlighter, "SynNon" for none.
    QString SyntaxName() const;
    // Is the name's extension one of the registered endings (letter case ignored)?
    bool HasHighlighterFor(const QString& FileName) const;
    // The syntax list shown for "*highlighter*".
    QString HighlighterList() const;
    // One syntax entry; its endings are registered in the order given.
    QAction* AddSyntax(const QString& Caption, TSynCustomHighlighter* Highlighter,
                       const QStringList& Endings);
    // Clicks every direct entry of the menu named SyntaxName + "Menu".
    void SelectSyntax(const QString& SyntaxName);

    // ---- handlers ----
    void FileNameChanged(TShare* Sender);
    void HighlighterMenuClick(QObject* Sender);
    void FontBiggerClick(QObject* Sender = nullptr);
    void FontSmallerClick(QObject* Sender = nullptr);
    void FontNormalClick(QObject* Sender = nullptr);
    void WordWrapClick(QObject* Sender);
    void SpecialCharsClick(QObject* Sender);
    // Folding: every fold of the text closed or opened, the fold at the caret toggled, the fold
    // margin shown or hidden (the entry's check mark is the setting).
    void FoldAllClick(QObject* Sender = nullptr);
    void UnfoldAllClick(QObject* Sender = nullptr);
    void ToggleFoldClick(QObject* Sender = nullptr);
    void FoldMarginClick(QObject* Sender);
    // Completion: the list for the word before the caret; the entry's check mark switches the list
    // that opens by itself after three characters.
    void CompleteClick(QObject* Sender = nullptr);
    void AutoCompleteClick(QObject* Sender);

    // ---- for the other parts ----
    TSynCustomHighlighter* Highlighter() const; // nullptr for "keine Syntax"
    TSynLexerAdapter* Lexer() const { return FLexer; }
    TBracketHighlighter* Brackets() const { return FBrackets; }
    TCompletion* Completion() const { return FCompletion; }
    const THighlighterSet& Highlighters() const;
    int FontSize() const;

    static constexpr int FontSizes[] = {6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 36};
    static constexpr int NormalFontSize = 10;

signals:
    // After a syntax entry was chosen (by the user, by a file name or by SelectSyntax).
    void OnHighlighterChange(TViewManager* Sender);
    // A line too long for colours is shown plain.
    void OnPlainLine(TViewManager* Sender);
    // A syntax was chosen for a large text that keeps no colours (it has undo history).
    void OnPlainDocument(TViewManager* Sender);

private:
    struct TExtension {
        QString Ending;
        TSynCustomHighlighter* Highlighter; // nullptr for the endings of "keine Syntax"
    };
    void setHighlighter(TSynCustomHighlighter* Highlighter);
    void expectHighlighting(bool Value);
    void setFontSize(int Points);

    TSynEdit* FEditor;
    QObject* FOwner;
    QAction* FMenu;
    TShare& FShare;
    std::vector<TExtension> FExtensions;
    // Tag n of a syntax entry stands for FTagged[n - 1]; tag 0 for no highlighter.
    std::vector<TSynCustomHighlighter*> FTagged;
    QActionGroup* FGroup = nullptr;
    THighlighterSet* FSet = nullptr;          // owned by a component of FOwner
    TSynLexerAdapter* FLexer = nullptr;       // owned by FOwner
    TBracketHighlighter* FBrackets = nullptr; // owned by FOwner
    TCompletion* FCompletion = nullptr;       // owned by FOwner
};
