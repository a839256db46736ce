/*
 * Tokenizes one line of TeX without a keyword table. Control sequences, braces, brackets, comments
 * and $ delimiters are found character by character. Runs of other text are coloured as text or as
 * math, depending on the current mode. The returned range says whether inline or display math is
 * still open at the line end.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
// The order matches the AddAttribute calls in the constructor.
enum { aBrace, aBracket, aComment, aControlSequence, aMathmode, aText };

// Math between $ ... $ or $$ ... $$ may span lines.
enum : TSynRange { txText, txMath, txDisplayMath };
} // namespace

TSynTeXSyn::TSynTeXSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("TeX")) {
    BraceAttri = AddAttribute("BraceAttri", TTokenKind::Other, RGB(255, 0, 0));
    BracketAttri = AddAttribute("BracketAttri", TTokenKind::Other, RGB(128, 0, 128));
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(128, 128, 128), fsItalic);
    ControlSequenceAttri = AddAttribute("ControlSequenceAttri", TTokenKind::Other, RGB(0, 0, 255));
    MathmodeAttri = AddAttribute("MathmodeAttri", TTokenKind::Other, RGB(0, 128, 0));
    TextAttri = AddAttribute("TextAttri");
}

TSynRange TSynTeXSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    // A range above the known ones falls back to text.
    TSynRange st = State <= txDisplayMath ? State : txText;
    while (P < To) {
        const char c = S[P];
        if (c == '%') {
            T.Add(P, To - P, aComment);
            break;
        }
        if (c == '\\') {
            // A letter name runs over all letters, e.g. \section. Any other character after the
            // backslash makes a two-character sequence, and a backslash at the line end stands
            // alone.
            int end = P + 1;
            if (end < To && IsAlpha(S[end]))
                while (end < To && IsAlpha(S[end]))
                    ++end;
            else if (end < To)
                ++end; // \{ \% \\ and the like
            T.Add(P, end - P, aControlSequence);
            P = end;
            continue;
        }
        if (c == '{' || c == '}') {
            T.Add(P++, 1, aBrace);
            continue;
        }
        if (c == '[' || c == ']') {
            T.Add(P++, 1, aBracket);
            continue;
        }
        if (c == '$') {
            const bool display = P + 1 < To && S[P + 1] == '$';
            const int length = display ? 2 : 1;
            // A "$" inside $$ math, or "$$" inside $ math, does not end the mode; only the
            // delimiter that opened it returns to text.
            if (st == txText)
                st = display ? txDisplayMath : txMath;
            else if ((st == txDisplayMath) == display)
                st = txText;
            T.Add(P, length, aMathmode);
            P += length;
            continue;
        }
        int end = P + 1;
        // Plain text stops at every character that one of the branches above handles.
        while (end < To && S[end] != '%' && S[end] != '\\' && S[end] != '{' && S[end] != '}' &&
               S[end] != '[' && S[end] != ']' && S[end] != '$')
            ++end;
        T.Add(P, end - P, st == txText ? aText : aMathmode);
        P = end;
    }
    return st;
}
