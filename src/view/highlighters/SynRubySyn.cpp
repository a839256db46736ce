/*
 * Tokenizes one line of Ruby. The returned range carries an =begin block comment or an unclosed
 * quoted string to the next line; %-literals, regular expressions and symbols must end on their
 * own line. A regexAllowed flag is updated after every token and decides whether "/" and "%" start
 * a literal or act as operators. It is true at the start of the line, after symbols other than
 * closing brackets, after labels and after the keywords in the operator list.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aAtom = aFirstOwn, aVariable };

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
    // Bracket openers close with their partner; any other character, e.g. "|" in %w|a b|, closes
    // with itself.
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

TSynRubySyn::TSynRubySyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("Ruby"), true, keywords) {
    AtomAttri = AddAttribute("AtomAttri", TTokenKind::Other, RGB(128, 0, 128));
    VariableAttri = AddAttribute("VariableAttri", TTokenKind::Other, RGB(128, 0, 0));
    FKeywords.Add(operatorKeywords, wKeyOperator);
}

TSynRange TSynRubySyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    if (State == rbDocComment) {
        // The whole line is comment, the =end line included; only a line whose text starts at
        // column 0 with "=end" ends the block.
        scan.EmitRest(aComment);
        // The block ends with a line that starts with =end.
        return (P == 0 && StartsWith(S, P, To, "=end")) ? rbNormal : rbDocComment;
    }
    if (State == rbStringDq || State == rbStringSq || State == rbBackquote) {
        const char quote = State == rbStringDq ? '"' : State == rbStringSq ? '\'' : '`';
        if (!scan.EmitQuoted(0, quote, aString)) return State;
    }
    // "=begin" counts only at the start of a line and when a blank or the line end follows, so
    // "=beginning" is not a comment.
    if (P == 0 && scan.Is("=begin") && (To == 6 || IsSpace(S[6]))) {
        scan.EmitRest(aComment);
        return rbDocComment;
    }

    bool regexAllowed = true; // at the start of an expression a "/" opens a regular expression
    while (scan.More()) {
        if (scan.SkipBlanks()) continue;
        const char c = scan.At();
        const char n = scan.At(1);
        if (c == '#') {
            scan.EmitRest(aComment);
            break;
        }
        if (c == '"' || c == '\'' || c == '`') {
            if (!scan.EmitQuoted(1, c, aString))
                return c == '"' ? rbStringDq : c == '\'' ? rbStringSq : rbBackquote;
            regexAllowed = false;
            continue;
        }
        // When EmitRegex declines, the "/" falls through to the later branches and is emitted as a
        // symbol.
        if (c == '/' && regexAllowed && scan.EmitRegex(aString)) {
            regexAllowed = false;
            continue;
        }
        if (c == '%' && regexAllowed && n != '\0') {
            // %w[...], %q(...), %Q{...}, %r{...}, %i[...], %(...) on one line.
            int open = scan.P + 1;
            // A letter after "%" is the literal's type, e.g. in %w[a b] the opener moves from "w"
            // to "[".
            if (IsAlpha(S[open]) && open + 1 < To) ++open;
            const char opener = S[open];
            // A word character or a blank where the opener should be means this is no literal, and
            // "%" falls through as an operator.
            if (!IsWord(opener) && !IsSpace(opener)) {
                const char closer = closerOf(opener);
                // Nested pairs of the same bracket are counted: in %w(a (b) c) the inner ")" only
                // lowers depth from 2 to 1, and the last ")" ends the literal.
                int depth = 1;
                int q = open + 1;
                for (; q < To && depth > 0; ++q) {
                    // A backslash skips the next character, so an escaped closer does not end the
                    // literal.
                    if (S[q] == '\\')
                        ++q;
                    else if (S[q] == closer && --depth == 0)
                        break;
                    else if (S[q] == opener && opener != closer)
                        ++depth;
                }
                // A literal with no closer runs to the line end.
                scan.Emit(q < To ? q + 1 : To, aString);
                regexAllowed = false;
                continue;
            }
        }
        if (c == ':' && n == '"') {
            scan.EmitQuoted(2, '"', aAtom); // a symbol :"name"
            regexAllowed = false;
            continue;
        }
        if (c == ':' && IsWordStart(n)) {
            // A symbol :name, also :empty? and :name=.
            int end = SkipWord(S, scan.P + 1, To);
            // One trailing ?, ! or = belongs to the symbol, e.g. ":empty?" spans seven characters.
            if (end < To && (S[end] == '?' || S[end] == '!' || S[end] == '=')) ++end;
            scan.Emit(end, aAtom);
            regexAllowed = false;
            continue;
        }
        if (c == '@') {
            // @instance and @@class variables.
            scan.Emit(SkipWord(S, n == '@' ? scan.P + 2 : scan.P + 1, To), aVariable);
            regexAllowed = false;
            continue;
        }
        if (c == '$' && (IsWordStart(n) || n == '!' || n == '@' || n == '0')) {
            // $global, and the special variables $! $@ $0.
            scan.Emit(IsWordStart(n) ? SkipWord(S, scan.P + 1, To) : scan.P + 2, aVariable);
            regexAllowed = false;
            continue;
        }
        if (IsDigit(c)) {
            scan.EmitNumber(aNumber);
            regexAllowed = false;
            continue;
        }
        if (IsWordStart(c)) {
            int end = scan.WordEnd();
            // A "?" or "!" followed by "=" is left as an operator, so in "x!=y" the "!=" stays
            // whole.
            if (end < To && (S[end] == '?' || S[end] == '!') && !(end + 1 < To && S[end + 1] == '='))
                ++end; // predicate and bang methods: empty?, save!, defined?
            // A label "key:" in a hash or argument list is a symbol.
            if (end < To && S[end] == ':' && !(end + 1 < To && S[end + 1] == ':')) {
                // Foo::Bar was excluded by the check above. The label is emitted with its colon,
                // and a value expression follows, so a "/" after it may open a regex.
                scan.Emit(end + 1, aAtom);
                regexAllowed = true;
                continue;
            }
            // A method name after a dot, e.g. obj.class, is never a keyword.
            const bool afterDot = scan.P > 0 && S[scan.P - 1] == '.';
            const int kind = afterDot ? 0 : scan.Lookup(FKeywords, end);
            scan.Emit(end, kind ? aKey : aIdentifier);
            // After "if" or "return" an expression follows, so "/" opens a regex; after a name or
            // another keyword it is taken as division.
            regexAllowed = kind == wKeyOperator;
            continue;
        }
        // After a closing bracket an operand has ended, so "/" divides; after any other symbol,
        // such as "(" or "=", a regex may start.
        regexAllowed = !(c == ')' || c == ']' || c == '}');
        scan.EmitChar(aSymbol);
    }
    return rbNormal;
}
