/*
 * Splits lines of Delphi/C++ Builder form text into identifier, keyword, number, string and symbol
 * tokens. The state returned at a line's end records whether the line stopped inside a braced
 * binary block, so the next call resumes there. The constructor registers five attributes, and
 * their order gives the token numbers that Tokenize writes.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
// Token attribute numbers, which index the attribute list, so they must follow the order of the
// AddAttribute calls in the constructor.
enum { aIdentifier, aKey, aNumber, aString, aSymbol };

// Binary property data "{ 0A0B... }" may run over many lines.
enum : TSynRange { dfNormal, dfBinary };

const char* const keywords = "end false inherited inline item nil object true";
} // namespace

TSynDfmSyn::TSynDfmSyn(QString Name)
    : TSynCustomHighlighter(std::move(Name), QStringLiteral("Delphi/C++ Builder Form")) {
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, clNone, fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(0, 0, 255));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    FKeywords.Add(keywords);
}

TSynRange TSynDfmSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    // Only dfBinary resumes inside a binary block; every other incoming state value is read as
    // normal text.
    bool binary = State == dfBinary;
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        // In binary data each blank-separated run up to '}' becomes a number token, e.g. "0A0B
        // 0C}" gives "0A0B", "0C", then "}" as a symbol that leaves the block.
        if (binary) {
            if (c == '}') {
                T.Add(P++, 1, aSymbol);
                binary = false;
                continue;
            }
            int q = P;
            while (q < To && S[q] != '}' && !IsSpace(S[q]))
                ++q;
            T.Add(P, q - P, aNumber);
            P = q;
            continue;
        }
        if (c == '{') {
            T.Add(P++, 1, aSymbol);
            binary = true;
            continue;
        }
        if (c == '\'' || c == '#') {
            // A string: quoted parts and character codes joined without blanks ('a'#13#10'b').
            int q = P;
            // One token spans the whole run, e.g. 'a'#13#10'b' is traced through quote, code,
            // code, quote; the run stops at the first byte that is neither a quote nor a code.
            while (q < To && (S[q] == '\'' || S[q] == '#')) {
                if (S[q] == '#') {
                    ++q;
                    if (q < To && S[q] == '$') ++q;
                    while (q < To && IsHex(S[q]))
                        ++q;
                    continue;
                }
                ++q;
                for (;;) {
                    while (q < To && S[q] != '\'')
                        ++q;
                    // A doubled apostrophe stays inside the quoted part, so 'it''s' is one string.
                    if (q + 1 < To && S[q + 1] == '\'') {
                        q += 2;
                        continue;
                    }
                    break;
                }
                // Steps over the closing quote only when it exists; an unclosed string ends at To.
                if (q < To) ++q;
            }
            T.Add(P, q - P, aString);
            P = q;
            continue;
        }
        // A number starts with a digit, '$', or a sign followed by a digit, and takes hex digits,
        // dots and a sign after e/E, so "-1.5e+3" and "$FF" are each one token.
        if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && P + 1 < To && IsDigit(S[P + 1]))) {
            int q = P + 1;
            while (q < To && (IsHex(S[q]) || S[q] == '.' ||
                              ((S[q] == '+' || S[q] == '-') && (S[q - 1] == 'e' || S[q - 1] == 'E'))))
                ++q;
            T.Add(P, q - P, aNumber);
            P = q;
            continue;
        }
        // Digits were taken above, so a word here starts with a letter, '_' or a UTF-8 byte.
        if (IsWordStart(c)) {
            const int end = SkipWord(S, P, To);
            T.Add(P, end - P, FKeywords.Contains(S + P, end - P) ? aKey : aIdentifier);
            P = end;
            continue;
        }
        // Any other byte, such as '=' or '<', is a one-byte symbol.
        T.Add(P++, 1, aSymbol);
    }
    return binary ? dfBinary : dfNormal;
}
