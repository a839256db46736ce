/*
 * Finds the bracket at the caret and its partner from the highlighter's tokens. tokenize turns a
 * line into its bytes, with a flag on every byte covered by a token whose attribute kind is not
 * Other. MatchBracket accepts the caret's bracket only when its token is exactly one byte long. It
 * then walks byte by byte, forward or backward and line by line, counting the nesting of that pair
 * and passing over flagged bytes. Going forward, each line starts in the previous line's end
 * state; going backward, each line needs its start state from Lines.
 */
#include "view/BracketMatch.h"

#include <cstring>

bool IsBracket(char C) {
    for (const auto& pair : BracketPairs)
        if (C == pair[0] || C == pair[1]) return true;
    return false;
}

namespace {
// One line with a flag per byte: true where a string or comment token covers it.
struct TScanLine {
    QByteArray Text;
    std::vector<std::uint8_t> Skip;
    TSynRange EndState = 0;
};

// Tokens is reused from line to line and cleared here. Out.EndState is the state the following
// line starts in.
void tokenize(const TSynCustomHighlighter* H, const QByteArray& Text, TSynRange State, TSynTokens& Tokens,
              TScanLine& Out) {
    Out.Text = Text;
    Tokens.Clear();
    Out.EndState = H->TokenizeLine(Text.constData(), int(Text.size()), State, Tokens);
    Out.Skip.assign(std::size_t(Text.size()), 0);
    for (const TSynToken& t : Tokens.Items) {
        if (H->Attribute(t.Attribute)->Kind == TTokenKind::Other) continue;
        // The end is clamped, so a token reaching past the text marks no bytes beyond it.
        const int end = qMin(t.Start + t.Length, int(Text.size()));
        if (t.Start < end) std::memset(Out.Skip.data() + t.Start, 1, std::size_t(end - t.Start));
    }
}
} // namespace

TBracketMatch MatchBracket(const TSynCustomHighlighter* Highlighter, const TBracketLines& Lines,
                           int CaretLine, int CaretColumn, qsizetype ScanLimit) {
    TBracketMatch result;
    if (!Highlighter || CaretLine < 0 || CaretLine >= Lines.LineCount()) return result;
    const QByteArray text = Lines.LineText(CaretLine);
    // Before the first and after the last character of a line lie line breaks, never brackets.
    const char before = CaretColumn > 0 && CaretColumn <= text.size() ? text[CaretColumn - 1] : '\0';
    const char at = CaretColumn >= 0 && CaretColumn < text.size() ? text[CaretColumn] : '\0';
    if (!IsBracket(before) && !IsBracket(at)) return result;
    // The byte at the caret wins. In ")(" with the caret between the two, column 1 is a bracket,
    // so p = 1, the '('.
    const int p = IsBracket(at) ? CaretColumn : CaretColumn - 1;

    TSynRange state = 0;
    if (!Lines.StartState(CaretLine, state)) return result;
    TSynTokens tokens;
    TScanLine line;
    tokenize(Highlighter, text, state, tokens, line);
    const TSynToken* token = nullptr;
    for (const TSynToken& t : tokens.Items)
        if (t.Start <= p && p < t.Start + t.Length) {
            token = &t;
            break;
        }
    // A bracket that is part of a longer token is not matched.
    if (!token || token->Length != 1) return result;
    result.Found = true;
    result.Line = CaretLine;
    result.Column = p;
    result.Attribute = Highlighter->Attribute(token->Attribute);

    const char self = text[p];
    char partner = 0;
    bool forward = true;
    for (const auto& pair : BracketPairs) {
        if (self == pair[0]) {
            partner = pair[1];
            break;
        }
        if (self == pair[1]) {
            partner = pair[0];
            forward = false;
            break;
        }
    }

    // Depth starts at 1 for the caret's bracket; the same bracket adds 1 and its partner takes 1
    // away. For "(a(b)c)" from p = 0, the '(' at 2 gives 2, the ')' at 4 gives 1 and the ')' at 6
    // gives 0, which is the partner.
    int depth = 1;
    qsizetype scanned = 0;
    int lineIndex = CaretLine;
    int i = forward ? p + 1 : p - 1;
    for (;;) {
        const int n = int(line.Text.size());
        for (; forward ? i < n : i >= 0; forward ? ++i : --i) {
            const char c = line.Text[i];
            if ((c != self && c != partner) || line.Skip[std::size_t(i)]) continue;
            depth += c == self ? 1 : -1;
            if (depth == 0) {
                result.HasPartner = true;
                result.PartnerLine = lineIndex;
                result.PartnerColumn = i;
                return result;
            }
        }
        // Each line counts as its bytes plus 2 for a CR LF break. Once the total passes ScanLimit,
        // the search ends without a partner.
        scanned += n + 2;
        if (scanned > ScanLimit) return result;
        if (forward) {
            if (++lineIndex >= Lines.LineCount()) return result;
            tokenize(Highlighter, Lines.LineText(lineIndex), line.EndState, tokens, line);
            i = 0;
        } else {
            // Going backward, a line whose start state is not known ends the search without a
            // partner.
            if (--lineIndex < 0 || !Lines.StartState(lineIndex, state)) return result;
            tokenize(Highlighter, Lines.LineText(lineIndex), state, tokens, line);
            i = int(line.Text.size()) - 1;
        }
    }
}
