#pragma once
// Windows code page 1252 and Unicode. The five byte values the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the characters of the same value, so every byte string read as code
// page 1252 is written back unchanged.

namespace Cp1252 {

// The characters of the bytes 0x80 to 0x9F; every other byte is the character of its own value.
inline constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t ToUnicode(unsigned char Byte) {
    return Byte >= 0x80 && Byte < 0xA0 ? High[Byte - 0x80] : char16_t(Byte);
}

// The byte for a character, or -1 when code page 1252 has none.
constexpr int FromUnicode(char32_t Char) {
    if (Char < 0x80 || (Char >= 0xA0 && Char <= 0xFF)) return int(Char);
    for (int i = 0; i < 32; ++i)
        if (High[i] == Char) return 0x80 + i;
    return -1;
}

} // namespace Cp1252
