/*
 * Gives TTextDocument the parts of its interface that follow from a few primitives a concrete
 * document supplies: ByteLength, LinesCount, LineStart, LineEnd, RangePointer, CountCodeUnits and
 * PositionFromOffset. Positions count UTF-8 bytes, offsets count UTF-16 code units, and reads turn
 * byte ranges into QString through StringFromUtf8. Every load, of bytes, of a QString or of
 * nothing, ends in the LoadUtf8 that takes a length and a producer. The static helpers turn
 * QString text into CR LF form, either as UTF-16 or straight into UTF-8 in two passes.
 */
#include "document/TextDocument.h"

#include "common/Utf8Text.h"

#include <cstring>

// A line outside 0..LinesCount()-1 has length 0; otherwise the length is in UTF-16 code units from
// LineStart to LineEnd.
int TTextDocument::LineLength(int Line) const {
    if (Line < 0 || Line >= LinesCount()) return 0;
    return CountCodeUnits(LineStart(Line), LineEnd(Line));
}

// One pointer over the whole text, so RangePointer must return contiguous bytes for the full
// length.
QByteArrayView TTextDocument::Utf8View() const {
    const qint64 length = ByteLength();
    return QByteArrayView(RangePointer(0, length), length);
}

// The byte as 0..255, through unsigned char so bytes of 0x80 and above are not negative; -1
// outside the text.
int TTextDocument::ByteAt(qint64 Position) const {
    if (Position < 0 || Position >= ByteLength()) return -1;
    return int(static_cast<unsigned char>(*RangePointer(Position, 1)));
}

QByteArray TTextDocument::Utf8Text() const {
    QByteArray text;
    CopyUtf8(text);
    return text;
}

// Resizing the caller's buffer lets a buffer used again keep its capacity across copies.
void TTextDocument::CopyUtf8(QByteArray& Buffer) const {
    const qint64 length = ByteLength();
    Buffer.resize(qsizetype(length));
    CopyUtf8Range(0, length, Buffer.data());
}

// An empty or negative length copies nothing and does not ask RangePointer for a range.
void TTextDocument::CopyUtf8Range(qint64 Position, qint64 Length, char* Target) const {
    if (Length > 0) std::memcpy(Target, RangePointer(Position, Length), size_t(Length));
}

QString TTextDocument::Text() const {
    return StringFromUtf8(Utf8View());
}

QString TTextDocument::Lines(int Line) const {
    if (Line < 0 || Line >= LinesCount()) return QString();
    return BytesText(LineStart(Line), LineEnd(Line));
}

// Start and Length are UTF-16 offsets; both ends are turned into byte positions before the bytes
// are read.
QString TTextDocument::TextRange(int Start, int Length) const {
    if (Length <= 0) return QString();
    return BytesText(PositionFromOffset(Start), PositionFromOffset(Start + Length));
}

QString TTextDocument::BytesText(qint64 Start, qint64 End) const {
    if (End <= Start) return QString();
    return StringFromUtf8(QByteArrayView(RangePointer(Start, End - Start), End - Start));
}

// The producer appends the whole array in one call; the length is passed first so the loader knows
// the size ahead.
void TTextDocument::LoadUtf8(const QByteArray& Utf8) {
    LoadUtf8(Utf8.size(), [&Utf8](const TUtf8Sink& Append) { Append(Utf8.constData(), Utf8.size()); });
}

void TTextDocument::LoadText(const QString& Text) {
    LoadUtf8(Utf8WithCrLf(Text));
}

void TTextDocument::Clear() {
    LoadUtf8(QByteArray());
}

// A CR, an LF, and a CR LF pair each become one CR LF: "a\r\r\nb" gives "a\r\n\r\nb", the lone CR
// and the pair each yielding one break. Text without either character is returned as it is.
QString TTextDocument::NormalizeLineBreaks(const QString& Text) {
    if (!Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r'))) return Text;
    QString out;
    // A sixteenth extra leaves room for added CRs when about one character in sixteen is a lone LF
    // or CR.
    out.reserve(Text.size() + Text.size() / 16);
    const int n = int(Text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < n && Text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
// Four code units from P on are ASCII without CR or LF (none of 0x80 or above, none below 0x0E).
inline bool plainAscii(const char16_t* P) {
    quint64 word;
    std::memcpy(&word, P, 8);
    constexpr quint64 high = 0xFF80FF80FF80FF80ULL;
    // Each 16-bit lane is tested at once: the first term rejects any lane with a bit at 0x80 or
    // above; for lanes below 0x80, subtracting 0x0E borrows into the lane's top bit only when the
    // lane is below 0x0E, and ~word keeps that bit only where it was not set already.
    return !(word & high) && !((word - 0x000E000E000E000EULL) & ~word & 0x8000800080008000ULL);
}

// Bytes a code unit takes in UTF-8 from Text[I] on, and how many units it uses up (a surrogate pair
// is one character of four bytes; a lone surrogate becomes "?", as QString::toUtf8 has it).
inline int utf8Bytes(QStringView Text, qsizetype I, int& Units) {
    const char16_t c = Text[I].unicode();
    Units = 1;
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (QChar::isHighSurrogate(c) && I + 1 < Text.size() && QChar::isLowSurrogate(Text[I + 1].unicode())) {
        Units = 2;
        return 4;
    }
    // Only a lone surrogate lands here with 1, the byte of the "?" it is written as; other units
    // from 0x800 on take 3.
    return QChar::isSurrogate(c) ? 1 : 3;
}
} // namespace

QByteArray TTextDocument::Utf8WithCrLf(QStringView Text) {
    const qsizetype n = Text.size();
    // The exact size first, so the text is written once into storage made once.
    qsizetype size = 0;
    // This pass and the writing pass below must step through the text the same way, or the size
    // reckoned here will not match the bytes written.
    for (qsizetype i = 0; i < n;) {
        if (i + 4 <= n && plainAscii(Text.utf16() + i)) {
            size += 4;
            i += 4;
            continue;
        }
        const char16_t c = Text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            size += 2;
            // A CR LF pair is used up together and gives 2 bytes, as does a lone CR or LF: "\r\n"
            // and "\n" each count 2.
            i += (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        int units;
        size += utf8Bytes(Text, i, units);
        i += units;
    }
    // Storage is left uninitialized because the second pass writes every one of the size bytes.
    QByteArray out(size, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < n;) {
        if (i + 4 <= n && plainAscii(Text.utf16() + i)) {
            quint64 units;
            std::memcpy(&units, Text.utf16() + i, 8);
            // Gathers the low byte of each 16-bit lane; the same shifts put them back in memory
            // order on either byte order, since the lane at the lowest address ends in the byte
            // stored at the lowest address.
            const quint32 bytes = quint32((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                          ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
            std::memcpy(o, &bytes, 4);
            o += 4;
            i += 4;
            continue;
        }
        const char16_t c = Text[i].unicode();
        if (c < 0x80) {
            if (c == u'\r' || c == u'\n') {
                *o++ = '\r';
                *o++ = '\n';
                i += (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ? 2 : 1;
            } else {
                *o++ = char(c);
                ++i;
            }
            continue;
        }
        int units;
        const int bytes = utf8Bytes(Text, i, units);
        // A surrogate pair is combined into one code point; a single unit is its own code point.
        const char32_t u = units == 2 ? QChar::surrogateToUcs4(c, Text[i + 1].unicode()) : c;
        // With c at 0x80 or above, a count of 1 comes only from a lone surrogate.
        if (bytes == 1) {
            *o++ = '?';
            i += units;
            continue;
        }
        // Lead byte, then six bits per continuation byte: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
        // 0x80|(0xE9&0x3F) = 0xA9.
        if (bytes == 2) {
            *o++ = char(0xC0 | (u >> 6));
        } else if (bytes == 3) {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (u >> 18));
            *o++ = char(0x80 | ((u >> 12) & 0x3F));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (u & 0x3F));
        i += units;
    }
    return out;
}
