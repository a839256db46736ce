#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
enum { aComment, aIdentifier, aKey, aNumber, aString, aSymbol };

const char* const keywords =
    "and as boolean byref byte byval call case class const currency date debug default dim do double each "
    "else elseif empty end endif enum eqv erase error event execute executeglobal exit explicit false for "
    "function get global goto if imp implements in integer is let like long loop lset me mod new next not "
    "nothing null on option optional or paramarray preserve private property public raiseevent randomize "
    "redim rem resume rset select set shared single static step stop sub then to true type typeof until "
    "variant wend while with xor";
} // namespace

TSynVBScriptSyn::TSynVBScriptSyn(QString Name)
    : TSynCustomHighlighter(std::move(Name), QStringLiteral("VBScript")) {
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, clNone, fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(128, 0, 128));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    FKeywords.Add(keywords);
}

TSynRange TSynVBScriptSyn::Tokenize(const char* S, int P, int To, TSynRange, TSynTokens& T) const {
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        if (c == '\'') {
            T.Add(P, To - P, aComment);
            break;
        }
        if (c == '"') {
            // "" inside a string is one quote character.
            int q = P + 1;
            for (;;) {
                while (q < To && S[q] != '"')
                    ++q;
                if (q + 1 < To && S[q + 1] == '"') {
                    q += 2;
                    continue;
                }
                break;
            }
            const int end = q < To ? q + 1 : To;
            T.Add(P, end - P, aString);
            P = end;
            continue;
        }
        if (c == '#') {
            // Date literal #1/2/2024#.
            int q = P + 1;
            while (q < To && S[q] != '#' && S[q] != '\n')
                ++q;
            if (q < To && q > P + 1) {
                T.Add(P, q + 1 - P, aNumber);
                P = q + 1;
                continue;
            }
        }
        if (c == '&' && P + 1 < To &&
            (S[P + 1] == 'h' || S[P + 1] == 'H' || S[P + 1] == 'o' || S[P + 1] == 'O')) {
            int q = P + 2;
            while (q < To && IsHex(S[q]))
                ++q;
            if (q < To && S[q] == '&') ++q;
            T.Add(P, q - P, aNumber);
            P = q;
            continue;
        }
        if (IsDigit(c) || (c == '.' && P + 1 < To && IsDigit(S[P + 1]))) {
            int q = P;
            while (q < To && (IsDigit(S[q]) || S[q] == '.'))
                ++q;
            if (q < To && (S[q] == 'e' || S[q] == 'E')) {
                ++q;
                if (q < To && (S[q] == '+' || S[q] == '-')) ++q;
                while (q < To && IsDigit(S[q]))
                    ++q;
            }
            T.Add(P, q - P, aNumber);
            P = q;
            continue;
        }
        if (IsWordStart(c)) {
            const int end = SkipWord(S, P, To);
            if (end - P == 3 && StartsWith(S, P, To, "rem", true)) {
                T.Add(P, To - P, aComment);
                break;
            }
            T.Add(P, end - P, FKeywords.Contains(S + P, end - P) ? aKey : aIdentifier);
            P = end;
            continue;
        }
        T.Add(P++, 1, aSymbol);
    }
    return 0;
}
