#include "printing/EditorStyles.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

TEditorStyleSource::TEditorStyleSource(QsciScintilla* Editor) : FEditor(Editor) {}

void TEditorStyleSource::Reset() {
    FLine = 0;
    FStyles.fill(std::nullopt);
    if (!FEditor || !FEditor->lexer()) return;
    QsciLexer* lexer = FEditor->lexer();
    const qint64 length = FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // A lexer that styles in slices leaves the rest for later; asking again goes on where it stopped.
    // Each request reaches only a step beyond the styled text: a lexer may hand a request far ahead
    // to the event loop instead of styling it now.
    constexpr qint64 step = 256 * 1024;
    for (qint64 styled = -1;;) {
        const qint64 now = FEditor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        if (now >= length || now == styled) break;
        styled = now;
        FEditor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, (unsigned long)now,
                               long(std::min(length, now + step)));
    }
    const auto lookOf = [&](int Style) {
        const QFont font = lexer->font(Style);
        return TPrintRun{
            0, 0, lexer->color(Style), lexer->paper(Style), font.bold(), font.italic(), font.underline()};
    };
    // Every style starts from the default style: looking like it is printing plain.
    const TPrintRun plain = lookOf(QsciScintillaBase::STYLE_DEFAULT);
    const auto same = [](const TPrintRun& A, const TPrintRun& B) {
        return A.Foreground == B.Foreground && A.Background == B.Background && A.Bold == B.Bold &&
               A.Italic == B.Italic && A.Underline == B.Underline;
    };
    for (int style = 0; style < int(FStyles.size()); ++style) {
        if (style >= QsciScintillaBase::STYLE_DEFAULT && style <= QsciScintillaBase::STYLE_LASTPREDEFINED)
            continue; // margins, brace highlight and the like: never in the text
        TPrintRun look = lookOf(style);
        if (same(look, plain)) continue;
        // The screen's background is the paper's white on the page.
        if (look.Background == plain.Background) look.Background = QColor();
        FStyles[size_t(style)] = look;
    }
}

std::vector<TPrintRun> TEditorStyleSource::NextLine(const QString& Line) {
    std::vector<TPrintRun> runs;
    const int line = FLine++;
    if (!FEditor || !FEditor->lexer() || line >= FEditor->lines()) return runs;
    const qint64 start = FEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const qint64 end = FEditor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    const char* bytes = reinterpret_cast<const char*>(FEditor->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, (unsigned long)start, long(end - start)));
    if (!bytes) return runs;
    // Byte positions become code units of the line: a character of four UTF-8 bytes is two units.
    int unit = 0;
    int current = -1;
    bool styled = false; // the current stretch has a look of its own
    for (qint64 i = 0; i < end - start && unit < Line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) == 0x80) continue;
        const int style =
            int(FEditor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)(start + i))) & 0xFF;
        if (style != current) {
            current = style;
            styled = bool(FStyles[size_t(style)]);
            if (styled) {
                runs.push_back(*FStyles[size_t(style)]);
                runs.back().Start = unit;
            }
        }
        unit += byte >= 0xF0 ? 2 : 1;
        if (styled) runs.back().Length = unit - runs.back().Start;
    }
    return runs;
}

std::shared_ptr<TPrintTokenSource> EditorStyleSource(QsciScintilla* Editor) {
    if (!Editor || !Editor->lexer()) return nullptr;
    return std::make_shared<TEditorStyleSource>(Editor);
}

TPrintLook EditorPrintLook(QsciScintilla* Editor) {
    TPrintLook look;
    look.Font = TSynEditPrint().Font;
    if (!Editor) return look;
    look.Font = Editor->font();
    look.TabWidth = Editor->tabWidth();
    look.Highlighter = EditorStyleSource(Editor);
    return look;
}
