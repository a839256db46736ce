#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
enum { aAsm, aChar, aComment, aDirective, aFloat, aHex, aIdentifier, aKey, aNumber, aString, aSymbol };

// State: the open comment kind in the low bits, and whether an asm block is open.
enum : TSynRange { pcNone, pcBrace, pcParen, pcDirective, commentMask = 3 };
constexpr TSynRange asmBit = 4;

enum { wReserved = 1, wDirective, wPropertyDirective, wAsm, wEnd, wProperty };

const char* const reserved =
    "and array as begin case class const constructor destructor dispinterface div do downto else except "
    "exports file finalization finally for function goto if implementation in inherited initialization "
    "inline interface is label library mod nil not object of or out packed procedure program raise record "
    "repeat resourcestring set shl shr string then threadvar to try type unit until uses var while with xor";
// Directives that are hardly ever used as names.
const char* const directives =
    "absolute abstract assembler automated cdecl deprecated dynamic experimental export external far final "
    "forward helper near operator overload override pascal platform private protected public published "
    "reference register reintroduce resident safecall sealed static stdcall strict unsafe varargs virtual "
    "winapi";
// Directives that are keywords only in a property declaration; elsewhere they are common names.
const char* const propertyDirectives =
    "default dispid implements index name nodefault read readonly stored write writeonly";

// End of a comment of the given kind starting the search at P, or -1.
int commentEnd(const char* S, int P, int To, TSynRange Kind) {
    if (Kind == pcParen) {
        const int end = Find(S, P, To, "*)");
        return end < 0 ? -1 : end + 2;
    }
    for (; P < To; ++P)
        if (S[P] == '}') return P + 1;
    return -1;
}
} // namespace

TSynPasSyn::TSynPasSyn(QString Name)
    : TSynCustomHighlighter(std::move(Name), QStringLiteral("Object Pascal")) {
    AsmAttri = AddAttribute("AsmAttri", TTokenKind::Other, RGB(128, 0, 0));
    CharAttri = AddAttribute("CharAttri");
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, clNone, fsItalic);
    DirectiveAttri = AddAttribute("DirectiveAttri", TTokenKind::Comment, RGB(0, 128, 128));
    FloatAttri = AddAttribute("FloatAttri");
    HexAttri = AddAttribute("HexAttri");
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, clNone, fsBold);
    NumberAttri = AddAttribute("NumberAttri");
    StringAttri = AddAttribute("StringAttri", TTokenKind::String);
    SymbolAttri = AddAttribute("SymbolAttri");
    FKeywords.Add(reserved, wReserved);
    FKeywords.Add(directives, wDirective);
    FKeywords.Add(propertyDirectives, wPropertyDirective);
    FKeywords.Add("asm", wAsm);
    FKeywords.Add("end", wEnd);
    FKeywords.Add("property", wProperty);
}

TSynRange TSynPasSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TSynRange comment = State & commentMask;
    bool inAsm = State & asmBit;
    bool property = false;     // a property declaration on this line
    bool propertyName = false; // the next word is the property's name
    bool afterDot = false;     // Obj.Name: names after a dot are never keywords

    while (P < To) {
        if (comment != pcNone) {
            const int end = commentEnd(S, P, To, comment);
            T.Add(P, (end < 0 ? To : end) - P, comment == pcDirective ? aDirective : aComment);
            if (end < 0) break;
            P = end;
            comment = pcNone;
            continue;
        }
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        const char n = P + 1 < To ? S[P + 1] : '\0';
        if (c == '{') {
            comment = n == '$' ? pcDirective : pcBrace;
            const int end = commentEnd(S, P + 1, To, comment);
            T.Add(P, (end < 0 ? To : end) - P, comment == pcDirective ? aDirective : aComment);
            if (end < 0) break;
            P = end;
            comment = pcNone;
            continue;
        }
        if (c == '(' && n == '*') {
            comment = pcParen;
            const int end = commentEnd(S, P + 2, To, comment);
            T.Add(P, (end < 0 ? To : end) - P, aComment);
            if (end < 0) break;
            P = end;
            comment = pcNone;
            continue;
        }
        if (c == '/' && n == '/') {
            T.Add(P, To - P, aComment);
            break;
        }
        if (inAsm) {
            // Everything up to "end" is assembler; only comments stand out.
            int end = P;
            if (IsWordStart(c)) {
                end = SkipWord(S, P, To);
                if (FKeywords.Find(S + P, end - P) == wEnd) {
                    T.Add(P, end - P, aKey);
                    inAsm = false;
                    P = end;
                    continue;
                }
            } else {
                while (end < To && !IsSpace(S[end]) && !IsWordStart(S[end]) && S[end] != '{' &&
                       !(S[end] == '/' && end + 1 < To && S[end + 1] == '/') &&
                       !(S[end] == '(' && end + 1 < To && S[end + 1] == '*'))
                    ++end;
                if (end == P) ++end;
            }
            T.Add(P, end - P, aAsm);
            P = end;
            continue;
        }
        if (c == '\'') {
            // '' inside a string is one apostrophe.
            int q = P + 1;
            for (;;) {
                while (q < To && S[q] != '\'')
                    ++q;
                if (q + 1 < To && S[q + 1] == '\'') {
                    q += 2;
                    continue;
                }
                break;
            }
            const int end = q < To ? q + 1 : To;
            T.Add(P, end - P, aString);
            P = end;
            afterDot = false;
            continue;
        }
        if (c == '#') {
            // Character code: #13, #$0D.
            int q = P + 1;
            if (q < To && S[q] == '$')
                for (++q; q < To && IsHex(S[q]);)
                    ++q;
            else
                while (q < To && IsDigit(S[q]))
                    ++q;
            T.Add(P, q - P, q > P + 1 ? aChar : aSymbol);
            P = q;
            continue;
        }
        if (c == '$' && IsHex(n)) {
            int q = P + 1;
            while (q < To && IsHex(S[q]))
                ++q;
            T.Add(P, q - P, aHex);
            P = q;
            continue;
        }
        if (IsDigit(c)) {
            int q = P;
            bool isFloat = false;
            while (q < To && IsDigit(S[q]))
                ++q;
            // "1..5" is a range, not a float.
            if (q + 1 < To && S[q] == '.' && IsDigit(S[q + 1])) {
                isFloat = true;
                for (++q; q < To && IsDigit(S[q]);)
                    ++q;
            }
            if (q < To && (S[q] == 'e' || S[q] == 'E')) {
                int e = q + 1;
                if (e < To && (S[e] == '+' || S[e] == '-')) ++e;
                if (e < To && IsDigit(S[e])) {
                    isFloat = true;
                    for (q = e; q < To && IsDigit(S[q]);)
                        ++q;
                }
            }
            T.Add(P, q - P, isFloat ? aFloat : aNumber);
            P = q;
            continue;
        }
        if (IsWordStart(c) || (c == '&' && IsWordStart(n))) {
            // &Name escapes a reserved word.
            const int end = SkipWord(S, c == '&' ? P + 1 : P, To);
            int kind = (c == '&' || afterDot || propertyName) ? 0 : FKeywords.Find(S + P, end - P);
            if (kind == wPropertyDirective && !property) kind = 0;
            propertyName = kind == wProperty;
            if (kind == wProperty) property = true;
            if (kind == wAsm) inAsm = true;
            T.Add(P, end - P, kind ? aKey : aIdentifier);
            P = end;
            afterDot = false;
            continue;
        }
        T.Add(P, 1, aSymbol);
        afterDot = c == '.' && n != '.';
        ++P;
    }
    return comment | (inAsm ? asmBit : 0);
}
