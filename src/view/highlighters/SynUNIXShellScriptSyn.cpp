/*
 * Tokenizes one line of a Unix shell script, and quoted strings are the only construct carried
 * across lines. The quoted lambda emits a string piece by piece, splitting out $ variables inside
 * double quotes and backquotes. It returns the open state when the closing quote is missing. In
 * the main loop a wordStart flag decides whether "#" opens a comment, and words are matched
 * against the keywords and the builtins added to FKeywords.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aSecondKey = aFirstOwn, aVar };

// Quoted strings may span lines.
enum : TSynRange { shNormal, shStringSq, shStringDq, shBackquote };

enum { wKey = 1, wBuiltin };

const char* const keywords =
    "case coproc do done elif else esac fi for function if in select then time until while";
const char* const builtins =
    "alias bg bind break builtin caller cd command compgen complete compopt continue declare dirs disown "
    "echo "
    "enable eval exec exit export false fc fg getopts hash help history jobs kill let local logout mapfile "
    "popd printf pushd pwd read readarray readonly return set shift shopt source suspend test times trap "
    "true "
    "type typeset ulimit umask unalias unset wait";

// A variable reference at P ("$"): $name, ${...}, $1, $?, $#, $@, $*, $$, $!, $-; its end or -1.
int variableEnd(const char* S, int P, int To) {
    const int q = P + 1;
    if (q >= To) return -1;
    if (S[q] == '{') {
        int e = q + 1;
        while (e < To && S[e] != '}')
            ++e;
        // An unclosed "${" runs to the line end.
        return e < To ? e + 1 : To;
    }
    if (IsWordStart(S[q])) return SkipWord(S, q, To);
    if (IsDigit(S[q]) || S[q] == '?' || S[q] == '#' || S[q] == '@' || S[q] == '*' || S[q] == '$' ||
        S[q] == '!' || S[q] == '-')
        return q + 1;
    // A "$" not followed by one of the forms above, e.g. "$%", is no variable; callers check for a
    // positive end and treat it as ordinary text.
    return -1;
}

bool isWordChar(char C) {
    // These characters join into one word token, so paths and options such as /usr/bin or --help
    // stay whole.
    return IsWord(C) || C == '-' || C == '.' || C == '/' || C == '+' || C == ',';
}
} // namespace

TSynUNIXShellScriptSyn::TSynUNIXShellScriptSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("UNIX Shell Script"), true, keywords) {
    SecondKeyAttri = AddAttribute("SecondKeyAttri", TTokenKind::Other, RGB(0, 0, 128));
    VarAttri = AddAttribute("VarAttri", TTokenKind::Other, RGB(128, 0, 128));
    FKeywords.Add(builtins, wBuiltin);
}

TSynRange TSynUNIXShellScriptSyn::Tokenize(const char* S, int P, int To, TSynRange State,
                                           TSynTokens& T) const {
    // The rest of a quoted string from P; variables inside double quotes and backquotes stand out.
    // Returns the open state when the string does not end on this line.
    auto quoted = [&](int Start, int From, char Quote) -> TSynRange {
        int run = Start;
        int q = From;
        while (q < To && S[q] != Quote) {
            // Outside single quotes a backslash hides the next character, so \" does not close the
            // string.
            if (Quote != '\'' && S[q] == '\\') {
                q += 2;
                continue;
            }
            if (Quote != '\'' && S[q] == '$') {
                const int end = variableEnd(S, q, To);
                if (end > 0) {
                    // The text before the variable is flushed as string and the run restarts after
                    // it. The string "a $x b" becomes three tokens: string, variable, string.
                    T.Add(run, q - run, aString);
                    T.Add(q, end - q, aVar);
                    q = run = end;
                    continue;
                }
            }
            ++q;
        }
        // After a backslash in the last column q lands one past To and is clamped.
        if (q > To) q = To;
        const int stop = q < To ? q + 1 : To;
        T.Add(run, stop - run, aString);
        // P is moved past the string through the capture, so the main loop resumes after it.
        P = stop;
        if (q < To) return shNormal;
        return Quote == '\'' ? shStringSq : Quote == '"' ? shStringDq : shBackquote;
    };
    if (State == shStringSq || State == shStringDq || State == shBackquote) {
        const char quote = State == shStringSq ? '\'' : State == shStringDq ? '"' : '`';
        const TSynRange open = quoted(P, P, quote);
        if (open != shNormal) return open;
    }

    bool wordStart = true; // a "#" here starts a comment
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            wordStart = true;
            continue;
        }
        if (c == '#' && wordStart) {
            T.Add(P, To - P, aComment);
            break;
        }
        if (c == '\'' || c == '"' || c == '`') {
            const TSynRange open = quoted(P, P + 1, c);
            if (open != shNormal) return open;
            wordStart = false;
            continue;
        }
        if (c == '$') {
            const int end = variableEnd(S, P, To);
            if (end > 0) {
                T.Add(P, end - P, aVar);
                P = end;
                wordStart = false;
                continue;
            }
        }
        if (c == '\\') {
            // A backslash escapes one character, so \# is not a comment; in the last column it
            // stands alone.
            const int end = P + 1 < To ? P + 2 : To;
            T.Add(P, end - P, aIdentifier);
            P = end;
            continue;
        }
        if (isWordChar(c)) {
            int end = P;
            // Inside a word "#" is an ordinary character.
            while (end < To && (isWordChar(S[end]) || S[end] == '#'))
                ++end;
            bool number = true;
            // Only a word made entirely of digits is a number, e.g. 42 but not 4a.
            for (int i = P; i < end && number; ++i)
                number = IsDigit(S[i]);
            // The keyword and builtin tags are checked before the number test; the whole word is
            // looked up, punctuation included.
            const int kind = FKeywords.Find(S + P, end - P);
            T.Add(P, end - P,
                  kind == wKey       ? aKey
                  : kind == wBuiltin ? aSecondKey
                  : number           ? aNumber
                                     : aIdentifier);
            P = end;
            wordStart = false;
            continue;
        }
        T.Add(P++, 1, aSymbol);
        // After a separator or grouping symbol a new word begins. In "a;#x" the #x is a comment,
        // while in "a=#x" it is not.
        wordStart = c == ';' || c == '|' || c == '&' || c == '(' || c == ')' || c == '{' || c == '}';
    }
    return shNormal;
}
