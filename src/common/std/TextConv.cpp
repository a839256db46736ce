/*
 * Converts between UTF-8 and UTF-16 by hand, one code point at a time, and puts U+FFFD in place of
 * anything not well-formed instead of failing.
 */
#include "common/std/TextConv.h"

namespace vx {

std::u16string Utf8ToU16(std::string_view Text) {
    std::u16string out;
    // This is never too small: a sequence of one to four bytes becomes at most as many UTF-16
    // units.
    out.reserve(Text.size());
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
    size_t i = 0;
    while (i < Text.size()) {
        const unsigned char b = byteAt(i);
        // Starting at U+FFFD means a stray continuation byte, or a lead byte of 0xF8 or above,
        // comes out as one replacement character that consumes one byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        size_t need = 0;
        char32_t min = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            need = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3, cp = b & 0x07, min = 0x10000;
        }
        if (need > 0) {
            size_t k = 1;
            for (; k <= need && i + k < Text.size() && (byteAt(i + k) & 0xC0) == 0x80; ++k)
                cp = (cp << 6) | (byteAt(i + k) & 0x3F);
            // Rejects truncated sequences, overlong forms (below min, such as C0 80 for zero),
            // values past U+10FFFF and encoded surrogates. Then len = k skips only the lead and
            // the continuation bytes read, so the next byte starts a fresh character.
            if (k == need + 1 && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                len = need + 1;
            } else {
                cp = 0xFFFD;
                len = k; // skip the lead byte and the continuation bytes that belonged to it
            }
        } else if (b >= 0x80) {
            cp = 0xFFFD;
        }
        // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return out;
}

std::string U16ToUtf8(std::u16string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        // A high surrogate joins the low one that follows it. Any other surrogate becomes U+FFFD,
        // which is written as three bytes.
        char32_t cp = Text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
            Text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace vx
