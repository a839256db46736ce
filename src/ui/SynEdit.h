#pragma once
// The one editor control of a window: QScintilla in UTF-8 with CR LF line breaks, seen by the rest of
// the program through character offsets in which every line break counts as the two characters CR LF
// and every character as its UTF-16 code units.

#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>

class QMenu;

// What a status change reports.
enum TSynStatusChange : unsigned {
    scAll = 1,         // full refresh: new text, new document
    scCaretX = 2,
    scCaretY = 4,
    scInsertMode = 8,
    scModified = 16,
    scSelection = 32,
    scReadOnly = 64,
};
using TSynStatusChanges = unsigned;

// Editing behaviours, named after the options of the classic editor control.
enum TSynEditorOption : unsigned {
    eoAutoIndent = 1 << 0,              // new lines take the indentation of the line above
    eoAutoSizeMaxScrollWidth = 1 << 1,  // horizontal scroll range follows the longest line
    eoDragDropEditing = 1 << 2,         // text can be dragged inside the editor
    eoDropFiles = 1 << 3,               // files dropped onto the editor reach OnDropFiles
    eoEnhanceEndKey = 1 << 4,           // End goes to the last non-blank character first
    eoHideShowScrollbars = 1 << 5,      // scroll bars only when needed
    eoRightMouseMovesCursor = 1 << 6,   // right click moves the caret before the context menu
    eoShowScrollHint = 1 << 7,          // line number hint while scrolling vertically
    eoSmartTabDelete = 1 << 8,          // Backspace in leading blanks goes back to an indentation above
    eoSmartTabs = 1 << 9,               // Tab goes to the next word start of a line above
    eoTabIndent = 1 << 10,              // Tab and Shift+Tab indent and unindent a selected block
    eoTabsToSpaces = 1 << 11,           // tabs are typed as blanks
};
using TSynEditorOptions = unsigned;

class TSynEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSynEdit(QWidget* Parent = nullptr);

    TSynEditorOptions Options() const { return FOptions; }
    void SetOptions(TSynEditorOptions Value);

    // ---- text and offsets ----
    QString Text() const;                  // lines joined by CR LF
    QByteArray Utf8Text() const;           // the buffer as it is stored (UTF-8, CR LF)
    QByteArrayView Utf8View() const;       // the same in place, without a copy; valid until the next change
    int TextLength() const;                // in offsets
    int LinesCount() const;                // at least 1
    QString Lines(int Line) const;         // 0-based, without its line break
    int LineOffset(int Line) const;        // offset of the line's first character
    int LineLength(int Line) const;        // in offsets, without the line break
    int LineFromOffset(int Offset) const;
    QString TextRange(int Start, int Length) const;

    qint64 PositionFromOffset(int Offset) const;   // byte position in the buffer
    int OffsetFromPosition(qint64 Position) const;

    // ---- the buffer in place, by byte position (scanning large texts without copying them) ----
    qint64 ByteLength() const;
    // Length bytes from Position on, valid until the text changes. Asking for a stretch that lies on
    // one side of the buffer's gap moves nothing, so stepping through the text stays cheap.
    const char* RangePointer(qint64 Position, qint64 Length) const;
    int ByteAt(qint64 Position) const; // -1 outside the text
    qint64 SelStartPosition() const;
    qint64 SelEndPosition() const;
    // Selects [Start, End) with the caret at End, scrolled into view.
    void SelectPositions(qint64 Start, qint64 End);
    // Caret to Position, nothing selected, scrolled into view.
    void SetCaretPosition(qint64 Position);
    // Replaces the bytes [Start, End) by Utf8 as one undo step; caret and selection stay.
    void ReplaceRange(qint64 Start, qint64 End, const QByteArray& Utf8);

    // Replace the whole text as a new document: no undo step, caret at the start, scAll reported.
    // Line breaks of any style become CR LF. The modified flag is cleared.
    void LoadText(const QString& Text);
    // The same for text that is already UTF-8 with CR LF line breaks (the fast path of the codec).
    void LoadUtf8(const QByteArray& Utf8);
    // The same in pieces, so a large text never exists twice: Produce hands each piece (whole
    // characters, never cut between CR and LF) to the function it is given; Length, the whole text's
    // length in bytes, lets the buffer grow once. False when memory ran out, and when Produce raises
    // (the exception goes on): the editor is then empty.
    using TUtf8Sink = std::function<void(const char* Data, qsizetype Length)>;
    bool LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce);
    // Empty text, no undo history, unmodified.
    void ClearAll();

    // ---- caret and selection ----
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    void SetSelStart(int Offset);              // caret there, nothing selected
    void SetSelLength(int Length);             // select from the selection start
    void SetSelection(int Start, int Length);  // caret at the end of the selection
    // Replaces the selection (or inserts at the caret) as one undo step; caret after the text.
    void SetSelText(const QString& Text);
    int CaretLine() const;  // 0-based
    int CaretCol() const;   // 0-based, in offsets within the line
    bool InsertMode() const { return !overwriteMode(); }
    int TopLine() const;
    void SetTopLine(int Line);

    // ---- state ----
    bool Modified() const { return isModified(); }
    void SetModified(bool Value) { setModified(Value); }
    bool CanUndo() const { return isUndoAvailable(); }
    bool CanRedo() const { return isRedoAvailable(); }
    bool CanPaste() const;
    void ClearUndo();

    // Repaints are held while the counter is above zero.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Change reports. QScintilla answers every "text inserted" or "text deleted" notification of the
    // control with an accessibility report that counts the characters from the start of the text, so
    // each keystroke near the end of a large file would cost a pass over the whole file. The control
    // is therefore asked only for its "before insert" and "before delete" notifications; from them
    // this class emits the usual SCN_MODIFIED signal with SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT (and
    // with it textChanged and linesChanged) once the change is complete: position, length, text and
    // lines added as the control would give them, the text in the state right after that change. A
    // change is reported before the next change begins, before any styling, at the end of the event
    // that made it, at the end of each editing call of this class, or else from the event loop.
    // Code that edits through SendScintilla and needs the listeners up to date at once calls:
    void FlushChanges();

    // Many changes in a row. Between these two calls the changes are not reported one by one (each
    // report costs its listeners work); the end reports them once: textChanged, linesChanged and
    // BulkChanged with the first position that changed. Scintilla's own state, undo included, stays
    // exact. Nested by a counter.
    void BeginBulkChange();
    void EndBulkChange();

    // Line breaks of any style as CR LF.
    static QString NormalizeLineBreaks(const QString& Text);

    // ---- events, each a single bound handler ----
    std::function<void(TSynEdit* Sender, TSynStatusChanges Changes)> OnStatusChange;
    // A character typed; set Handled to swallow it.
    std::function<void(TSynEdit* Sender, QChar Key, bool& Handled)> OnKeyPress;
    std::function<void(TSynEdit* Sender, QPoint Position, const QStringList& Files)> OnDropFiles;
    std::function<void(TSynEdit* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint Position)>
        OnMouseUp;
    // Asked for every key combination while the editor has the focus: true when a menu entry of the
    // window owns it, so the editor's own key bindings must not take it.
    std::function<bool(QKeyCombination Key)> IsWindowShortcut;

    // Context menu shown on a right click (after the caret moved there).
    QMenu* PopupMenu = nullptr;

    // Sizes the line-number gutter for the current line count and margin font (at least two digits).
    void UpdateGutterWidth(bool Force = false);

    // Marks at the line ends ("Sonderzeichen"). They name the document's own line break, LineBreak
    // ("\r\n", "\n" or "\r"), whatever the control holds inside.
    bool LineEndsVisible() const { return FLineEndsVisible; }
    void SetLineEndsVisible(bool Value);
    void SetLineBreak(QByteArrayView LineBreak);

    // Reports a full refresh to OnStatusChange.
    void ReportStatus(TSynStatusChanges Changes);

signals:
    // After EndBulkChange when the text changed in between; nothing before FirstPosition changed.
    void BulkChanged(qint64 FirstPosition);

protected:
    bool event(QEvent* E) override;
    bool viewportEvent(QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;

private:
    void updateUI(int Updated);
    void paintLineEnds(const QRect& Area);
    void modified(int Position, int Type, const char* Text, int Length);
    bool smartTab();
    bool smartBackspace();
    bool enhancedEnd(bool Extend);
    qint64 sci(unsigned int Msg, unsigned long W = 0, long L = 0) const;

    TSynEditorOptions FOptions = 0;
    int FUpdateCount = 0;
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
        QByteArray Deleted; // the deleted bytes
        int Offset = 0;     // of Position, for the accessibility report of a deletion
    } FPending;
    bool FFlushQueued = false;
    int FAccessibleCaret = -1; // caret offset last told to assistive tools
    int FLastLine = -1;
    int FLastCol = -1;
    int FLastSelStart = -1;
    int FLastSelLength = -1;
    int FLineNumberDigits = 0;
    bool FLineEndsVisible = false;
    QStringList FLineEndMarks = {QStringLiteral("CR"), QStringLiteral("LF")};
};
