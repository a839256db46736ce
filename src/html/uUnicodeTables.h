#pragma once
// Tables of the character map: the Unicode blocks of its block menu and the named HTML character
// references, with the text forms of a code point. No widgets; Unicode data comes from ICU.

#include <QString>

// One entry of the block menu. Filter is the block's index; 0 stands for no block.
struct RFilter {
    const char* Caption; // UTF-8
    int Filter;
};

constexpr int FilterCount = 97;
extern const RFilter Filters[FilterCount];

// The code points a filter shows: its Unicode block, or the Basic Multilingual Plane for 0.
struct RCodeRange {
    char32_t First;
    char32_t Last;
    int Count() const { return int(Last - First + 1); }
};
RCodeRange FilterRange(int Filter);

// A named character reference of HTML 4.01.
struct RHtmlName {
    quint16 Code;
    const char* Entity;      // with "&" and ";"
    const char* Description; // German, UTF-8
};

constexpr int HtmlNameCount = 252;
// In the order of the standard's lists (the four markup characters first).
extern const RHtmlName HtmlNames[HtmlNameCount];

// "&#xE9;": upper-case hexadecimal, at least two digits.
QString HexReference(char32_t Code);
// "&#233;"
QString DecimalReference(char32_t Code);
// The named reference when there is one, else the decimal one.
QString HtmlReference(char32_t Code);

// The character's Unicode name ("LATIN SMALL LETTER E WITH ACUTE"); code points without a name get
// ICU's label for them ("<control-000A>"). Empty only when ICU knows nothing.
QString UnicodeCharName(char32_t Code);
