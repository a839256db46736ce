#include "document/PlainDocument.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {
// UTF-16 code units of valid UTF-8: one per character, two for those beyond the basic plane.
int codeUnits(const char* Data, qint64 Size) {
    int units = 0;
    for (qint64 i = 0; i < Size; ++i) {
        const auto b = static_cast<unsigned char>(Data[i]);
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units;
    }
    return units;
}
} // namespace

TPlainDocument::TPlainDocument(const QString& Text, QObject* Parent)
    : TTextDocument(Parent), FText(Utf8WithCrLf(Text)) {}

// ---- the line index ----

const TPlainDocument::TLineIndex& TPlainDocument::index() const {
    if (FIndexed) return FIndex;
    FIndex.Starts.assign(1, 0);
    FIndex.Offsets.assign(1, 0);
    const auto* data = reinterpret_cast<const unsigned char*>(FText.constData());
    const qint64 size = FText.size();
    int offset = 0;
    for (qint64 i = 0; i < size;) {
        // Eight bytes at a time while they are ASCII without CR or LF (no byte of 0x80 or above, none
        // below 0x0E): eight code units.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            constexpr quint64 high = 0x8080808080808080ULL;
            if (!(word & high) && !((word - 0x0E0E0E0E0E0E0E0EULL) & ~word & high)) {
                offset += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = data[i++];
        if ((b & 0xC0) != 0x80) ++offset;
        if (b >= 0xF0) ++offset;
        if (b == '\n' || (b == '\r' && (i >= size || data[i] != '\n'))) {
            FIndex.Starts.push_back(i);
            FIndex.Offsets.push_back(offset);
        }
    }
    FIndex.Length = offset;
    FIndexed = true;
    return FIndex;
}

qint64 TPlainDocument::lineEnd(const TLineIndex& Index, int Line) const {
    if (Line + 1 >= int(Index.Starts.size())) return FText.size();
    const qint64 next = Index.Starts[std::size_t(Line) + 1];
    const bool crLf = next >= 2 && FText[next - 2] == '\r' && FText[next - 1] == '\n';
    return next - (crLf ? 2 : 1);
}

qint64 TPlainDocument::ByteLength() const {
    return FText.size();
}

int TPlainDocument::LinesCount() const {
    return int(index().Starts.size());
}

qint64 TPlainDocument::LineStart(int Line) const {
    if (Line <= 0) return 0;
    const TLineIndex& idx = index();
    if (Line >= int(idx.Starts.size())) return FText.size();
    return idx.Starts[std::size_t(Line)];
}

qint64 TPlainDocument::LineEnd(int Line) const {
    const TLineIndex& idx = index();
    if (Line >= int(idx.Starts.size())) return FText.size();
    return lineEnd(idx, qMax(0, Line));
}

int TPlainDocument::LineFromPosition(qint64 Position) const {
    const TLineIndex& idx = index();
    const auto it =
        std::upper_bound(idx.Starts.begin(), idx.Starts.end(), qBound(qint64(0), Position, ByteLength()));
    return int(it - idx.Starts.begin()) - 1;
}

int TPlainDocument::TextLength() const {
    return index().Length;
}

int TPlainDocument::LineOffset(int Line) const {
    if (Line <= 0) return 0;
    const TLineIndex& idx = index();
    if (Line >= int(idx.Offsets.size())) return idx.Length;
    return idx.Offsets[std::size_t(Line)];
}

int TPlainDocument::LineFromOffset(int Offset) const {
    const TLineIndex& idx = index();
    const auto it = std::upper_bound(idx.Offsets.begin(), idx.Offsets.end(), qMax(0, Offset));
    return int(it - idx.Offsets.begin()) - 1;
}

int TPlainDocument::CountCodeUnits(qint64 Start, qint64 End) const {
    Start = qBound(qint64(0), Start, ByteLength());
    End = qBound(Start, End, ByteLength());
    return codeUnits(FText.constData() + Start, End - Start);
}

qint64 TPlainDocument::PositionFromOffset(int Offset) const {
    if (Offset <= 0) return 0;
    const TLineIndex& idx = index();
    if (Offset >= idx.Length) return FText.size();
    const int line = LineFromOffset(Offset);
    qint64 position = idx.Starts[std::size_t(line)];
    // Character by character; an offset inside a character's two code units lands after it.
    for (int rest = Offset - idx.Offsets[std::size_t(line)]; rest > 0 && position < FText.size();) {
        const auto lead = static_cast<unsigned char>(FText[position]);
        rest -= lead >= 0xF0 ? 2 : 1;
        do
            ++position;
        while (position < FText.size() && (static_cast<unsigned char>(FText[position]) & 0xC0) == 0x80);
    }
    return position;
}

int TPlainDocument::OffsetFromPosition(qint64 Position) const {
    if (Position <= 0) return 0;
    Position = qMin(Position, ByteLength());
    const int line = LineFromPosition(Position);
    return index().Offsets[std::size_t(line)] + CountCodeUnits(LineStart(line), Position);
}

const char* TPlainDocument::RangePointer(qint64 Position, qint64) const {
    return FText.constData() + qBound(qint64(0), Position, ByteLength());
}

// ---- changing the text ----

namespace {
// The top bit of every byte of V that is zero.
inline quint64 zeroBytes(quint64 V) {
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((V & low7) + low7) | V | low7);
}

// How many bytes of V have their top bit set, where only top bits are set.
inline int topBits(quint64 V) {
    return int(((V >> 7) * 0x0101010101010101ULL) >> 56);
}
} // namespace

// Line breaks between the two positions: every CR LF (counted at its LF), lone CR and lone LF.
int TPlainDocument::breaks(qint64 Start, qint64 End) const {
    Start = qMax(qint64(0), Start);
    End = qMin(End, ByteLength());
    const char* data = FText.constData();
    const auto loneCr = [&](qint64 I) {
        return data[I] == '\r' && (I + 1 >= ByteLength() || data[I + 1] != '\n');
    };
    int count = 0;
    qint64 i = Start;
    // Eight bytes at a time; whether a CR is alone depends on the byte after it, the next word's first.
    for (; i + 8 < End; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        const quint64 lf = zeroBytes(word ^ 0x0A0A0A0A0A0A0A0AULL);
        const quint64 cr = zeroBytes(word ^ 0x0D0D0D0D0D0D0D0DULL);
        const quint64 lfAfter = (lf >> 8) | (data[i + 8] == '\n' ? 0x8000000000000000ULL : 0);
        count += topBits(lf) + topBits(cr & ~lfAfter);
    }
    for (; i < End; ++i)
        count += int(data[i] == '\n') + int(loneCr(i));
    return count;
}

void TPlainDocument::ReplaceBytes(qint64 Start, qint64 End, QByteArrayView Utf8) {
    if (FReadOnly) return;
    Start = qBound(qint64(0), Start, ByteLength());
    End = qBound(Start, End, ByteLength());
    // As the editor control reports a replacement: first the deletion, then the insertion. The lines
    // added are counted where the text changed (a byte more on each side, where a CR and an LF may
    // join or part), not over the whole text.
    const auto report = [this](bool Inserted, qint64 Position, QByteArrayView Text, int LinesAdded) {
        if (!FModified) {
            FModified = true;
            emit ModifiedChanged(true);
        }
        if (FBulkCount > 0) {
            FBulkFirst = FBulkFirst < 0 ? Position : qMin(FBulkFirst, Position);
            return;
        }
        emit Changed(TTextChange{Inserted, Position, Text.size(), Text, LinesAdded});
    };
    if (End > Start) {
        const int before = breaks(Start - 1, End + 1);
        QByteArray deleted;
        if (Start == 0 && End == ByteLength())
            deleted = std::exchange(FText, QByteArray()); // the whole text: nothing to copy
        else {
            deleted = FText.mid(Start, End - Start);
            FText.remove(Start, End - Start);
        }
        FIndexed = false;
        report(false, Start, deleted, breaks(Start - 1, Start + 1) - before);
    }
    if (!Utf8.isEmpty()) {
        const int before = breaks(Start - 1, Start + 1);
        FText.insert(Start, Utf8);
        FIndexed = false;
        report(true, Start, QByteArrayView(FText.constData() + Start, Utf8.size()),
               breaks(Start - 1, Start + Utf8.size() + 1) - before);
    }
}

bool TPlainDocument::LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce) {
    bool loaded = true;
    std::exception_ptr failure;
    FText = QByteArray();
    try {
        FText.reserve(Length);
        Produce([this](const char* Data, qsizetype Size) { FText.append(Data, Size); });
    } catch (const std::bad_alloc&) {
        loaded = false;
    } catch (...) {
        loaded = false;
        failure = std::current_exception();
    }
    // Never leave part of a text behind: it could be saved over the whole.
    if (!loaded) FText = QByteArray();
    FIndexed = false;
    SetModified(false);
    emit Loaded();
    if (failure) std::rethrow_exception(failure);
    return loaded;
}

void TPlainDocument::EndUndoGroup() {
    FUndoGroups = qMax(0, FUndoGroups - 1);
}

void TPlainDocument::BeginBulkChange() {
    if (FBulkCount++ > 0) return;
    FBulkLines = LinesCount();
    FBulkFirst = -1;
}

void TPlainDocument::EndBulkChange() {
    if (FBulkCount == 0 || --FBulkCount > 0) return;
    if (FBulkFirst < 0) return;
    emit BulkChanged(FBulkFirst, LinesCount() - FBulkLines);
}

void TPlainDocument::SetModified(bool Value) {
    if (Value == FModified) return;
    FModified = Value;
    emit ModifiedChanged(Value);
}

// ---- the plain view ----

TPlainView::TPlainView(TTextDocument& Document) : FDocument(Document) {
    // Positions follow the edits before them; what an edit removes collapses to where it was.
    FChanged = QObject::connect(&Document, &TTextDocument::Changed, [this](const TTextChange& Change) {
        const auto move = [&Change](qint64& Position) {
            if (Change.Inserted) {
                if (Position > Change.Position) Position += Change.Length;
            } else if (Position > Change.Position) {
                Position = qMax(Change.Position, Position - Change.Length);
            }
        };
        move(FAnchor);
        move(FCaret);
    });
    FLoaded = QObject::connect(&Document, &TTextDocument::Loaded, [this] {
        FAnchor = FCaret = 0;
        FTopLine = 0;
    });
}

TPlainView::~TPlainView() {
    QObject::disconnect(FChanged);
    QObject::disconnect(FLoaded);
}

qint64 TPlainView::clamp(qint64 Position) const {
    Position = qBound(qint64(0), Position, FDocument.ByteLength());
    // Never between CR and LF.
    if (FDocument.ByteAt(Position - 1) == '\r' && FDocument.ByteAt(Position) == '\n') --Position;
    return Position;
}

void TPlainView::SelectPositions(qint64 Start, qint64 End) {
    FAnchor = clamp(Start);
    FCaret = clamp(End);
}

void TPlainView::SetCaretPosition(qint64 Position) {
    FAnchor = FCaret = clamp(Position);
}
