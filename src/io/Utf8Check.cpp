#include "io/Utf8Check.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
using uchar = unsigned char;

// The next byte of 0x80 or above at or after P, or End.
const uchar* nextHigh(const uchar* P, const uchar* End) {
#if defined(__SSE2__)
    for (; End - P >= 16; P += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)));
        if (mask) return P + __builtin_ctz(unsigned(mask));
    }
#endif
    while (P < End && *P < 0x80)
        ++P;
    return P;
}

bool continuation(uchar B) {
    return (B & 0xC0) == 0x80;
}
} // namespace

bool CheckUtf8(QByteArrayView Data) {
    const uchar* p = reinterpret_cast<const uchar*>(Data.data());
    const uchar* end = p + Data.size();
    for (p = nextHigh(p, end); p < end; p = nextHigh(p, end)) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        const qsizetype left = end - p;
        if (b >= 0xC2 && b <= 0xDF) {
            if (left < 2 || !continuation(p[1])) return false;
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // The second byte's range excludes overlong forms (E0) and surrogates (ED).
            const uchar low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
            if (left < 3 || p[1] < low || p[1] > high || !continuation(p[2])) return false;
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // Overlong forms (F0) and what lies above U+10FFFF (F4).
            const uchar low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || p[1] < low || p[1] > high || !continuation(p[2]) || !continuation(p[3]))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}
