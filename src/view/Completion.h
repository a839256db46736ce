#pragma once
// Completion in the editor: words of the document, HTML element and attribute names, CSS property
// names and values, the keywords of the syntax at the caret, and in Pascal scripts the members of
// Editor and Tools with their declarations as call tips.
//
// The list opens by itself after three typed characters of a word (when switched on) or at once with
// the completion command. Tab chooses; Enter chooses only once the user has moved in the list (or
// opened it by the command), otherwise it closes the list and breaks the line; Esc closes; typing
// filters. Words of the document come from the lines around the view: those on screen at once, up to
// 100,000 lines above and below from an index that a worker builds, so a huge file never stalls typing.

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class TSynCustomHighlighter;
class TSynEdit;
class TSynLexerAdapter;

namespace Completion {
// A sorted list of distinct words, looked up by prefix without regard to letter case.
class TWordList {
public:
    TWordList() = default;
    explicit TWordList(std::vector<std::string> Words);
    void Add(std::vector<std::string> Words);
    // Appends the words that start with Prefix (letter case ignored) and are longer than it.
    void Match(std::string_view Prefix, std::vector<std::string>& Out) const;
    std::size_t Size() const { return FWords.size(); }

private:
    void sort();
    std::vector<std::pair<std::string, std::string>> FWords; // lower case, as written
};

// The distinct words of UTF-8 text (letters, digits, "_" and every non-ASCII character) with at least
// MinLength bytes that do not start with a digit.
std::vector<std::string> CollectWords(std::string_view Text, int MinLength = 4);

const TWordList& HtmlElements();
const TWordList& HtmlAttributes();
const TWordList& CssValues();

// Where the caret stands, as far as the lists are concerned.
enum class TContext { Words, HtmlElement, HtmlAttribute, CssProperty, CssValue, ScriptMember };

// A member of a script object with its declaration text ("Function Save : Boolean").
struct TScriptMember {
    QString Object; // "Editor" or "Tools"
    QString Name;
    QString Declaration;
};
// The member a declaration text declares: its name is the word after "Procedure", "Function" or
// "property".
TScriptMember ScriptMemberOf(const QString& Object, const QString& Declaration);
} // namespace Completion

class TCompletion : public QObject {
    Q_OBJECT
public:
    TCompletion(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent = nullptr);
    ~TCompletion() override;

    // The list opens by itself after three characters of a word.
    bool Automatic = true;
    // Members of the script objects, offered in Pascal after "Editor." and "Tools.".
    std::vector<Completion::TScriptMember> ScriptMembers;
    // Lines above and below the view whose words are offered.
    int WindowLines = 100000;
    // At most this many bytes before and after the caret: lines of megabytes are read around it.
    qint64 WindowBytes = qint64(8) << 20;
    qint64 ScreenBytes = qint64(64) << 10;

    // Opens the list for the word before the caret (the completion command: Enter chooses at once).
    void Show();
    // What the list would hold for the word before the caret, and the context found there.
    std::vector<std::string> Candidates(Completion::TContext* Context = nullptr,
                                        int* PrefixBytes = nullptr) const;
    // Whether the worker is building the index of the words around the view.
    bool IndexPending() const { return FBuilding; }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void charAdded(int Character);
    bool open(bool Explicit);
    void completed(const QString& Text);
    void showCallTip(const QString& Member);
    void requestIndex();
    // The context of the word [Start, WordEnd) (an empty one: of what stands before it).
    Completion::TContext contextAt(qint64 Start, qint64 WordEnd, const TSynCustomHighlighter** Part) const;
    long sci(unsigned int Message, qint64 W = 0, qint64 L = 0) const;
    const Completion::TWordList& wordsOf(const TSynCustomHighlighter* Part) const;

    QPointer<TSynEdit> FEditor;
    // The same object as the filter sees it: the editor's destructor still sends events and may delete
    // this object, when FEditor's downcast is no longer allowed.
    QPointer<QObject> FFiltered;
    TSynLexerAdapter* FLexer;
    Completion::TWordList FIndex; // words around the view, from the worker
    // Keywords of the highlighters met so far (the window owns them as long as this object).
    mutable std::map<const TSynCustomHighlighter*, Completion::TWordList> FKeywords;
    bool FIndexDirty = true;
    bool FBuilding = false;
    qint64 FIndexStartedMs = -1;
    bool FChosen = false;    // the user moved in the list, or opened it by the command
    qint64 FDeclinedAt = -1; // start of the word whose list was closed with Esc
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
