#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/CLikeScan.h"

using namespace SynChars;

namespace {
enum { aAnnotation, aComment, aDocument, aIdentifier, aKey, aNumber, aString, aSymbol };

enum : TSynRange { jvNormal, jvComment, jvDocument, jvTextBlock };

const char* const keywords =
    "abstract assert boolean break byte case catch char class const continue default do double else enum "
    "exports extends false final finally float for goto if implements import instanceof int interface long "
    "module native new non-sealed null open opens package permits private protected provides public "
    "record requires return sealed short static strictfp super switch synchronized this throw throws to "
    "transient transitive true try uses var void volatile when while with yield";
} // namespace

TSynJavaSyn::TSynJavaSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("Java")) {
    AnnotationAttri = AddAttribute("AnnotationAttri", TTokenKind::Other, RGB(128, 128, 0));
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    DocumentAttri = AddAttribute("DocumentAttri", TTokenKind::Comment, RGB(0, 128, 128), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, RGB(0, 0, 128), fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(0, 0, 255));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    FKeywords.Add(keywords);
}

TSynRange TSynJavaSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    // A block comment or text block from Start, searching its end from From.
    auto block = [&](int Start, int From, TSynRange Kind) -> bool {
        const char* close = Kind == jvTextBlock ? "\"\"\"" : "*/";
        const int end = Find(S, From, To, close);
        const int stop = end < 0 ? To : end + (Kind == jvTextBlock ? 3 : 2);
        T.Add(Start, stop - Start, Kind == jvTextBlock ? aString : Kind == jvDocument ? aDocument : aComment);
        P = stop;
        return end >= 0;
    };
    if (State == jvComment || State == jvDocument || State == jvTextBlock)
        if (!block(P, P, State)) return State;

    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        const char n = P + 1 < To ? S[P + 1] : '\0';
        if (c == '/' && n == '/') {
            T.Add(P, To - P, aComment);
            return jvNormal;
        }
        if (c == '/' && n == '*') {
            // "/**/" is an empty ordinary comment, "/** ..." a documentation comment.
            const TSynRange kind =
                (P + 2 < To && S[P + 2] == '*' && !(P + 3 < To && S[P + 3] == '/')) ? jvDocument : jvComment;
            if (!block(P, P + 2, kind)) return kind;
            continue;
        }
        if (c == '"' && StartsWith(S, P, To, "\"\"\"")) {
            if (!block(P, P + 3, jvTextBlock)) return jvTextBlock;
            continue;
        }
        if (c == '"' || c == '\'') {
            const CLike::TScan s = CLike::QuotedEnd(S, P + 1, To, c);
            T.Add(P, s.End - P, aString);
            P = s.End;
            continue;
        }
        if (c == '@' && IsWordStart(n)) {
            int end = P + 1;
            while (end < To && (IsWord(S[end]) || (S[end] == '.' && end + 1 < To && IsWordStart(S[end + 1]))))
                ++end;
            const bool isInterface = end - P == 10 && StartsWith(S, P, To, "@interface");
            T.Add(P, end - P, isInterface ? aKey : aAnnotation);
            P = end;
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            const int end = CLike::NumberEnd(S, P, To);
            T.Add(P, end - P, aNumber);
            P = end;
            continue;
        }
        if (IsWordStart(c) || c == '$') {
            int end = P + 1;
            while (end < To && (IsWord(S[end]) || S[end] == '$'))
                ++end;
            // non-sealed is one keyword.
            if (end - P == 3 && StartsWith(S, P, To, "non-sealed")) end = P + 10;
            T.Add(P, end - P, FKeywords.Contains(S + P, end - P) ? aKey : aIdentifier);
            P = end;
            continue;
        }
        T.Add(P++, 1, aSymbol);
    }
    return jvNormal;
}
