#include "ui/SynEdit.h"

#include "document/ScintillaMessages.h"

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

#include <array>
#include <exception>
#include <string>

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A piece of a long line ends where a word begins after blanks or punctuation: the pieces are words,
// which come again and again, so the control measures each only once.
// Plain styling goes to the control in pieces of this size.
constexpr qint64 plainStylingBytes = 1 << 20;
// The control keeps the widths of this many short pieces of text (its own default), and for a long
// line about one per 2 bytes (the control finds them by hashing), up to the maximum.
constexpr int defaultPositionCache = 1024;
constexpr int maxPositionCache = 1 << 22;

// Blanks and ASCII punctuation: what a word does not go on with.
constexpr auto pieceEnds = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[std::size_t(b)] =
            !((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_');
    return table;
}();

bool endsPiece(unsigned char Byte) {
    return pieceEnds[Byte];
}

// The document speaks Scintilla's messages by number; they must be the control's.
#define VX_CHECK_SCINTILLA_CONSTANT(Name, Value)                                                             \
    static_assert(QsciScintillaBase::Name == Value, #Name " differs from the control's");
VX_SCINTILLA_MESSAGES(VX_CHECK_SCINTILLA_CONSTANT)
#undef VX_CHECK_SCINTILLA_CONSTANT
} // namespace

void CutStyleRuns(const char* Text, char* Styles, qsizetype Length, bool Twin) {
    char style = Length > 0 ? Styles[0] : 0;
    int run = 0;
    for (qsizetype i = 0; i < Length; ++i) {
        const auto byte = static_cast<unsigned char>(Text[i]);
        if (Styles[i] != style) {
            style = Styles[i];
            Twin = false;
            run = 0;
        } else if (run > 0 && (byte & 0xC0) != 0x80 &&
                   (run >= MaxStyleRun ||
                    (endsPiece(static_cast<unsigned char>(Text[i - 1])) && !endsPiece(byte)))) {
            Twin = !Twin;
            run = 0;
        }
        if (Twin) Styles[i] = char(style + TwinStyle);
        ++run;
    }
}

// SynEditAccessible.cpp: the accessibility interface and its change reports (offsets, not bytes).
void InstallSynEditAccessible();
void ReportAccessibleChange(TSynEdit* Editor, int Offset, const QString& Removed, const QString& Inserted);
void ReportAccessibleCaret(TSynEdit* Editor, int Offset);

TSynEdit::TSynEdit(QWidget* Parent) : QsciScintilla(Parent) {
    InstallSynEditAccessible();
    setObjectName(QStringLiteral("SynEdit"));
    setUtf8(true);
    setEolMode(EolWindows);
    sci(SCI_SETPASTECONVERTENDINGS, 1);
    // Any line can be the top line, also one of the last screenful: the view scrolls past the end.
    sci(SCI_SETENDATLASTLINE, 0);
    // A fold whose header line goes away, or whose lines an edit reaches, opens by itself.
    sci(SCI_SETAUTOMATICFOLD, SC_AUTOMATICFOLD_SHOW | SC_AUTOMATICFOLD_CHANGE);

    // The control's changes reach the document's listeners through the document (see
    // TScintillaDocument). Styling must see every change, so the control's own report comes first;
    // these connections are made before any lexer's.
    FDocument = std::make_unique<TScintillaDocument>(static_cast<const TScintillaChannel&>(*this));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int Position, int Type, const char*, int Length) {
                FDocument->ControlWillChange(Type, Position, Length);
            });
    connect(FDocument.get(), &TScintillaDocument::ControlChanged, this,
            [this](int Position, int Type, const char* Text, int Length, int LinesAdded) {
                emit SCN_MODIFIED(Position, Type, Text, Length, LinesAdded, 0, 0, 0, 0, 0);
            });
    connect(FDocument.get(), &TTextDocument::Changed, this, &TSynEdit::documentChanged);
    connect(FDocument.get(), &TTextDocument::BulkChanged, this, [this](qint64, int LinesAdded) {
        emit textChanged();
        if (LinesAdded != 0) emit linesChanged();
    });
    connect(FDocument.get(), &TTextDocument::Loaded, this, &TSynEdit::documentLoaded);
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, FDocument.get(), &TScintillaDocument::FlushChanges);
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &TSynEdit::stylePlain);
    // QScintilla's own caret report counts the caret's column from the line's start after every key;
    // this view reports the caret itself (OnStatusChange), and brackets are matched elsewhere.
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
    connect(this, &QsciScintillaBase::SCN_CHARADDED, FDocument.get(), &TScintillaDocument::FlushChanges);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TSynEdit::updateUI);
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool Modified) {
        ReportStatus(scModified);
        FDocument->ControlModifiedChanged(Modified);
    });
    connect(this, &QsciScintilla::linesChanged, this, [this] { UpdateGutterWidth(); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int) {
        if (FOptions & eoShowScrollHint)
            QToolTip::showText(QCursor::pos(), QStringLiteral("Zeile: %1").arg(TopLine() + 1), this);
    });
}

TSynEdit::~TSynEdit() {
    // The control outlives this class and its document: nothing it reports after this reaches either.
    disconnect(this, nullptr, this, nullptr);
}

qint64 TSynEdit::sci(unsigned int Msg, unsigned long W, long L) const {
    return const_cast<TSynEdit*>(this)->SendScintilla(Msg, W, L);
}

qint64 TSynEdit::SendMessage(unsigned Message, quint64 W, qint64 L) const {
    return const_cast<TSynEdit*>(this)->SendScintilla(Message, static_cast<unsigned long>(W), long(L));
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

// ---- caret and selection ----

qint64 TSynEdit::SelStartPosition() const {
    return sci(SCI_GETSELECTIONSTART);
}
qint64 TSynEdit::SelEndPosition() const {
    return sci(SCI_GETSELECTIONEND);
}
qint64 TSynEdit::CaretPosition() const {
    return sci(SCI_GETCURRENTPOS);
}

// Whatever selects text for the user (search, replace, the procedure list, scripts) shows it: the
// folds around it open.
void TSynEdit::SelectPositions(qint64 Start, qint64 End) {
    EnsurePositionsVisible(Start, End);
    sci(SCI_SETSEL, Start, End);
}

void TSynEdit::SetCaretPosition(qint64 Position) {
    EnsurePositionsVisible(Position, Position);
    sci(SCI_GOTOPOS, Position);
}

void TSynEdit::EnsurePositionsVisible(qint64 Start, qint64 End) {
    if (sci(SCI_GETALLLINESVISIBLE)) return;
    const qint64 first = sci(SCI_LINEFROMPOSITION, qMin(Start, End));
    const qint64 last = sci(SCI_LINEFROMPOSITION, qMax(Start, End));
    for (qint64 line = first; line <= last; ++line)
        sci(SCI_ENSUREVISIBLE, line);
}

void TSynEdit::SetFoldMarginVisible(bool Value) {
    FFoldMarginVisible = Value;
    if (Value) {
        setFolding(BoxedTreeFoldStyle, 2);
        setFoldMarginColors(QColor(221, 221, 221), QColor(221, 221, 221));
    } else {
        showAllLines();
        setFolding(NoFoldStyle, 2);
    }
}

// Opening every fold asks for the whole text to be styled first: only when a fold is closed.
void TSynEdit::showAllLines() {
    if (!sci(SCI_GETALLLINESVISIBLE)) sci(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
}

void TSynEdit::ClearFolds() {
    showAllLines();
    const qint64 lines = sci(SCI_GETLINECOUNT);
    for (qint64 line = 0; line < lines; ++line)
        if (sci(SCI_GETFOLDLEVEL, line) != SC_FOLDLEVELBASE) sci(SCI_SETFOLDLEVEL, line, SC_FOLDLEVELBASE);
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

// ---- change reports ----

void TSynEdit::documentChanged(const TTextChange& Change) {
    // Assistive tools, when present, hear of it in offsets; the cost follows the change, not the text.
    if (!QAccessible::isActive()) return;
    const int offset = FDocument->OffsetFromPosition(Change.Position);
    const QString text = QString::fromUtf8(Change.Text);
    if (Change.Inserted)
        ReportAccessibleChange(this, offset, QString(), text);
    else
        ReportAccessibleChange(this, offset, text, QString());
}

// A new text: the gutter wide enough, everything shown anew. The document put the caret at the start
// before the text came (see TScintillaDocument::LoadUtf8).
void TSynEdit::documentLoaded() {
    if (FPositionCache != defaultPositionCache) {
        FPositionCache = defaultPositionCache;
        sci(SCI_SETPOSITIONCACHE, static_cast<unsigned long>(FPositionCache));
    }
    UpdateGutterWidth();
    ReportStatus(scAll);
}

// Without a lexer the control asks the view to style what it shows: plain, which is style 0, the style
// the control gives every text it takes; only long lines need their runs cut (see CutStyleRuns). The
// rest is marked styled as it stands, so restyling after many edits costs a look at the lines, not a
// pass over their bytes. Left unstyled, the control would ask again for every repaint.
void TSynEdit::stylePlain(int End) {
    if (lexer()) return;
    matchTwinLook();
    const qint64 end = qMin(qint64(End), FDocument->ByteLength());
    qint64 pos = sci(SCI_GETENDSTYLED);
    const qint64 lines = FDocument->LinesCount();
    std::string styles;
    for (int line = FDocument->LineFromPosition(pos); pos < end && line < lines; ++line) {
        const qint64 lineStart = FDocument->LineStart(line);
        const qint64 next = line + 1 < lines ? FDocument->LineStart(line + 1) : FDocument->ByteLength();
        // A text without style bytes has no runs to cut.
        if (next - lineStart > LongLineBytes && FDocument->Styled()) {
            // The piece before ends here: the next one is the other style.
            bool twin = pos > lineStart && (sci(SCI_GETSTYLEAT, pos - 1) & 0xFF) < TwinStyle;
            sci(SCI_STARTSTYLING, pos, 0);
            for (const qint64 stop = qMin(next, end); pos < stop;) {
                qint64 length = qMin(stop - pos, plainStylingBytes);
                const char* text = FDocument->RangePointer(pos, length);
                // Never inside a character.
                while (pos + length < stop && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
                    ++length;
                text = FDocument->RangePointer(pos, length);
                styles.assign(std::size_t(length), '\0');
                CutStyleRuns(text, styles.data(), length, twin);
                twin = static_cast<unsigned char>(styles.back()) < TwinStyle;
                SendScintilla(SCI_SETSTYLINGEX, static_cast<unsigned long>(length), styles.data());
                pos += length;
            }
        }
        pos = qMax(pos, next);
    }
    sci(SCI_STARTSTYLING, qMax(end, sci(SCI_GETENDSTYLED)), 0);
}

// The plain style's twin looks like it; setting the editor's font reaches the styles below the twins
// only. Each setting is made only when it differs: every one makes the control lay out everything anew.
void TSynEdit::matchTwinLook() {
    char face[256] = {}, twinFace[256] = {};
    sci(SCI_STYLEGETFONT, 0, reinterpret_cast<long>(face));
    sci(SCI_STYLEGETFONT, TwinStyle, reinterpret_cast<long>(twinFace));
    if (qstrcmp(face, twinFace) != 0) sci(SCI_STYLESETFONT, TwinStyle, reinterpret_cast<long>(face));
    const std::pair<unsigned, unsigned> properties[] = {
        {SCI_STYLEGETSIZEFRACTIONAL, SCI_STYLESETSIZEFRACTIONAL},
        {SCI_STYLEGETWEIGHT, SCI_STYLESETWEIGHT},
        {SCI_STYLEGETITALIC, SCI_STYLESETITALIC},
        {SCI_STYLEGETUNDERLINE, SCI_STYLESETUNDERLINE},
        {SCI_STYLEGETFORE, SCI_STYLESETFORE},
        {SCI_STYLEGETBACK, SCI_STYLESETBACK},
        {SCI_STYLEGETCHARACTERSET, SCI_STYLESETCHARACTERSET},
        {SCI_STYLEGETEOLFILLED, SCI_STYLESETEOLFILLED},
    };
    for (const auto& [get, set] : properties) {
        const qint64 value = sci(get, 0);
        if (sci(get, TwinStyle) != value) sci(set, TwinStyle, long(value));
    }
}

// The control lays out the caret's whole line after every key. With the widths of all its pieces kept,
// a long line costs a look-up per piece instead of measuring them all again.
void TSynEdit::keepPieceWidths() {
    const int line = CaretLine();
    const qint64 length = FDocument->LineEnd(line) - FDocument->LineStart(line);
    // Without styles the pieces are too long for the cache anyway.
    if (length <= LongLineBytes || !FDocument->Styled()) return;
    int wanted = FPositionCache;
    while (wanted < maxPositionCache && wanted < length / 2)
        wanted *= 2;
    if (wanted == FPositionCache) return;
    FPositionCache = wanted;
    sci(SCI_SETPOSITIONCACHE, static_cast<unsigned long>(wanted));
}

// ---- status ----

void TSynEdit::ReportStatus(TSynStatusChanges Changes) {
    if (Changes & scAll) {
        FLastLine = CaretLine();
        FLastCol = CaretCol();
        FLastSelStart = SelStart();
        FLastSelLength = SelLength();
    }
    emit OnStatusChange(this, Changes);
}

void TSynEdit::updateUI(int Updated) {
    FDocument->FlushChanges();
    if (!(Updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)))
        return;
    keepPieceWidths();
    if (QAccessible::isActive()) {
        const int caret = FDocument->OffsetFromPosition(CaretPosition());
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
    for (int n = FDocument->LinesCount(); n >= 10; n /= 10)
        ++digits;
    digits = qMax(2, digits);
    if (digits == FLineNumberDigits && !Force)
        return;
    FLineNumberDigits = digits;
    setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

// ---- keys ----

bool TSynEdit::event(QEvent* E) {
    if (E->type() == QEvent::ShortcutOverride) {
        bool taken = false;
        emit AskWindowShortcut(static_cast<QKeyEvent*>(E)->keyCombination(), taken);
        if (taken) {
            // Leave the key to the window's menu entry.
            E->ignore();
            return false;
        }
    }
    FDocument->FlushChanges();
    const bool result = QsciScintilla::event(E);
    FDocument->FlushChanges();
    return result;
}

// Mouse, drops and painting arrive through the viewport.
bool TSynEdit::viewportEvent(QEvent* E) {
    FDocument->FlushChanges();
    const bool result = QsciScintilla::viewportEvent(E);
    FDocument->FlushChanges();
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
    if (!typed.isNull() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        bool handled = false;
        emit OnKeyPress(this, typed, handled);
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
        const QString above = FDocument->Lines(l);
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
    const QString current = FDocument->Lines(line);
    for (int i = 0; i < col; ++i)
        if (current[i] != QLatin1Char(' '))
            return false;  // only in leading blanks
    // Back to the indentation of the nearest non-empty line above that is indented less.
    int target = 0;
    for (int l = line - 1; l >= 0; --l) {
        const QString above = FDocument->Lines(l);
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
    const int start = FDocument->LineOffset(line);
    SetSelection(start + target, col - target);
    SetSelText(QString());
    return true;
}

bool TSynEdit::enhancedEnd(bool Extend) {
    const int line = CaretLine();
    const QString text = FDocument->Lines(line);
    int last = int(text.size());
    while (last > 0 && isBlank(text[last - 1]))
        --last;
    const int col = CaretCol();
    // First press: after the last non-blank character; pressed there: the real end of the line.
    const int target = (col == last || last == 0) ? int(text.size()) : last;
    const qint64 pos = FDocument->PositionFromOffset(FDocument->LineOffset(line) + target);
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
    emit OnMouseUp(this, E->button(), E->modifiers(), E->position().toPoint());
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
        emit OnDropFiles(this, E->position().toPoint(), files);
        return;
    }
    QsciScintilla::dropEvent(E);
}
