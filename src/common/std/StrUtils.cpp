/*
 * Implements the string routines on UTF-16 code units: trimming, case mapping, comparison and
 * pattern replacement. Case mapping is either ASCII-only or done through sorted runs from the
 * included case table, found by binary search. StringReplace folds case through AnsiUpperCase, and
 * SameText builds on CompareText.
 */
#include "common/std/StrUtils.h"

#include <algorithm>
#include <iterator>

namespace vx {

namespace {

// One run of the case table: the characters from First to Last, taking every Step-th one counted
// from First, map to the character Delta away.
struct TCaseRun {
    char16_t First;
    char16_t Last;
    int Delta;
    int Step;
};

#include "common/std/UnicodeCaseTable.inc"

// The runs must be sorted by First for std::upper_bound. For a run such as First 0x0100, Last
// 0x0105, Step 2, Delta 1, the character 0x0102 maps to 0x0103, while 0x0103 is off the step and
// stays. A character before the first run, or past its run's Last, also stays.
template <size_t N> char16_t mapCase(const TCaseRun (&runs)[N], char16_t c) {
    // The last run that starts at or before c.
    const TCaseRun* it = std::upper_bound(std::begin(runs), std::end(runs), c,
                                          [](char16_t v, const TCaseRun& r) { return v < r.First; });
    if (it == std::begin(runs)) return c;
    --it;
    if (c > it->Last || (c - it->First) % it->Step != 0) return c;
    return char16_t(c + it->Delta);
}

// Every control character, NUL included, counts as a blank, not just the space.
bool isBlank(char16_t c) {
    return c <= u' ';
}

char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Maps each code unit on its own, so the result always has the input's length.
template <typename F> std::u16string mapped(std::u16string_view s, F f) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = f(c);
    return out;
}

} // namespace

std::u16string Trim(std::u16string_view S) {
    return TrimRight(TrimLeft(S));
}

std::u16string TrimLeft(std::u16string_view S) {
    size_t i = 0;
    while (i < S.size() && isBlank(S[i]))
        ++i;
    return std::u16string(S.substr(i));
}

std::u16string TrimRight(std::u16string_view S) {
    size_t n = S.size();
    while (n > 0 && isBlank(S[n - 1]))
        --n;
    return std::u16string(S.substr(0, n));
}

std::u16string UpperCase(std::u16string_view S) {
    return mapped(S, asciiUpper);
}
std::u16string LowerCase(std::u16string_view S) {
    return mapped(S, asciiLower);
}

char16_t AnsiUpperChar(char16_t C) {
    return C < 0x80 ? asciiUpper(C) : mapCase(upperRuns, C);
}
char16_t AnsiLowerChar(char16_t C) {
    return C < 0x80 ? asciiLower(C) : mapCase(lowerRuns, C);
}

std::u16string AnsiUpperCase(std::u16string_view S) {
    return mapped(S, AnsiUpperChar);
}
std::u16string AnsiLowerCase(std::u16string_view S) {
    return mapped(S, AnsiLowerChar);
}

// Returns the difference of the first unequal codes. When one string is a prefix of the other,
// only the lengths decide, so "ab" against "abc" gives -1.
int CompareStr(std::u16string_view S1, std::u16string_view S2) {
    const size_t n = std::min(S1.size(), S2.size());
    for (size_t i = 0; i < n; ++i)
        if (S1[i] != S2[i]) return int(S1[i]) - int(S2[i]);
    return int(S1.size() > S2.size()) - int(S1.size() < S2.size());
}

int CompareText(std::u16string_view S1, std::u16string_view S2) {
    const size_t n = std::min(S1.size(), S2.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t a = asciiUpper(S1[i]);
        const char16_t b = asciiUpper(S2[i]);
        if (a != b) return int(a) - int(b);
    }
    return int(S1.size() > S2.size()) - int(S1.size() < S2.size());
}

bool SameText(std::u16string_view S1, std::u16string_view S2) {
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

std::u16string StringReplace(std::u16string_view S, std::u16string_view OldPattern,
                             std::u16string_view NewPattern, unsigned Flags) {
    if (OldPattern.empty()) return std::u16string(S);
    // Upper-casing keeps the length, so positions found in the folded copy hold in S.
    std::u16string foldedS, foldedOld;
    std::u16string_view hay = S, needle = OldPattern;
    if (Flags & rfIgnoreCase) {
        foldedS = AnsiUpperCase(S);
        foldedOld = AnsiUpperCase(OldPattern);
        hay = foldedS;
        needle = foldedOld;
    }
    std::u16string out;
    // The search resumes past each match, so replaced text is never searched again. With
    // rfReplaceAll, replacing "aa" by "a" in "aaa" gives "aa": the match at 0 is replaced, and the
    // search from 2 finds nothing.
    size_t from = 0;
    for (;;) {
        const size_t at = hay.find(needle, from);
        if (at == std::u16string_view::npos) break;
        out.append(S.substr(from, at - from));
        out.append(NewPattern);
        from = at + needle.size();
        if (!(Flags & rfReplaceAll)) break;
    }
    out.append(S.substr(from));
    return out;
}

} // namespace vx
