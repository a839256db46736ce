/*
 * Implements the shared scanning steps of TScanner. Each emitter measures a token that starts at
 * the cursor P and hands its end to Emit, which adds the token to the list and moves P there, so
 * consecutive calls continue where the last one stopped. Reads are bounded by To, so a construct
 * cut off by the line end becomes a token that runs to To. The return value, or the Open and
 * Continued out-flags, tell the tokenizer whether the construct closed or whether it carries on
 * into the next line.
 */
#include "view/highlighters/Scanner.h"

#include <cstring>

using namespace SynChars;

// The result is true only when at least one blank was passed. P ends on the first non-blank
// character, or at To.
bool TScanner::SkipBlanks() {
    const int q = SkipSpace(S, P, To);
    const bool skipped = q > P;
    P = q;
    return skipped;
}

bool TScanner::EmitUntil(int Skip, const char* Close, int Attribute) {
    // qMin keeps the search start inside the range when Skip reaches past To, so the search range
    // is empty rather than reversed.
    const int end = Find(S, qMin(P + Skip, To), To, Close);
    Emit(end < 0 ? To : end + int(std::strlen(Close)), Attribute);
    return end >= 0;
}

bool TScanner::EmitQuoted(int Skip, char Quote, int Attribute, bool* Continued) {
    int q = P + Skip;
    bool closed = false;
    bool continued = false;
    while (q < To) {
        if (S[q] == Quote) {
            closed = true;
            ++q;
            break;
        }
        if (S[q] == '\\') {
            // This is reassigned at each backslash, so only a backslash in the last position
            // leaves it true.
            continued = q + 1 >= To;
            // The escaped character is skipped, so \" does not close the string. The step can land
            // one past To, which the qMin below corrects.
            q += 2;
            continue;
        }
        ++q;
    }
    Emit(qMin(q, To), Attribute);
    if (Continued) *Continued = !closed && continued;
    return closed;
}

// The opening quote must be at P. Trace 'it''s' from 0: the quote at 3 is followed by one at 4, so
// scanning resumes at 5, stops at the quote at 6, and the token ends at 7.
void TScanner::EmitDoubled(char Quote, int Attribute) {
    int q = P + 1;
    for (;;) {
        while (q < To && S[q] != Quote)
            ++q;
        if (q + 1 < To && S[q + 1] == Quote) {
            q += 2;
            continue;
        }
        break;
    }
    // A string that never closes runs to To.
    Emit(q < To ? q + 1 : To, Attribute);
}

bool TScanner::EmitCComment(int Attribute, bool& Open) {
    // Open is cleared first so it holds a defined value on every return, including the false ones.
    Open = false;
    if (At() != '/') return false;
    if (At(1) == '/') {
        EmitRest(Attribute);
        return true;
    }
    if (At(1) != '*') return false;
    Open = !EmitUntil(2, "*/", Attribute);
    return true;
}

// A backslash skips the next character, and a "/" inside [...] does not end the literal. Nothing
// is emitted when this returns false, so the caller can treat the "/" some other way.
bool TScanner::EmitRegex(int Attribute) {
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
            if (q == P + 1) return false; // "//" is a comment, not an empty expression
            ++q;
            // Trailing letters such as g or i are flags and belong to the token.
            while (q < To && IsAlpha(S[q]))
                ++q;
            Emit(q, Attribute);
            return true;
        }
    }
    return false;
}

// P must be below To, because S[P] is read unchecked. Trace "3.14e-2": the digits stop at 1, the
// "." before a digit takes the fraction up to 4, and "e-2" moves q to 7. For "0b101" the decimal
// branch takes only "0", and the final SkipWord takes "b101".
int TScanner::NumberEnd() const {
    int q = P;
    if (S[q] == '0' && (At(1) == 'x' || At(1) == 'X')) {
        q += 2;
        while (q < To && (IsHex(S[q]) || S[q] == '_'))
            ++q;
    } else {
        while (q < To && (IsDigit(S[q]) || S[q] == '_'))
            ++q;
        if (q + 1 < To && S[q] == '.' && IsDigit(S[q + 1]))
            for (++q; q < To && (IsDigit(S[q]) || S[q] == '_');)
                ++q;
        else if (q < To && S[q] == '.' && !(q + 1 < To && (S[q + 1] == '.' || IsAlpha(S[q + 1]))))
            ++q; // "1." is a number too, but not "1..5" or "1.foo"
        // An exponent counts only when digits follow its optional sign. Otherwise q stays on the
        // "e" and the suffix step at the end takes it.
        if (q < To && (S[q] == 'e' || S[q] == 'E')) {
            int e = q + 1;
            if (e < To && (S[e] == '+' || S[e] == '-')) ++e;
            if (e < To && IsDigit(S[e]))
                for (q = e; q < To && IsDigit(S[q]);)
                    ++q;
        }
    }
    // Suffixes and the rest of 0b and 0o literals.
    return SkipWord(S, q, To);
}

// An entity needs at least one name character, at most 32, and a closing ";". Otherwise only the
// "&" is emitted, as text. For example, "&amp;" becomes one Entity token, while "& b" yields a
// one-character Text token.
bool TScanner::EmitMarkupText(int Text, int Entity) {
    if (At() == '&') {
        int q = P + 1;
        const bool numeric = q < To && S[q] == '#';
        const bool hex = numeric && q + 1 < To && (S[q + 1] == 'x' || S[q + 1] == 'X');
        q += numeric ? (hex ? 2 : 1) : 0;
        const int name = q;
        while (q < To && q - name < 32 &&
               (numeric ? (hex ? IsHex(S[q]) : IsDigit(S[q])) : (IsWord(S[q]) || S[q] == '-' || S[q] == '.')))
            ++q;
        const bool entity = q > name && q < To && S[q] == ';';
        Emit(entity ? q + 1 : P + 1, entity ? Entity : Text);
        return true;
    }
    int q = P;
    // Text stops at "&" as well as "<", so the next call can test it as an entity.
    while (q < To && S[q] != '<' && S[q] != '&')
        ++q;
    // P stands at "<" here, or at To.
    if (q == P) return false;
    Emit(q, Text);
    return true;
}

bool TScanner::EmitTagEnd(int Symbol) {
    if (At() == '>') {
        EmitChar(Symbol);
        return true;
    }
    // "/>" becomes two one-character symbol tokens, not one.
    if (At() == '/' && At(1) == '>') {
        EmitChar(Symbol);
        EmitChar(Symbol);
        return true;
    }
    return false;
}

void TScanner::EmitTagStart(int Symbol) {
    EmitChar(Symbol);
    if (At() == '/') EmitChar(Symbol);
}
