#pragma once
// Scanners shared by the languages with C-like literals (JavaScript, Java, PHP, Ruby, shell).

#include "view/highlighters/SynHighlighter.h"

namespace CLike {

struct TScan {
    int End;        // position after the literal (or To when it runs to the end)
    bool Closed;    // the closing quote was found
    bool Continued; // open at the end, and the last character is a backslash (continues on the next line)
};

// A quoted literal whose opening quote lies before P; backslash escapes the next character.
inline TScan QuotedEnd(const char* S, int P, int To, char Quote) {
    while (P < To) {
        const char c = S[P];
        if (c == Quote) return {P + 1, true, false};
        if (c == '\\') {
            if (P + 1 >= To) return {To, false, true};
            P += 2;
            continue;
        }
        ++P;
    }
    return {To, false, false};
}

// Numbers: 0x1F, 0b101, 0o17, 1_000, 3.14e-2 and letter suffixes (10n, 10L, 1.5f).
inline int NumberEnd(const char* S, int P, int To) {
    using namespace SynChars;
    if (S[P] == '0' && P + 1 < To && (S[P + 1] == 'x' || S[P + 1] == 'X')) {
        P += 2;
        while (P < To && (IsHex(S[P]) || S[P] == '_'))
            ++P;
    } else {
        while (P < To && (IsDigit(S[P]) || S[P] == '_'))
            ++P;
        if (P + 1 < To && S[P] == '.' && IsDigit(S[P + 1]))
            for (++P; P < To && (IsDigit(S[P]) || S[P] == '_');)
                ++P;
        else if (P < To && S[P] == '.' && !(P + 1 < To && (S[P + 1] == '.' || IsAlpha(S[P + 1]))))
            ++P; // "1." is a number too, but not "1..5" or "1.foo"
        if (P < To && (S[P] == 'e' || S[P] == 'E')) {
            int q = P + 1;
            if (q < To && (S[q] == '+' || S[q] == '-')) ++q;
            if (q < To && IsDigit(S[q])) {
                P = q;
                while (P < To && IsDigit(S[P]))
                    ++P;
            }
        }
    }
    // Suffixes and the rest of 0b/0o literals.
    while (P < To && IsWord(S[P]))
        ++P;
    return P;
}

// A regular expression literal /.../flags starting at P, or -1 when the line ends before it closes.
inline int RegexEnd(const char* S, int P, int To) {
    bool inClass = false;
    for (int q = P + 1; q < To; ++q) {
        const char c = S[q];
        if (c == '\\') {
            ++q;
        } else if (c == '[') {
            inClass = true;
        } else if (c == ']') {
            inClass = false;
        } else if (c == '/' && !inClass) {
            if (q == P + 1) return -1; // "//" is a comment, not an empty expression
            ++q;
            while (q < To && SynChars::IsAlpha(S[q]))
                ++q;
            return q;
        }
    }
    return -1;
}

} // namespace CLike
