#include "ui/SynEdit.h"

#include "common/Utf8Text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

#include <exception>

namespace {
constexpr unsigned long utf16 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
} // namespace

// SynEditAccessible.cpp: the accessibility interface and its change reports (offsets, not bytes).
void InstallSynEditAccessible();
void ReportAccessibleChange(TSynEdit* Editor, int Offset, const QString& Removed, const QString& Inserted);
void ReportAccessibleCaret(TSynEdit* Editor, int Offset);

namespace {
using Sci = QsciScintillaBase;
// Everything but the notifications after a text change (and the flags that come with them, any of
// which would let those notifications through).
constexpr unsigned long textAfterEvents =
    Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER | Sci::SC_PERFORMED_UNDO |
    Sci::SC_PERFORMED_REDO | Sci::SC_MULTISTEPUNDOREDO | Sci::SC_LASTSTEPINUNDOREDO | Sci::SC_STARTACTION |
    Sci::SC_MULTILINEUNDOREDO;
constexpr unsigned long editorEventMask = Sci::SC_MODEVENTMASKALL & ~textAfterEvents;
constexpr unsigned long bulkEventMask = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
} // namespace

TSynEdit::TSynEdit(QWidget* Parent) : QsciScintilla(Parent) {
    InstallSynEditAccessible();
    setObjectName(QStringLiteral("SynEdit"));
    setUtf8(true);
    setEolMode(EolWindows);
    sci(SCI_SETPASTECONVERTENDINGS, 1);
    // Offsets are UTF-16 code units; Scintilla keeps a per-line index of them for us.
    sci(SCI_ALLOCATELINECHARACTERINDEX, utf16);
    // Any line can be the top line, also one of the last screenful: the view scrolls past the end.
    sci(SCI_SETENDATLASTLINE, 0);

    // Change reports: see FlushChanges. Styling must see every change, so the report comes first;
    // this connection is made before any lexer's.
    sci(SCI_SETMODEVENTMASK, editorEventMask);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int Position, int Type, const char* Text, int Length) {
                modified(Position, Type, Text, Length);
            });
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &TSynEdit::FlushChanges);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &TSynEdit::FlushChanges);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TSynEdit::updateUI);
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool) { ReportStatus(scModified); });
    connect(this, &QsciScintilla::linesChanged, this, [this] { UpdateGutterWidth(); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int) {
        if (FOptions & eoShowScrollHint)
            QToolTip::showText(QCursor::pos(), QStringLiteral("Zeile: %1").arg(TopLine() + 1), this);
    });
}

qint64 TSynEdit::sci(unsigned int Msg, unsigned long W, long L) const {
    return const_cast<TSynEdit*>(this)->SendScintilla(Msg, W, L);
}

void TSynEdit::SetOptions(TSynEditorOptions Value) {
    FOptions = Value;
    setAutoIndent(Value & eoAutoIndent);
    setIndentationsUseTabs(!(Value & eoTabsToSpaces));
    setTabIndents(Value & eoTabIndent);
    setBackspaceUnindents(false);  // done by smartBackspace
    sci(SCI_SETSCROLLWIDTHTRACKING, (Value & eoAutoSizeMaxScrollWidth) ? 1 : 0);
    if (Value & eoAutoSizeMaxScrollWidth)
        sci(SCI_SETSCROLLWIDTH, 1);
    const Qt::ScrollBarPolicy policy =
        (Value & eoHideShowScrollbars) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
    setAcceptDrops(true);
}

// ---- text and offsets ----

QByteArray TSynEdit::Utf8Text() const { return Utf8View().toByteArray(); }

QByteArrayView TSynEdit::Utf8View() const {
    const qint64 length = sci(SCI_GETLENGTH);
    const char* data = reinterpret_cast<const char*>(sci(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, length);
}

QString TSynEdit::Text() const {
    const qint64 length = sci(SCI_GETLENGTH);
    const char* data = reinterpret_cast<const char*>(sci(SCI_GETCHARACTERPOINTER));
    return StringFromUtf8(QByteArrayView(data, length));
}

int TSynEdit::LinesCount() const { return int(sci(SCI_GETLINECOUNT)); }

int TSynEdit::TextLength() const {
    const int last = LinesCount() - 1;
    const qint64 lastStart = sci(SCI_POSITIONFROMLINE, last);
    return int(sci(SCI_INDEXPOSITIONFROMLINE, last, utf16) +
               sci(SCI_COUNTCODEUNITS, lastStart, sci(SCI_GETLENGTH)));
}

QString TSynEdit::Lines(int Line) const {
    if (Line < 0 || Line >= LinesCount())
        return QString();
    const qint64 start = sci(SCI_POSITIONFROMLINE, Line);
    const qint64 end = sci(SCI_GETLINEENDPOSITION, Line);
    const char* data = reinterpret_cast<const char*>(sci(SCI_GETRANGEPOINTER, start, end - start));
    return StringFromUtf8(QByteArrayView(data, end - start));
}

int TSynEdit::LineOffset(int Line) const {
    if (Line <= 0)
        return 0;
    if (Line >= LinesCount())
        return TextLength();
    return int(sci(SCI_INDEXPOSITIONFROMLINE, Line, utf16));
}

int TSynEdit::LineLength(int Line) const {
    if (Line < 0 || Line >= LinesCount())
        return 0;
    return int(sci(SCI_COUNTCODEUNITS, sci(SCI_POSITIONFROMLINE, Line), sci(SCI_GETLINEENDPOSITION, Line)));
}

int TSynEdit::LineFromOffset(int Offset) const {
    if (Offset <= 0)
        return 0;
    return int(sci(SCI_LINEFROMINDEXPOSITION, Offset, utf16));
}

qint64 TSynEdit::PositionFromOffset(int Offset) const {
    if (Offset <= 0)
        return 0;
    const int line = LineFromOffset(Offset);
    const qint64 lineStart = sci(SCI_POSITIONFROMLINE, line);
    const int rest = Offset - int(sci(SCI_INDEXPOSITIONFROMLINE, line, utf16));
    if (rest <= 0)
        return lineStart;
    const qint64 pos = sci(SCI_POSITIONRELATIVECODEUNITS, lineStart, rest);
    // Scintilla answers 0 when the offset lies past the end.
    return pos > 0 ? pos : sci(SCI_GETLENGTH);
}

int TSynEdit::OffsetFromPosition(qint64 Position) const {
    if (Position <= 0)
        return 0;
    const qint64 length = sci(SCI_GETLENGTH);
    if (Position > length)
        Position = length;
    const int line = int(sci(SCI_LINEFROMPOSITION, Position));
    return int(sci(SCI_INDEXPOSITIONFROMLINE, line, utf16) +
               sci(SCI_COUNTCODEUNITS, sci(SCI_POSITIONFROMLINE, line), Position));
}

qint64 TSynEdit::ByteLength() const {
    return sci(SCI_GETLENGTH);
}

const char* TSynEdit::RangePointer(qint64 Position, qint64 Length) const {
    return reinterpret_cast<const char*>(sci(SCI_GETRANGEPOINTER, Position, Length));
}

int TSynEdit::ByteAt(qint64 Position) const {
    if (Position < 0 || Position >= ByteLength()) return -1;
    return int(sci(SCI_GETCHARAT, Position) & 0xFF);
}

qint64 TSynEdit::SelStartPosition() const {
    return sci(SCI_GETSELECTIONSTART);
}
qint64 TSynEdit::SelEndPosition() const {
    return sci(SCI_GETSELECTIONEND);
}

void TSynEdit::SelectPositions(qint64 Start, qint64 End) {
    sci(SCI_SETSEL, Start, End);
}

void TSynEdit::SetCaretPosition(qint64 Position) {
    sci(SCI_GOTOPOS, Position);
}

void TSynEdit::ReplaceRange(qint64 Start, qint64 End, const QByteArray& Utf8) {
    // REPLACETARGET groups its deletion and insertion into one undo step and takes a length.
    sci(SCI_SETTARGETRANGE, Start, End);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(Utf8.size()), Utf8.constData());
    FlushChanges();
}

QString TSynEdit::TextRange(int Start, int Length) const {
    if (Length <= 0)
        return QString();
    const qint64 a = PositionFromOffset(Start);
    const qint64 b = PositionFromOffset(Start + Length);
    const char* data = reinterpret_cast<const char*>(sci(SCI_GETRANGEPOINTER, a, b - a));
    return StringFromUtf8(QByteArrayView(data, b - a));
}

QString TSynEdit::NormalizeLineBreaks(const QString& Text) {
    if (!Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r')))
        return Text;
    QString out;
    out.reserve(Text.size() + Text.size() / 16);
    const int n = int(Text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < n && Text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

void TSynEdit::LoadUtf8(const QByteArray& Utf8) {
    LoadUtf8(Utf8.size(), [&Utf8](const TUtf8Sink& Append) { Append(Utf8.constData(), Utf8.size()); });
}

bool TSynEdit::LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce) {
    // No change notifications while the text is replaced: QScintilla answers each one with work that
    // grows with the text (its accessibility hook converts the piece and counts characters from the
    // start), which makes loading a large file in pieces quadratic. The state is reported once below.
    BeginBulkChange();
    sci(SCI_SETUNDOCOLLECTION, 0);
    sci(SCI_CLEARALL);
    // The UTF-16 index is built once for the whole text afterwards, faster than kept up line by line.
    sci(SCI_RELEASELINECHARACTERINDEX, utf16);
    bool loaded = true;
    std::exception_ptr failure;
    try {
        // Room for the text and some typing: a buffer without a gap would be copied whole at once.
        sci(SCI_ALLOCATE, static_cast<unsigned long>(Length + 65536));
        // APPENDTEXT takes a length, so NUL characters inside the text survive.
        Produce([this](const char* Data, qsizetype Size) {
            SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(Size), Data);
        });
    } catch (const std::bad_alloc&) {
        loaded = false;
    } catch (...) {
        loaded = false;
        failure = std::current_exception();
    }
    if (!loaded || sci(SCI_GETSTATUS) == SC_STATUS_BADALLOC) {
        // Never leave part of a text behind: it could be saved over the whole.
        sci(SCI_SETSTATUS, SC_STATUS_OK);
        sci(SCI_CLEARALL);
        loaded = false;
    }
    sci(SCI_ALLOCATELINECHARACTERINDEX, utf16);
    sci(SCI_SETUNDOCOLLECTION, 1);
    EndBulkChange();
    sci(SCI_EMPTYUNDOBUFFER);
    sci(SCI_SETSAVEPOINT);
    sci(SCI_GOTOPOS, 0);
    UpdateGutterWidth();
    ReportStatus(scAll);
    if (failure)
        std::rethrow_exception(failure);
    return loaded;
}

void TSynEdit::LoadText(const QString& Text) { LoadUtf8(NormalizeLineBreaks(Text).toUtf8()); }

void TSynEdit::ClearAll() { LoadUtf8(QByteArray()); }

void TSynEdit::ClearUndo() { sci(SCI_EMPTYUNDOBUFFER); }

// ---- caret and selection ----

int TSynEdit::SelStart() const { return OffsetFromPosition(sci(SCI_GETSELECTIONSTART)); }

int TSynEdit::SelLength() const {
    const qint64 a = sci(SCI_GETSELECTIONSTART);
    const qint64 b = sci(SCI_GETSELECTIONEND);
    if (b <= a)
        return 0;
    return OffsetFromPosition(b) - OffsetFromPosition(a);
}

QString TSynEdit::SelText() const {
    const qint64 a = sci(SCI_GETSELECTIONSTART);
    const qint64 b = sci(SCI_GETSELECTIONEND);
    if (b <= a)
        return QString();
    const char* data = reinterpret_cast<const char*>(sci(SCI_GETRANGEPOINTER, a, b - a));
    return StringFromUtf8(QByteArrayView(data, b - a));
}

void TSynEdit::SetSelStart(int Offset) { sci(SCI_GOTOPOS, PositionFromOffset(Offset)); }

void TSynEdit::SetSelLength(int Length) {
    const int start = SelStart();
    SetSelection(start, Length);
}

void TSynEdit::SetSelection(int Start, int Length) {
    const qint64 anchor = PositionFromOffset(Start);
    const qint64 caret = PositionFromOffset(Start + qMax(0, Length));
    sci(SCI_SETSEL, anchor, caret);
}

void TSynEdit::SetSelText(const QString& Text) {
    const QByteArray bytes = NormalizeLineBreaks(Text).toUtf8();
    // TARGET + REPLACETARGET takes a length, so NUL characters survive; one undo step.
    sci(SCI_BEGINUNDOACTION);
    const qint64 a = sci(SCI_GETSELECTIONSTART);
    const qint64 b = sci(SCI_GETSELECTIONEND);
    sci(SCI_SETTARGETRANGE, a, b);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    sci(SCI_GOTOPOS, a + bytes.size());
    sci(SCI_ENDUNDOACTION);
    FlushChanges();
}

int TSynEdit::CaretLine() const { return int(sci(SCI_LINEFROMPOSITION, sci(SCI_GETCURRENTPOS))); }

int TSynEdit::CaretCol() const {
    const qint64 pos = sci(SCI_GETCURRENTPOS);
    const int line = int(sci(SCI_LINEFROMPOSITION, pos));
    return int(sci(SCI_COUNTCODEUNITS, sci(SCI_POSITIONFROMLINE, line), pos));
}

int TSynEdit::TopLine() const { return int(sci(SCI_GETFIRSTVISIBLELINE)); }
void TSynEdit::SetTopLine(int Line) { sci(SCI_SETFIRSTVISIBLELINE, qMax(0, Line)); }

bool TSynEdit::CanPaste() const {
    if (isReadOnly())
        return false;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void TSynEdit::BeginUpdate() {
    if (FUpdateCount++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TSynEdit::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TSynEdit::BeginBulkChange() {
    if (FBulkCount++ > 0) return;
    FlushChanges();
    FBulkEventMask = sci(SCI_GETMODEVENTMASK);
    // Only where the changes begin is noted.
    sci(SCI_SETMODEVENTMASK, bulkEventMask);
    FBulkLines = LinesCount();
    FBulkFirst = -1;
}

void TSynEdit::EndBulkChange() {
    if (FBulkCount == 0 || --FBulkCount > 0) return;
    sci(SCI_SETMODEVENTMASK, FBulkEventMask);
    if (FBulkFirst < 0) return;
    emit textChanged();
    if (LinesCount() != FBulkLines) emit linesChanged();
    emit BulkChanged(FBulkFirst);
}

// ---- change reports ----

void TSynEdit::modified(int Position, int Type, const char*, int Length) {
    if (!(Type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
    // The previous change is complete now.
    FlushChanges();
    if (FBulkCount > 0) {
        FBulkFirst = FBulkFirst < 0 ? Position : qMin(FBulkFirst, qint64(Position));
        return;
    }
    FPending.Active = true;
    FPending.Type = (Type & ~(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) |
                    ((Type & SC_MOD_BEFOREINSERT) ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT);
    FPending.Position = Position;
    FPending.Length = Length;
    FPending.LinesBefore = LinesCount();
    FPending.Deleted.clear();
    if (Type & SC_MOD_BEFOREDELETE) {
        FPending.Deleted = QByteArray(RangePointer(Position, Length), Length);
        FPending.Offset = OffsetFromPosition(Position);
    }
    // Changes made outside an event of this control, through SendScintilla, are reported from the
    // event loop at the latest.
    if (!FFlushQueued) {
        FFlushQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FFlushQueued = false;
                FlushChanges();
            },
            Qt::QueuedConnection);
    }
}

void TSynEdit::FlushChanges() {
    if (!FPending.Active) return;
    // Taken out first: a listener may change the text again.
    TPendingChange change = std::move(FPending);
    FPending = TPendingChange();
    const bool inserted = change.Type & SC_MOD_INSERTTEXT;
    // The inserted bytes lie just before the buffer's gap, so pointing at them moves nothing.
    const char* text = inserted ? RangePointer(change.Position, change.Length) : change.Deleted.constData();
    // Assistive tools, when present, hear of it in offsets; the cost follows the change, not the text.
    if (QAccessible::isActive()) {
        if (inserted)
            ReportAccessibleChange(this, OffsetFromPosition(change.Position), QString(),
                                   QString::fromUtf8(text, change.Length));
        else
            ReportAccessibleChange(this, change.Offset, QString::fromUtf8(change.Deleted), QString());
    }
    emit SCN_MODIFIED(int(change.Position), change.Type, text, int(change.Length),
                      LinesCount() - change.LinesBefore, 0, 0, 0, 0, 0);
}

// ---- status ----

void TSynEdit::ReportStatus(TSynStatusChanges Changes) {
    if (Changes & scAll) {
        FLastLine = CaretLine();
        FLastCol = CaretCol();
        FLastSelStart = SelStart();
        FLastSelLength = SelLength();
    }
    if (OnStatusChange)
        OnStatusChange(this, Changes);
}

void TSynEdit::updateUI(int Updated) {
    FlushChanges();
    if (!(Updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)))
        return;
    if (QAccessible::isActive()) {
        const int caret = OffsetFromPosition(sci(SCI_GETCURRENTPOS));
        if (caret != FAccessibleCaret) ReportAccessibleCaret(this, caret);
        FAccessibleCaret = caret;
    }
    TSynStatusChanges changes = 0;
    const int line = CaretLine();
    const int col = CaretCol();
    const int selStart = SelStart();
    const int selLength = SelLength();
    if (line != FLastLine)
        changes |= scCaretY;
    if (col != FLastCol)
        changes |= scCaretX;
    if (selStart != FLastSelStart || selLength != FLastSelLength)
        changes |= scSelection;
    FLastLine = line;
    FLastCol = col;
    FLastSelStart = selStart;
    FLastSelLength = selLength;
    if (changes)
        ReportStatus(changes);
}

void TSynEdit::UpdateGutterWidth(bool Force) {
    int digits = 1;
    for (int n = LinesCount(); n >= 10; n /= 10)
        ++digits;
    digits = qMax(2, digits);
    if (digits == FLineNumberDigits && !Force)
        return;
    FLineNumberDigits = digits;
    setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

// ---- keys ----

bool TSynEdit::event(QEvent* E) {
    if (E->type() == QEvent::ShortcutOverride && IsWindowShortcut) {
        auto* key = static_cast<QKeyEvent*>(E);
        if (IsWindowShortcut(key->keyCombination())) {
            // Leave the key to the window's menu entry.
            E->ignore();
            return false;
        }
    }
    FlushChanges();
    const bool result = QsciScintilla::event(E);
    FlushChanges();
    return result;
}

// Mouse, drops and painting arrive through the viewport.
bool TSynEdit::viewportEvent(QEvent* E) {
    FlushChanges();
    const bool result = QsciScintilla::viewportEvent(E);
    FlushChanges();
    if (E->type() == QEvent::Paint && FLineEndsVisible) paintLineEnds(static_cast<QPaintEvent*>(E)->rect());
    return result;
}

// ---- line-end marks ----

void TSynEdit::SetLineEndsVisible(bool Value) {
    if (Value == FLineEndsVisible) return;
    FLineEndsVisible = Value;
    viewport()->update();
}

void TSynEdit::SetLineBreak(QByteArrayView LineBreak) {
    QStringList marks;
    for (char c : LineBreak)
        marks << (c == '\r' ? QStringLiteral("CR") : QStringLiteral("LF"));
    if (marks.isEmpty() || marks == FLineEndMarks) return;
    FLineEndMarks = marks;
    if (FLineEndsVisible) viewport()->update();
}

// The control would name the CR LF it holds inside: the marks are drawn here instead, over its
// picture, as it draws its own: a dark box per character with the name in the paper colour.
void TSynEdit::paintLineEnds(const QRect& Area) {
    int textLeft = int(sci(SCI_GETMARGINLEFT));
    for (int m = 0; m < int(sci(SCI_GETMARGINS)); ++m)
        textLeft += int(sci(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(m)));
    QPainter painter(viewport());
    painter.setClipRect(
        Area.intersected(QRect(textLeft, 0, viewport()->width() - textLeft, viewport()->height())));
    QFont small = font();
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.8);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const int lineCount = int(sci(SCI_GETLINECOUNT));
    const int height = int(sci(SCI_TEXTHEIGHT, 0));
    int line = int(sci(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(sci(SCI_GETFIRSTVISIBLELINE))));
    for (; line < lineCount - 1; ++line) {
        const long end = long(sci(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
        const int y = int(sci(SCI_POINTYFROMPOSITION, 0, end));
        if (y >= viewport()->height()) break;
        int x = int(sci(SCI_POINTXFROMPOSITION, 0, end)) + 1;
        for (const QString& mark : FLineEndMarks) {
            const QRect box(x, y + 1, metrics.horizontalAdvance(mark) + 4, height - 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color());
            painter.drawRoundedRect(box, 2, 2);
            painter.setPen(paper());
            painter.drawText(box, Qt::AlignCenter, mark);
            x = box.right() + 2;
        }
    }
}

void TSynEdit::keyPressEvent(QKeyEvent* E) {
    const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
    // The character this key types, as the classic key-press event sees it.
    QChar typed;
    switch (E->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: typed = QChar(13); break;
    case Qt::Key_Backspace: typed = QChar(8); break;
    case Qt::Key_Escape: typed = QChar(27); break;
    case Qt::Key_Tab: typed = QChar(9); break;
    default:
        if (!E->text().isEmpty() && E->text()[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
            typed = E->text()[0];
    }
    if (!typed.isNull() && OnKeyPress && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        bool handled = false;
        OnKeyPress(this, typed, handled);
        if (handled) {
            E->accept();
            return;
        }
    }

    if (!isReadOnly() && mods == Qt::NoModifier) {
        if (E->key() == Qt::Key_Tab && (FOptions & eoSmartTabs) && smartTab()) {
            E->accept();
            return;
        }
        if (E->key() == Qt::Key_Backspace && (FOptions & eoSmartTabDelete) && smartBackspace()) {
            E->accept();
            return;
        }
    }
    if (E->key() == Qt::Key_End && (FOptions & eoEnhanceEndKey) &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && enhancedEnd(mods == Qt::ShiftModifier)) {
        E->accept();
        return;
    }

    const bool wasOverwrite = overwriteMode();
    QsciScintilla::keyPressEvent(E);
    if (overwriteMode() != wasOverwrite)
        ReportStatus(scInsertMode);
}

bool TSynEdit::smartTab() {
    if (sci(SCI_GETSELECTIONEMPTY) == 0)
        return false;  // a selection: block indent
    const int line = CaretLine();
    const int col = CaretCol();
    int target = -1;
    // The nearest line above that reaches past the caret decides where the next word starts.
    for (int l = line - 1; l >= 0 && target < 0; --l) {
        const QString above = Lines(l);
        if (above.size() <= col)
            continue;
        int p = col;
        while (p < above.size() && !isBlank(above[p]))
            ++p;
        while (p < above.size() && isBlank(above[p]))
            ++p;
        if (p < above.size() && p > col)
            target = p;
        break;
    }
    const int width = qMax(1, tabWidth());
    if (target < 0)
        target = (col / width + 1) * width;
    if (!(FOptions & eoTabsToSpaces) && target == (col / width + 1) * width) {
        SetSelText(QStringLiteral("\t"));
    } else {
        SetSelText(QString(target - col, QLatin1Char(' ')));
    }
    return true;
}

bool TSynEdit::smartBackspace() {
    if (sci(SCI_GETSELECTIONEMPTY) == 0)
        return false;
    const int line = CaretLine();
    const int col = CaretCol();
    if (col == 0)
        return false;
    const QString current = Lines(line);
    for (int i = 0; i < col; ++i)
        if (current[i] != QLatin1Char(' '))
            return false;  // only in leading blanks
    // Back to the indentation of the nearest non-empty line above that is indented less.
    int target = 0;
    for (int l = line - 1; l >= 0; --l) {
        const QString above = Lines(l);
        int indent = 0;
        while (indent < above.size() && above[indent] == QLatin1Char(' '))
            ++indent;
        if (indent == above.size())
            continue;  // blank line
        if (indent < col) {
            target = indent;
            break;
        }
    }
    const int start = LineOffset(line);
    SetSelection(start + target, col - target);
    SetSelText(QString());
    return true;
}

bool TSynEdit::enhancedEnd(bool Extend) {
    const int line = CaretLine();
    const QString text = Lines(line);
    int last = int(text.size());
    while (last > 0 && isBlank(text[last - 1]))
        --last;
    const int col = CaretCol();
    // First press: after the last non-blank character; pressed there: the real end of the line.
    const int target = (col == last || last == 0) ? int(text.size()) : last;
    const qint64 pos = PositionFromOffset(LineOffset(line) + target);
    if (Extend)
        sci(SCI_SETSEL, sci(SCI_GETANCHOR), pos);
    else
        sci(SCI_GOTOPOS, pos);
    sci(SCI_CHOOSECARETX);
    return true;
}

// ---- mouse, context menu, drops ----

void TSynEdit::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::RightButton && (FOptions & eoRightMouseMovesCursor)) {
        const QPoint p = E->position().toPoint();
        const qint64 pos = sci(SCI_POSITIONFROMPOINT, p.x(), p.y());
        const qint64 a = sci(SCI_GETSELECTIONSTART);
        const qint64 b = sci(SCI_GETSELECTIONEND);
        // Keep a selection the click lies in, so the context menu can act on it.
        if (pos < a || pos > b || a == b)
            sci(SCI_GOTOPOS, pos);
        E->accept();
        return;
    }
    QsciScintilla::mousePressEvent(E);
}

void TSynEdit::mouseReleaseEvent(QMouseEvent* E) {
    QsciScintilla::mouseReleaseEvent(E);
    if (OnMouseUp)
        OnMouseUp(this, E->button(), E->modifiers(), E->position().toPoint());
}

void TSynEdit::contextMenuEvent(QContextMenuEvent* E) {
    if (PopupMenu) {
        PopupMenu->popup(E->globalPos());
        E->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(E);
}

namespace {
QStringList localFiles(const QMimeData* Data) {
    QStringList files;
    if (!Data || !Data->hasUrls())
        return files;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

void TSynEdit::dragEnterEvent(QDragEnterEvent* E) {
    if ((FOptions & eoDropFiles) && !localFiles(E->mimeData()).isEmpty()) {
        E->acceptProposedAction();
        return;
    }
    if (!(FOptions & eoDragDropEditing) && E->source() == this) {
        E->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(E);
}

void TSynEdit::dragMoveEvent(QDragMoveEvent* E) {
    if ((FOptions & eoDropFiles) && !localFiles(E->mimeData()).isEmpty()) {
        E->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(E);
}

void TSynEdit::dropEvent(QDropEvent* E) {
    const QStringList files = localFiles(E->mimeData());
    if ((FOptions & eoDropFiles) && !files.isEmpty()) {
        E->acceptProposedAction();
        if (OnDropFiles)
            OnDropFiles(this, E->position().toPoint(), files);
        return;
    }
    QsciScintilla::dropEvent(E);
}
