/*
 * A read-only, scrollable output panel built on QAbstractScrollArea that shows the text of a
 * TOutputBuffer, laying out only the lines on screen through a cache of QTextLayouts keyed by each
 * line's start position. AppendText stores text in the buffer at once, while scroll bars,
 * following the end, accessibility events and repainting wait for FlushPending, which a 25 ms
 * single-shot timer runs so that a burst of appends is handled once. Caret, anchor, top line and
 * hover are qint64 buffer positions that keep their meaning as old output is dropped;
 * normalizePositions moves any that fell into dropped text to the buffer start. Lines that
 * ParseOutputMessage recognises can be hovered, activated by double-click or Enter, and stepped
 * through with NextMessage/PreviousMessage, each emitting MessageActivated. An accessibility
 * interface, installed once per process through a factory, answers in offsets counted from
 * StartPos, and notifyAccessibility reports what changed since tools were last told.
 */
#include "ui/OutputView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace {
// Beyond this many units a line is shown cut (with an ellipsis); selecting and copying take all of it.
// Laying out a line of megabytes would stall every repaint. Within that, a line is laid out only as
// far as the view shows it (see shownUnits): laying out and drawing cost about a millisecond per 3000
// characters.
constexpr int maxShownUnits = 5000;
// Pixels between the viewport's left edge and the text; also counted on both sides when the
// horizontal scroll range is sized.
constexpr int leftMargin = 3;
// Milliseconds from the first append of a burst to the flush that shows it; appends inside that
// time share one flush.
constexpr int flushInterval = 25;

// The 16 colours of the escape sequences, darkened where the usual terminal colours would be hard to
// read on a white panel; backgrounds use the usual ones.
constexpr QRgb foregroundColours[16] = {0x000000, 0xC01C28, 0x10A010, 0x9A7A00, 0x1C3FD8, 0xA01CB0,
                                        0x00879D, 0x808080, 0x5E5C64, 0xE01B24, 0x2EA82E, 0xB89600,
                                        0x3D6BFF, 0xC030D0, 0x00A8B8, 0xA0A0A0};
constexpr QRgb backgroundColours[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                        0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Value 0 means no colour and gives an invalid QColor, so the format keeps the default. With
// ColorSet the low 24 bits are the RGB. Otherwise Value is a palette index plus one: 1–16 pick the
// base tables, 17–232 the cube, higher values greys. Example: Value 197 gives index 196, i = 180,
// so levels[5], levels[0], levels[0] = (255, 0, 0). Value 233 gives index 232 and grey 8.
QColor styleColour(quint32 Value, bool Foreground) {
    if (Value == 0) return {};
    if (Value & TOutputStyle::ColorSet) return QColor::fromRgb(Value & 0xFFFFFF);
    const int index = int(Value) - 1;
    if (index < 16) return QColor::fromRgb(Foreground ? foregroundColours[index] : backgroundColours[index]);
    if (index < 232) { // the 6×6×6 cube
        static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return QColor(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    }
    const int grey = 8 + (index - 232) * 10;
    return QColor(grey, grey, grey);
}

// Channel-wise average of two colours. With the default navy text (0,0,128) on white it gives
// (127,127,191), the grey used for the marker line, ellipsis and faint text.
QColor mixed(const QColor& A, const QColor& B) {
    return QColor((A.red() + B.red()) / 2, (A.green() + B.green()) / 2, (A.blue() + B.blue()) / 2);
}

// Shared by every view and set through SetAccessibilityListener. While it is set, change events
// are built and passed to it even when no assistive tool is active, besides going to Qt.
void (*accessibilityListener)(QAccessibleEvent*) = nullptr;
bool accessibilityWanted() {
    return accessibilityListener || QAccessible::isActive();
}
void tellAccessibility(QAccessibleEvent& Event) {
    if (accessibilityListener) accessibilityListener(&Event);
    QAccessible::updateAccessibility(&Event);
}

// Word characters for double-click selection: letters, digits and underscore.
bool isWordChar(QChar C) {
    return C.isLetterOrNumber() || C == u'_';
}

// Copied text as the clipboard holds it: the stretch shares the view's storage, so copying all of a
// long output costs nothing at once; the text is formed when a program pastes it.
class TOutputMimeData : public QMimeData {
public:
    // The snapshot stays alive as long as the clipboard keeps this object.
    explicit TOutputMimeData(TOutputSnapshot Snapshot) : FSnapshot(std::move(Snapshot)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& Type) const override { return isText(Type); }

protected:
    // The text is built from the snapshot on every request, only for the two plain-text types.
    QVariant retrieveData(const QString& Type, QMetaType) const override {
        return isText(Type) ? QVariant(FSnapshot.Text()) : QVariant();
    }

private:
    static bool isText(const QString& Type) {
        return Type == QLatin1String("text/plain") || Type == QLatin1String("text/plain;charset=utf-8");
    }
    TOutputSnapshot FSnapshot;
};

// Uses Lucida Console when it is installed and otherwise the system's fixed-width font. The pixel
// size is fixed at 13 so line height does not depend on screen DPI.
QFont defaultFont() {
    const QString family = QStringLiteral("Lucida Console");
    QFont font = QFontDatabase::families().contains(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    return font;
}
} // namespace

// The accessibility interface: the text, the caret and the selection through offsets into the text
// as shown, answered from the line index (never by walking the whole text), and change events sent
// once per repaint rather than per piece.
class TOutputViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Reported as editable text so tools offer caret and selection navigation; state() marks it
    // read-only.
    explicit TOutputViewAccessible(TOutputView* View) : QAccessibleWidget(View, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    // The Value text is the whole buffer text, so it costs as much as the output is long.
    QString text(QAccessible::Text Type) const override {
        if (Type == QAccessible::Value) return view()->toPlainText();
        return QAccessibleWidget::text(Type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // At most one selection exists, index 0. Its ends are ordered, as offsets from the buffer's
    // start position.
    void selection(int Index, int* Start, int* End) const override {
        *Start = *End = 0;
        if (Index != 0 || !view()->hasSelectedText()) return;
        *Start = offset(view()->selectionStart());
        *End = offset(view()->selectionEnd());
    }
    int selectionCount() const override { return view()->hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    // Collapses the selection by moving the anchor onto the caret.
    void removeSelection(int) override { view()->moveCaret(view()->FCaret, false); }
    // The anchor is clamped here. The caret goes through moveCaret, which clamps it, scrolls it
    // into view and sends the caret and selection events.
    void setSelection(int, int Start, int End) override {
        view()->FAnchor = buffer().ClampPos(pos(Start));
        view()->moveCaret(pos(End), true);
    }
    int cursorPosition() const override { return offset(view()->FCaret); }
    void setCursorPosition(int Position) override { view()->moveCaret(pos(Position), false); }
    QString text(int Start, int End) const override { return buffer().Text(pos(Start), pos(End)); }
    int characterCount() const override { return int(buffer().Length()); }

    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                         int* End) const override {
        const auto [from, to] = range(Offset, Boundary);
        *Start = from;
        *End = to;
        return text(from, to);
    }
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                             int* End) const override {
        // Finds where the stretch around Offset begins, then returns the stretch holding the unit
        // just before that start. At offset 0 it returns nothing.
        const int current = range(Offset, Boundary).first;
        if (current <= 0) {
            *Start = *End = 0;
            return {};
        }
        return textAtOffset(current - 1, Boundary, Start, End);
    }
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                            int* End) const override {
        // Finds where the stretch around Offset ends and returns the stretch that begins there. At
        // the end of the text it returns nothing.
        const int current = range(Offset, Boundary).second;
        if (current >= characterCount()) {
            *Start = *End = characterCount();
            return {};
        }
        return textAtOffset(current, Boundary, Start, End);
    }

    // Returns an empty rect for lines above the top or below the visible page; row may equal
    // pageLines, so a partly visible last row still counts. The width is the distance to the next
    // cursor position, at least 1 pixel. The rect is returned in global screen coordinates.
    QRect characterRect(int Offset) const override {
        TOutputView* v = view();
        const qint64 p = pos(Offset);
        const qint64 line = buffer().LineOfPos(p);
        const int row = int(line - v->verticalScrollBar()->value());
        if (row < 0 || row > v->pageLines()) return {};
        const QTextLine textLine = v->layoutFor(line).Layout->lineAt(0);
        const int col = int(p - buffer().LineStartPos(line));
        const qreal x = textLine.cursorToX(col), next = textLine.cursorToX(col + 1);
        const QRect local(int(v->textX() + x), row * v->FLineHeight, std::max(1, int(next - x)),
                          v->FLineHeight);
        return QRect(v->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    // Points outside the viewport give -1.
    int offsetAtPoint(const QPoint& Point) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(Point);
        if (!view()->viewport()->rect().contains(local)) return -1;
        return offset(view()->posAtPoint(local));
    }
    // Scrolls only when the start's line is not already on the page, and then puts that line at
    // the top. The end offset is not used.
    void scrollToSubstring(int Start, int) override {
        TOutputView* v = view();
        const qint64 line = buffer().LineOfPos(pos(Start));
        const int top = v->verticalScrollBar()->value();
        if (line < top || line >= top + v->pageLines()) v->setTopLine(line);
    }
    // No text attributes are reported: an empty range at Offset.
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    TOutputView* view() const { return static_cast<TOutputView*>(widget()); }
    const TOutputBuffer& buffer() const { return view()->FBuffer; }
    // Accessible offsets count from StartPos, so offset 0 is the first unit still held. offset()
    // clamps, so positions in dropped text map to 0.
    qint64 pos(int Offset) const { return buffer().StartPos() + Offset; }
    int offset(qint64 Pos) const { return int(buffer().ClampPos(Pos) - buffer().StartPos()); }

    // The stretch of the given kind around Offset, looked for within its line.
    std::pair<int, int> range(int Offset, QAccessible::TextBoundaryType Boundary) const {
        const int count = characterCount();
        Offset = std::clamp(Offset, 0, count);
        if (Boundary == QAccessible::NoBoundary) return {0, count};
        const qint64 p = pos(Offset);
        const qint64 line = buffer().LineOfPos(p);
        const qint64 lineStart = buffer().LineStartPos(line);
        const int lineLength = buffer().LineLength(line);
        // Line, sentence and paragraph boundaries all give the whole line, including its line
        // break unless it is the last line. Example: "ab" followed by more lines gives a length of
        // 3.
        const int withBreak = line + 1 < buffer().LineCount() ? lineLength + 1 : lineLength;
        const int first = offset(lineStart);
        if (Boundary == QAccessible::CharBoundary) {
            // A character is one UTF-16 unit, or two when it starts a surrogate pair. At the end
            // of the text it is an empty range.
            if (Offset >= count) return {count, count};
            const QString pair = text(Offset, Offset + 2);
            return {Offset, Offset + (pair.size() == 2 && pair[0].isHighSurrogate() ? 2 : 1)};
        }
        if (Boundary != QAccessible::WordBoundary) return {first, first + withBreak};
        const QString lineText = buffer().LineText(line);
        // Word boundaries come from QTextBoundaryFinder over this line only. The start is col
        // itself when col is a boundary, otherwise the previous boundary (a -1 result becomes the
        // line start). A missing next boundary stretches to the end of the line with its break.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, lineText);
        const int col = int(std::min<qint64>(p - lineStart, lineText.size()));
        finder.setPosition(col);
        const int start = finder.isAtBoundary() ? col : int(finder.toPreviousBoundary());
        finder.setPosition(col);
        const int end = int(finder.toNextBoundary());
        return {first + std::max(0, start), first + (end < 0 ? withBreak : end)};
    }
};

namespace {
// Gives the interface only to objects whose class name is TOutputView; every other object falls
// through to other factories.
QAccessibleInterface* outputViewAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TOutputView") && Object && Object->isWidgetType())
        return new TOutputViewAccessible(static_cast<TOutputView*>(Object));
    return nullptr;
}
} // namespace

// FColor, navy by default, is the text and caret colour and the base of the greys.
TOutputView::TOutputView(QWidget* Parent) : QAbstractScrollArea(Parent), FColor(0, 0, 128) {
    // A function-local static, so the factory is installed once however many views are created.
    static const bool accessibleInstalled = (QAccessible::installFactory(outputViewAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAccessibleName(QStringLiteral("Ausgabe"));
    setFont(defaultFont());
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole exposed rect itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
    // Must come before updateScrollBars, which divides the viewport height by FLineHeight.
    updateMetrics();

    // AppendText starts this timer only when it is idle, so later appends do not push the flush
    // back and output still shows during a steady stream.
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(flushInterval);
    connect(&FFlushTimer, &QTimer::timeout, this, &TOutputView::FlushPending);
    // Scroll speed while a drag selection is held above or below the viewport.
    FAutoScrollTimer.setInterval(50);
    connect(&FAutoScrollTimer, &QTimer::timeout, this, &TOutputView::autoScroll);

    // Assistive tools are told what was dropped; the text is still there while they are told.
    FBuffer.OnDropping = [this](qint64 From, qint64 To) {
        if (accessibilityWanted() && From >= FToldStart && From < FToldEnd)
            FDroppedUntold += FBuffer.Text(From, std::min(To, FToldEnd));
    };
    updateScrollBars();
}

TOutputView::~TOutputView() {
    // The callback captures this, so it is cleared before the buffer could call it during
    // destruction.
    FBuffer.OnDropping = nullptr;
}

// Empty text is ignored. The buffer takes the text at once, so toPlainText and copying see it
// before the next flush; the display waits for the timer.
void TOutputView::AppendText(const QString& Text) {
    if (Text.isEmpty()) return;
    FBuffer.Append(Text);
    normalizePositions();
    if (!FFlushTimer.isActive()) FFlushTimer.start();
}

// Also called directly by clear and SetScrollbackLimit. Positions are normalised first, so the
// follow check compares against valid positions. Text events are sent before the deferred caret
// event, so tools see the caret in the text as it now is.
void TOutputView::FlushPending() {
    FFlushTimer.stop();
    normalizePositions();
    const qint64 end = FBuffer.EndPos();
    if (end != FFlushedEnd) {
        // A caret resting at the end stays there; a selection stays where it is.
        if (FFollow && FAnchor == FCaret && FCaret == FFlushedEnd) FAnchor = FCaret = end;
        // New output while the user is scrolled away raises the "new output" notice drawn in
        // paintEvent.
        if (!FFollow && end > FFlushedEnd) FUnseen = true;
        FFlushedEnd = end;
    }
    updateScrollBars();
    notifyAccessibility();
    if (FCaretDropped) {
        FCaretDropped = false;
        notifyCaret();
    }
    viewport()->update();
}

// Flushes first, so the told range matches the buffer and the single removal event from offset 0
// carries the whole current text.
void TOutputView::clear() {
    FlushPending();
    if (accessibilityWanted() && FBuffer.Length() > 0) {
        QAccessibleTextRemoveEvent event(this, 0, FBuffer.PlainText());
        tellAccessibility(event);
    }
    FBuffer.Clear();
    normalizePositions();
    // Every position is reset to the emptied buffer's end, and the told range to an empty one
    // there.
    FAnchor = FCaret = FTopPos = FFlushedEnd = FBuffer.EndPos();
    FToldStart = FToldEnd = FBuffer.EndPos();
    FToldMarker = false;
    FDroppedUntold.clear();
    FFollow = true;
    FUnseen = false;
    FWidestSeen = 0;
    // Cached layouts and messages are keyed by start positions that no longer exist.
    FLayouts.clear();
    FMessages.clear();
    setHover(-1);
    updateScrollBars();
    viewport()->update();
}

QString TOutputView::toPlainText() const {
    return FBuffer.PlainText();
}

int TOutputView::LineCount() const {
    return int(FBuffer.LineCount());
}

QString TOutputView::text(int Line) const {
    return FBuffer.LineText(Line);
}

// Places a snapshot of the selection rather than a string, so copying a huge selection does not
// build the text at once. Nothing happens without a selection.
void TOutputView::copy() {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setMimeData(
            new TOutputMimeData(FBuffer.Snapshot(selectionStart(), selectionEnd())));
}

// selectAll(false) collapses the selection at the caret instead of selecting.
void TOutputView::selectAll(bool Select) {
    if (Select) FAnchor = FBuffer.StartPos();
    moveCaret(Select ? FBuffer.EndPos() : FCaret, Select);
}

bool TOutputView::hasSelectedText() const {
    return FAnchor != FCaret;
}

QString TOutputView::selectedText() const {
    return FBuffer.Text(selectionStart(), selectionEnd());
}

// Line and index are clamped through posOf, so out-of-range values select up to the nearest
// existing text.
void TOutputView::setSelection(int LineFrom, int IndexFrom, int LineTo, int IndexTo) {
    FAnchor = posOf(LineFrom, IndexFrom);
    moveCaret(posOf(LineTo, IndexTo), true);
}

// Reports ordered ends whichever way the selection was made.
void TOutputView::getSelection(int* LineFrom, int* IndexFrom, int* LineTo, int* IndexTo) const {
    lineAndIndex(selectionStart(), LineFrom, IndexFrom);
    lineAndIndex(selectionEnd(), LineTo, IndexTo);
}

void TOutputView::setCursorPosition(int Line, int Index) {
    moveCaret(posOf(Line, Index), false);
}

void TOutputView::getCursorPosition(int* Line, int* Index) const {
    lineAndIndex(FCaret, Line, Index);
}

void TOutputView::setColor(const QColor& Color) {
    FColor = Color;
    viewport()->update();
}

// New limits may drop lines at once; positions are fixed before the flush repaints and informs
// tools.
void TOutputView::SetScrollbackLimit(qint64 MaxLines, qint64 MaxBytes) {
    FBuffer.SetLimits(MaxLines, MaxBytes);
    normalizePositions();
    FlushPending();
}

// With FFollow set, updateScrollBars moves the vertical bar to its maximum.
void TOutputView::ScrollToEnd() {
    FFollow = true;
    FUnseen = false;
    updateScrollBars();
    viewport()->update();
}

// One vertical scroll step is one line, so the scroll value is the first line shown.
int TOutputView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

int TOutputView::VisibleLineCount() const {
    return pageLines();
}

// Message resolution depends on the context, so cached results and the hover are thrown away when
// it changes.
void TOutputView::SetMessageContext(const TOutputMessageContext& Context) {
    if (Context == FContext) return;
    FContext = Context;
    FMessages.clear();
    setHover(-1);
}

std::optional<TOutputMessage> TOutputView::MessageAt(int Line) const {
    return messageOfLine(Line, true);
}

bool TOutputView::NextMessage() {
    return gotoMessage(1);
}

bool TOutputView::PreviousMessage() {
    return gotoMessage(-1);
}

// Remembered so that NextMessage from the end of the output starts at this run's first line.
void TOutputView::MarkRunStart() {
    FRunStart = FBuffer.EndPos();
    // The user asked for the run: its output is what to see, wherever the view was left.
    ScrollToEnd();
}

int TOutputView::HoveredMessageLine() const {
    return FHoverStart < 0 ? -1 : int(FBuffer.LineOfPos(FHoverStart));
}

qint64 TOutputView::posOf(int Line, int Index) const {
    const qint64 line = std::clamp<qint64>(Line, 0, FBuffer.LineCount() - 1);
    return FBuffer.LineStartPos(line) + std::clamp(Index, 0, FBuffer.LineLength(line));
}

// Positions before or after the text are clamped first, so the reported line and index always
// exist.
void TOutputView::lineAndIndex(qint64 Pos, int* Line, int* Index) const {
    const qint64 line = FBuffer.LineOfPos(FBuffer.ClampPos(Pos));
    *Line = int(line);
    *Index = int(FBuffer.ClampPos(Pos) - FBuffer.LineStartPos(line));
}

// After output was dropped, positions within it move to the start of what is shown: the selection
// then begins at the marker line.
void TOutputView::normalizePositions() {
    // Cheap when nothing was dropped: the first kept position is compared with the one last seen.
    // Example: when the first text moves from 0 to 500, a caret at 200 is set to StartPos and
    // FCaretDropped makes the next flush report it.
    const qint64 first = FBuffer.FirstTextPos();
    if (first == FSeenFirstText) return;
    FSeenFirstText = first;
    const qint64 start = FBuffer.StartPos();
    if (FCaret < first) FCaretDropped = true; // told with the next repaint, after the text changes
    for (qint64* p : {&FAnchor, &FCaret, &FTopPos})
        if (*p < first) *p = start;
    if (FHoverStart >= 0 && FHoverStart < first) setHover(-1);
    // Positions are never used again, so cached entries of dropped lines are merely unused; bound them.
    if (FMessages.size() > 4096) FMessages.clear();
}

// A line height of at least 1 keeps pageLines and lineAtY from dividing by zero. The width of '0'
// stands for a character width in scroll and caret arithmetic.
void TOutputView::updateMetrics() {
    const QFontMetricsF metrics(font());
    FLineHeight = std::max(1, int(std::ceil(metrics.lineSpacing())));
    FAscent = int(std::ceil(metrics.ascent()));
    FCharWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
}

// Whole lines only, and at least 1, so paging and scrolling always move.
int TOutputView::pageLines() const {
    return std::max(1, viewport()->height() / FLineHeight);
}

// FSettingScroll makes scrollContentsBy ignore the value changes made here, which would otherwise
// be taken as the user scrolling.
void TOutputView::updateScrollBars() {
    FSettingScroll = true;
    QScrollBar* vertical = verticalScrollBar();
    const int page = pageLines();
    // The last line can reach the bottom row and no further. Example: 100 lines and a page of 30
    // give a maximum of 70.
    const int maximum = int(std::max<qint64>(0, FBuffer.LineCount() - page));
    vertical->setRange(0, maximum);
    vertical->setPageStep(page);
    vertical->setSingleStep(1);
    // When not following, the top is kept as a buffer position, so the same text stays at the top
    // after lines above it are dropped.
    vertical->setValue(FFollow ? maximum : int(FBuffer.LineOfPos(FTopPos)));

    // The width comes from the longest line (the last line is checked too, as it may still be
    // growing), capped at the cut length plus the two ellipsis units, or from the widest laid-out
    // line if that is wider. Example: 80 units at 8 px give 640 + 6 + 8 = 654 px; in a 600 px
    // viewport the range is 0–54.
    const qint64 longest =
        std::max<qint64>(FBuffer.LongestLine(), FBuffer.LineLength(FBuffer.LineCount() - 1));
    const qreal width =
        std::max(FWidestSeen, qreal(std::min<qint64>(longest, maxShownUnits + 2)) * FCharWidth) +
        2 * leftMargin + FCharWidth;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, int(width) - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(int(FCharWidth * 4));
    FSettingScroll = false;
}

// Clamped to the scroll range. The change reaches scrollContentsBy as a user scroll, so FTopPos
// and FFollow follow it.
void TOutputView::setTopLine(qint64 Line) {
    verticalScrollBar()->setValue(int(std::clamp<qint64>(Line, 0, verticalScrollBar()->maximum())));
}

// Dy is nonzero only for vertical scrolling; horizontal scrolling just repaints.
void TOutputView::scrollContentsBy(int, int Dy) {
    if (!FSettingScroll && Dy != 0) {
        // The user scrolled: stay there, or follow the end again at the bottom.
        const int value = verticalScrollBar()->value();
        FTopPos = FBuffer.LineStartPos(value);
        FFollow = value >= verticalScrollBar()->maximum();
        if (FFollow) FUnseen = false;
    }
    viewport()->update();
}

void TOutputView::resizeEvent(QResizeEvent* E) {
    QAbstractScrollArea::resizeEvent(E);
    updateScrollBars();
}

// Scrolling right moves the text left by the scroll value.
qreal TOutputView::textX() const {
    return leftMargin - horizontalScrollBar()->value();
}

// How many units of a line the view can show at its width and horizontal scroll position, with some
// to spare, in steps so that scrolling a little does not lay the lines out again.
int TOutputView::shownUnits() const {
    // Example: scrolled to 0 in an 800 px viewport with 8 px characters: 100 + 256 = 356 columns,
    // rounded up to 512. At 4000 px, 756 becomes 1024. The cap is maxShownUnits.
    const int columns = int((horizontalScrollBar()->value() + viewport()->width()) / FCharWidth) + 256;
    return std::min(maxShownUnits, (columns + 511) / 512 * 512);
}

// A cached layout is reused while its line keeps its length and marker status and it was laid out
// at least as far as is needed now, min(length, limit). A line that is still growing is laid out
// again whenever its length changes. The cache is mutable state changed from const callers.
TOutputView::TLayout& TOutputView::layoutFor(qint64 Line) const {
    const qint64 start = FBuffer.LineStartPos(Line);
    const int length = FBuffer.LineLength(Line);
    const bool marker = FBuffer.IsMarkerLine(Line);
    const int limit = shownUnits();
    TLayout& entry = FLayouts[start];
    if (entry.Layout && entry.Length == length && entry.Marker == marker &&
        entry.Limit >= std::min(length, limit))
        return entry;

    std::vector<TOutputStyleSpan> spans;
    // Takes at most limit units of the line together with the style spans that fall inside them.
    QString text = FBuffer.LineText(Line, limit, &spans);
    entry.Limit = limit;
    entry.Start = start;
    entry.Length = length;
    entry.Marker = marker;
    // Shown is the number of units laid out, not counting the ellipsis; caret and hit-testing
    // clamp to it.
    entry.Shown = int(text.size());
    const QColor base = palette().color(QPalette::Base);
    // Halfway between the text colour and the background: the grey for marker lines and the
    // ellipsis.
    const QColor grey = mixed(FColor, base);
    QList<QTextLayout::FormatRange> formats;
    if (marker) {
        QTextCharFormat format;
        format.setFontItalic(true);
        format.setForeground(grey);
        formats.append({0, int(text.size()), format});
    }
    for (const TOutputStyleSpan& span : spans) {
        const TOutputStyle& style = span.Style;
        QColor fg = styleColour(style.Foreground, true), bg = styleColour(style.Background, false);
        // Inverse swaps the colours, putting in defaults for whichever is missing: no foreground
        // gives FColor as the background, and no background gives the panel colour as the text.
        if (style.Flags & TOutputStyle::Inverse) {
            const QColor f = fg.isValid() ? fg : FColor;
            fg = bg.isValid() ? bg : base;
            bg = f;
        }
        // Faint text is drawn halfway toward the background.
        if (style.Flags & TOutputStyle::Faint) fg = mixed(fg.isValid() ? fg : FColor, base);
        QTextCharFormat format;
        if (fg.isValid()) format.setForeground(fg);
        if (bg.isValid()) format.setBackground(bg);
        if (style.Flags & TOutputStyle::Bold) format.setFontWeight(QFont::Bold);
        if (style.Flags & TOutputStyle::Italic) format.setFontItalic(true);
        if (style.Flags & TOutputStyle::Underline) format.setFontUnderline(true);
        formats.append({span.Start, span.Length, format});
    }
    // The ellipsis appears only when the line is cut at the full cap. A line cut only by
    // shownUnits is laid out further once the view scrolls right. The range of 2 colours both the
    // space and the ellipsis.
    if (length > entry.Shown && limit == maxShownUnits) {
        QTextCharFormat format;
        format.setForeground(grey);
        formats.append({int(text.size()), 2, format});
        text += QStringLiteral(" …");
    }
    entry.Layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tab stops every 8 character widths.
    option.setTabStopDistance(8 * FCharWidth);
    entry.Layout->setTextOption(option);
    entry.Layout->setFormats(formats);
    entry.Layout->setCacheEnabled(true);
    entry.Layout->beginLayout();
    // Wrapping is off, so each layout holds exactly one line and other code uses lineAt(0).
    QTextLine line = entry.Layout->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    entry.Layout->endLayout();
    // FWidestSeen only grows until clear or a font or palette change, so the horizontal range
    // never shrinks while scrolling.
    if (line.isValid()) FWidestSeen = std::max(FWidestSeen, line.naturalTextWidth());
    return entry;
}

// Every visible line is laid out, even outside the exposed rect, so its start is listed in shown
// and its layout survives the pruning below. Only lines crossing the exposed rect are drawn.
void TOutputView::paintEvent(QPaintEvent* E) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(E->rect(), pal.color(QPalette::Base));
    const qint64 count = FBuffer.LineCount();
    const qint64 top = verticalScrollBar()->value();
    const qreal x = textX();
    const qint64 selFrom = selectionStart(), selTo = selectionEnd();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(pal.color(group, QPalette::Highlight));
    selected.setForeground(pal.color(group, QPalette::HighlightedText));
    // The caret is drawn only while the view has focus; -1 matches no line.
    const qint64 caretLine = hasFocus() ? FBuffer.LineOfPos(FCaret) : -1;
    const int height = viewport()->height();

    std::vector<qint64> shown;
    for (qint64 line = top; line < count && (line - top) * FLineHeight < height; ++line) {
        const int y = int(line - top) * FLineHeight;
        TLayout& layout = layoutFor(line);
        shown.push_back(layout.Start);
        if (y + FLineHeight <= E->rect().top() || y >= E->rect().bottom() + 1) continue;
        const QTextLine textLine = layout.Layout->lineAt(0);
        const qint64 lineEnd = layout.Start + layout.Length;
        QList<QTextLayout::FormatRange> selections;
        // A selection beginning exactly at the line end still counts, so a selected line break
        // alone is painted.
        if (selFrom < selTo && selFrom <= lineEnd && selTo > layout.Start) {
            const int from = int(std::max(selFrom, layout.Start) - layout.Start);
            const int to = int(std::min(selTo, lineEnd) - layout.Start);
            if (to > from) selections.append({from, to - from, selected});
            if (selTo > lineEnd) // the line break is selected too
                painter.fillRect(QRectF(x + textLine.naturalTextWidth(), y, FCharWidth / 2, FLineHeight),
                                 selected.background());
        }
        // The pen gives the colour of text that has no span format.
        painter.setPen(FColor);
        layout.Layout->draw(&painter, QPointF(x, y), selections);
        // The hovered message line is underlined across its laid-out width, just below the
        // baseline.
        if (layout.Start == FHoverStart) {
            const qreal underline = y + FAscent + std::max<qreal>(1, QFontMetricsF(font()).underlinePos());
            painter.drawLine(QPointF(x, underline), QPointF(x + textLine.naturalTextWidth(), underline));
        }
        if (line == caretLine) {
            // A caret beyond the laid-out part is drawn at the end of what is shown.
            const int col = int(std::min<qint64>(FCaret - layout.Start, layout.Shown));
            painter.fillRect(QRectF(x + textLine.cursorToX(col), y, 1, FLineHeight), FColor);
        }
    }
    // Only the visible lines keep their layouts.
    if (FLayouts.size() > shown.size() * 2 + 16) {
        // Pruning happens only when the cache exceeds twice the visible lines plus 16. Example:
        // with 40 lines shown it is rebuilt above 96 entries, keeping the 40.
        std::unordered_map<qint64, TLayout> keep;
        for (qint64 start : shown)
            if (auto it = FLayouts.find(start); it != FLayouts.end())
                keep.emplace(start, std::move(it->second));
        FLayouts.swap(keep);
    }

    // The notice shows only while scrolled away with output arriving unseen.
    if (FUnseen && !FFollow) {
        const QRect notice = noticeRect();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pal.color(QPalette::ToolTipText));
        painter.setBrush(pal.color(QPalette::ToolTipBase));
        painter.drawRoundedRect(QRectF(notice).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.drawText(notice, Qt::AlignCenter, QStringLiteral("▼ neue Ausgabe"));
    }
}

// Bottom-right corner, 8 px from the right and 6 px from the bottom. mousePressEvent hit-tests the
// same rect, so drawing and clicking agree.
QRect TOutputView::noticeRect() const {
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(QStringLiteral("▼ neue Ausgabe")) + 16, metrics.height() + 6);
    const QRect area = viewport()->rect();
    return QRect(area.right() - size.width() - 8, area.bottom() - size.height() - 6, size.width(),
                 size.height());
}

// Floors, so points above the viewport give lines before the top. Example: Y = -1 gives the line
// above the top; the autoscroll and hover callers rely on this.
qint64 TOutputView::lineAtY(int Y) const {
    return verticalScrollBar()->value() + qint64(std::floor(qreal(Y) / FLineHeight));
}

// The line is clamped to existing lines and the column to the laid-out part, so points below the
// text or past a cut line land on real positions.
qint64 TOutputView::posAtPoint(const QPoint& Point) const {
    const qint64 line = std::clamp<qint64>(lineAtY(Point.y()), 0, FBuffer.LineCount() - 1);
    const TLayout& layout = layoutFor(line);
    const int col = layout.Layout->lineAt(0).xToCursor(Point.x() - textX());
    return layout.Start + std::clamp(col, 0, layout.Shown);
}

// With Extend the anchor stays and the selection grows; otherwise the selection collapses. The
// order is clamp, scroll into view, notify tools, repaint.
void TOutputView::moveCaret(qint64 Pos, bool Extend) {
    FCaret = FBuffer.ClampPos(Pos);
    if (!Extend) FAnchor = FCaret;
    ensureCaretVisible();
    notifyCaret();
    viewport()->update();
}

// Scrolls vertically by as little as needed, so the caret's line lands on the top or bottom row.
// Horizontally it keeps two character widths of room on the right.
void TOutputView::ensureCaretVisible() {
    const qint64 line = FBuffer.LineOfPos(FCaret);
    const int top = verticalScrollBar()->value();
    const int page = pageLines();
    if (line < top)
        setTopLine(line);
    else if (line >= top + page)
        setTopLine(line - page + 1);
    const TLayout& layout = layoutFor(line);
    const int col = int(FCaret - layout.Start);
    const QTextLine textLine = layout.Layout->lineAt(0);
    // Beyond the part laid out, the columns are counted on in the font's width.
    const qreal caretX = col <= layout.Shown
                             ? textLine.cursorToX(col)
                             : textLine.naturalTextWidth() + (col - layout.Shown) * FCharWidth;
    QScrollBar* horizontal = horizontalScrollBar();
    if (caretX < horizontal->value())
        horizontal->setValue(int(caretX) - leftMargin);
    else if (caretX > horizontal->value() + viewport()->width() - 2 * FCharWidth - leftMargin)
        horizontal->setValue(int(caretX - viewport()->width() + 2 * FCharWidth + leftMargin));
}

// Ctrl+Insert also copies. Enter on a message line activates it; the keypad modifier is allowed so
// the keypad Enter works too.
void TOutputView::keyPressEvent(QKeyEvent* E) {
    if (E->matches(QKeySequence::Copy) ||
        (E->key() == Qt::Key_Insert && E->modifiers() == Qt::ControlModifier)) {
        copy();
        return;
    }
    if (E->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) &&
        !(E->modifiers() & ~Qt::KeypadModifier)) {
        activateLine(FBuffer.LineOfPos(FCaret));
        return;
    }
    const bool shift = E->modifiers() & Qt::ShiftModifier;
    const bool ctrl = E->modifiers() & Qt::ControlModifier;
    const qint64 line = FBuffer.LineOfPos(FCaret);
    const qint64 lineStart = FBuffer.LineStartPos(line);
    const TLayout& layout = layoutFor(line);
    const int col = int(FCaret - lineStart);
    const qint64 lastLine = FBuffer.LineCount() - 1;
    // FDesiredX keeps the x where vertical movement began, so the caret returns to that column
    // after passing shorter lines. It is saved and put back around moveCaret, and every horizontal
    // move resets it to -1.
    auto vertical = [&](qint64 Lines) {
        if (FDesiredX < 0) FDesiredX = layout.Layout->lineAt(0).cursorToX(std::min(col, layout.Shown));
        const qint64 target = std::clamp<qint64>(line + Lines, 0, lastLine);
        const TLayout& targetLayout = layoutFor(target);
        const int targetCol = targetLayout.Layout->lineAt(0).xToCursor(FDesiredX);
        const qreal desired = FDesiredX;
        moveCaret(targetLayout.Start + std::clamp(targetCol, 0, targetLayout.Shown), shift);
        FDesiredX = desired;
    };
    switch (E->key()) {
    // Left first collapses a selection to its start. At column 0 it steps over the line break to
    // the previous line's end. Past the laid-out part there is no layout to ask, so it moves one
    // unit.
    case Qt::Key_Left:
        FDesiredX = -1;
        if (!shift && hasSelectedText())
            moveCaret(selectionStart(), false);
        else if (col == 0)
            moveCaret(FCaret - 1, shift);
        else if (col > layout.Shown)
            moveCaret(FCaret - 1, shift);
        else
            moveCaret(lineStart + layout.Layout->previousCursorPosition(
                                      col, ctrl ? QTextLayout::SkipWords : QTextLayout::SkipCharacters),
                      shift);
        return;
    // At the end of a line Right goes to the next line's start and stays put on the last line. The
    // layout's next position is capped at Shown, and beyond the laid-out part it moves one unit.
    case Qt::Key_Right:
        FDesiredX = -1;
        if (!shift && hasSelectedText())
            moveCaret(selectionEnd(), false);
        else if (col >= FBuffer.LineLength(line))
            moveCaret(line < lastLine ? FBuffer.LineStartPos(line + 1) : FCaret, shift);
        else if (col >= layout.Shown)
            moveCaret(FCaret + 1, shift);
        else
            moveCaret(lineStart +
                          std::min(layout.Layout->nextCursorPosition(col, ctrl ? QTextLayout::SkipWords
                                                                               : QTextLayout::SkipCharacters),
                                   layout.Shown),
                      shift);
        return;
    case Qt::Key_Up:
        // Ctrl+Up and Ctrl+Down scroll the view by a line without moving the caret.
        if (ctrl) {
            setTopLine(verticalScrollBar()->value() - 1);
            return;
        }
        vertical(-1);
        return;
    case Qt::Key_Down:
        if (ctrl) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
            return;
        }
        vertical(1);
        return;
    case Qt::Key_PageUp:
        vertical(-pageLines());
        return;
    case Qt::Key_PageDown:
        vertical(pageLines());
        return;
    case Qt::Key_Home:
        FDesiredX = -1;
        moveCaret(ctrl ? FBuffer.StartPos() : lineStart, shift);
        return;
    case Qt::Key_End:
        FDesiredX = -1;
        // Ctrl+End also makes the view follow new output again.
        moveCaret(ctrl ? FBuffer.EndPos() : lineStart + FBuffer.LineLength(line), shift);
        if (ctrl) ScrollToEnd();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(E);
    }
}

// A click on the notice only resumes following. A press soon after a double-click and near it
// counts as a third click and selects the line; the double-click handler records that time and
// point.
void TOutputView::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    if (FUnseen && !FFollow && noticeRect().contains(E->position().toPoint())) {
        ScrollToEnd();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    FDesiredX = -1;
    const qint64 pos = posAtPoint(E->position().toPoint());
    if (FDoubleClickTime.isValid() && FDoubleClickTime.elapsed() < QApplication::doubleClickInterval() &&
        (E->position().toPoint() - FDoubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        FDoubleClickTime.invalidate();
        selectLine(FBuffer.LineOfPos(pos)); // a third click takes the line
        return;
    }
    // Starts a drag selection that mouseMoveEvent extends; Shift keeps the old anchor.
    FSelecting = true;
    moveCaret(pos, E->modifiers() & Qt::ShiftModifier);
}

// While dragging, only the caret moves, and the anchor holds. Outside the viewport vertically the
// auto-scroll timer runs; back inside it stops. Without a drag the pointer updates the hover.
void TOutputView::mouseMoveEvent(QMouseEvent* E) {
    FLastMouse = E->position().toPoint();
    if (FSelecting && (E->buttons() & Qt::LeftButton)) {
        const bool outside = FLastMouse.y() < 0 || FLastMouse.y() >= viewport()->height();
        if (outside && !FAutoScrollTimer.isActive()) FAutoScrollTimer.start();
        if (!outside) FAutoScrollTimer.stop();
        FCaret = posAtPoint(FLastMouse);
        notifyCaret();
        viewport()->update();
        return;
    }
    updateHover(FLastMouse);
}

// Runs every 50 ms while a drag is held outside the viewport. Example: with 16 px lines and the
// pointer 40 px below the edge, 1 + 40/16 = 3 lines are scrolled per tick.
void TOutputView::autoScroll() {
    if (!FSelecting) {
        FAutoScrollTimer.stop();
        return;
    }
    const int y = FLastMouse.y();
    const int height = viewport()->height();
    const int distance = y < 0 ? y : y >= height ? y - height + 1 : 0;
    // Farther from the edge, faster.
    const int lines = distance == 0 ? 0 : (distance < 0 ? -1 : 1) * (1 + std::abs(distance) / FLineHeight);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
    FCaret = posAtPoint(FLastMouse);
    viewport()->update();
}

// On X11-like systems the selection is also put into the primary selection when the drag ends.
void TOutputView::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton || !FSelecting) return;
    FSelecting = false;
    FAutoScrollTimer.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// A double-click on a message line activates it. Anywhere else it selects a word and records the
// time and point for triple-click detection.
void TOutputView::mouseDoubleClickEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    FSelecting = false;
    const QPoint point = E->position().toPoint();
    const qint64 line = lineAtY(point.y());
    if (line >= 0 && line < FBuffer.LineCount() && activateLine(line)) return;
    selectWordAt(posAtPoint(point));
    FDoubleClickTime.start();
    FDoubleClickPoint = point;
}

// Only the first maxShownUnits units of the line are looked at. Example: in "foo_bar baz" a click
// at column 2 selects columns 0–7.
void TOutputView::selectWordAt(qint64 Pos) {
    const qint64 line = FBuffer.LineOfPos(Pos);
    const qint64 start = FBuffer.LineStartPos(line);
    const QString text = FBuffer.LineText(line, maxShownUnits);
    const int col = int(std::min<qint64>(Pos - start, text.size()));
    int from = col, to = col;
    while (from > 0 && isWordChar(text[from - 1]))
        --from;
    while (to < text.size() && isWordChar(text[to]))
        ++to;
    if (from == to && to < text.size()) ++to; // not on a word: the character itself
    FAnchor = start + from;
    moveCaret(start + to, true);
}

// The selection includes the line break, except on the last line, where it runs to the buffer end.
void TOutputView::selectLine(qint64 Line) {
    FAnchor = FBuffer.LineStartPos(Line);
    moveCaret(Line + 1 < FBuffer.LineCount() ? FBuffer.LineStartPos(Line + 1) : FBuffer.EndPos(), true);
}

bool TOutputView::activateLine(qint64 Line) {
    const std::optional<TOutputMessage> message = messageOfLine(Line, true);
    if (!message) return false;
    emit MessageActivated(message->File, message->Line, message->Column);
    return true;
}

// Marker lines are never messages. Only the first 4096 units are parsed. The result, including "no
// message", is cached by line start, but only for lines that are complete.
std::optional<TOutputMessage> TOutputView::messageOfLine(qint64 Line, bool UseCache) const {
    if (Line < 0 || Line >= FBuffer.LineCount() || FBuffer.IsMarkerLine(Line)) return std::nullopt;
    // The last line may still grow: it is looked at afresh each time.
    const bool cached = UseCache && Line + 1 < FBuffer.LineCount();
    const qint64 start = FBuffer.LineStartPos(Line);
    if (cached)
        if (auto it = FMessages.find(start); it != FMessages.end()) return it->second;
    std::optional<TOutputMessage> message = ParseOutputMessage(FBuffer.LineText(Line, 4096));
    if (message) message = ResolveOutputMessage(*message, FContext);
    if (cached) {
        // Keeps the cache bounded by emptying it once it grows past 4096 entries.
        if (FMessages.size() > 4096) FMessages.clear();
        FMessages.emplace(start, message);
    }
    return message;
}

bool TOutputView::gotoMessage(int Step) {
    const qint64 count = FBuffer.LineCount();
    qint64 from = FBuffer.LineOfPos(Step > 0 ? selectionEnd() : selectionStart());
    if (Step > 0 && !hasSelectedText() && FCaret == FBuffer.EndPos())
        from = FBuffer.LineOfPos(FBuffer.ClampPos(FRunStart)) - 1;
    for (qint64 line = from + Step; line >= 0 && line < count; line += Step) {
        const std::optional<TOutputMessage> message = messageOfLine(line, false);
        if (!message) continue;
        FAnchor = FBuffer.LineStartPos(line);
        FDesiredX = -1;
        moveCaret(FBuffer.LineEndPos(line), true);
        emit MessageActivated(message->File, message->Line, message->Column);
        return true;
    }
    return false;
}

// Only lines holding a message get the hover.
void TOutputView::updateHover(const QPoint& Point) {
    const qint64 line = lineAtY(Point.y());
    if (line < 0 || line >= FBuffer.LineCount() || !messageOfLine(line, true)) {
        setHover(-1);
        return;
    }
    setHover(FBuffer.LineStartPos(line));
}

// -1 means no hover. The pointer shape switches between hand and text cursor.
void TOutputView::setHover(qint64 LineStart) {
    if (LineStart == FHoverStart) return;
    FHoverStart = LineStart;
    viewport()->setCursor(LineStart >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
}

// Leaving the viewport ends the hover.
bool TOutputView::viewportEvent(QEvent* E) {
    if (E->type() == QEvent::Leave) setHover(-1);
    return QAbstractScrollArea::viewportEvent(E);
}

// A menu set in PopupMenu replaces the built-in one, which offers copy (enabled only with a
// selection) and select all.
void TOutputView::contextMenuEvent(QContextMenuEvent* E) {
    E->accept();
    if (PopupMenu) {
        PopupMenu->popup(E->globalPos());
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("kopieren"), this, &TOutputView::copy)->setEnabled(hasSelectedText());
    menu.addAction(QStringLiteral("alles markieren"), this, [this] { selectAll(); });
    menu.exec(E->globalPos());
}

// Repaints so the caret appears and the selection takes the active highlight colours.
void TOutputView::focusInEvent(QFocusEvent* E) {
    QAbstractScrollArea::focusInEvent(E);
    viewport()->update();
}

// Repaints so the caret disappears and the selection takes the inactive colours.
void TOutputView::focusOutEvent(QFocusEvent* E) {
    QAbstractScrollArea::focusOutEvent(E);
    viewport()->update();
}

// Layouts carry the font and palette colours, so they are all rebuilt. The widest width is
// measured again from scratch.
void TOutputView::changeEvent(QEvent* E) {
    QAbstractScrollArea::changeEvent(E);
    if (E->type() == QEvent::FontChange || E->type() == QEvent::PaletteChange) {
        updateMetrics();
        FLayouts.clear();
        FWidestSeen = 0;
        updateScrollBars();
        viewport()->update();
    }
}

// Tells assistive tools what changed since they were last told: the marker line that appeared, the
// text dropped before the first kept line, the text appended.
void TOutputView::notifyAccessibility() {
    const qint64 first = FBuffer.FirstTextPos(), end = FBuffer.EndPos();
    const bool marker = FBuffer.HasDropped();
    if (accessibilityWanted()) {
        const int markerLength = int(TOutputBuffer::DroppedMarker().size()) + 1;
        int shift = FToldMarker ? markerLength : 0;
        if (marker && !FToldMarker) {
            QAccessibleTextInsertEvent event(this, 0, TOutputBuffer::DroppedMarker() + QLatin1Char('\n'));
            tellAccessibility(event);
            shift = markerLength;
        }
        const qint64 removedTo = std::min(first, FToldEnd);
        if (removedTo > FToldStart) {
            // The dropped text sat just after the marker, so it is removed at offset shift.
            // FDroppedUntold holds it from FToldStart onward.
            QAccessibleTextRemoveEvent event(this, shift, FDroppedUntold.left(removedTo - FToldStart));
            tellAccessibility(event);
        }
        const qint64 insertedFrom = std::max(first, FToldEnd);
        if (end > insertedFrom) {
            QAccessibleTextInsertEvent event(this, int(shift + insertedFrom - first),
                                             FBuffer.Text(insertedFrom, end));
            tellAccessibility(event);
        }
    }
    FToldStart = first;
    FToldEnd = end;
    FToldMarker = marker;
    FDroppedUntold.clear();
}

// One listener for every view in the process; pass nullptr to remove it.
void TOutputView::SetAccessibilityListener(void (*Listener)(QAccessibleEvent*)) {
    accessibilityListener = Listener;
}

// Sends the caret event and then the selection event, both as offsets from StartPos like the
// accessibility interface uses.
void TOutputView::notifyCaret() {
    if (!accessibilityWanted()) return;
    const qint64 start = FBuffer.StartPos();
    QAccessibleTextCursorEvent caret(this, int(FCaret - start));
    tellAccessibility(caret);
    QAccessibleTextSelectionEvent selection(this, int(selectionStart() - start), int(selectionEnd() - start));
    tellAccessibility(selection);
}
