#include "search/ByteFinder.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

qint64 TByteFinder::Find(const char* Data, qint64 Size, qint64 From) const {
    const qint64 n = FNeedle.size();
    if (n == 0 || From < 0 || Size - From < n) return -1;
    const char* needle = FNeedle.constData();
    qint64 i = From;
#if defined(__SSE2__)
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(needle[0]);
        const __m128i last = _mm_set1_epi8(needle[n - 1]);
        for (; i + n - 1 + 16 <= Size; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + i + n - 1));
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                if (std::memcmp(Data + i + bit + 1, needle + 1, size_t(n - 2)) == 0) return i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    const void* hit = memmem(Data + i, size_t(Size - i), needle, size_t(n));
    return hit ? static_cast<const char*>(hit) - Data : -1;
}
