/*
 * Highlights batch files line by line, keeping no state between lines. Tokenize first handles the
 * line prefix: an "@", a "::" comment or a ":label" definition. It then walks the rest word by
 * word with three flags that track the position: whether the next word starts a command, whether
 * echo made the words plain text, and whether goto or call expects a label. Variable references
 * are found by variableEnd, both bare and inside quotes. Keyword kinds from FKeywords decide
 * whether a word is a command, echo, goto or rem.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aLabel = aFirstOwn, aVariable };

// wKey is the kind given to the general command list. echo, goto and rem are added again under
// their own kinds, and Tokenize tests for exactly those kinds.
enum { wKey = 1, wEcho, wGoto, wRem };

const char* const commands =
    "append assoc at attrib break cacls call cd chcp chdir chkdsk choice cls cmd color comp copy date del "
    "dir "
    "diskpart do doskey echo else endlocal erase exist exit for format ftype goto if in label md mkdir "
    "mklink "
    "mode more move not off on path pause popd print prompt pushd rd recover ren rename replace rmdir "
    "robocopy "
    "set setlocal shift sort start subst time timeout title tree type ver verify vol xcopy "
    "defined errorlevel cmdextversion equ neq lss leq gtr geq nul con prn aux "
    "enableextensions disableextensions enabledelayedexpansion disabledelayedexpansion";

// A variable reference at P: %NAME%, %1, %*, %~dp0, %%i, %%~nxi, !NAME!; its end or -1.
int variableEnd(const char* S, int P, int To) {
    // A !NAME! reference needs at least one character between the marks and no blanks. "!!" and an
    // unclosed "!x" give -1.
    const char c = S[P];
    if (c == '!') {
        int q = P + 1;
        while (q < To && S[q] != '!' && !IsSpace(S[q]))
            ++q;
        return (q < To && S[q] == '!' && q > P + 1) ? q + 1 : -1;
    }
    int q = P + 1;
    if (q >= To) return -1;
    // A loop variable is %% followed by one word character. With "~", all the letters after it are
    // taken, so in %%~dpi the variable letter i ends the token.
    if (S[q] == '%') {
        // Loop variable %%i, possibly with modifiers: %%~dpi.
        ++q;
        if (q < To && S[q] == '~') {
            const int letters = ++q;
            while (q < To && IsAlpha(S[q]))
                ++q;
            return q > letters ? q : -1;
        }
        return (q < To && IsWord(S[q])) ? q + 1 : -1;
    }
    // %1 and %* are exactly two characters long.
    if (IsDigit(S[q]) || S[q] == '*') return q + 1;
    // After "~" come modifier letters and an optional digit. For example, "%~dp0" ends at 5.
    // "%~dp" with no digit ends after its letters, and a bare "%~" gives -1.
    if (S[q] == '~') {
        ++q;
        while (q < To && IsAlpha(S[q]))
            ++q;
        return (q < To && IsDigit(S[q])) ? q + 1 : (q > P + 2 ? q : -1);
    }
    // %NAME% needs a closing % and a non-empty name. A lone "%" at the end of the line gives -1.
    while (q < To && S[q] != '%' && S[q] != '\n')
        ++q;
    return (q < To && q > P + 1) ? q + 1 : -1;
}
} // namespace

TSynBatSyn::TSynBatSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("MS-DOS Batch"), false, commands) {
    LabelAttri = AddAttribute("LabelAttri", TTokenKind::Other, RGB(128, 0, 0), fsBold);
    VariableAttri = AddAttribute("VariableAttri", TTokenKind::Other, RGB(128, 0, 128));
    FKeywords.Add("echo", wEcho);
    FKeywords.Add("goto", wGoto);
    FKeywords.Add("rem", wRem);
}

TSynRange TSynBatSyn::Tokenize(const char* S, int P, int To, TSynRange, TSynTokens& T) const {
    P = SkipSpace(S, P, To);
    // A leading "@" is marked as a symbol, and the command after it is still read as one.
    if (P < To && S[P] == '@') T.Add(P++, 1, aSymbol);
    // "::" is tested before ":" so that it becomes a comment and not a label.
    if (StartsWith(S, P, To, "::")) {
        T.Add(P, To - P, aComment);
        return 0;
    }
    // A label definition takes the word after ":", and the rest of the line is scanned as usual.
    if (P < To && S[P] == ':') {
        const int end = SkipWord(S, P + 1, To);
        T.Add(P, end - P, aLabel);
        P = end;
    }

    bool commandStart = true; // the next word is a command
    bool echoText = false;    // after echo the words are text
    bool labelNext = false;   // after goto the word is a label
    bool colonLabel = false;  // after goto or call a :label
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        if (c == '%' || c == '!') {
            const int end = variableEnd(S, P, To);
            // -1 means this is not a variable. The character then falls through to the word step,
            // which emits it alone.
            if (end > 0) {
                T.Add(P, end - P, aVariable);
                P = end;
                continue;
            }
        }
        // The string is emitted in pieces around each variable. For example, "a%x%b" gives the
        // string piece "a, the variable %x% and the string piece b". An unclosed quote runs to the
        // line end.
        if (c == '"') {
            // Variables are expanded inside quotes too, so they stand out there as well.
            int run = P;
            int q = P + 1;
            while (q < To && S[q] != '"') {
                const int end = (S[q] == '%' || S[q] == '!') ? variableEnd(S, q, To) : -1;
                if (end > 0) {
                    T.Add(run, q - run, aString);
                    T.Add(q, end - q, aVariable);
                    run = q = end;
                } else {
                    ++q;
                }
            }
            const int end = q < To ? q + 1 : To;
            T.Add(run, end - run, aString);
            P = end;
            continue;
        }
        // Separators start a new command and end echo text, so in "echo a & dir" the word dir is
        // read as a command.
        if (c == '&' || c == '|' || c == '(' || c == ')') {
            T.Add(P++, 1, aSymbol);
            commandStart = true;
            echoText = false;
            continue;
        }
        // Redirections and "=" do not start a new command.
        if (c == '<' || c == '>' || c == '=' || c == '@') {
            T.Add(P++, 1, aSymbol);
            continue;
        }
        if (c == ':' && colonLabel) {
            const int end = SkipWord(S, P + 1, To);
            T.Add(P, end - P, aLabel);
            P = end;
            labelNext = colonLabel = false;
            continue;
        }
        // A word: anything up to a blank, a symbol or a variable.
        int end = P;
        while (end < To && !IsSpace(S[end]) && S[end] != '%' && S[end] != '!' && S[end] != '"' &&
               S[end] != '&' && S[end] != '|' && S[end] != '<' && S[end] != '>' && S[end] != '(' &&
               S[end] != ')' && S[end] != '=')
            ++end;
        // This guarantees progress: a "%" or "!" that is not a variable becomes a one-character
        // word.
        if (end == P) end = P + 1;
        if (echoText) {
            T.Add(P, end - P, aIdentifier);
            P = end;
            continue;
        }
        if (labelNext) {
            T.Add(P, end - P, aLabel);
            labelNext = colonLabel = false;
            P = end;
            continue;
        }
        const int kind = FKeywords.Find(S + P, end - P);
        // rem is a comment only in command position. After set, for example, it is an ordinary
        // word.
        if (kind == wRem && commandStart) {
            T.Add(P, To - P, aComment);
            break;
        }
        // A word made only of digits is a number, such as the 2 in "2>nul".
        bool number = true;
        for (int i = P; i < end && number; ++i)
            number = IsDigit(S[i]);
        T.Add(P, end - P, kind ? aKey : number ? aNumber : aIdentifier);
        // Echo text applies only when echo is the command itself. In "if x==y echo hi",
        // commandStart is already false when echo comes.
        echoText = kind == wEcho && commandStart;
        labelNext = kind == wGoto;
        // The word is checked for "call" by length and text, because call shares the kind wKey
        // with the other commands. Both goto and call make a following ":sub" a label.
        colonLabel = labelNext || (end - P == 4 && StartsWith(S, P, To, "call", true));
        commandStart = false;
        P = end;
    }
    return 0;
}
