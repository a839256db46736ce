#pragma once
// String routines with their Object Pascal meaning, on UTF-16 script strings.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Characters of code 32 or less count as blanks.
std::u16string Trim(std::u16string_view S);
std::u16string TrimLeft(std::u16string_view S);
std::u16string TrimRight(std::u16string_view S);

// Only a to z and A to Z change.
std::u16string UpperCase(std::u16string_view S);
std::u16string LowerCase(std::u16string_view S);

// Every letter of the Basic Multilingual Plane with a one-character case partner changes; the length
// never changes (German sharp s stays as it is). Surrogate pairs are left alone.
char16_t AnsiUpperChar(char16_t C);
char16_t AnsiLowerChar(char16_t C);
std::u16string AnsiUpperCase(std::u16string_view S);
std::u16string AnsiLowerCase(std::u16string_view S);

// Compare by character codes; CompareText folds only a to z. Negative, 0 or positive.
int CompareStr(std::u16string_view S1, std::u16string_view S2);
int CompareText(std::u16string_view S1, std::u16string_view S2);
bool SameText(std::u16string_view S1, std::u16string_view S2);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };

// Replaces the first, or with rfReplaceAll every, occurrence of OldPattern, searching left to right
// without re-reading replaced text. rfIgnoreCase compares in AnsiUpperCase. An empty OldPattern
// replaces nothing.
std::u16string StringReplace(std::u16string_view S, std::u16string_view OldPattern,
                             std::u16string_view NewPattern, unsigned Flags);

} // namespace vx
