#pragma once
// The read-only text of the output panel, built for console output: appending costs the length of the
// piece however long the text is, only the visible lines are laid out and painted, and a burst of
// pieces is shown with one repaint a moment later. Memory is bounded by the scrollback limit (see
// TOutputBuffer). Colour sequences (SGR) are shown, every other escape sequence is removed.
//
// The view follows the end while it is scrolled to the bottom; scrolled up, it stays where the user
// is, and a notice at the bottom says that new output arrived (a click on it, Ctrl+End or scrolling
// down follows again). Lines naming a place in a file (see OutputMessages.h) are underlined under the
// mouse; a double-click or Enter on one, and NextMessage/PreviousMessage, report the place through
// MessageActivated.
//
// Lines and indexes of the QScintilla-like calls count the lines as shown (the marker line of dropped
// output included) and UTF-16 units within the line.

#include "ui/OutputBuffer.h"
#include "ui/OutputMessages.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <memory>
#include <optional>
#include <unordered_map>

class QAccessibleEvent;
class QMenu;
class QTextLayout;

class TOutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TOutputView(QWidget* Parent = nullptr);
    ~TOutputView() override;

    // Appends at the very end; line breaks may be LF, CR LF or CR. Shown a moment later together with
    // what else arrives; FlushPending shows it at once. Every call that reads the text sees it at once.
    void AppendText(const QString& Text);
    void FlushPending();
    void clear();
    QString toPlainText() const;
    int LineCount() const;
    // All of the text (as toPlainText), or one line as shown without its line break.
    QString text() const { return toPlainText(); }
    QString text(int Line) const;

    // Selection, caret and clipboard.
    void copy();
    void selectAll(bool Select = true);
    bool hasSelectedText() const;
    QString selectedText() const;
    void setSelection(int LineFrom, int IndexFrom, int LineTo, int IndexTo);
    void getSelection(int* LineFrom, int* IndexFrom, int* LineTo, int* IndexTo) const;
    void setCursorPosition(int Line, int Index);
    void getCursorPosition(int* Line, int* Index) const;

    // Shown by the context menu; without one, a menu with "kopieren" and "alles markieren".
    QMenu* PopupMenu = nullptr;

    // The colour of text without a colour of its own (navy unless set).
    void setColor(const QColor& Color);
    QColor color() const { return FColor; }

    // Scrollback limit: the oldest lines are dropped beyond MaxLines lines or MaxBytes bytes of text.
    void SetScrollbackLimit(qint64 MaxLines, qint64 MaxBytes);
    qint64 ScrollbackLines() const { return FBuffer.MaxLines(); }
    qint64 ScrollbackBytes() const { return FBuffer.MaxBytes(); }
    qint64 StoredBytes() const { return FBuffer.StoredBytes(); }
    qint64 MemoryUsage() const { return FBuffer.MemoryUsage(); }

    // Following the end.
    bool FollowsEnd() const { return FFollow; }
    bool HasUnseenOutput() const { return FUnseen; }
    void ScrollToEnd();
    int FirstVisibleLine() const;
    int VisibleLineCount() const;

    // Messages: where relative file names are looked up, the message a line names (its file
    // resolved; none when the file is not there), and going from message to message. Next/Previous
    // select the message's line, bring it into view and report it through MessageActivated; false
    // when there is none in that direction. While the caret rests at the end, NextMessage starts at
    // the output of the latest run (marked with MarkRunStart when a run begins, which also makes the
    // view follow the end again).
    void SetMessageContext(const TOutputMessageContext& Context);
    const TOutputMessageContext& MessageContext() const { return FContext; }
    std::optional<TOutputMessage> MessageAt(int Line) const;
    bool NextMessage();
    bool PreviousMessage();
    void MarkRunStart();
    // The line whose message is underlined under the mouse, -1 for none.
    int HoveredMessageLine() const;

    // Assistive tools are told about changes while one listens. A listener set here gets every change
    // event as well, also while none listens (for tests: Qt hands events to its own update handler
    // only while a tool listens); nullptr removes it.
    static void SetAccessibilityListener(void (*Listener)(QAccessibleEvent* Event));

signals:
    void MessageActivated(const QString& File, int Line, int Column);

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void keyPressEvent(QKeyEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void focusInEvent(QFocusEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;
    void changeEvent(QEvent* E) override;
    bool viewportEvent(QEvent* E) override;

private:
    friend class TOutputViewAccessible;
    struct TLayout {
        qint64 Start = -1;
        int Length = -1;
        bool Marker = false;
        int Limit = 0; // units asked for
        int Shown = 0; // units of the line in the layout (a long line is cut)
        std::unique_ptr<QTextLayout> Layout;
    };

    qint64 posOf(int Line, int Index) const;
    void lineAndIndex(qint64 Pos, int* Line, int* Index) const;
    qint64 selectionStart() const { return std::min(FAnchor, FCaret); }
    qint64 selectionEnd() const { return std::max(FAnchor, FCaret); }
    void normalizePositions();
    void updateMetrics();
    void updateScrollBars();
    void setTopLine(qint64 Line);
    int pageLines() const;
    int shownUnits() const;
    TLayout& layoutFor(qint64 Line) const;
    qreal textX() const;
    qint64 lineAtY(int Y) const;
    qint64 posAtPoint(const QPoint& Point) const;
    void moveCaret(qint64 Pos, bool Extend);
    void ensureCaretVisible();
    void selectWordAt(qint64 Pos);
    void selectLine(qint64 Line);
    bool activateLine(qint64 Line);
    std::optional<TOutputMessage> messageOfLine(qint64 Line, bool UseCache) const;
    bool gotoMessage(int Step);
    void updateHover(const QPoint& Point);
    void setHover(qint64 LineStart);
    QRect noticeRect() const;
    void autoScroll();
    void notifyAccessibility();
    void notifyCaret();

    TOutputBuffer FBuffer;
    QTimer FFlushTimer;
    QTimer FAutoScrollTimer;
    QColor FColor;

    qint64 FAnchor = 0;
    qint64 FCaret = 0;
    qint64 FTopPos = 0;        // start of the top line while not following the end
    qint64 FSeenFirstText = 0; // FBuffer.FirstTextPos() when positions were last checked
    qint64 FFlushedEnd = 0;    // end of the text at the last flush
    qint64 FRunStart = 0;      // where the latest run's output began
    qreal FDesiredX = -1;      // where Up and Down aim, in pixels
    bool FFollow = true;
    bool FUnseen = false;
    bool FSettingScroll = false;
    bool FSelecting = false;
    bool FCaretDropped = false; // the caret was in dropped output
    QPoint FLastMouse;
    QElapsedTimer FDoubleClickTime;
    QPoint FDoubleClickPoint;

    int FLineHeight = 1;
    int FAscent = 1;
    qreal FCharWidth = 1;
    mutable qreal FWidestSeen = 0;
    mutable std::unordered_map<qint64, TLayout> FLayouts;

    TOutputMessageContext FContext;
    mutable std::unordered_map<qint64, std::optional<TOutputMessage>> FMessages;
    qint64 FHoverStart = -1;

    // What the accessibility clients were last told.
    qint64 FToldStart = 0;
    qint64 FToldEnd = 0;
    bool FToldMarker = false;
    QString FDroppedUntold;
};
