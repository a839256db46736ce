/*
 * Colours one INI line on its own and returns 0 every time, so no state passes between lines. A
 * line is one of four kinds: blank, a comment starting with ';' or '#', a bracketed section
 * header, or a key and value split at the first '='. Anything else is text. The enum lists the
 * attributes in the order in which the constructor adds them.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
enum { aComment, aKey, aNumber, aSection, aString, aSymbol, aText };

// True for an optional sign followed only by digits and dots, with at least one digit. "-3.5" and
// "1.2.3" pass; "+" and "." do not.
bool isNumber(const char* S, int P, int To) {
    if (P < To && (S[P] == '-' || S[P] == '+')) ++P;
    if (P >= To) return false;
    bool digits = false;
    for (; P < To; ++P) {
        if (IsDigit(S[P]))
            digits = true;
        else if (S[P] != '.')
            return false;
    }
    return digits;
}
} // namespace

TSynIniSyn::TSynIniSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("INI")) {
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    KeyAttri = AddAttribute("KeyAttri");
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(0, 0, 255));
    SectionAttri = AddAttribute("SectionAttri", TTokenKind::Other, clNone, fsBold);
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    TextAttri = AddAttribute("TextAttri");
}

TSynRange TSynIniSyn::Tokenize(const char* S, int P, int To, TSynRange, TSynTokens& T) const {
    P = SkipSpace(S, P, To);
    if (P >= To) return 0;
    if (S[P] == ';' || S[P] == '#') {
        T.Add(P, To - P, aComment);
        return 0;
    }
    if (S[P] == '[') {
        int q = P + 1;
        while (q < To && S[q] != ']')
            ++q;
        // An unclosed header runs to the end of the line; a closed one includes its ']'.
        const int end = q < To ? q + 1 : To;
        T.Add(P, end - P, aSection);
        P = SkipSpace(S, end, To);
        // Text after the header is one token: a comment if it starts with ';' or '#', otherwise
        // text.
        if (P < To) T.Add(P, To - P, (S[P] == ';' || S[P] == '#') ? aComment : aText);
        return 0;
    }
    int eq = P;
    while (eq < To && S[eq] != '=')
        ++eq;
    if (eq >= To) {
        T.Add(P, To - P, aText);
        return 0;
    }
    // The key excludes the spaces before '='. The value is trimmed at both ends before it is
    // classified.
    int keyEnd = eq;
    while (keyEnd > P && IsSpace(S[keyEnd - 1]))
        --keyEnd;
    T.Add(P, keyEnd - P, aKey);
    T.Add(eq, 1, aSymbol);
    int v = SkipSpace(S, eq + 1, To);
    int vEnd = To;
    while (vEnd > v && IsSpace(S[vEnd - 1]))
        --vEnd;
    if (v < vEnd) {
        int attribute = aText;
        if (isNumber(S, v, vEnd))
            attribute = aNumber;
        else if ((S[v] == '"' || S[v] == '\'') && vEnd - v >= 2 && S[vEnd - 1] == S[v])
            attribute = aString;
        T.Add(v, vEnd - v, attribute);
    }
    return 0;
}
