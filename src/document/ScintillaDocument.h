#pragma once
// The text of the window's editor control: Scintilla's document in UTF-8 with CR LF line breaks,
// reached through Scintilla's message interface. Scintilla keeps the UTF-16 line index that turns
// byte positions into offsets, so no conversion counts from the start of the text.
//
// The control announces a change before it makes it; the view passes those announcements on
// (ControlWillChange), and the document reports each change once it is complete: before the next
// change begins, at the view's flush points, at the end of each editing call of this class, or else
// from the event loop. Only the announcements are asked of the control: its notifications after a
// change cost a pass over the whole text in QScintilla's accessibility hook.

#include "document/TextDocument.h"

#include <future>

// How the document reaches the control: Scintilla's messages, pointers passed as numbers.
class TScintillaChannel {
public:
    virtual ~TScintillaChannel() = default;
    virtual qint64 SendMessage(unsigned Message, quint64 W = 0, qint64 L = 0) const = 0;
};

class TScintillaDocument : public TTextDocument {
    Q_OBJECT
public:
    // Sets up the control's document: the UTF-16 line index and the announcements of changes.
    explicit TScintillaDocument(const TScintillaChannel& Channel, QObject* Parent = nullptr);
    // Gives the control back the document it was made with, which the control's own teardown expects.
    ~TScintillaDocument() override;

    qint64 ByteLength() const override;
    int LinesCount() const override;
    qint64 LineStart(int Line) const override;
    qint64 LineEnd(int Line) const override;
    int LineFromPosition(qint64 Position) const override;
    int TextLength() const override;
    int LineOffset(int Line) const override;
    int LineFromOffset(int Offset) const override;
    int CountCodeUnits(qint64 Start, qint64 End) const override;
    qint64 PositionFromOffset(int Offset) const override;
    int OffsetFromPosition(qint64 Position) const override;
    const char* RangePointer(qint64 Position, qint64 Length) const override;
    QByteArrayView Utf8View() const override;
    // Copied in the pieces on either side of the buffer's gap, which stays where it is: a copy taken
    // while the user types costs no move of the text.
    void CopyUtf8Range(qint64 Position, qint64 Length, char* Target) const override;

    bool ReadOnly() const override;
    void ReplaceBytes(qint64 Start, qint64 End, QByteArrayView Utf8) override;
    using TTextDocument::LoadUtf8;
    bool LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce) override;
    // A text of StylelessBytes or more that will not be highlighted is loaded into a document of the
    // control without a style byte per text byte: half the memory, and less to fill. It stays so until
    // the next load. Expecting highlighting later gives it its styles when it has no undo history;
    // otherwise it stays without them and shows no colours (the window tells, see Styled).
    void ExpectHighlighting(bool Value) override;
    bool Styled() const { return FStyledDocument == 0; }
    // Only a document without styles is made on another thread: the control's own one must stay.
    void PrepareStorage(qint64 Length) override;
    bool StorageReady(int WaitMs) override;
    void DropStorage() override;
    static constexpr qint64 StylelessBytes = qint64(64) << 20;
    // For tests and benchmarks: a smaller size from which the style bytes are left out.
    void SetStylelessFrom(qint64 Bytes) { FStylelessFrom = Bytes; }

    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    void Undo() override;
    void ClearUndo() override;
    void BeginBulkChange() override;
    void EndBulkChange() override;
    bool Modified() const override;
    void SetModified(bool Value) override;

    // ---- what the view passes on from the control ----
    // The control's announcement of a change (SCN_MODIFIED with SC_MOD_BEFOREINSERT or
    // SC_MOD_BEFOREDELETE): the change before it is complete now.
    void ControlWillChange(int Type, qint64 Position, qint64 Length);
    // The control reached or left the saved state.
    void ControlModifiedChanged(bool Value);
    // Reports the change the control announced last, if it is not reported yet. Code that edits
    // through the control's messages and needs the listeners up to date at once calls it.
    void FlushChanges();

signals:
    // A change as the control would have notified it after making it (SCN_MODIFIED with
    // SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT and the control's flags), sent before Changed.
    void ControlChanged(int Position, int Type, const char* Text, int Length, int LinesAdded);

private:
    qint64 send(unsigned Message, quint64 W = 0, qint64 L = 0) const {
        return FChannel.SendMessage(Message, W, L);
    }

    int lineOffset(int Line) const;
    void moveAnchor(bool Inserted, qint64 Position, qint64 Length);
    void useStyles(bool Value);

    const TScintillaChannel& FChannel;
    // A position whose offset is known: on a long line, conversions count from there instead of from
    // the line's start, so typing at the end of a line of megabytes costs what the key changed, not
    // what the line holds. It follows the changes before it; -1 when there is none.
    mutable qint64 FAnchorPosition = -1;
    mutable int FAnchorOffset = 0;
    int FBulkCount = 0;
    qint64 FBulkEventMask = 0;
    int FBulkLines = 0;
    qint64 FBulkFirst = -1; // first position changed during the bulk change, -1 for none
    // The change announced by the control and not yet reported.
    struct TPendingChange {
        bool Active = false;
        int Type = 0; // SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT with the control's flags
        qint64 Position = 0;
        qint64 Length = 0;
        int LinesBefore = 0;
        QByteArray Deleted;
    } FPending;
    bool FFlushQueued = false;
    bool FModified = false; // as last reported
    bool FHighlightingExpected = false; // as a view without a lexer
    qint64 FStylelessFrom = StylelessBytes;
    // The control's own document while a style-less one is shown, held by a reference of ours; 0 when
    // the control shows its own.
    qint64 FStyledDocument = 0;
    // A document without styles being made with room for the next text; 0 when that failed.
    std::future<qint64> FPrepared;
};
