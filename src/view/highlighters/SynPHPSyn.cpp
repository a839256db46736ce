#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/CLikeScan.h"

using namespace SynChars;

namespace {
enum { aComment, aIdentifier, aKey, aNumber, aString, aSymbol, aVariable };

// Strings may span lines in PHP.
enum : TSynRange { psNormal, psComment, psStringSq, psStringDq, psStringBq };

const char* const keywords =
    "__class__ __compiler_halt_offset__ __dir__ __file__ __function__ __halt_compiler __line__ __method__ "
    "__namespace__ __trait__ abstract and array as break callable case catch class clone const continue "
    "declare default die do echo else elseif empty enddeclare endfor endforeach endif endswitch endwhile "
    "enum eval exit extends false final finally fn for foreach function global goto if implements include "
    "include_once instanceof insteadof interface isset list match namespace new null or parent print "
    "private protected public readonly require require_once return self static switch throw trait true "
    "try unset use var while xor yield";
} // namespace

TSynPHPSyn::TSynPHPSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("PHP")) {
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, clNone, fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(128, 0, 128));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    VariableAttri = AddAttribute("VariableAttri", TTokenKind::Other, RGB(0, 0, 128));
    FKeywords.Add(keywords);
}

TSynRange TSynPHPSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    auto quoted = [&](int Start, int From, char Quote, TSynRange Open) -> TSynRange {
        const CLike::TScan s = CLike::QuotedEnd(S, From, To, Quote);
        T.Add(Start, s.End - Start, aString);
        P = s.End;
        return s.Closed ? psNormal : Open;
    };
    switch (State) {
    case psComment: {
        const int end = Find(S, P, To, "*/");
        T.Add(P, (end < 0 ? To : end + 2) - P, aComment);
        if (end < 0) return psComment;
        P = end + 2;
        break;
    }
    case psStringSq:
    case psStringDq:
    case psStringBq: {
        const char quote = State == psStringSq ? '\'' : State == psStringDq ? '"' : '`';
        if (quoted(P, P, quote, State) != psNormal) return State;
        break;
    }
    default:
        break;
    }

    bool afterArrow = false; // after -> or :: a word is a member, not a keyword
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        const char n = P + 1 < To ? S[P + 1] : '\0';
        if ((c == '/' && n == '/') || (c == '#' && n != '[')) {
            T.Add(P, To - P, aComment);
            return psNormal;
        }
        if (c == '/' && n == '*') {
            const int end = Find(S, P + 2, To, "*/");
            T.Add(P, (end < 0 ? To : end + 2) - P, aComment);
            if (end < 0) return psComment;
            P = end + 2;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            const TSynRange open = c == '\'' ? psStringSq : c == '"' ? psStringDq : psStringBq;
            if (quoted(P, P + 1, c, open) != psNormal) return open;
            afterArrow = false;
            continue;
        }
        if (c == '$' && (IsWordStart(n) || n == '$')) {
            int end = P + 1;
            while (end < To && S[end] == '$')
                ++end;
            end = SkipWord(S, end, To);
            T.Add(P, end - P, aVariable);
            P = end;
            afterArrow = false;
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            const int end = CLike::NumberEnd(S, P, To);
            T.Add(P, end - P, aNumber);
            P = end;
            continue;
        }
        if (IsWordStart(c) || c == '\\') {
            // Names may be qualified: \Foo\Bar.
            int end = P;
            while (end < To && (IsWord(S[end]) || S[end] == '\\'))
                ++end;
            const bool key = !afterArrow && FKeywords.Contains(S + P, end - P);
            T.Add(P, end - P, key ? aKey : aIdentifier);
            P = end;
            afterArrow = false;
            continue;
        }
        T.Add(P, 1, aSymbol);
        afterArrow = (c == '>' && P > 0 && S[P - 1] == '-') || (c == ':' && P > 0 && S[P - 1] == ':');
        ++P;
    }
    return psNormal;
}
