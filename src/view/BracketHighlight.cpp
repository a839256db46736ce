/*
 * Highlights the bracket next to the caret and its partner with two indicators of the editor: an
 * aqua box drawn under the text, and a text-colour indicator. On every content or selection
 * update, Update checks that the adapter is still the editor's lexer and that nothing is selected.
 * It then hands the editor's lines, through TEditorLines, to MatchBracket. The line and column of
 * the result become byte positions for show(). show() remembers the pair it painted, so an
 * unchanged result costs nothing.
 */
#include "view/BracketHighlight.h"

#include "ui/SynEdit.h"
#include "view/BracketMatch.h"
#include "view/SynLexerAdapter.h"

using Sci = QsciScintillaBase;

namespace {
// The editor's lines as MatchBracket reads them, with the start states taken from the lexer
// adapter.
class TEditorLines : public TBracketLines {
public:
    TEditorLines(TSynEdit* Editor, TSynLexerAdapter* Lexer) : FEditor(Editor), FLexer(Lexer) {}
    int LineCount() const override { return int(FEditor->SendScintilla(Sci::SCI_GETLINECOUNT)); }
    // A line shown plain has no brackets to match.
    QByteArray LineText(int Line) const override {
        const long start = FEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line);
        const long end = FEditor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, Line);
        // A line longer than PlainLineBytes comes back empty. No bracket on it is matched, and a
        // partner search passes over it.
        if (end - start > TSynLexerAdapter::PlainLineBytes) return QByteArray();
        // The bytes are copied out of the control's buffer into the returned QByteArray before any
        // further call to the control.
        const char* text = reinterpret_cast<const char*>(
            FEditor->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, end - start));
        return QByteArray(text, end - start);
    }
    bool StartState(int Line, TSynRange& State) const override { return FLexer->LineStartState(Line, State); }

private:
    TSynEdit* FEditor;
    TSynLexerAdapter* FLexer;
};
} // namespace

TBracketHighlighter::TBracketHighlighter(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent)
    : QObject(Parent), FEditor(Editor), FLexer(Lexer) {
    // Both indicators are defined here once. Only the box is set up in full: solid aqua, drawn
    // under the text, so the bracket itself stays readable.
    FBoxIndicator = Editor->indicatorDefine(QsciScintilla::FullBoxIndicator);
    FTextIndicator = Editor->indicatorDefine(QsciScintilla::TextColorIndicator);
    Editor->SendScintilla(Sci::SCI_INDICSETFORE, FBoxIndicator, QColor(0, 255, 255));
    Editor->SendScintilla(Sci::SCI_INDICSETALPHA, FBoxIndicator, 255);
    Editor->SendScintilla(Sci::SCI_INDICSETOUTLINEALPHA, FBoxIndicator, 255);
    Editor->SendScintilla(Sci::SCI_INDICSETUNDER, FBoxIndicator, 1);
    // Only content and selection changes can bring the caret to a bracket or away from one.
    // Scrolling alone does not trigger an update.
    connect(Editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int Updated) {
        if (Updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_SELECTION)) Update();
    });
}

void TBracketHighlighter::Update() {
    if (!FEditor) return;
    TSynEdit* editor = FEditor;
    const bool active = FLexer && editor->lexer() == FLexer.data() && FLexer->Highlighter();
    // SCI_GETSELECTIONEMPTY returns 0 while something is selected, and any selection clears the
    // highlight.
    if (!active || editor->SendScintilla(Sci::SCI_GETSELECTIONEMPTY) == 0) {
        show(-1, -1);
        return;
    }
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = int(editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    const long lineStart = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const TEditorLines lines(editor, FLexer);
    // The column passed is the caret's byte offset within its line.
    const TBracketMatch match = MatchBracket(FLexer->Highlighter(), lines, line, int(caret - lineStart));
    if (!match.Found) {
        show(-1, -1);
        return;
    }
    // The partner's position is its line start plus its byte column. It is -1 when no partner was
    // found, and then only the bracket itself is drawn.
    const qint64 partner =
        match.HasPartner
            ? editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, match.PartnerLine) + match.PartnerColumn
            : -1;
    show(lineStart + match.Column, partner);
}

void TBracketHighlighter::show(qint64 Bracket, qint64 Partner) {
    // The same pair as shown: this skips clearing and refilling the indicators over the whole
    // text.
    if (Bracket == FShownBracket && Partner == FShownPartner) return;
    TSynEdit* editor = FEditor;
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    // The text colour follows the editor's, which font and colour changes may have set anew.
    editor->SendScintilla(Sci::SCI_INDICSETFORE, FTextIndicator, editor->color());
    for (const int indicator : {FBoxIndicator, FTextIndicator}) {
        editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
        // Each indicator is cleared over the whole text before it is filled, so the previous pair
        // vanishes wherever it was. A position of -1, or one at or beyond the text's length, is
        // not filled.
        editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, length);
        for (const qint64 position : {Bracket, Partner})
            if (position >= 0 && position < length)
                editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE, position, 1);
    }
    FShownBracket = Bracket;
    FShownPartner = Partner;
}
