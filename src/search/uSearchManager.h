#pragma once
// Searching and replacing in a view of the document, and in the files of a folder. The manager
// remembers the search settings for the life of the window, opens the search dialog for "Suchen...",
// "Ersetzen...", "in Dateien suchen..." and "in Dateien ersetzen...", and repeats the last operation
// for find next and find previous without a dialog. The text is scanned where the document keeps it;
// nothing copies the whole text. Searches in files run off the user-interface thread: what they find
// goes out through OnOutput line by line, Esc in the window or StopFiles ends them.

#include "search/BackgroundWork.h"
#include "search/ReplaceTemplate.h"
#include "search/SearchOptions.h"
#include "search/SearchPattern.h"

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TFileState;
class TTextView;
struct TFileScope;
struct TWindowFile;

class TSearchManager : public QObject {
    Q_OBJECT
public:
    // Searches the view's document from its caret and selection; Owner is the parent of the dialog and
    // the window in which Esc stops a search in files. File, when given, is the document's file: its
    // folder is where a search in files starts, and the search in files leaves it to the editor.
    explicit TSearchManager(TTextView& View, QWidget* Owner = nullptr, const TFileState* File = nullptr);
    ~TSearchManager() override;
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

    // A search or replacement in files is under way (until its last line went out).
    bool FilesRunning() const { return FWork.Running(); }
    // Ends it soon; what it did so far stays done and is reported.
    void StopFiles();
    // The folder of the last search in files: the names in its output are relative to it.
    const QString& FilesFolder() const { return FFilesFolder; }

    // Makes the dialog for one use; unset, a TSearchDialog owned by Owner.
    std::function<std::unique_ptr<TSearchDialogIntf>()> DialogFactory;

signals:
    // Lines for the output panel, each ending in a line feed.
    void OnOutput(const QString& Text);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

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
        TSearchPattern::TMatch Match; // byte positions in the document
    };
    // A part of the document's bytes where they are stored, with what lies just around it.
    struct TTextPart {
        QByteArrayView Text;
        qint64 Base = 0; // document position of Text[0]
    };
    // An occurrence of a replace-all run and what replaces it (UTF-8, line breaks CR LF).
    struct TEdit {
        qint64 Start = 0;
        qint64 End = 0;
        QByteArray Text;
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
    // The same for a regular expression: every occurrence is found in the text as it is before the
    // first replacement, as Perl replaces, then all are replaced.
    void replaceRestByPattern(bool Backward);
    bool replaceSelection();
    // Replaces [Start, End) of the text, one undo step; the range and the inserted text follow.
    void replaceRange(qint64 Start, qint64 End, const QByteArray& Utf8);
    // The document from a little before From (as far as the pattern may look back) to just past To.
    TTextPart textAround(qint64 From, qint64 To) const;
    // Every occurrence in [From, To) of the document with its replacement, as replace-all takes them.
    std::vector<TEdit> plannedEdits(qint64 From, qint64 To, bool NotEmptyAtFrom);
    // What replaces an occurrence (the match's positions are the document's).
    QByteArray replacementFor(const TSearchPattern::TMatch& Match);
    const TSearchPattern& pattern();
    const TReplaceTemplate& replacementTemplate();
    void warn(const QString& Message) const;
    QString quoted() const;

    // ---- in files ----
    // The scope of the options: the folder (relative to the document's folder) and the masks;
    // raises a German error when the folder does not exist.
    struct TFilesScope;
    TFilesScope filesScope() const;
    // The document's file as the walk of Scope may meet it; nothing for an unnamed document.
    TWindowFile windowFile(const TFileScope& Scope) const;
    void startWork(std::function<void()> Work, std::function<void()> Done);
    void output(const QString& Text);
    // The search in files found the window's document: replace its occurrences in the editor.
    qint64 countInDocument();
    void replaceInDocument();

    TTextView& FView;
    QWidget* FOwner;
    const TFileState* FFile;
    TSearchOptions FOptions;
    bool FReplaceAll = false;
    int FReplaceCount = 0;
    // "markierter Text": the selection at the start of the operation, kept for all its steps.
    TTracked FRange;
    // The text the last replacement inserted: a backward run continues before it, so it never
    // finds an occurrence inside its own replacement.
    TTracked FInserted;
    bool FReplacing = false; // our own replacement: the range is adjusted exactly, not guessed
    // An empty occurrence was found (or replaced) with the caret here: the next step must not find
    // the same empty one again.
    qint64 FEmptyAt = -1;
    THit FLastHit; // the occurrence the last step selected
    std::unique_ptr<TSearchPattern> FPattern;
    std::unique_ptr<TReplaceTemplate> FTemplate;
    QString FTemplateText;
    QMetaObject::Connection FModifiedConnection;

    TBackgroundWork FWork;
    QString FFilesFolder;
};
