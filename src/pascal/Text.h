// Small text helpers of the script engine: UTF-8 <-> UTF-16, case folding of identifiers,
// numbers as text and "%1"-style message formatting. Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx::pascal {

std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

// Identifiers and keywords are case-insensitive: ASCII and Latin-1 letters fold to lower case.
char16_t FoldChar(char16_t c);
std::u16string FoldCase(std::u16string_view text);
bool SameIdent(std::u16string_view a, std::u16string_view b);

std::u16string IntText(int64_t value);
std::u16string FloatText(double value); // shortest round-trip form with a decimal point

// Replaces %1 .. %9 in pattern by the arguments.
std::u16string Fmt(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

} // namespace vx::pascal
