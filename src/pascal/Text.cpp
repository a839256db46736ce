/*
 * Converts text between UTF-8 and UTF-16, folds identifier case, formats numbers and fills "%n"
 * placeholders. Malformed input is never rejected: bad UTF-8 and lone surrogates become U+FFFD.
 * FoldCase and SameIdent both apply FoldChar unit by unit, so folding keeps the length.
 */
#include "pascal/Text.h"

#include <charconv>
#include <cstdio>

namespace vx::pascal {

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Stays U+FFFD for a stray continuation byte or a lead byte of 0xF8 or above, which then
        // consume one byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text consumes only its lead byte.
            if (i + len > text.size()) {
                len = 1;
            } else {
                // Keeps the lead byte's payload bits; for "é" (C3 A9): 0xC3 & 0x1F = 0x03, then
                // (0x03 << 6) | 0x29 = 0xE9.
                cp = c & (0x7F >> len);
                for (size_t k = 1; k < len; ++k) {
                    unsigned char cc = static_cast<unsigned char>(text[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        cp = 0xFFFD;
                        // Resumes at the bad byte, so it starts the next character.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
            }
        }
        i += len;
        // U+1F600 becomes 0xF600 here, giving the pair 0xD83D and 0xDE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else if (cp > 0x10FFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate combines only with a low surrogate that directly follows it.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD; // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

char16_t FoldChar(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    // Latin-1 capitals 0xC0..0xDE lie 32 below their small letters; 0xD7 is not a letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        c = FoldChar(c);
    return out;
}

bool SameIdent(std::u16string_view a, std::u16string_view b) {
    // Folding keeps the length, so a length mismatch settles the answer.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

std::u16string IntText(int64_t value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::u16string(buf, res.ptr);
}

std::u16string FloatText(double value) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as the same value.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::u16string out(buf, res.ptr);
    return out;
}

std::u16string Fmt(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        // Only '%' plus a digit 1..9 is a placeholder: Fmt(u"%2 of %1", {a, b}) gives "b of a",
        // and "%10" gives args[0] then "0".
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            size_t n = pattern[i + 1] - u'1';
            // A placeholder beyond the arguments is dropped entirely.
            if (n < args.size()) out += *(args.begin() + n);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace vx::pascal
