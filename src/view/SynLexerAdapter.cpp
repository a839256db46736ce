#include "view/SynLexerAdapter.h"

#include "ui/SynEdit.h"

#include <Qsci/qsciscintilla.h>
#include <cstring>

using Sci = QsciScintillaBase;

namespace {
constexpr TSynRange unknownState = 0xFFFFFFFFu;
constexpr int firstReservedStyle = QsciScintillaBase::STYLE_DEFAULT; // 32 to 39 are the control's own
constexpr int reservedStyles = QsciScintillaBase::STYLE_LASTPREDEFINED - QsciScintillaBase::STYLE_DEFAULT + 1;
constexpr int maxStyle = QsciScintillaBase::STYLE_MAX;
constexpr std::size_t flushBytes = 1 << 20;

QColor qcolor(TColor C) {
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}
} // namespace

TSynLexerAdapter::TSynLexerAdapter(QObject* Parent) : QsciLexerCustom(Parent) {
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        styleSlice(IdleSliceMilliseconds);
        if (StylingPending()) FTimer.start(0);
    });
    FClock.start();
}

TSynLexerAdapter::~TSynLexerAdapter() = default;

long TSynLexerAdapter::sci(unsigned int Message, unsigned long W, long L) const {
    return FEditor ? FEditor->SendScintilla(Message, W, L) : 0;
}

int TSynLexerAdapter::StyleOfAttribute(int Attribute) {
    const int style = Attribute + 1;
    return style >= firstReservedStyle ? style + reservedStyles : style;
}

int TSynLexerAdapter::AttributeOfStyle(int Style) {
    if (Style >= TwinStyle) Style -= TwinStyle;
    if (Style <= 0 || (Style >= firstReservedStyle && Style < firstReservedStyle + reservedStyles)) return -1;
    return Style < firstReservedStyle ? Style - 1 : Style - reservedStyles - 1;
}

TSynHighlighterAttributes* TSynLexerAdapter::attributeOf(int Style) const {
    const int attribute = AttributeOfStyle(Style);
    if (!FHighlighter || attribute < 0 || attribute >= FHighlighter->AttributeCount()) return nullptr;
    return FHighlighter->Attribute(attribute);
}

// ---- styles ----

const char* TSynLexerAdapter::language() const {
    return "Vellumix";
}

QString TSynLexerAdapter::description(int Style) const {
    if (Style == 0 || Style == TwinStyle) return QStringLiteral("Text");
    if (const TSynHighlighterAttributes* a = attributeOf(Style)) return a->Name;
    return QString();
}

QColor TSynLexerAdapter::defaultColor(int Style) const {
    const TSynHighlighterAttributes* a = attributeOf(Style);
    return a && a->Foreground != clNone ? qcolor(a->Foreground) : FColor;
}

QColor TSynLexerAdapter::defaultPaper(int Style) const {
    const TSynHighlighterAttributes* a = attributeOf(Style);
    return a && a->Background != clNone ? qcolor(a->Background) : FPaper;
}

QFont TSynLexerAdapter::defaultFont(int Style) const {
    QFont font = FFont;
    if (const TSynHighlighterAttributes* a = attributeOf(Style)) {
        font.setBold(a->Style & fsBold);
        font.setItalic(a->Style & fsItalic);
        font.setUnderline(a->Style & fsUnderline);
        font.setStrikeOut(a->Style & fsStrikeOut);
    }
    return font;
}

bool TSynLexerAdapter::defaultEolFill(int) const {
    return false;
}

int TSynLexerAdapter::styleBitsNeeded() const {
    return 8;
}

// The lexer keeps what it once answered for a style, so every change is pushed style by style; an
// attached editor takes each at once.
void TSynLexerAdapter::applyStyles() {
    std::vector<int> styles = {0, QsciScintillaBase::STYLE_DEFAULT};
    const int count = FHighlighter ? FHighlighter->AttributeCount() : 0;
    for (int a = 0; a < count && StyleOfAttribute(a) < TwinStyle; ++a)
        styles.push_back(StyleOfAttribute(a));
    for (int style : styles) {
        // Each style's twin (see CutStyleRuns) looks the same.
        for (int s : {style, style + TwinStyle}) {
            if (s > maxStyle) continue;
            setColor(defaultColor(s), s);
            setPaper(defaultPaper(s), s);
            setFont(defaultFont(s), s);
            setEolFill(false, s);
        }
    }
}

void TSynLexerAdapter::SetHighlighter(TSynCustomHighlighter* Highlighter) {
    FHighlighter = Highlighter;
    FFold.reset();
    if (Highlighter) {
        auto rules = std::make_unique<TFoldRules>(*Highlighter);
        if (rules->Folds()) FFold = std::move(rules);
    }
    applyStyles();
    std::fill(FStates.begin(), FStates.end(), unknownState);
}

void TSynLexerAdapter::SetFolding(bool On) {
    if (On == FFolding) return;
    FFolding = On;
    if (!On || !FEditor) return;
    std::fill(FStates.begin(), FStates.end(), unknownState);
    sci(Sci::SCI_STARTSTYLING, 0, 0xFF);
    FEditor->update();
}

void TSynLexerAdapter::SetBaseLook(const QFont& Font, const QColor& Color, const QColor& Paper) {
    FFont = Font;
    FColor = Color;
    FPaper = Paper;
    applyStyles();
}

// ---- the editor ----

void TSynLexerAdapter::setEditor(QsciScintilla* Editor) {
    if (FEditor) {
        disconnect(FEditor, &QsciScintillaBase::SCN_MODIFIED, this, nullptr);
        if (auto* synEdit = qobject_cast<TSynEdit*>(FEditor.data()))
            disconnect(&synEdit->Document(), &TTextDocument::BulkChanged, this, nullptr);
    }
    QsciLexerCustom::setEditor(Editor);
    FEditor = Editor;
    FTimer.stop();
    FPendingEnd = 0;
    FStyles.clear();
    FStates.assign(Editor ? std::size_t(sci(Sci::SCI_GETLINECOUNT)) : 0, unknownState);
    FFolds.assign(FStates.size(), 0);
    if (Editor)
        connect(Editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int Position, int Type, const char*, int, int LinesAdded, int, int, int, int, int) {
                    modified(Position, Type, LinesAdded);
                });
    // Changes made in one go are reported together: every line from the first change on may differ.
    if (auto* synEdit = qobject_cast<TSynEdit*>(Editor))
        connect(&synEdit->Document(), &TTextDocument::BulkChanged, this, [this](qint64 FirstPosition, int) {
            const long lineCount = sci(Sci::SCI_GETLINECOUNT);
            const long first = qMin(long(sci(Sci::SCI_LINEFROMPOSITION, FirstPosition)), lineCount);
            FStates.resize(std::size_t(lineCount), unknownState);
            FFolds.resize(FStates.size(), 0);
            std::fill(FStates.begin() + first, FStates.end(), unknownState);
            if (sci(Sci::SCI_GETLENGTH) == 0) FPendingEnd = 0;
        });
}

// Keeps one state per line through insertions and deletions; the changed line is styled again.
void TSynLexerAdapter::modified(int Position, int ModificationType, int LinesAdded) {
    if (!(ModificationType & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT))) return;
    const long lineCount = sci(Sci::SCI_GETLINECOUNT);
    if (long(FStates.size()) + LinesAdded != lineCount) {
        FStates.assign(std::size_t(lineCount), unknownState);
        FFolds.assign(FStates.size(), 0);
        return;
    }
    const long line = sci(Sci::SCI_LINEFROMPOSITION, Position);
    if (LinesAdded > 0) {
        FStates.insert(FStates.begin() + line + 1, std::size_t(LinesAdded), unknownState);
        FFolds.insert(FFolds.begin() + line + 1, std::size_t(LinesAdded), 0);
    } else if (LinesAdded < 0) {
        FStates.erase(FStates.begin() + line + 1, FStates.begin() + line + 1 - LinesAdded);
        FFolds.erase(FFolds.begin() + line + 1, FFolds.begin() + line + 1 - LinesAdded);
    }
    FStates[std::size_t(line)] = unknownState;
    if (sci(Sci::SCI_GETLENGTH) == 0) FPendingEnd = 0;
}

void TSynLexerAdapter::styleText(int, int End) {
    FPendingEnd = qMax(FPendingEnd, qint64(End));
    if (FInSlice) return;
    // A range this far below the styled text would not be reached within the slice: the control
    // shows it plain at once, and the slices from the event loop colour it. A line too long for
    // colours is styled at once all the same: unstyled, the control would measure it in long runs.
    const qint64 endStyled = sci(Sci::SCI_GETENDSTYLED);
    const long line = sci(Sci::SCI_LINEFROMPOSITION, endStyled);
    if (End - endStyled <= NearBytes ||
        sci(Sci::SCI_GETLINEENDPOSITION, line) - sci(Sci::SCI_POSITIONFROMLINE, line) > PlainLineBytes)
        styleSlice(SliceMilliseconds);
    if (StylingPending()) FTimer.start(0);
}

bool TSynLexerAdapter::StylingPending() const {
    if (!FEditor || !FHighlighter) return false;
    return sci(Sci::SCI_GETENDSTYLED) < qMin(FPendingEnd, qint64(sci(Sci::SCI_GETLENGTH)));
}

void TSynLexerAdapter::StyleTo(qint64 Position) {
    FPendingEnd = qMax(FPendingEnd, Position);
    while (StylingPending())
        styleSlice(1000);
}

void TSynLexerAdapter::flush() {
    if (FStyles.empty()) return;
    FEditor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(FStyles.size()), FStyles.data());
    FStyles.clear();
}

// A line too long to tokenize at every key is shown plain; the state at its end is the one at its
// start. Styles from From (a line start, or where the styling stopped within the line) to Next, the
// start of the next line.
void TSynLexerAdapter::stylePlain(qint64 From, qint64 LineStart, qint64 Next) {
    // The piece before ends here: the next one is the other style.
    bool twin = From > LineStart && (sci(Sci::SCI_GETSTYLEAT, From - 1) & 0xFF) < TwinStyle;
    for (qint64 pos = From; pos < Next;) {
        qint64 length = qMin(Next - pos, qint64(flushBytes));
        const char* text = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, pos, length));
        // Never inside a character.
        while (pos + length < Next && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            ++length;
        text = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, pos, length));
        FStyles.assign(std::size_t(length), '\0');
        CutStyleRuns(text, FStyles.data(), length, twin);
        twin = static_cast<unsigned char>(FStyles.back()) < TwinStyle;
        flush();
        pos += length;
    }
    if (From == LineStart) emit PlainLineStyled();
}

void TSynLexerAdapter::styleSlice(qint64 DeadlineMs) {
    if (!FEditor || !FHighlighter || FInSlice) return;
    // The states must have followed every change up to now.
    if (auto* synEdit = qobject_cast<TSynEdit*>(FEditor.data())) synEdit->Document().FlushChanges();
    const qint64 deadline = FClock.elapsed() + DeadlineMs;
    const qint64 length = sci(Sci::SCI_GETLENGTH);
    const qint64 target = qMin(FPendingEnd, length);
    const long lineCount = sci(Sci::SCI_GETLINECOUNT);
    if (long(FStates.size()) != lineCount) FStates.assign(std::size_t(lineCount), unknownState);
    const qint64 endStyled = sci(Sci::SCI_GETENDSTYLED);
    FFolds.resize(FStates.size(), 0);
    long line = sci(Sci::SCI_LINEFROMPOSITION, endStyled);
    qint64 pos = sci(Sci::SCI_POSITIONFROMLINE, line);
    if (pos >= target) return;
    const long lastLine = sci(Sci::SCI_LINEFROMPOSITION, target);
    TSynRange state = line > 0 ? FStates[std::size_t(line - 1)] : 0;
    if (state == unknownState) state = 0;
    // A plain line goes on where its styling stopped, not from its start.
    if (sci(Sci::SCI_GETLINEENDPOSITION, line) - pos > PlainLineBytes) pos = endStyled;
    TFoldState fold = line > 0 && Folds() ? FFolds[std::size_t(line - 1)] : 0;
    // Fold levels change line by line; the control need not announce each of them.
    const long eventMask = sci(Sci::SCI_GETMODEVENTMASK);
    const bool folds = Folds();
    if (folds) sci(Sci::SCI_SETMODEVENTMASK, eventMask & ~long(Sci::SC_MOD_CHANGEFOLD));

    FInSlice = true;
    sci(Sci::SCI_STARTSTYLING, pos, 0xFF);
    FStyles.clear();
    int sinceClockCheck = 0;
    while (line <= lastLine) {
        const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, line);
        const qint64 next = line + 1 < lineCount ? sci(Sci::SCI_POSITIONFROMLINE, line + 1) : length;
        const qint64 lineEnd = sci(Sci::SCI_GETLINEENDPOSITION, line);
        const int textLength = int(lineEnd - pos);
        TSynRange endState = state;
        // A plain line gives its fold level no tokens to read: it keeps the depth it starts with.
        const char* text = "";
        FTokens.Clear();
        const bool plain = lineEnd - lineStart > PlainLineBytes;
        if (plain) {
            flush();
            stylePlain(pos, lineStart, next);
        } else {
            text = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, pos, textLength));
            endState = FHighlighter->TokenizeLine(text, textLength, state, FTokens);
            const std::size_t base = FStyles.size();
            FStyles.append(std::size_t(next - pos), '\0');
            for (const TSynToken& t : FTokens.Items) {
                const int style = StyleOfAttribute(t.Attribute);
                const int length = qMin(t.Length, textLength - t.Start);
                if (style <= maxStyle && t.Start >= 0 && length > 0)
                    std::memset(&FStyles[base + std::size_t(t.Start)], style, std::size_t(length));
            }
            if (textLength > LongLineBytes) CutStyleRuns(text, &FStyles[base], textLength);
        }
        const TSynRange old = FStates[std::size_t(line)];
        bool sameFold = true;
        if (folds) {
            const TFoldLine f = FFold->Line(text, plain ? 0 : textLength, FTokens, state, endState, fold);
            const long level =
                (Sci::SC_FOLDLEVELBASE + f.Level) | (f.Header ? Sci::SC_FOLDLEVELHEADERFLAG : 0);
            if (sci(Sci::SCI_GETFOLDLEVEL, line) != level) sci(Sci::SCI_SETFOLDLEVEL, line, level);
            sameFold = FFolds[std::size_t(line)] == f.End;
            FFolds[std::size_t(line)] = fold = f.End;
        }
        FStates[std::size_t(line)] = endState;
        state = endState;
        ++line;
        pos = next;
        if (old == endState && sameFold && line < lineCount && FStates[std::size_t(line)] != unknownState) {
            // The lines below were styled from this very state and have not changed since: skip to
            // the first line that needs styling.
            flush();
            while (line < lineCount && FStates[std::size_t(line)] != unknownState)
                ++line;
            pos = line < lineCount ? sci(Sci::SCI_POSITIONFROMLINE, line) : length;
            sci(Sci::SCI_STARTSTYLING, pos, 0xFF);
            state = FStates[std::size_t(line - 1)];
            fold = FFolds[std::size_t(line - 1)];
            continue;
        }
        if (FStyles.size() >= flushBytes) flush();
        if (++sinceClockCheck >= 64) {
            sinceClockCheck = 0;
            if (FClock.elapsed() >= deadline) break;
        }
    }
    flush();
    if (folds) sci(Sci::SCI_SETMODEVENTMASK, eventMask);
    FInSlice = false;
}

// ---- states for other readers ----

bool TSynLexerAdapter::LineStartState(int Line, TSynRange& State) const {
    if (Line <= 0) {
        State = 0;
        return true;
    }
    if (std::size_t(Line) > FStates.size() || FStates[std::size_t(Line - 1)] == unknownState) return false;
    // Only lines above the styled end form one chain of states.
    if (sci(Sci::SCI_POSITIONFROMLINE, Line) > sci(Sci::SCI_GETENDSTYLED)) return false;
    State = FStates[std::size_t(Line - 1)];
    return true;
}

bool TSynLexerAdapter::LineTokens(int Line, TSynTokens& Tokens, QByteArray* Text, TSynRange* EndState) const {
    TSynRange state = 0;
    if (!FHighlighter || !FEditor || !LineStartState(Line, state)) return false;
    const qint64 start = sci(Sci::SCI_POSITIONFROMLINE, Line);
    const qint64 end = sci(Sci::SCI_GETLINEENDPOSITION, Line);
    if (end - start > PlainLineBytes) return false;
    const char* text = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start));
    Tokens.Clear();
    const TSynRange endState = FHighlighter->TokenizeLine(text, int(end - start), state, Tokens);
    if (Text) *Text = QByteArray(text, end - start);
    if (EndState) *EndState = endState;
    return true;
}
