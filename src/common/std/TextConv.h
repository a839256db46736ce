#pragma once
// Script strings are UTF-16; the rest of the world (exception texts, files, tests) speaks UTF-8.

#include <string>
#include <string_view>

namespace vx {

// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToU16(std::string_view Text);
// Lone surrogates become U+FFFD.
std::string U16ToUtf8(std::u16string_view Text);

} // namespace vx
