#include "io/TextCodec.h"

#include "common/std/Cp1252.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextCodec {
namespace {
using uchar = unsigned char;

// Output goes on in pieces of this size: big enough to keep the calls few, small enough that a whole
// second copy of a large text never exists.
constexpr qsizetype pieceSize = qsizetype(1) << 20;
// The most bytes one unit of output takes: a character (3 bytes in UTF-8 from code page 1252) or a
// line break (2 bytes).
constexpr qsizetype unitMax = 4;

constexpr char bom[] = "\xEF\xBB\xBF";

bool startsWithBom(QByteArrayView D) {
    return D.size() >= 3 && std::memcmp(D.data(), bom, 3) == 0;
}
bool isContinuation(char C) {
    return (uchar(C) & 0xC0) == 0x80;
}

const char* find(const char* P, const char* End, char C) {
    if (P == End) return End; // may be null
    const void* hit = std::memchr(P, C, size_t(End - P));
    return hit ? static_cast<const char*>(hit) : End;
}

// Length of the valid UTF-8 sequence at P with its character in C; 0 when there is none.
int decodeOne(const uchar* P, const uchar* End, char32_t& C) {
    const uchar b = P[0];
    int n;
    if (b < 0x80) {
        C = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        C = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        C = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        C = b & 0x07;
    } else {
        return 0;
    }
    if (End - P < n) return 0;
    for (int i = 1; i < n; ++i) {
        if ((P[i] & 0xC0) != 0x80) return 0;
        C = (C << 6) | (P[i] & 0x3F);
    }
    if (n == 3 && (C < 0x800 || (C >= 0xD800 && C <= 0xDFFF))) return 0;
    if (n == 4 && (C < 0x10000 || C > 0x10FFFF)) return 0;
    return n;
}

// Skips plain ASCII sixteen (or eight) bytes at a time; stops at the first byte of 0x80 or above, or
// near the end. Searching many files asks this of every file.
const uchar* skipAscii(const uchar* P, const uchar* End) {
#if defined(__SSE2__)
    for (; End - P >= 16; P += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)));
        if (mask) return P + __builtin_ctz(unsigned(mask));
    }
#endif
    while (End - P >= 8) {
        quint64 word;
        std::memcpy(&word, P, 8);
        if (word & 0x8080808080808080ULL) break;
        P += 8;
    }
    return P;
}

#if defined(__SSE2__)
// A bit for each byte of a block of sixteen that is a CR or an LF.
int breakMask(__m128i Block) {
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(Block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(Block, _mm_set1_epi8('\n'))));
}
__m128i load16(const void* P) {
    return _mm_loadu_si128(static_cast<const __m128i*>(P));
}
#endif

// The first CR or LF from P on, End when there is none: one pass for both, sixteen bytes at a time.
const char* findBreak(const char* P, const char* End) {
#if defined(__SSE2__)
    for (; End - P >= 16; P += 16) {
        if (const int mask = breakMask(load16(P))) return P + __builtin_ctz(unsigned(mask));
    }
#endif
    while (P < End && *P != '\r' && *P != '\n')
        ++P;
    return P;
}

// How many bytes from P on are plain ASCII and no line break, counted in blocks of sixteen while both
// Room and the bytes up to End allow; the block is copied to O whole (O has room for sixteen bytes).
// Code page 1252 in and out goes through such runs without looking at each byte.
qsizetype copyPlain(const uchar* P, const uchar* End, char* O, qsizetype Room) {
    qsizetype done = 0;
#if defined(__SSE2__)
    while (End - P - done >= 16 && Room - done >= 16) {
        const __m128i block = load16(P + done);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(O + done), block);
        if (const int mask = _mm_movemask_epi8(block) | breakMask(block))
            return done + __builtin_ctz(unsigned(mask));
        done += 16;
    }
#else
    Q_UNUSED(P);
    Q_UNUSED(End);
    Q_UNUSED(O);
    Q_UNUSED(Room);
#endif
    return done;
}

// Length of the valid UTF-8 sequence at P, whose first byte is 0x80 or above; 0 when there is none. The
// ranges of the second byte keep out overlong forms, surrogates and anything above U+10FFFF.
int validLength(const uchar* P, const uchar* End) {
    const uchar b = P[0];
    const qsizetype left = End - P;
    const auto tail = [P](int From, int To) {
        for (int i = From; i < To; ++i)
            if ((P[i] & 0xC0) != 0x80) return false;
        return true;
    };
    if (b < 0xC2) return 0;
    if (b < 0xE0) return left >= 2 && tail(1, 2) ? 2 : 0;
    if (b < 0xF0) {
        const uchar low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return left >= 3 && P[1] >= low && P[1] <= high && tail(2, 3) ? 3 : 0;
    }
    if (b < 0xF5) {
        const uchar low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && P[1] >= low && P[1] <= high && tail(2, 4) ? 4 : 0;
    }
    return 0;
}

enum TUtf8Scan { utf8Ascii, utf8Valid, utf8Invalid };

// Walks the bytes of 0x80 and above, skipping plain ASCII in blocks: Step gets the position of each and
// answers how far to go on, 0 to stop there. Returns where the walk stopped: End when it went through.
template <class TStep> const uchar* walkHigh(QByteArrayView Text, TStep Step) {
    const uchar* p = reinterpret_cast<const uchar*>(Text.data());
    const uchar* end = p + Text.size();
    while (p < end) {
        p = skipAscii(p, end);
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = Step(p, end);
        if (n == 0) return p;
        p += n;
    }
    return end;
}

// Walks the characters of UTF-8 text that are not ASCII. Visit gets each with the length of its
// sequence (0 where there is no valid one) and answers whether to go on; it must stop at a length of 0.
// Returns where the walk stopped: End when it went through.
template <class TVisit> const uchar* walkNonAscii(QByteArrayView Text, TVisit Visit) {
    return walkHigh(Text, [&Visit](const uchar* P, const uchar* End) {
        char32_t c;
        const int n = decodeOne(P, End, c);
        return Visit(c, n) ? n : 0;
    });
}

TUtf8Scan scanUtf8(QByteArrayView D) {
    bool high = false;
    // Only whether the text is valid, not which characters it holds: cheaper than decoding.
    const uchar* stop = walkHigh(D, [&high](const uchar* P, const uchar* End) {
        high = true;
        return validLength(P, End);
    });
    if (stop != reinterpret_cast<const uchar*>(D.data()) + D.size()) return utf8Invalid;
    return high ? utf8Valid : utf8Ascii;
}

char* putUtf8(char* O, char32_t C) {
    if (C < 0x80) {
        *O++ = char(C);
    } else if (C < 0x800) {
        *O++ = char(0xC0 | (C >> 6));
        *O++ = char(0x80 | (C & 0x3F));
    } else {
        *O++ = char(0xE0 | (C >> 12));
        *O++ = char(0x80 | ((C >> 6) & 0x3F));
        *O++ = char(0x80 | (C & 0x3F));
    }
    return O;
}

} // namespace

// Collects output and hands it on in pieces that end between characters and never between CR and LF.
class TPieces {
public:
    // Length: about how much output there will be, so a small text does not take a large buffer.
    TPieces(const TSink& Sink, qsizetype Length)
        : FSink(Sink), FSize(std::clamp(Length, qsizetype(64), pieceSize)),
          FBuffer(new char[FSize + unitMax]) {}

    // Free space for writing units directly; Limit leaves room for one more unit past it.
    char* Begin() { return FBuffer.get() + FUsed; }
    char* Limit() { return FBuffer.get() + FSize; }
    void Commit(char* End) {
        FUsed = End - FBuffer.get();
        if (FUsed >= FSize) Flush();
    }

    // A run of whole characters, cut into pieces only between characters.
    void Run(const char* P, qsizetype N) {
        while (N > 0) {
            const qsizetype room = FSize - FUsed;
            qsizetype cut = std::min(N, room);
            if (cut < N) {
                for (int k = 0; k < 3 && cut > 0 && isContinuation(P[cut]); ++k)
                    --cut;
                if (cut > 0 && P[cut - 1] == '\r' && P[cut] == '\n') --cut;
                if (cut == 0 && FUsed == 0) cut = room; // not text at all: cut anywhere rather than stall
            }
            if (cut > 0) {
                std::memcpy(FBuffer.get() + FUsed, P, size_t(cut));
                FUsed += cut;
                P += cut;
                N -= cut;
            }
            if (N > 0) Flush();
        }
    }

    // A run of whole characters and the line break after it: straight into the buffer when both fit,
    // which is nearly always, so a line costs one copy and no cut.
    void Line(const char* P, qsizetype N, QByteArrayView Break) {
        if (N + Break.size() > FSize - FUsed) {
            Run(P, N);
            Run(Break.data(), Break.size());
            return;
        }
        char* o = FBuffer.get() + FUsed;
        std::memcpy(o, P, size_t(N));
        o[N] = Break[0];
        if (Break.size() == 2) o[N + 1] = Break[1];
        FUsed += N + Break.size();
    }

    void Flush() {
        if (FUsed > 0) FSink(FBuffer.get(), FUsed);
        FUsed = 0;
    }

private:
    const TSink& FSink;
    qsizetype FSize;
    std::unique_ptr<char[]> FBuffer;
    qsizetype FUsed = 0;
};

namespace {
// Copies text, replacing every CR LF, lone CR and lone LF by Break. With CR LF as Break, pairs stay
// inside the copied runs.
void convertBreaks(const char* P, const char* End, QByteArrayView Break, TPieces& Out) {
    const bool keepPairs = Break == QByteArrayView("\r\n");
    const char* run = P;
    for (const char* q = findBreak(P, End); q != End; q = findBreak(q, End)) {
        const bool pair = *q == '\r' && q + 1 < End && q[1] == '\n';
        const char* after = q + (pair ? 2 : 1);
        if (!(keepPairs && pair)) {
            Out.Line(run, q - run, Break);
            run = after;
        }
        q = after;
    }
    Out.Run(run, End - run);
}

// Extra UTF-8 bytes that code page 1252 characters need beyond their one byte each.
qsizetype cp1252Extra(const char* Begin, const char* End) {
    static constexpr auto extra = [] {
        std::array<quint8, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = Cp1252::ToUnicode(uchar(b));
            table[b] = c < 0x80 ? 0 : c < 0x800 ? 1 : 2;
        }
        return table;
    }();
    qsizetype sum = 0;
    const uchar* p = reinterpret_cast<const uchar*>(Begin);
    const uchar* e = reinterpret_cast<const uchar*>(End);
    while (p < e) {
        p = skipAscii(p, e);
        if (p < e) sum += extra[*p++];
    }
    return sum;
}

// How many line breaks are a lone CR or a lone LF: each grows by one byte on the way to CR LF. One pass
// counts CRs, LFs and the pairs of both, sixteen bytes at a time.
qsizetype loneBreaks(const char* P, const char* End) {
    qsizetype crs = 0, lfs = 0, pairs = 0;
    bool crLast = false; // the byte before P is a CR
#if defined(__SSE2__)
    for (; End - P >= 16; P += 16) {
        const __m128i block = load16(P);
        if (!breakMask(block)) {
            crLast = false;
            continue;
        }
        const unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
        const unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        crs += std::popcount(cr);
        lfs += std::popcount(lf);
        pairs += std::popcount(((cr << 1) | unsigned(crLast)) & lf);
        crLast = (cr >> 15) & 1;
    }
#endif
    for (; P < End; ++P) {
        if (*P == '\n') {
            ++lfs;
            if (crLast) ++pairs;
        }
        crLast = *P == '\r';
        if (crLast) ++crs;
    }
    return (crs - pairs) + (lfs - pairs);
}

// Runs Unit over the bytes from Begin to End, writing straight into Out's buffer: Unit takes one unit
// from P (a character or a line break, at most unitMax bytes out), writes it at O and answers the new
// write position. Plain ASCII that is no line break stays as it is and goes through in blocks.
template <class TUnit> void convertUnits(const char* Begin, const char* End, TPieces& Out, TUnit Unit) {
    const uchar* p = reinterpret_cast<const uchar*>(Begin);
    const uchar* e = reinterpret_cast<const uchar*>(End);
    while (p < e) {
        char* o = Out.Begin();
        char* limit = Out.Limit();
        while (p < e && o < limit) {
            const qsizetype plain = copyPlain(p, e, o, limit - o);
            p += plain;
            o += plain;
            if (p < e && o < limit) o = Unit(p, e, o);
        }
        Out.Commit(o);
    }
}

void decodeCp1252(const char* Begin, const char* End, TPieces& Out) {
    convertUnits(Begin, End, Out, [](const uchar*& P, const uchar* E, char* O) {
        const uchar b = *P++;
        if (b >= 0x80) return putUtf8(O, Cp1252::ToUnicode(b));
        if (b == '\r' || b == '\n') {
            *O++ = '\r';
            *O++ = '\n';
            if (b == '\r' && P < E && *P == '\n') ++P;
            return O;
        }
        *O++ = char(b);
        return O;
    });
}

} // namespace

quint8 DetectLineBreak(QByteArrayView Data) {
    const char* begin = Data.data();
    const char* end = begin + Data.size();
    const char* lf = find(begin, end, '\n');
    const char* cr = find(begin, lf, '\r');
    if (cr != lf) return (cr + 1 < end && cr[1] == '\n') ? lbDos : lbMac;
    return lf != end ? lbUnix : lbNone;
}

bool IsValidUtf8(QByteArrayView Data) {
    return scanUtf8(Data) != utf8Invalid;
}

QByteArrayView LineBreakText(quint8 LineBreak) {
    switch (LineBreak) {
    case lbUnix:
        return QByteArrayView("\n");
    case lbMac:
        return QByteArrayView("\r");
    default:
        return QByteArrayView("\r\n");
    }
}

qsizetype PieceEnd(QByteArrayView Data) {
    const uchar* d = reinterpret_cast<const uchar*>(Data.data());
    qsizetype end = Data.size();
    // A UTF-8 sequence that is not finished yet goes on in the next piece.
    for (qsizetype k = 1; k <= 3 && k <= end; ++k) {
        const uchar b = d[end - k];
        if (b < 0x80) break;
        if (b >= 0xC0) {
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (length > k) end -= k;
            break;
        }
    }
    // So does a CR, which an LF may follow.
    if (end > 0 && d[end - 1] == '\r') --end;
    return end;
}

void ReadPieces(qsizetype BufferSize, const std::function<qsizetype(char* Buffer, qsizetype Room)>& Read,
                const std::function<void(QByteArrayView Piece)>& Piece) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(BufferSize));
    qsizetype held = 0;
    for (;;) {
        const qsizetype n = Read(buffer.get() + held, BufferSize - held);
        held += n;
        if (n == 0) {
            Piece(QByteArrayView(buffer.get(), held));
            return;
        }
        // Full pieces only: fewer calls, and the first one holds the byte-order mark whole.
        if (held < BufferSize) continue;
        const qsizetype end = PieceEnd(QByteArrayView(buffer.get(), held));
        Piece(QByteArrayView(buffer.get(), end));
        std::memmove(buffer.get(), buffer.get() + end, size_t(held - end));
        held -= end;
    }
}

void TScanner::Add(QByteArrayView Piece) {
    if (FBytes == 0) FBom = startsWithBom(Piece);
    FBytes += Piece.size();
    if (FLineBreak == lbNone) FLineBreak = DetectLineBreak(Piece);
    const char* begin = Piece.data();
    const char* end = begin + Piece.size();
    if (FSizes) {
        FLoneBreaks += loneBreaks(begin, end);
        FCp1252Extra += cp1252Extra(begin, end);
    }
    // The test ends at the first sequence that is not UTF-8.
    if (!FInvalid) {
        const TUtf8Scan scan = scanUtf8(Piece);
        FInvalid = scan == utf8Invalid;
        FHigh = FHigh || scan == utf8Valid;
    }
}

TFormat TScanner::Format() const {
    TFormat format;
    format.LineBreak = FLineBreak;
    if (FHigh && !FInvalid) format.Charset = FBom ? csUtf8Bom : csUtf8;
    return format;
}

qsizetype TScanner::DecodedSize() const {
    switch (Format().Charset) {
    case csCp1252:
        return FBytes + FCp1252Extra + FLoneBreaks;
    case csUtf8Bom:
        return FBytes - 3 + FLoneBreaks;
    default:
        return FBytes + FLoneBreaks;
    }
}

TDecoder::TDecoder(quint8 Charset, const TSink& Sink, qsizetype Length)
    : FCharset(Charset), FOut(std::make_unique<TPieces>(Sink, Length)) {}

TDecoder::~TDecoder() = default;

void TDecoder::Add(QByteArrayView Piece) {
    const char* begin = Piece.data();
    const char* end = begin + Piece.size();
    if (FCharset == csCp1252) {
        decodeCp1252(begin, end, *FOut);
    } else {
        if (FFirst && FCharset == csUtf8Bom && startsWithBom(Piece)) begin += 3;
        convertBreaks(begin, end, "\r\n", *FOut);
    }
    FFirst = false;
}

void TDecoder::Finish() {
    FOut->Flush();
}

TFormat Detect(QByteArrayView Data) {
    TScanner scanner;
    scanner.Add(Data);
    return scanner.Format();
}

qsizetype DecodedSize(QByteArrayView Data, quint8 Charset) {
    const char* begin = Data.data();
    const char* end = begin + Data.size();
    if (Charset == csCp1252) return Data.size() + cp1252Extra(begin, end) + loneBreaks(begin, end);
    if (Charset == csUtf8Bom && startsWithBom(Data)) begin += 3;
    return (end - begin) + loneBreaks(begin, end);
}

void Decode(QByteArrayView Data, quint8 Charset, const TSink& Sink) {
    TDecoder decoder(Charset, Sink, 3 * Data.size());
    decoder.Add(Data);
    decoder.Finish();
}

QByteArray Decode(QByteArrayView Data, quint8 Charset) {
    QByteArray text;
    text.reserve(DecodedSize(Data, Charset));
    Decode(Data, Charset, [&text](const char* D, qsizetype N) { text.append(D, N); });
    return text;
}

qsizetype FirstUnencodable(QByteArrayView Text) {
    const uchar* begin = reinterpret_cast<const uchar*>(Text.data());
    const uchar* stop = walkNonAscii(
        Text, [](char32_t Char, int Length) { return Length != 0 && Cp1252::FromUnicode(Char) >= 0; });
    return stop == begin + Text.size() ? -1 : stop - begin;
}

quint8 LosslessCharset(QByteArrayView Text, quint8 Charset) {
    return Charset == csCp1252 && FirstUnencodable(Text) >= 0 ? quint8(csUtf8) : Charset;
}

void ForEachUnencodable(QByteArrayView Text,
                        const std::function<void(qsizetype Start, qsizetype Length)>& Found) {
    const uchar* begin = reinterpret_cast<const uchar*>(Text.data());
    const uchar* end = begin + Text.size();
    for (const uchar* p = skipAscii(begin, end); p < end; p = skipAscii(p, end)) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // As Encode does it: a byte that starts no valid sequence is one "?" of its own.
        char32_t c;
        const int n = decodeOne(p, end, c);
        if (n == 0 || Cp1252::FromUnicode(c) < 0) Found(p - begin, n ? n : 1);
        p += n ? n : 1;
    }
}

void Encode(QByteArrayView Text, quint8 LineBreak, quint8 Charset, const TSink& Sink) {
    // At most a BOM and twice the text: every lone CR or LF may become two bytes.
    TPieces out(Sink, 3 + 2 * Text.size());
    const QByteArrayView lineBreak = LineBreakText(LineBreak);
    const char* begin = Text.data();
    const char* end = begin + Text.size();
    if (Charset != csCp1252) {
        if (Charset == csUtf8Bom) out.Run(bom, 3);
        convertBreaks(begin, end, lineBreak, out);
        out.Flush();
        return;
    }
    convertUnits(begin, end, out, [&lineBreak](const uchar*& P, const uchar* E, char* O) {
        const uchar b = *P;
        if (b == '\r' || b == '\n') {
            std::memcpy(O, lineBreak.data(), size_t(lineBreak.size()));
            P += (b == '\r' && P + 1 < E && P[1] == '\n') ? 2 : 1;
            return O + lineBreak.size();
        }
        if (b < 0x80) {
            ++P;
            *O++ = char(b);
            return O;
        }
        char32_t c;
        const int n = decodeOne(P, E, c);
        const int byte = n ? Cp1252::FromUnicode(c) : -1;
        P += n ? n : 1;
        *O++ = byte < 0 ? '?' : char(byte);
        return O;
    });
    out.Flush();
}

QByteArray Encode(QByteArrayView Text, quint8 LineBreak, quint8 Charset) {
    QByteArray bytes;
    Encode(Text, LineBreak, Charset, [&bytes](const char* D, qsizetype N) { bytes.append(D, N); });
    return bytes;
}

} // namespace TextCodec
