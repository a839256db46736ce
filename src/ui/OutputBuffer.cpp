/*
 * Stores console output as UTF-8 bytes in fixed-size chunks. Beside them it keeps a deque of line
 * starts, each a byte offset plus a UTF-16 position, and a deque of style runs keyed by byte.
 * Append filters incoming UTF-16: printable ASCII is copied on a fast path, every kind of line
 * break becomes '\n' plus a new line entry, escape sequences are removed (SGR ones change the
 * current style), and other characters are encoded as UTF-8. After each piece, trim drops whole
 * lines from the front, or the head of one overlong line, to keep within the line and byte limits.
 * Positions never restart, not even after a drop or a Clear. LineText and Snapshot map positions
 * back to bytes, and after a drop a marker line stands in for the discarded text.
 */
#include "ui/OutputBuffer.h"

#include <QStringDecoder>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Large enough that the allocator hands chunks back to the system when they are freed, small enough
// that the last, partly filled one wastes little.
constexpr quint64 chunkSize = TOutputBuffer::ChunkSize;

// A UTF-8 continuation byte has the form 10xxxxxx, so masking the top two bits and comparing the
// result with 0x80 detects it.
bool isContinuation(char B) {
    return (uchar(B) & 0xC0) == 0x80;
}
// UTF-16 units of the character that starts with byte B (0 for a continuation byte).
int unitsOfLead(char B) {
    // A lead byte of 0xF0 or above starts a four-byte character, which lies outside the BMP and
    // needs a surrogate pair. Summing this count over a line's bytes gives its UTF-16 length.
    if (isContinuation(B)) return 0;
    return uchar(B) >= 0xF0 ? 2 : 1;
}

// Caps how many CSI parameter bytes are stored. A longer sequence is still consumed, but the '!'
// written into it makes applySgr ignore it.
constexpr int maxEscapeParams = 64;
} // namespace

QString TOutputBuffer::DroppedMarker() {
    return QStringLiteral("[… ältere Ausgabe verworfen …]");
}

int TOutputBuffer::MarkerLength() {
    static const int length = int(DroppedMarker().size());
    return length;
}

TOutputBuffer::TOutputBuffer() {
    // The buffer always starts with one line entry, for the current line, so that front() and
    // back() of FLines are valid from the first Append on.
    FLines.push_back({0, 0});
}

TOutputBuffer::~TOutputBuffer() = default;

void TOutputBuffer::SetLimits(qint64 MaxLines, qint64 MaxBytes) {
    // Limits outside the allowed range are clamped rather than rejected. trim then applies smaller
    // limits at once.
    FMaxLines = std::clamp(MaxLines, MinMaxLines, MaxMaxLines);
    FMaxBytes = std::clamp(MaxBytes, MinMaxBytes, MaxMaxBytes);
    trim();
}

void TOutputBuffer::Clear() {
    // Byte and position counters are not reset: the new first line begins at the current end, so
    // positions handed out earlier stay comparable and later text continues the numbering.
    FLines.clear();
    FLines.push_back({FEndByte, FEndPos});
    FRuns.clear();
    FDropped = false;
    FLongestLine = 0;
    dropTo(0, FEndByte, FEndPos);
    // A program still writing in colour goes on in its colour.
    if (!FStyle.IsPlain()) FRuns.push_back({FEndByte, FStyle.Packed()});
}

void TOutputBuffer::Append(QStringView Text) {
    const char16_t* p = Text.utf16();
    const char16_t* end = p + Text.size();
    if (p == end) return;
    // A CR at the end of the previous piece has already broken the line, so a LF that opens this
    // piece is the second half of the same CRLF and is skipped.
    if (FAfterCR) {
        FAfterCR = false;
        if (*p == u'\n') ++p;
    } else if (FHighSurrogate) {
        if (QChar::isLowSurrogate(*p)) {
            putChar(QChar::surrogateToUcs4(FHighSurrogate, *p++));
            FEndPos += 2;
        } else {
            putChar(QChar::ReplacementCharacter);
            FEndPos += 1;
        }
        FHighSurrogate = 0;
    }
    appendPiece(p, end);
    trim();
}

void TOutputBuffer::appendPiece(const char16_t* P, const char16_t* End) {
    while (P < End) {
        if (FEscape != TEscape::None) {
            if (escape(*P)) {
                ++P;
                continue;
            }
            // Not part of the sequence: the sequence is over, the character counts as text.
        }
        // The common case: printable ASCII, copied straight into the chunk.
        if (FOut == FOutEnd) newChunk();
        char* out = FOut;
        // stop is whichever comes first, the end of the input or the end of the room left in the
        // current chunk, so neither fast copy can write past FOutEnd.
        const char16_t* stop = End - P > FOutEnd - out ? P + (FOutEnd - out) : End;
#if defined(__SSE2__)
        // Eight at a time while all eight are printable ASCII: console output is mostly that.
        const __m128i space = _mm_set1_epi16(0x20), span = _mm_set1_epi16(0x5E);
        while (stop - P >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
            // Above the span after taking off the space (unsigned): something is left.
            const __m128i beyond = _mm_subs_epu16(_mm_sub_epi16(units, space), span);
            // The compare mask has two bits per 16-bit lane, so 0xFFFF means all eight lanes
            // passed. Otherwise the scalar loop below takes over from the first unit that failed.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            P += 8;
            out += 8;
        }
#endif
        // The same test one unit at a time. The difference is cast back to char16_t, where it
        // wraps, so the test accepts exactly 0x20..0x7E. This loop also finishes the up to seven
        // units the vector loop left.
        while (P < stop && char16_t(*P - 0x20) < 0x5F)
            *out++ = char(*P++);
        const quint64 copied = quint64(out - FOut);
        FOut = out;
        FEndByte += copied;
        FEndPos += copied;
        // Reaching stop means either the input is used up or the chunk is full; the loop then
        // either ends or gets a new chunk.
        if (P == stop) continue;

        const char16_t c = *P++;
        switch (c) {
        case u'\n':
            lineBreak();
            break;
        // A lone CR, a CRLF and a lone LF each become one '\n'. When the CR is the last unit of
        // the piece, FAfterCR lets Append drop a LF that begins the next piece.
        case u'\r':
            lineBreak();
            if (P == End)
                FAfterCR = true;
            else if (*P == u'\n')
                ++P;
            break;
        case u'\t':
            putByte('\t');
            ++FEndPos;
            break;
        case 0x1B:
            FEscape = TEscape::Esc;
            break;
        // 0x9B and 0x9D are the single-unit C1 forms of CSI and OSC, and are treated like ESC [
        // and ESC ].
        case 0x9B:
            FEscape = TEscape::Csi;
            FEscapeParams.clear();
            break;
        case 0x9D:
            FEscape = TEscape::String;
            break;
        default:
            if (c < 0xA0) break; // other control characters would show as boxes: left out
            if (QChar::isHighSurrogate(c)) {
                if (P == End) {
                    FHighSurrogate = c; // its other half comes with the next piece
                    break;
                }
                if (QChar::isLowSurrogate(*P)) {
                    putChar(QChar::surrogateToUcs4(c, *P++));
                    FEndPos += 2;
                    break;
                }
            }
            // A lone surrogate is stored as the replacement character, one unit like the original.
            putChar(QChar::isSurrogate(c) ? char32_t(QChar::ReplacementCharacter) : char32_t(c));
            ++FEndPos;
        }
        // The slack of 4096 lines means that one large piece triggers trim, which counts its drops
        // from the front, only now and then rather than on every line.
        if (qint64(FLines.size()) > FMaxLines + 4096) trim(); // a single huge piece stays bounded too
    }
}

void TOutputBuffer::newChunk() {
    if (FChunks.empty()) FFirstChunk = FEndByte / chunkSize;
    std::shared_ptr<char[]> chunk =
        FSpareChunk ? std::move(FSpareChunk) : std::shared_ptr<char[]>(new char[chunkSize]);
    // Byte B always lives in chunk B / chunkSize at offset B % chunkSize, so the write position is
    // derived from FEndByte. bytePtr and bytes rely on this layout.
    FOut = chunk.get() + FEndByte % chunkSize;
    FOutEnd = chunk.get() + chunkSize;
    FChunks.push_back(std::move(chunk));
    // One long piece can add many chunks before Append reaches trim. The slack of four chunks
    // keeps this early trim from running for every chunk.
    if (StoredBytes() > FMaxBytes + qint64(4 * chunkSize)) trim();
}

void TOutputBuffer::putByte(char B) {
    if (FOut == FOutEnd) newChunk();
    *FOut++ = B;
    ++FEndByte;
}

// Plain UTF-8 encoding: U+00E4 becomes 0xC3 0xA4, and U+1F600 becomes four bytes starting with
// 0xF0, which unitsOfLead later counts as two units.
void TOutputBuffer::putChar(char32_t C) {
    if (C < 0x80) {
        putByte(char(C));
    } else if (C < 0x800) {
        putByte(char(0xC0 | C >> 6));
        putByte(char(0x80 | (C & 0x3F)));
    } else if (C < 0x10000) {
        putByte(char(0xE0 | C >> 12));
        putByte(char(0x80 | (C >> 6 & 0x3F)));
        putByte(char(0x80 | (C & 0x3F)));
    } else {
        putByte(char(0xF0 | C >> 18));
        putByte(char(0x80 | (C >> 12 & 0x3F)));
        putByte(char(0x80 | (C >> 6 & 0x3F)));
        putByte(char(0x80 | (C & 0x3F)));
    }
}

void TOutputBuffer::lineBreak() {
    // The line's length is taken before the break, in units from the line's start. The stored '\n'
    // counts as one unit, so the next line starts one position after it.
    FLongestLine = std::max(FLongestLine, qint64(FEndPos - FLines.back().Pos));
    putByte('\n');
    ++FEndPos;
    FLines.push_back({FEndByte, FEndPos});
}

// One character inside an escape sequence; false when it does not belong to it (the sequence is then
// over and the character is taken as text). Sequences are removed; SGR ones set the style.
bool TOutputBuffer::escape(char16_t C) {
    switch (FEscape) {
    case TEscape::None:
        return false;
    // After ESC: '[' opens CSI; ']', 'P', 'X', '^' and '_' open a string command; 0x20..0x2F are
    // intermediates; 0x30..0x7E end a two-character sequence; a further ESC keeps the state.
    // Anything else ends the sequence and is returned as text.
    case TEscape::Esc:
        if (C == u'[') {
            FEscape = TEscape::Csi;
            FEscapeParams.clear();
        } else if (C == u']' || C == u'P' || C == u'X' || C == u'^' || C == u'_') {
            FEscape = TEscape::String;
        } else if (C >= 0x20 && C <= 0x2F) {
            FEscape = TEscape::Intermediate;
        } else if (C >= 0x30 && C <= 0x7E) {
            FEscape = TEscape::None;
        } else if (C != 0x1B) {
            FEscape = TEscape::None;
            return false;
        }
        return true;
    case TEscape::Intermediate:
        if (C >= 0x20 && C <= 0x2F) return true;
        FEscape = TEscape::None;
        return C >= 0x30 && C <= 0x7E;
    case TEscape::Csi:
        if (C >= 0x20 && C <= 0x3F) {
            if (FEscapeParams.size() < maxEscapeParams)
                FEscapeParams.append(char(C));
            else
                FEscapeParams[0] = '!'; // too long for any sequence we act on: removed only
            return true;
        }
        if (C >= 0x40 && C <= 0x7E) {
            FEscape = TEscape::None;
            if (C == u'm') applySgr();
            return true;
        }
        // DEL inside a CSI is skipped. ESC abandons the sequence and starts a new one. Any other
        // unit, a line break for example, ends the sequence and is kept as text.
        if (C == 0x7F) return true;
        FEscape = TEscape::None;
        return C == 0x1B ? (FEscape = TEscape::Esc, true) : false;
    case TEscape::String:
        // Operating system commands and the like end with BEL or ST. One that never ends must not
        // swallow the rest of the output, so a line break ends it too.
        if (C == 0x07 || C == 0x9C) {
            FEscape = TEscape::None;
        } else if (C == 0x1B) {
            FEscape = TEscape::StringEsc;
        } else if (C == u'\n' || C == u'\r') {
            FEscape = TEscape::None;
            return false;
        }
        return true;
    case TEscape::StringEsc:
        if (C == u'\\') {
            FEscape = TEscape::None;
            return true;
        }
        // An ESC inside a string that is not followed by '\\' starts a new escape, so the unit is
        // processed again in the Esc state.
        FEscape = TEscape::Esc;
        return escape(C);
    }
    return false;
}

// Select Graphic Rendition: ESC [ params m, params separated by ';', sub-parameters by ':'.
void TOutputBuffer::applySgr() {
    for (char c : FEscapeParams)
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return; // private or foreign: removed only
    std::vector<std::vector<int>> params;
    // Each ';' starts a new parameter and each ':' a new sub-parameter within it, with empty
    // fields reading as 0. So "1;;4" gives 1, 0 and 4, and "38:5:200" gives one parameter with
    // values 38, 5 and 200.
    params.emplace_back(1, 0);
    for (char c : FEscapeParams) {
        if (c == ';')
            params.emplace_back(1, 0);
        else if (c == ':')
            params.back().push_back(0);
        else
            params.back().back() = std::min(params.back().back() * 10 + (c - '0'), 100000);
    }
    // Reads an extended colour at At and reports in Used how many values it consumed. 5;n stores
    // palette entry n as n+1, and an n above 255 gives 0, which is also what 39 and 49 set.
    // 2;r;g;b gives ColorSet with each part capped at 255. Any other form gives 0 with Used at 0.
    auto colour = [](const std::vector<int>& Values, size_t At, size_t& Used) -> quint32 {
        // 5;n: palette entry; 2;r;g;b: a colour of its own.
        Used = 0;
        if (At < Values.size() && Values[At] == 5 && At + 1 < Values.size()) {
            Used = 2;
            return Values[At + 1] <= 255 ? quint32(Values[At + 1] + 1) : 0;
        }
        if (At < Values.size() && Values[At] == 2 && At + 3 < Values.size()) {
            Used = 4;
            const quint32 r = quint32(std::min(Values[At + 1], 255)),
                          g = quint32(std::min(Values[At + 2], 255)),
                          b = quint32(std::min(Values[At + 3], 255));
            return TOutputStyle::ColorSet | r << 16 | g << 8 | b;
        }
        return 0;
    };
    TOutputStyle style = FStyle;
    for (size_t i = 0; i < params.size(); ++i) {
        const std::vector<int>& p = params[i];
        const int v = p[0];
        if ((v == 38 || v == 48) && p.size() > 1) { // sub-parameter form 38:5:n, 38:2:[id:]r:g:b
            std::vector<int> values(p.begin() + 1, p.end());
            // In the colon form, 38:2 may carry a colour-space id before r:g:b. With five or more
            // values that id is removed, so 38:2:0:255:0:0 and 38:2:255:0:0 both give the same
            // red.
            if (values.size() >= 5 && values[0] == 2) values.erase(values.begin() + 1);
            size_t used = 0;
            (v == 38 ? style.Foreground : style.Background) = colour(values, 0, used);
            continue;
        }
        // Semicolon form: colour takes what it needs from the parameters that follow, and i skips
        // those, so 38;5;196;1 sets the foreground and then bold.
        if (v == 38 || v == 48) { // 38;5;n, 38;2;r;g;b
            std::vector<int> values;
            for (size_t k = i + 1; k < params.size(); ++k)
                values.push_back(params[k][0]);
            size_t used = 0;
            (v == 38 ? style.Foreground : style.Background) = colour(values, 0, used);
            i += used;
            continue;
        }
        // 30..37 and 40..47 map to palette entries 1..8, and the bright codes 90..97 and 100..107
        // to entries 9..16. Codes not listed here leave the style unchanged.
        if (v == 0)
            style = TOutputStyle();
        else if (v == 1)
            style.Flags |= TOutputStyle::Bold;
        else if (v == 2)
            style.Flags |= TOutputStyle::Faint;
        else if (v == 3)
            style.Flags |= TOutputStyle::Italic;
        else if (v == 4 || v == 21)
            style.Flags = p.size() > 1 && p[1] == 0 ? style.Flags & ~TOutputStyle::Underline
                                                    : style.Flags | TOutputStyle::Underline;
        else if (v == 7)
            style.Flags |= TOutputStyle::Inverse;
        else if (v == 22)
            style.Flags &= ~(TOutputStyle::Bold | TOutputStyle::Faint);
        else if (v == 23)
            style.Flags &= ~TOutputStyle::Italic;
        else if (v == 24)
            style.Flags &= ~TOutputStyle::Underline;
        else if (v == 27)
            style.Flags &= ~TOutputStyle::Inverse;
        else if (v >= 30 && v <= 37)
            style.Foreground = quint32(v - 30 + 1);
        else if (v == 39)
            style.Foreground = 0;
        else if (v >= 40 && v <= 47)
            style.Background = quint32(v - 40 + 1);
        else if (v == 49)
            style.Background = 0;
        else if (v >= 90 && v <= 97)
            style.Foreground = quint32(v - 90 + 8 + 1);
        else if (v >= 100 && v <= 107)
            style.Background = quint32(v - 100 + 8 + 1);
    }
    setStyle(style);
}

void TOutputBuffer::setStyle(const TOutputStyle& Style) {
    FStyle = Style;
    const quint64 packed = Style.Packed();
    if (FRuns.empty()) {
        if (!Style.IsPlain()) FRuns.push_back({FEndByte, packed});
        return;
    }
    if (FRuns.back().Style == packed) return;
    // A style set at the same byte as the last run replaces that run rather than leaving an empty
    // one. If that uncovers an equal run, or plain text at the start, nothing is added. For
    // example, ESC[31m ESC[0m with no text between leaves the runs as they were.
    if (FRuns.back().Byte == FEndByte) {
        FRuns.pop_back();
        if ((FRuns.empty() && Style.IsPlain()) || (!FRuns.empty() && FRuns.back().Style == packed)) return;
    }
    FRuns.push_back({FEndByte, packed});
}

void TOutputBuffer::trim() {
    const size_t count = FLines.size();
    size_t drop = 0;
    // Counts the lines to drop from the front: while more than FMaxLines remain, or while the
    // bytes from that line to the end exceed FMaxBytes. The byte test stops at the last line, so
    // the current line is never dropped whole.
    while (qint64(count - drop) > FMaxLines ||
           (count - drop > 1 && qint64(FEndByte - FLines[drop].Byte) > FMaxBytes))
        ++drop;
    quint64 cutByte = FLines[drop].Byte, cutPos = FLines[drop].Pos;
    if (qint64(FEndByte - cutByte) > FMaxBytes) {
        // The last line alone is longer than the limit: its head goes, at a character boundary.
        quint64 b = FEndByte - quint64(FMaxBytes);
        while (b < FEndByte && isContinuation(*bytePtr(b)))
            ++b;
        for (quint64 k = cutByte; k < b; ++k)
            cutPos += quint64(unitsOfLead(*bytePtr(k)));
        cutByte = b;
    }
    if (drop == 0 && cutByte == FLines.front().Byte) return;
    // OnDropping is called with the old and the new first text position before anything is freed.
    if (OnDropping) OnDropping(FirstTextPos(), qint64(cutPos));
    dropTo(drop, cutByte, cutPos);
    FDropped = true;
}

void TOutputBuffer::dropTo(size_t Lines, quint64 CutByte, quint64 CutPos) {
    FLines.erase(FLines.begin(), FLines.begin() + qsizetype(Lines));
    FLines.front() = {CutByte, CutPos};
    // Whole chunks before the first kept byte go; one is kept for reuse.
    const quint64 keepFrom = CutByte / chunkSize;
    while (!FChunks.empty() && FFirstChunk < keepFrom) {
        // A chunk is kept as the spare only when its use_count is 1, that is when no snapshot
        // piece holds it. A chunk that is still held stays alive with its holders.
        if (!FSpareChunk && FChunks.front().use_count() == 1) FSpareChunk = std::move(FChunks.front());
        FChunks.pop_front();
        ++FFirstChunk;
    }
    if (FChunks.empty()) FOut = FOutEnd = nullptr;
    // The run in effect at the first kept byte stays.
    while (FRuns.size() >= 2 && FRuns[1].Byte <= CutByte)
        FRuns.pop_front();
}

qint64 TOutputBuffer::MemoryUsage() const {
    // A deque stores its elements in blocks of 512 bytes, with a map of block pointers.
    auto dequeBytes = [](size_t Count, size_t Size) {
        // Each deque is counted as at least one 512-byte block plus one map pointer per block.
        // With 16-byte entries, for example, 1000 entries take 32 blocks.
        const size_t perBlock = std::max<size_t>(1, 512 / Size);
        const size_t blocks = Count / perBlock + 1;
        return qint64(blocks * (512 + sizeof(void*)));
    };
    return qint64((FChunks.size() + (FSpareChunk ? 1 : 0)) * chunkSize) +
           dequeBytes(FLines.size(), sizeof(TLine)) + dequeBytes(FRuns.size(), sizeof(TRun)) +
           dequeBytes(FChunks.size(), sizeof(void*)) + qint64(sizeof(*this));
}

const char* TOutputBuffer::bytePtr(quint64 Byte) const {
    return FChunks[size_t(Byte / chunkSize - FFirstChunk)].get() + Byte % chunkSize;
}

quint64 TOutputBuffer::lineEndByte(size_t Index) const {
    return Index + 1 < FLines.size() ? FLines[Index + 1].Byte - 1 : FEndByte;
}

TOutputSnapshot TOutputBuffer::bytes(quint64 From, quint64 To) const {
    TOutputSnapshot snapshot;
    for (quint64 b = From; b < To;) {
        // Each piece stays inside one chunk. Were the chunk size 4096, the range 4000 to 4200
        // would give pieces of 96 and 104 bytes. Each piece holds its chunk by shared_ptr.
        const quint64 n = std::min(To - b, chunkSize - b % chunkSize);
        snapshot.FPieces.push_back(
            {FChunks[size_t(b / chunkSize - FFirstChunk)], qint64(b % chunkSize), qint64(n)});
        b += n;
    }
    snapshot.FBytes = qint64(To > From ? To - From : 0);
    return snapshot;
}

QString TOutputSnapshot::Text() const {
    // Straight from the chunks into the string: no copy of the bytes in between.
    QString out;
    // UTF-8 never gives more UTF-16 units than bytes, so this size is enough. truncate then cuts
    // the string back to what the decoder wrote, and one decoder spans all pieces so a character
    // split between chunks stays whole.
    out.resize(FPrefix.size() + FBytes + 1);
    std::copy(FPrefix.begin(), FPrefix.end(), out.data());
    QChar* end = out.data() + FPrefix.size();
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (const TPiece& piece : FPieces)
        end = decoder.appendToBuffer(end, QByteArrayView(piece.Chunk.get() + piece.From, piece.Length));
    out.truncate(end - out.constData());
    return out;
}

qint64 TOutputBuffer::ClampPos(qint64 Pos) const {
    return std::clamp(Pos, StartPos(), EndPos());
}

qint64 TOutputBuffer::LineOfPos(qint64 Pos) const {
    const qint64 marker = FDropped ? 1 : 0;
    if (Pos < FirstTextPos()) return 0;
    // upper_bound finds the first line that starts after Pos, and the line before it holds Pos.
    // With lines at 0, 6 and 10, Pos 6 gives index 1, plus one more for the marker line after a
    // drop.
    auto it = std::upper_bound(FLines.begin(), FLines.end(), quint64(Pos),
                               [](quint64 P, const TLine& Line) { return P < Line.Pos; });
    return qint64(it - FLines.begin()) - 1 + marker;
}

qint64 TOutputBuffer::LineStartPos(qint64 Line) const {
    if (IsMarkerLine(Line) || Line < 0) return StartPos();
    if (Line >= LineCount()) return qint64(FLines.back().Pos);
    return qint64(FLines[lineIndex(Line)].Pos);
}

int TOutputBuffer::LineLength(qint64 Line) const {
    if (IsMarkerLine(Line)) return MarkerLength();
    if (Line < 0 || Line >= LineCount()) return 0;
    const size_t i = lineIndex(Line);
    const quint64 end = i + 1 < FLines.size() ? FLines[i + 1].Pos - 1 : FEndPos;
    return int(std::min<quint64>(end - FLines[i].Pos, INT32_MAX));
}

QString TOutputBuffer::LineText(qint64 Line, int MaxUnits, std::vector<TOutputStyleSpan>* Spans) const {
    if (Spans) Spans->clear();
    if (IsMarkerLine(Line)) return DroppedMarker().left(MaxUnits);
    if (Line < 0 || Line >= LineCount()) return {};
    const size_t i = lineIndex(Line);
    const quint64 from = FLines[i].Byte;
    quint64 to = lineEndByte(i);
    // No unit takes more than three bytes, so this many bytes hold MaxUnits units and a cut character.
    if (quint64(MaxUnits) * 3 + 3 < to - from) to = from + quint64(MaxUnits) * 3 + 3;
    QString text = bytes(from, to).Text();
    if (text.size() > MaxUnits)
        text.truncate(MaxUnits > 0 && text[MaxUnits - 1].isHighSurrogate() ? MaxUnits - 1 : MaxUnits);
    if (!Spans || FRuns.empty()) return text;

    // Starts from the run in effect at the line's first byte, which is the last run beginning at
    // or before it.
    auto firstRun = std::upper_bound(FRuns.begin(), FRuns.end(), from,
                                     [](quint64 B, const TRun& Run) { return B < Run.Byte; });
    if (firstRun != FRuns.begin()) --firstRun;
    quint64 byte = from;
    int unit = 0;
    for (auto it = firstRun; it != FRuns.end() && it->Byte < to && unit < text.size(); ++it) {
        const quint64 runStart = std::max(it->Byte, from);
        const quint64 runEnd = std::next(it) != FRuns.end() ? std::min(std::next(it)->Byte, to) : to;
        for (; byte < runStart; ++byte)
            unit += unitsOfLead(*bytePtr(byte));
        const int start = unit;
        for (; byte < runEnd; ++byte)
            unit += unitsOfLead(*bytePtr(byte));
        const TOutputStyle style = TOutputStyle::Unpacked(it->Style);
        const int length = std::min(unit, int(text.size())) - start;
        if (!style.IsPlain() && length > 0) Spans->push_back({start, length, style});
    }
    return text;
}

TOutputSnapshot TOutputBuffer::Snapshot(qint64 From, qint64 To) const {
    From = ClampPos(From);
    To = ClampPos(To);
    if (From >= To) return {};
    QString prefix;
    const qint64 first = FirstTextPos();
    if (From < first) {
        const QString marker = DroppedMarker() + QLatin1Char('\n');
        prefix = marker.mid(From - StartPos(), std::min(To, first) - From);
        From = first;
    }
    // Positions to bytes: the line by the index, then along that line.
    auto byteOf = [this](qint64 Pos) {
        // byteOf finds the line that holds Pos, then steps forward one character at a time,
        // skipping continuation bytes, until the units are used up. A position in the middle of a
        // surrogate pair therefore lands after the pair.
        const size_t i = lineIndex(LineOfPos(Pos));
        quint64 b = FLines[i].Byte;
        const quint64 end = std::min(lineEndByte(i) + 1, FEndByte);
        for (qint64 units = Pos - qint64(FLines[i].Pos); units > 0 && b < end;) {
            units -= unitsOfLead(*bytePtr(b++));
            while (b < end && isContinuation(*bytePtr(b)))
                ++b;
        }
        return std::min(b, FEndByte);
    };
    // The range is checked again because moving From up to the first text may have emptied it.
    TOutputSnapshot snapshot = From < To ? bytes(byteOf(From), byteOf(To)) : TOutputSnapshot();
    snapshot.FPrefix = prefix;
    return snapshot;
}
