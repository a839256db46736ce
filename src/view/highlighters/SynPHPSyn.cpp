/*
 * Splits one line of PHP into tokens for the editor, and the returned range tells the next line
 * whether a block comment or a quoted string is still open. A TScanner walks the text from P to
 * To, and each branch emits one token kind. Tokenize first finishes any construct carried in from
 * the previous line, then loops over the rest. A comment or string that reaches the line end
 * returns its own state, so the next call resumes inside it.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aVariable = aFirstOwn };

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

TSynPHPSyn::TSynPHPSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("PHP"), false, keywords) {
    VariableAttri = AddAttribute("VariableAttri", TTokenKind::Other, RGB(0, 0, 128));
}

TSynRange TSynPHPSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    if (State == psComment && !scan.EmitUntil(0, "*/", aComment)) return psComment;
    if (State == psStringSq || State == psStringDq || State == psStringBq) {
        // The state records which quote opened the string, so the same quote is looked for to
        // close it.
        const char quote = State == psStringSq ? '\'' : State == psStringDq ? '"' : '`';
        if (!scan.EmitQuoted(0, quote, aString)) return State;
    }

    bool afterArrow = false; // after -> or :: a word is a member, not a keyword
    while (scan.More()) {
        if (scan.SkipBlanks()) continue;
        const char c = scan.At();
        const char n = scan.At(1);
        bool open = false;
        // "#" starts a line comment, but "#[" (an attribute) falls through and ends up as a
        // symbol.
        if (c == '#' && n != '[') {
            scan.EmitRest(aComment);
            break;
        }
        if (scan.EmitCComment(aComment, open)) {
            if (open) return psComment;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            if (!scan.EmitQuoted(1, c, aString))
                return c == '\'' ? psStringSq : c == '"' ? psStringDq : psStringBq;
            afterArrow = false;
            continue;
        }
        // Variable variables are one token because the extra dollars are skipped before the name,
        // e.g. "$$x" gives a token of three characters.
        if (c == '$' && (IsWordStart(n) || n == '$')) {
            int end = scan.P + 1;
            while (end < To && S[end] == '$')
                ++end;
            scan.Emit(SkipWord(S, end, To), aVariable);
            afterArrow = false;
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            scan.EmitNumber(aNumber);
            continue;
        }
        if (IsWordStart(c) || c == '\\') {
            // Names may be qualified: \Foo\Bar.
            int end = scan.P;
            while (end < To && (IsWord(S[end]) || S[end] == '\\'))
                ++end;
            // After -> or :: the keyword lookup is skipped, so $obj->list keeps "list" as an
            // identifier although "list" is a keyword.
            scan.Emit(end, !afterArrow && scan.Lookup(FKeywords, end) ? aKey : aIdentifier);
            afterArrow = false;
            continue;
        }
        const char before = scan.P > 0 ? S[scan.P - 1] : '\0';
        // The flag is set on the second character of the operator: at ">" whose predecessor is
        // "-", or at ":" after ":". Any other symbol clears it.
        afterArrow = (c == '>' && before == '-') || (c == ':' && before == ':');
        scan.EmitChar(aSymbol);
    }
    return psNormal;
}
