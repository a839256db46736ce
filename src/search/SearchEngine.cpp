#include "search/SearchEngine.h"

#include <QList>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr char32_t invalidChar = 0x110000; // no pattern holds it

char32_t upper(char32_t C) {
    if (C < 0x80) return (C >= 'a' && C <= 'z') ? C - 32 : C;
    if (C >= invalidChar) return C;
    return QChar::toUpper(C);
}

// The character at P (never read past End); P moves past it. Broken sequences give invalidChar
// and move one byte.
char32_t decode(const unsigned char*& P, const unsigned char* End) {
    const unsigned char b = *P;
    if (b < 0x80) {
        ++P;
        return b;
    }
    int extra;
    char32_t c;
    if (b >= 0xF0 && b < 0xF5) {
        extra = 3;
        c = b & 0x07;
    } else if (b >= 0xE0) {
        extra = b < 0xF0 ? 2 : -1;
        c = b & 0x0F;
    } else if (b >= 0xC2) {
        extra = 1;
        c = b & 0x1F;
    } else {
        extra = -1;
        c = 0;
    }
    if (extra < 0 || End - P <= extra) {
        ++P;
        return invalidChar;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((P[i] & 0xC0) != 0x80) {
            ++P;
            return invalidChar;
        }
        c = (c << 6) | (P[i] & 0x3F);
    }
    P += extra + 1;
    return c;
}
// For each ASCII character, the lead bytes of the longer characters whose upper case it is (such
// as the dotless i for I); found once by asking Unicode about the basic plane (cases beyond it pair
// only among themselves).
const std::array<QByteArray, 128>& asciiUpperSources() {
    static std::array<QByteArray, 128> sources;
    static std::once_flag once;
    std::call_once(once, [] {
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const char32_t u = QChar::toUpper(c);
            if (u < 0x80) {
                const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
                if (!sources[u].contains(utf8[0])) sources[u] += utf8[0];
            }
        }
    });
    return sources;
}
} // namespace

TTextMatcher::TTextMatcher(const QString& Pattern, bool CaseSensitive, bool WholeWords)
    : FPattern(Pattern), FCaseSensitive(CaseSensitive), FWholeWords(WholeWords), FLength(Pattern.size()) {
    if (CaseSensitive) {
        FUtf8 = Pattern.toUtf8();
        return;
    }
    for (char32_t c : Pattern.toUcs4())
        FUpper.push_back(upper(c));
    if (FUpper.empty()) return;
    // ASCII bytes whose upper case is the first character, and the lead bytes of longer characters
    // that may turn into it (for a first character beyond ASCII: every lead byte).
    for (int b = 0; b < 0x80; ++b)
        FFirst[b] = upper(char32_t(b)) == FUpper[0];
    if (FUpper[0] < 0x80) {
        for (char lead : asciiUpperSources()[FUpper[0]])
            FFirst[static_cast<unsigned char>(lead)] = true;
    } else {
        for (int b = 0xC0; b < 0x100; ++b)
            FFirst[b] = true;
    }
    for (int b = 0; b < 0x100; ++b) {
        if (!FFirst[b]) continue;
        if (FFirstCount == int(FFirstBytes.size())) {
            FFirstCount = -1; // too many for the short list
            break;
        }
        FFirstBytes[FFirstCount++] = static_cast<unsigned char>(b);
    }
}

#if defined(__SSE2__)
namespace {
// Which of 16 bytes are one of up to three given bytes, as a bit mask.
class TByteSet16 {
public:
    TByteSet16(const std::array<unsigned char, 3>& Bytes, int Count)
        : FB0(_mm_set1_epi8(char(Bytes[0]))), FB1(_mm_set1_epi8(char(Bytes[Count > 1 ? 1 : 0]))),
          FB2(_mm_set1_epi8(char(Bytes[Count > 2 ? 2 : 0]))) {}
    unsigned Mask(const unsigned char* P) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, FB0), _mm_cmpeq_epi8(v, FB1)), _mm_cmpeq_epi8(v, FB2))));
    }

private:
    __m128i FB0, FB1, FB2;
};
} // namespace
#endif

// The first position in [From, Size) holding a byte that may start an occurrence, or Size.
qint64 TTextMatcher::nextCandidate(const unsigned char* Data, qint64 From, qint64 Size) const {
    qint64 i = From;
#if defined(__SSE2__)
    if (FFirstCount > 0) {
        const TByteSet16 set(FFirstBytes, FFirstCount);
        for (; i + 16 <= Size; i += 16)
            if (const unsigned mask = set.Mask(Data + i)) return i + __builtin_ctz(mask);
    }
#endif
    while (i < Size && !FFirst[Data[i]])
        ++i;
    return i;
}

// The last position in [0, From] holding a byte that may start an occurrence, or -1.
qint64 TTextMatcher::previousCandidate(const unsigned char* Data, qint64 From) const {
    qint64 i = From;
#if defined(__SSE2__)
    if (FFirstCount > 0) {
        const TByteSet16 set(FFirstBytes, FFirstCount);
        for (; i - 15 >= 0; i -= 16)
            if (const unsigned mask = set.Mask(Data + i - 15)) return i - 15 + (31 - __builtin_clz(mask));
    }
#endif
    while (i >= 0 && !FFirst[Data[i]])
        --i;
    return i;
}

bool TTextMatcher::wordBounds(const TSpan& Span, qint64 Start, qint64 End) const {
    if (!FWholeWords) return true;
    const int before = Start > 0 ? static_cast<unsigned char>(Span.Data[Start - 1]) : Span.Before;
    const int after = End < Span.Size ? static_cast<unsigned char>(Span.Data[End]) : Span.After;
    return !IsWordByte(before) && !IsWordByte(after);
}

qint64 TTextMatcher::matchAt(const TSpan& Span, qint64 Pos) const {
    const auto* begin = reinterpret_cast<const unsigned char*>(Span.Data) + Pos;
    const auto* end = reinterpret_cast<const unsigned char*>(Span.Data) + Span.Size;
    const unsigned char* p = begin;
    for (char32_t wanted : FUpper) {
        if (p >= end || upper(decode(p, end)) != wanted) return -1;
    }
    return p - begin;
}

qint64 TTextMatcher::findExact(const char* Data, qint64 Size, qint64 From) const {
    // Sixteen places at a time are tested for the first and the last byte together, and only where
    // both fit are the bytes between compared: most texts hold few such places, so this runs near the
    // speed of reading memory.
    const qint64 n = FUtf8.size();
    if (Size - From < n) return -1;
    const char* pattern = FUtf8.constData();
    qint64 i = From;
#if defined(__SSE2__)
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(pattern[0]);
        const __m128i last = _mm_set1_epi8(pattern[n - 1]);
        for (; i + n - 1 + 16 <= Size; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + i + n - 1));
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                if (std::memcmp(Data + i + bit + 1, pattern + 1, size_t(n - 2)) == 0) return i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    const void* hit = memmem(Data + i, size_t(Size - i), pattern, size_t(n));
    return hit ? static_cast<const char*>(hit) - Data : -1;
}

TTextMatcher::TMatch TTextMatcher::FindFirst(const TSpan& Span) const {
    if (IsEmpty() || Span.Size <= 0) return {};
    const char* data = Span.Data;
    if (FCaseSensitive) {
        const qint64 n = FUtf8.size();
        for (qint64 start = findExact(data, Span.Size, 0); start >= 0;
             start = findExact(data, Span.Size, start + 1))
            if (wordBounds(Span, start, start + n)) return {start, n};
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qint64 i = nextCandidate(bytes, 0, Span.Size); i < Span.Size;
         i = nextCandidate(bytes, i + 1, Span.Size)) {
        const qint64 length = matchAt(Span, i);
        if (length >= 0 && wordBounds(Span, i, i + length)) return {i, length};
    }
    return {};
}

TTextMatcher::TMatch TTextMatcher::FindLast(const TSpan& Span) const {
    if (IsEmpty() || Span.Size <= 0) return {};
    const char* data = Span.Data;
    if (FCaseSensitive) {
        const qint64 n = FUtf8.size();
        if (n > Span.Size) return {};
        for (qint64 last = Span.Size - n; last >= 0;) {
            const void* hit = memrchr(data, FUtf8[0], size_t(last + 1));
            if (!hit) break;
            const qint64 start = static_cast<const char*>(hit) - data;
            if (memcmp(data + start, FUtf8.constData(), size_t(n)) == 0 && wordBounds(Span, start, start + n))
                return {start, n};
            last = start - 1;
        }
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qint64 i = previousCandidate(bytes, Span.Size - 1); i >= 0; i = previousCandidate(bytes, i - 1)) {
        const qint64 length = matchAt(Span, i);
        if (length >= 0 && wordBounds(Span, i, i + length)) return {i, length};
    }
    return {};
}
