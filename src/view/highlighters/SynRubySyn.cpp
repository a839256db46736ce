#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/CLikeScan.h"

using namespace SynChars;

namespace {
enum { aAtom, aComment, aIdentifier, aKey, aNumber, aString, aSymbol, aVariable };

// =begin ... =end comments and quoted strings may span lines.
enum : TSynRange { rbNormal, rbDocComment, rbStringDq, rbStringSq, rbBackquote };

enum { wKey = 1, wKeyOperator };

const char* const keywords =
    "__ENCODING__ __FILE__ __LINE__ BEGIN END alias begin break class def defined? do end ensure false for "
    "module next nil redo rescue retry self super true undef";
// Keywords after which an expression starts, so that a "/" begins a regular expression.
const char* const operatorKeywords =
    "and case else elsif if in not or return then unless until when while yield";

// Closing delimiter of a %-literal.
char closerOf(char C) {
    switch (C) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '<':
        return '>';
    default:
        return C;
    }
}
} // namespace

TSynRubySyn::TSynRubySyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("Ruby")) {
    AtomAttri = AddAttribute("AtomAttri", TTokenKind::Other, RGB(128, 0, 128));
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, RGB(0, 0, 128), fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(0, 0, 255));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    VariableAttri = AddAttribute("VariableAttri", TTokenKind::Other, RGB(128, 0, 0));
    FKeywords.Add(keywords, wKey);
    FKeywords.Add(operatorKeywords, wKeyOperator);
}

TSynRange TSynRubySyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    if (State == rbDocComment) {
        T.Add(P, To - P, aComment);
        // The block ends with a line that starts with =end.
        return (P == 0 && StartsWith(S, P, To, "=end")) ? rbNormal : rbDocComment;
    }
    if (State == rbStringDq || State == rbStringSq || State == rbBackquote) {
        const char quote = State == rbStringDq ? '"' : State == rbStringSq ? '\'' : '`';
        const CLike::TScan s = CLike::QuotedEnd(S, P, To, quote);
        T.Add(P, s.End - P, aString);
        if (!s.Closed) return State;
        P = s.End;
    }
    if (P == 0 && StartsWith(S, P, To, "=begin") && (To == 6 || IsSpace(S[6]))) {
        T.Add(P, To - P, aComment);
        return rbDocComment;
    }

    bool regexAllowed = true; // at the start of an expression a "/" opens a regular expression
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        const char n = P + 1 < To ? S[P + 1] : '\0';
        if (c == '#') {
            T.Add(P, To - P, aComment);
            break;
        }
        if (c == '"' || c == '\'' || c == '`') {
            const CLike::TScan s = CLike::QuotedEnd(S, P + 1, To, c);
            T.Add(P, s.End - P, aString);
            if (!s.Closed) return c == '"' ? rbStringDq : c == '\'' ? rbStringSq : rbBackquote;
            P = s.End;
            regexAllowed = false;
            continue;
        }
        if (c == '/' && regexAllowed) {
            const int end = CLike::RegexEnd(S, P, To);
            if (end > 0) {
                T.Add(P, end - P, aString);
                P = end;
                regexAllowed = false;
                continue;
            }
        }
        if (c == '%' && regexAllowed && n != '\0') {
            // %w[...], %q(...), %Q{...}, %r{...}, %i[...], %(...) on one line.
            int open = P + 1;
            if (IsAlpha(S[open]) && open + 1 < To) ++open;
            const char opener = S[open];
            if (!IsWord(opener) && !IsSpace(opener)) {
                const char closer = closerOf(opener);
                int depth = 1;
                int q = open + 1;
                for (; q < To && depth > 0; ++q) {
                    if (S[q] == '\\')
                        ++q;
                    else if (S[q] == closer && --depth == 0)
                        break;
                    else if (S[q] == opener && opener != closer)
                        ++depth;
                }
                const int end = q < To ? q + 1 : To;
                T.Add(P, end - P, aString);
                P = end;
                regexAllowed = false;
                continue;
            }
        }
        if (c == ':' && (IsWordStart(n) || n == '"')) {
            // A symbol :name or :"name".
            int end = n == '"' ? CLike::QuotedEnd(S, P + 2, To, '"').End : SkipWord(S, P + 1, To);
            if (end < To && (S[end] == '?' || S[end] == '!' || S[end] == '=')) ++end;
            T.Add(P, end - P, aAtom);
            P = end;
            regexAllowed = false;
            continue;
        }
        if (c == '@' || (c == '$' && (IsWordStart(n) || n == '!' || n == '@' || n == '0'))) {
            int end = P + 1;
            if (end < To && S[end] == '@') ++end;
            end = (c == '$' && !IsWordStart(n)) ? end + 1 : SkipWord(S, end, To);
            T.Add(P, end - P, aVariable);
            P = end;
            regexAllowed = false;
            continue;
        }
        if (IsDigit(c)) {
            const int end = CLike::NumberEnd(S, P, To);
            T.Add(P, end - P, aNumber);
            P = end;
            regexAllowed = false;
            continue;
        }
        if (IsWordStart(c)) {
            int end = SkipWord(S, P, To);
            if (end < To && (S[end] == '?' || S[end] == '!') && !(end + 1 < To && S[end + 1] == '='))
                ++end; // predicate and bang methods: empty?, save!, defined?
            // A label "key:" in a hash or argument list is a symbol.
            if (end < To && S[end] == ':' && !(end + 1 < To && S[end + 1] == ':')) {
                T.Add(P, end + 1 - P, aAtom);
                P = end + 1;
                regexAllowed = true;
                continue;
            }
            const bool afterDot = P > 0 && S[P - 1] == '.';
            const int kind = afterDot ? 0 : FKeywords.Find(S + P, end - P);
            T.Add(P, end - P, kind ? aKey : aIdentifier);
            regexAllowed = kind == wKeyOperator;
            P = end;
            continue;
        }
        T.Add(P++, 1, aSymbol);
        regexAllowed = !(c == ')' || c == ']' || c == '}');
    }
    return rbNormal;
}
