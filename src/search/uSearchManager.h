#pragma once
// Searching and replacing in a view of the document. The manager remembers the search settings for the
// life of the window, opens the search dialog for "Suchen..." and "Ersetzen...", and repeats the last
// operation for find next and find previous without a dialog. The text is scanned where the document
// keeps it; nothing copies the whole text.

#include "search/SearchEngine.h"
#include "search/SearchOptions.h"

#include <QMetaObject>
#include <functional>
#include <memory>

class QObject;
class QWidget;
class TTextView;

class TSearchManager {
public:
    // Searches the view's document from its caret and selection; Owner is the parent of the dialog.
    explicit TSearchManager(TTextView& View, QWidget* Owner = nullptr);
    ~TSearchManager();
    TSearchManager(const TSearchManager&) = delete;
    TSearchManager& operator=(const TSearchManager&) = delete;

    // Menu handlers; the sender is ignored.
    void Find(QObject* Sender = nullptr);
    void Replace(QObject* Sender = nullptr);
    void FindInFiles(QObject* Sender = nullptr);
    void ReplaceInFiles(QObject* Sender = nullptr);
    void FindNext(QObject* Sender = nullptr);
    void FindPrevious(QObject* Sender = nullptr);

    // The remembered options (Mode included: it decides what find next does).
    const TSearchOptions& Options() const { return FOptions; }
    bool ReplaceAll() const { return FReplaceAll; }
    int ReplaceCount() const { return FReplaceCount; }

    // Makes the dialog for one use; unset, a TSearchDialog owned by Owner.
    std::function<std::unique_ptr<TSearchDialogIntf>()> DialogFactory;

private:
    // A stretch of the text that follows the edits made before and inside it.
    struct TTracked {
        bool Active = false;
        qint64 Start = 0;
        qint64 End = 0;
        void Inserted(qint64 Position, qint64 Length);
        void Deleted(qint64 Position, qint64 Length);
    };
    enum THitKind { hkFound, hkOutsideRange, hkNone };
    struct THit {
        THitKind Kind = hkNone;
        qint64 Start = 0;
        qint64 End = 0;
    };

    void ShowDialog(TSearchMode Mode);
    bool DoSearch(bool Again, bool Reverse);
    void DoReplace(bool Again);
    void DoFindInFiles();
    void DoReplaceInFiles();

    // Where a step starts: "Textanfang", or the range of "markierter Text" at an operation's start.
    void prepareStart(bool Again, bool Backward);
    // The next occurrence seen from the selection [SelStart, SelEnd) (byte positions).
    THit locate(qint64 SelStart, qint64 SelEnd, bool Backward);
    // The rest of a replace-all run without confirmation; repainting was suspended by the caller and
    // is resumed here, and the count is reported.
    void replaceRest(bool Again);
    bool replaceSelection();
    // Replaces [Start, End) of the text, one undo step; the range and the inserted text follow.
    void replaceRange(qint64 Start, qint64 End, const QByteArray& Utf8);
    const TTextMatcher& matcher();
    void warn(const QString& Message) const;
    QString quoted() const;

    TTextView& FView;
    QWidget* FOwner;
    TSearchOptions FOptions;
    bool FReplaceAll = false;
    int FReplaceCount = 0;
    // "markierter Text": the selection at the start of the operation, kept for all its steps.
    TTracked FRange;
    // The text the last replacement inserted: a backward run continues before it, so it never
    // finds an occurrence inside its own replacement.
    TTracked FInserted;
    bool FReplacing = false; // our own replacement: the range is adjusted exactly, not guessed
    TTextMatcher FMatcher;
    QMetaObject::Connection FModifiedConnection;
};
