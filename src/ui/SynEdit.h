#pragma once
// The one editor view of a window: QScintilla in UTF-8 with CR LF line breaks. It paints the text,
// keeps the caret and the selection, takes the keys, the mouse and dropped files, and speaks to
// assistive tools. The text itself is its document (TScintillaDocument), which the rest of the program
// reads and changes; positions the user sees are offsets (UTF-16 code units, line breaks CR LF).

#include "document/ScintillaDocument.h"
#include "document/TextView.h"

#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <memory>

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

// ---- style runs of long lines ----
// The control finds the pieces of a line it measures and draws by walking each run of one style to its
// end, and it keeps the widths of short pieces only: on a line of megabytes in one style every repaint
// and every key would walk and measure all of it. Such lines therefore alternate between a style and
// its twin, TwinStyle higher, which looks exactly the same, in pieces of at most MaxStyleRun bytes.
constexpr int TwinStyle = 128;
constexpr int MaxStyleRun = 24;
// Lines up to this long keep their runs whole.
constexpr qint64 LongLineBytes = 4096;
// Cuts the runs of Styles (one style below TwinStyle per byte of Text) into pieces that alternate
// between each style and its twin. The cuts follow the text (where a word begins, else after
// MaxStyleRun bytes), so an edit changes the pieces near it only. Styles[0] starts a piece of its
// style; Twin says whether that piece is the twin.
void CutStyleRuns(const char* Text, char* Styles, qsizetype Length, bool Twin = false);

class TSynEdit : public QsciScintilla, public TTextView, private TScintillaChannel {
    Q_OBJECT
public:
    explicit TSynEdit(QWidget* Parent = nullptr);
    ~TSynEdit() override;

    TSynEditorOptions Options() const { return FOptions; }
    void SetOptions(TSynEditorOptions Value);

    // The text this view shows: the control's own document.
    TScintillaDocument& Document() const override { return *FDocument; }

    // ---- caret, selection, top line ----
    qint64 SelStartPosition() const override;
    qint64 SelEndPosition() const override;
    qint64 CaretPosition() const override;
    void SelectPositions(qint64 Start, qint64 End) override;
    void SetCaretPosition(qint64 Position) override;
    bool InsertMode() const { return !overwriteMode(); }
    int TopLine() const override;
    void SetTopLine(int Line) override;
    bool CanPaste() const;

    // Repaints are held while the counter is above zero.
    void BeginUpdate() override;
    void EndUpdate() override;
    int UpdateCount() const override { return FUpdateCount; }

    // Context menu shown on a right click (after the caret moved there).
    QMenu* PopupMenu = nullptr;

    // Sizes the line-number gutter for the current line count and margin font (at least two digits).
    void UpdateGutterWidth(bool Force = false);

    // Marks at the line ends ("Sonderzeichen"). They name the document's own line break, LineBreak
    // ("\r\n", "\n" or "\r"), whatever the control holds inside.
    bool LineEndsVisible() const { return FLineEndsVisible; }
    void SetLineEndsVisible(bool Value);
    void SetLineBreak(QByteArrayView LineBreak);

    // The fold margin (markers to fold and unfold the levels the lexer sets). Without it every fold is
    // opened: no line stays hidden without a way back.
    bool FoldMarginVisible() const { return FFoldMarginVisible; }
    void SetFoldMarginVisible(bool Value);
    // Opens every fold and forgets the levels (a syntax without folding).
    void ClearFolds();
    // Opens the folds that hide the lines of [Start, End].
    void EnsurePositionsVisible(qint64 Start, qint64 End);

    // Raises OnStatusChange with Changes; with scAll the caret and the selection count as seen.
    void ReportStatus(TSynStatusChanges Changes);

signals:
    void OnStatusChange(TSynEdit* Sender, TSynStatusChanges Changes);
    // A character typed; a handler sets Handled to swallow it.
    void OnKeyPress(TSynEdit* Sender, QChar Key, bool& Handled);
    void OnDropFiles(TSynEdit* Sender, QPoint Position, const QStringList& Files);
    void OnMouseUp(TSynEdit* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers,
                   QPoint Position);
    // Asked for every key combination while the editor has the focus: a handler sets Taken when a menu
    // entry of the window owns it, so the editor's own key bindings must not take it.
    void AskWindowShortcut(QKeyCombination Key, bool& Taken);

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
    qint64 SendMessage(unsigned Message, quint64 W, qint64 L) const override;
    void updateUI(int Updated);
    void paintLineEnds(const QRect& Area);
    void showAllLines();
    void documentChanged(const TTextChange& Change);
    void documentLoaded();
    void stylePlain(int End);
    void matchTwinLook();
    void keepPieceWidths();
    bool smartTab();
    bool smartBackspace();
    bool enhancedEnd(bool Extend);
    qint64 sci(unsigned int Msg, unsigned long W = 0, long L = 0) const;

    std::unique_ptr<TScintillaDocument> FDocument;
    TSynEditorOptions FOptions = 0;
    int FUpdateCount = 0;
    int FAccessibleCaret = -1; // caret offset last told to assistive tools
    int FLastLine = -1;
    int FLastCol = -1;
    int FLastSelStart = -1;
    int FLastSelLength = -1;
    int FLineNumberDigits = 0;
    int FPositionCache = 1024; // the control's default
    bool FLineEndsVisible = false;
    bool FFoldMarginVisible = false;
    QStringList FLineEndMarks = {QStringLiteral("CR"), QStringLiteral("LF")};
};
