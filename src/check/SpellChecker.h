#pragma once
// Spell checking in the editor: wrong words of natural-language text get a red wavy line. The words
// are checked on a worker thread, the lines on screen first, then the whole text; the marks are the
// editor control's indicators and never touch the text. The language is the page's <html lang>, else
// German; the user's word list and the words ignored in this window count as correct.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class TSynEdit;
class TSynLexerAdapter;
class TSynCustomHighlighter;
class TSpellDictionary;
struct TSpellJob;
struct TSpellResult;

class TSpellChecker : public QObject {
    Q_OBJECT
public:
    // Lexer: the adapter that styles the editor, whose line states let the lines on screen be checked
    // without reading the text above them. The default dictionary starts loading at once.
    TSpellChecker(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent = nullptr);
    ~TSpellChecker() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool CheckStrings() const { return FStrings; }
    void SetCheckStrings(bool Value);
    // The syntax of the document; nullptr for plain text. Checks everything again.
    void SetHighlighter(const TSynCustomHighlighter* Highlighter);

    // The dictionary of the document's language ("de_DE"); empty when none is installed.
    const QString& DictionaryName() const { return FDictionaryName; }
    // The indicator that marks wrong words.
    int Indicator() const { return FIndicator; }
    // Nothing waits or runs: every mark is where the last check put it.
    bool Idle() const;
    // Texts of the document of up to this many bytes are checked whole; larger ones on screen only.
    qint64 WholeTextLimit = qint64(16) << 20;
    // Words of longer lines are not marked: the control draws every mark of a line whenever it
    // paints any of it, so marks all along a line of megabytes would make each key cost its length.
    static constexpr qsizetype MarkedLineBytes = 64 * 1024;
    // The user's word list; set before the first word is added (tests use their own).
    QString UserWordsFileName;

    // ---- the context menu ----
    struct TPopupWord {
        bool Wrong = false;
        QString Word;
        QStringList Suggestions; // at most eight
    };
    // The wrong word at Position (bytes), which the following calls act on.
    TPopupWord PrepareWord(qint64 Position);
    // Replaces the prepared word by Text (one undo step).
    void ReplaceWord(const QString& Text);
    // Adds the prepared word to the user's word list (raises ESaveError when that cannot be written).
    void AddWord();
    // Takes the prepared word as correct in this window.
    void IgnoreWord();

signals:
    // A note for the user (a missing dictionary), once each.
    void OnNote(const QString& Text);
    // The marks between From and To (bytes) are up to date.
    void OnChecked(qint64 From, qint64 To);

private:
    void restart();
    bool chooseDictionary();
    void textChanged();
    void checkVisible();
    void checkWhole();
    void post(std::shared_ptr<TSpellJob> Job, bool Visible);
    void apply(const TSpellResult& Result);
    void clearMarks();
    TSpellDictionary* dictionary(const QString& Name);
    void work();
    void accept(const QString& Word);

    QPointer<TSynEdit> FEditor;
    QPointer<TSynLexerAdapter> FLexer;
    const TSynCustomHighlighter* FHighlighter = nullptr;
    int FIndicator = -1;
    bool FEnabled = true;
    bool FStrings = false;
    QString FDictionaryName;
    QSet<QString> FNoted;
    QStringList FAccepted; // the user's words and the words ignored here
    QTimer FVisibleTimer;
    QTimer FWholeTimer;
    qint64 FPreparedStart = -1;
    qint64 FPreparedEnd = -1;
    QString FPreparedWord;

    // Shared with the worker, under FLock.
    std::atomic<quint64> FGeneration{0};
    std::atomic<int> FOutstanding{0}; // jobs posted whose results have not been applied
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::shared_ptr<TSpellJob> FVisibleJob;
    std::shared_ptr<TSpellJob> FWholeJob;
    std::map<QString, std::unique_ptr<TSpellDictionary>> FDictionaries;
    QString FPreload;
    bool FStop = false;
    std::thread FWorker;
};
