#include "search/FileText.h"

#include "common/Utf8Text.h"
#include "common/std/Cp1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 tooLarge = qint64(1) << 31;
constexpr qint64 binarySample = 8192;
// A buffer larger than this is not kept for the next file.
constexpr qint64 keptBuffer = qint64(64) << 20;
// Lines longer than this (in bytes) are shown cut around the occurrence.
constexpr qint64 longLine = 1000;
constexpr qint64 shownBefore = 300;

bool startsWithBom(QByteArrayView D) {
    return D.size() >= 3 && std::memcmp(D.data(), "\xEF\xBB\xBF", 3) == 0;
}

bool isContinuation(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// 0: not UTF-16; 1: little endian; 2: big endian. With a byte-order mark, or with NUL bytes at odd
// (even) places only, in plenty, as text of Latin letters has them.
int utf16Kind(QByteArrayView Sample) {
    if (Sample.size() >= 2) {
        if (uchar(Sample[0]) == 0xFF && uchar(Sample[1]) == 0xFE) return 1;
        if (uchar(Sample[0]) == 0xFE && uchar(Sample[1]) == 0xFF) return 2;
    }
    qint64 even = 0, odd = 0;
    for (qint64 i = 0; i < Sample.size(); ++i)
        if (Sample[i] == 0) ++(i % 2 ? odd : even);
    if (even && odd) return 0;
    if ((even + odd) * 4 < Sample.size()) return 0;
    return odd ? 1 : 2;
}

// The start of the line that holds Pos, and the place of the line break that ends it.
qint64 lineStartOf(QByteArrayView S, qint64 Pos) {
    // An occurrence that begins with the LF of a CR LF belongs to the line the CR ends.
    if (Pos > 0 && Pos < S.size() && S[Pos] == '\n' && S[Pos - 1] == '\r') --Pos;
    for (qint64 i = Pos; i > 0; --i)
        if (S[i - 1] == '\n' || S[i - 1] == '\r') return i;
    return 0;
}
qint64 lineEndOf(QByteArrayView S, qint64 Pos) {
    for (qint64 i = Pos; i < S.size(); ++i)
        if (S[i] == '\n' || S[i] == '\r') return i;
    return S.size();
}

// UTF-16 code units of UTF-8 bytes: one for each character, two beyond the basic plane.
qint64 utf16Units(QByteArrayView Utf8) {
    qint64 n = 0;
    for (char c : Utf8) {
        const uchar b = uchar(c);
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

// How many of the N bytes at P are C, sixteen at a time.
qint64 countByte(const char* P, qint64 N, char C) {
    qint64 count = 0, i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(C);
    for (; i + 16 <= N; i += 16)
        count += __builtin_popcount(unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i)), wanted))));
#endif
    for (; i < N; ++i)
        count += P[i] == C;
    return count;
}

// Counts lines from one position to a later one: every CR LF, lone CR and lone LF ends a line.
class TLineCounter {
public:
    explicit TLineCounter(QByteArrayView Text) : FText(Text) {}
    qint64 LineOf(qint64 Pos) {
        const char* d = FText.data();
        FLine += countByte(d + FAt, Pos - FAt, '\n');
        // A CR counts where no LF follows; a CR just before Pos waits for what comes next.
        for (const char* cr = static_cast<const char*>(std::memchr(d + FAt, '\r', size_t(Pos - FAt))); cr;
             cr = static_cast<const char*>(std::memchr(cr + 1, '\r', size_t(d + Pos - cr - 1)))) {
            const qint64 at = cr - d;
            if (at + 1 >= FText.size() || d[at + 1] != '\n') ++FLine;
            if (at + 1 >= Pos) break;
        }
        FAt = Pos;
        return FLine;
    }

private:
    QByteArrayView FText;
    qint64 FAt = 0;
    qint64 FLine = 1;
};
} // namespace

TFileText::TLoad TFileText::Load(const TWalkedFile& File, QString& Reason) {
    FSize = 0;
    FUtf16 = 0;
    FValidUtf8 = -1;
    FDecodedText = false;
    FFromMemory = false;
    FDecoded.clear();
    TFileHandle file;
    if (File.KnownRegular) {
        // The listing said regular: no look before opening is needed (non-blocking all the same).
        file = TFileHandle(::open(File.Path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.IsOpen() || file.Status(FStatus) != 0) {
            Reason = TFileFault::System(errno).Reason;
            return ldFailed;
        }
        if (FStatus.Kind != TFileKind::Regular) {
            Reason = NotRegularText(FStatus.Kind);
            return ldFailed;
        }
    } else if (const TFileFault fault = OpenForReading(File.Path, file, FStatus)) {
        Reason = fault.Reason;
        return ldFailed;
    }
    if (FStatus.Identity.Size >= tooLarge) return ldTooLarge;
    for (;;) {
        // The file may grow while it is read.
        const qint64 wanted = std::max(FStatus.Identity.Size + 1, FSize + 65536);
        if (wanted > FCapacity) {
            auto bigger = std::make_unique_for_overwrite<char[]>(size_t(wanted));
            if (FSize) std::memcpy(bigger.get(), FBuffer.get(), size_t(FSize));
            FBuffer = std::move(bigger);
            FCapacity = wanted;
        }
        const ssize_t got = ::read(file.Fd(), FBuffer.get() + FSize, size_t(FCapacity - FSize));
        if (got < 0) {
            if (errno == EINTR) continue;
            Reason = TFileFault::System(errno).Reason;
            return ldFailed;
        }
        if (got == 0) break;
        FSize += got;
        if (FSize >= tooLarge) return ldTooLarge;
    }
    const QByteArrayView sample = Raw().first(std::min(FSize, binarySample));
    if (std::memchr(sample.data(), 0, size_t(sample.size()))) {
        FUtf16 = utf16Kind(sample);
        if (!FUtf16) return ldBinary;
    }
    return ldText;
}

void TFileText::LoadUtf8(QByteArrayView Text) {
    FSize = 0;
    FUtf16 = 0;
    FValidUtf8 = 1;
    FDecodedText = false;
    FFromMemory = true;
    FDecoded.clear();
    if (Text.size() > FCapacity) {
        FBuffer = std::make_unique_for_overwrite<char[]>(size_t(Text.size()));
        FCapacity = Text.size();
    }
    if (!Text.isEmpty()) std::memcpy(FBuffer.get(), Text.data(), size_t(Text.size()));
    FSize = Text.size();
}

void TFileText::Release() {
    if (FCapacity > keptBuffer) {
        FBuffer.reset();
        FCapacity = 0;
        FSize = 0;
    }
    FDecoded = QByteArray();
}

bool TFileText::isUtf8() {
    if (FValidUtf8 < 0) FValidUtf8 = TextCodec::IsValidUtf8(Raw()) ? 1 : 0;
    return FValidUtf8 == 1;
}

void TFileText::Prepare(const TSearchPattern& Pattern) {
    FDecodedText = false;
    FSkipHighBytes = false;
    FSubjectStart = 0;
    FDecoded.clear();
    if (FUtf16) {
        QStringDecoder decoder(FUtf16 == 1 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder(Raw());
        FDecoded = TextCodec::Decode(text.toUtf8(), TextCodec::csUtf8);
        FDecodedText = true;
        return;
    }
    if (Pattern.FindsAsciiOnly()) {
        // The same bytes in either encoding; the encoding is looked at only for what was found (and
        // for a byte-order mark, which is no text in UTF-8).
        FSkipHighBytes = !Pattern.Spec().CaseSensitive || Pattern.IsRegularExpression();
        if (!FFromMemory && startsWithBom(Raw()) && isUtf8()) FSubjectStart = 3;
        return;
    }
    if (!isUtf8()) {
        FDecoded = TextCodec::Decode(Raw(), TextCodec::csCp1252);
        FDecodedText = true;
        return;
    }
    FSubjectStart = !FFromMemory && startsWithBom(Raw()) ? 3 : 0;
    if (!Pattern.MayMatchLineBreak()) return;
    // Lone CRs and LFs are CR LF in the editor, and the pattern may see the difference.
    const QByteArrayView text = Raw().sliced(FSubjectStart);
    const char* d = text.data();
    const qint64 n = text.size();
    bool lone = false;
    for (const char* p = static_cast<const char*>(std::memchr(d, '\n', size_t(n))); p && !lone;
         p = static_cast<const char*>(std::memchr(p + 1, '\n', size_t(d + n - p - 1))))
        lone = p == d || p[-1] != '\r';
    for (const char* p = static_cast<const char*>(std::memchr(d, '\r', size_t(n))); p && !lone;
         p = static_cast<const char*>(std::memchr(p + 1, '\r', size_t(d + n - p - 1))))
        lone = p + 1 == d + n || p[1] != '\n';
    if (lone) {
        FDecoded = TextCodec::Decode(text, TextCodec::csUtf8);
        FDecodedText = true;
    }
}

void TFileText::ForEachMatch(const TSearchPattern& Pattern,
                             const std::function<bool(const TSearchPattern::TMatch&)>& Visit) {
    const QByteArrayView subject = Subject();
    Pattern.ForEachMatch(subject, 0, subject.size(), [&](const TSearchPattern::TMatch& M) {
        if (FSkipHighBytes) {
            const QByteArrayView found = subject.sliced(M.Start(), M.End() - M.Start());
            const bool high =
                std::any_of(found.begin(), found.end(), [](char C) { return uchar(C) >= 0x80; });
            if (high && !isUtf8()) return true; // no code page 1252 character matches an ASCII letter
        }
        return Visit(M);
    });
}

QList<TFileHit> TFileText::Hits(const std::vector<std::pair<qint64, qint64>>& Ranges) {
    QList<TFileHit> hits;
    if (Ranges.empty()) return hits;
    const QByteArrayView subject = Subject();
    // The bytes themselves may be code page 1252.
    const bool cp1252 = !FDecodedText && !isUtf8();
    const auto text = [cp1252](QByteArrayView Bytes) {
        return cp1252 ? StringFromUtf8(TextCodec::Decode(Bytes, TextCodec::csCp1252)) : StringFromUtf8(Bytes);
    };
    const auto units = [cp1252](QByteArrayView Bytes) { return cp1252 ? Bytes.size() : utf16Units(Bytes); };
    TLineCounter lines(subject);
    hits.reserve(qsizetype(Ranges.size()));
    for (const auto& [start, end] : Ranges) {
        TFileHit hit;
        hit.Line = lines.LineOf(start);
        const qint64 lineStart = lineStartOf(subject, start);
        const qint64 lineEnd = lineEndOf(subject, start);
        hit.Column = units(subject.sliced(lineStart, start - lineStart)) + 1;
        hit.Length = units(subject.sliced(start, end - start));
        qint64 from = lineStart, to = lineEnd;
        if (to - from > longLine) {
            from = std::max(lineStart, start - shownBefore);
            to = std::min(lineEnd, from + longLine);
            while (from > lineStart && isContinuation(subject[from]))
                --from;
            while (to < lineEnd && isContinuation(subject[to]))
                --to;
        }
        hit.LineText = text(subject.sliced(from, to - from));
        if (from > lineStart) hit.LineText.prepend(QChar(0x2026));
        if (to < lineEnd) hit.LineText.append(QChar(0x2026));
        hits.append(std::move(hit));
    }
    return hits;
}

TFileText::TRawPositions::TRawPositions(const TFileText& Text)
    : FRaw(Text.Raw()), FCp1252(Text.FValidUtf8 == 0), FRawAt(Text.FSubjectStart) {}

qint64 TFileText::TRawPositions::Of(qint64 Position) {
    // Each unit of the file's bytes gives its length in the decoded text: a code page 1252 character
    // two or three UTF-8 bytes, every line break CR LF.
    while (FAt < Position && FRawAt < FRaw.size()) {
        const uchar b = uchar(FRaw[FRawAt]);
        if (b == '\r' || b == '\n') {
            const bool pair = b == '\r' && FRawAt + 1 < FRaw.size() && FRaw[FRawAt + 1] == '\n';
            // Between the CR and the LF of the decoded text: after a CR of the file, before its LF.
            if (Position == FAt + 1) return b == '\r' ? FRawAt + 1 : FRawAt;
            FRawAt += pair ? 2 : 1;
            FAt += 2;
            continue;
        }
        const char16_t c = FCp1252 ? Cp1252::ToUnicode(b) : char16_t(0);
        FAt += !FCp1252 ? 1 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        ++FRawAt;
    }
    return FRawAt;
}

void RunOverFileTexts(const TFileScope& Scope, int Threads, const std::atomic<bool>& Stop,
                      const std::function<void(TFileText& Text, const TWalkedFile& File)>& Work,
                      const std::function<void(const TFileProblem& Problem)>& Problem, bool ListFirst) {
    std::vector<TFileText> texts(size_t(WorkerCount(Threads)));
    RunOverFiles(
        Scope, Threads, Stop,
        [&](int Worker, const TWalkedFile& File) {
            Work(texts[size_t(Worker)], File);
            texts[size_t(Worker)].Release();
        },
        Problem, ListFirst);
}
