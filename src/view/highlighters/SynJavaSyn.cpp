/*
 * Tokenizes one Java line. An unclosed block comment, documentation comment or text block carries
 * to the next line through the returned state. The block lambda serves both the construct resumed
 * at the line start and one opened mid-line; it returns false when the terminator is not on this
 * line. Strings, annotations, numbers, words and symbols never span lines.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aAnnotation = aFirstOwn, aDocument };

enum : TSynRange { jvNormal, jvComment, jvDocument, jvTextBlock };

const char* const keywords =
    "abstract assert boolean break byte case catch char class const continue default do double else enum "
    "exports extends false final finally float for goto if implements import instanceof int interface long "
    "module native new non-sealed null open opens package permits private protected provides public "
    "record requires return sealed short static strictfp super switch synchronized this throw throws to "
    "transient transitive true try uses var void volatile when while with yield";
} // namespace

TSynJavaSyn::TSynJavaSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("Java"), true, keywords) {
    AnnotationAttri = AddAttribute("AnnotationAttri", TTokenKind::Other, RGB(128, 128, 0));
    DocumentAttri = AddAttribute("DocumentAttri", TTokenKind::Comment, RGB(0, 128, 128), fsItalic);
}

TSynRange TSynJavaSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    // A block comment, documentation comment or text block that started on an earlier line.
    auto block = [&](int Skip, TSynRange Kind) {
        return Kind == jvTextBlock ? scan.EmitUntil(Skip, "\"\"\"", aString)
                                   : scan.EmitUntil(Skip, "*/", Kind == jvDocument ? aDocument : aComment);
    };
    // Skip 0 is used because the continued text starts right at From.
    if ((State == jvComment || State == jvDocument || State == jvTextBlock) && !block(0, State)) return State;

    while (scan.More()) {
        if (scan.SkipBlanks()) continue;
        const char c = scan.At();
        const char n = scan.At(1);
        if (c == '/' && n == '*') {
            // "/**/" is an empty ordinary comment, "/** ..." a documentation comment.
            const TSynRange kind = (scan.At(2) == '*' && scan.At(3) != '/') ? jvDocument : jvComment;
            if (!block(2, kind)) return kind;
            continue;
        }
        bool open = false;
        if (scan.EmitCComment(aComment, open)) continue;
        // This is tested before the single '"' case so that a text block is not read as an empty
        // string followed by another quote.
        if (scan.Is("\"\"\"")) {
            if (!block(3, jvTextBlock)) return jvTextBlock;
            continue;
        }
        if (c == '"' || c == '\'') {
            // No continuation flag is asked for, so a string or character literal ends with its
            // line.
            scan.EmitQuoted(1, c, aString);
            continue;
        }
        // Qualified names such as @java.lang.Override take in each dot that is followed by a name
        // start.
        if (c == '@' && IsWordStart(n)) {
            int end = scan.P + 1;
            while (end < To && (IsWord(S[end]) || (S[end] == '.' && end + 1 < To && IsWordStart(S[end + 1]))))
                ++end;
            // Only the exact ten-character "@interface" is a keyword; "@interfaces" is an
            // annotation.
            scan.Emit(end, scan.Is("@interface") && end - scan.P == 10 ? aKey : aAnnotation);
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            scan.EmitNumber(aNumber);
            continue;
        }
        if (IsWordStart(c) || c == '$') {
            int end = scan.P + 1;
            while (end < To && (IsWord(S[end]) || S[end] == '$'))
                ++end;
            // non-sealed is one keyword.
            if (end - scan.P == 3 && scan.Is("non-sealed")) end = scan.P + 10;
            scan.Emit(end, scan.Lookup(FKeywords, end) ? aKey : aIdentifier);
            continue;
        }
        scan.EmitChar(aSymbol);
    }
    return jvNormal;
}
