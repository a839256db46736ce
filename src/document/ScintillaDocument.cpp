#include "document/ScintillaDocument.h"

#include "document/ScintillaMessages.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <iterator>
#include <utility>

using namespace Scintilla;

namespace {
constexpr quint64 utf16 = SC_LINECHARACTERINDEX_UTF16;
// Everything but the notifications after a text change (and the flags that come with them, any of
// which would let those notifications through).
constexpr qint64 textAfterEvents = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER |
                                   SC_PERFORMED_UNDO | SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO |
                                   SC_LASTSTEPINUNDOREDO | SC_STARTACTION | SC_MULTILINEUNDOREDO;
constexpr qint64 editorEventMask = SC_MODEVENTMASKALL & ~textAfterEvents;
// Counting this far from a line's start is cheap; further in, the anchor is worth keeping.
constexpr qint64 nearBytes = 4096;
// Room for some typing beyond a loaded text: a buffer without a gap would be copied whole at once.
constexpr qint64 spareBytes = 65536;
// A line longer than this keeps a text's style bytes (see LoadUtf8).
constexpr qint64 styledLineBytes = 65536;

// The longest line in a text that comes in pieces, counted in bytes up to its LF.
class TLineLengths {
public:
    void Add(QByteArrayView Piece) {
        if (Piece.isEmpty()) return;
        const char* p = Piece.data();
        const char* end = p + Piece.size();
        while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) {
            FLongest = std::max(FLongest, FOpen + (lf - p));
            FOpen = 0;
            p = lf + 1;
        }
        FOpen += end - p;
    }
    qint64 Longest() const { return std::max(FLongest, FOpen); }

private:
    qint64 FLongest = 0;
    qint64 FOpen = 0; // bytes since the last LF
};

qint64 pointer(const void* P) {
    return reinterpret_cast<qint64>(P);
}
} // namespace

TScintillaDocument::TScintillaDocument(const TScintillaChannel& Channel, QObject* Parent)
    : TTextDocument(Parent), FChannel(Channel) {
    // Offsets are UTF-16 code units; Scintilla keeps a per-line index of them. It is kept up while a
    // text is loaded, piece by piece: building it at the end would hold the window for a pass over
    // the whole text, seconds for a file of a gigabyte.
    send(SCI_ALLOCATELINECHARACTERINDEX, utf16);
    send(SCI_SETMODEVENTMASK, editorEventMask);
}

TScintillaDocument::~TScintillaDocument() {
    DropStorage();
    if (FStyledDocument != 0) useStyles(true);
}

// Making a document touches nothing but the new document, so another thread can do it: the memory
// for a text of a gigabyte takes a second to be handed out.
void TScintillaDocument::PrepareStorage(qint64 Length) {
    DropStorage();
    if (FHighlightingExpected || Length < FStylelessFrom) return;
    FPrepared = std::async(std::launch::async, [this, Length]() -> qint64 {
        try {
            return send(SCI_CREATEDOCUMENT, quint64(Length + spareBytes), SC_DOCUMENTOPTION_STYLES_NONE);
        } catch (...) {
            return 0;
        }
    });
}

bool TScintillaDocument::StorageReady(int WaitMs) {
    return !FPrepared.valid() ||
           FPrepared.wait_for(std::chrono::milliseconds(WaitMs)) == std::future_status::ready;
}

void TScintillaDocument::DropStorage() {
    if (!FPrepared.valid()) return;
    if (const qint64 document = FPrepared.get()) send(SCI_RELEASEDOCUMENT, 0, document);
}

// A text kept without styles gets them where nothing is lost by loading it again: without undo
// history (and so unmodified: the control knows only its save point). The view keeps its caret itself.
void TScintillaDocument::ExpectHighlighting(bool Value) {
    FHighlightingExpected = Value;
    if (!Value || Styled() || CanUndo() || CanRedo()) return;
    LoadUtf8(Utf8Text());
}

// Shows a document with or without style bytes in the control; called with the text empty, so only
// the document's settings go over. The control's own document is kept (empty, without undo history)
// for its teardown and for the next text that needs styles.
void TScintillaDocument::useStyles(bool Value) {
    // A prepared document is taken also in place of one without styles: it has the room already.
    if (Value == Styled() && (Value || !FPrepared.valid())) return;
    send(SCI_EMPTYUNDOBUFFER);
    // The settings the control keeps with each document rather than with the view.
    static constexpr std::pair<unsigned, unsigned> numbers[] = {
        {SCI_GETCODEPAGE, SCI_SETCODEPAGE},
        {SCI_GETEOLMODE, SCI_SETEOLMODE},
        {SCI_GETLINEENDTYPESALLOWED, SCI_SETLINEENDTYPESALLOWED},
        {SCI_GETTABWIDTH, SCI_SETTABWIDTH},
        {SCI_GETINDENT, SCI_SETINDENT},
        {SCI_GETUSETABS, SCI_SETUSETABS},
        {SCI_GETTABINDENTS, SCI_SETTABINDENTS},
        {SCI_GETBACKSPACEUNINDENTS, SCI_SETBACKSPACEUNINDENTS},
        {SCI_GETREADONLY, SCI_SETREADONLY},
    };
    static constexpr std::pair<unsigned, unsigned> texts[] = {
        {SCI_GETWORDCHARS, SCI_SETWORDCHARS},
        {SCI_GETWHITESPACECHARS, SCI_SETWHITESPACECHARS},
        {SCI_GETPUNCTUATIONCHARS, SCI_SETPUNCTUATIONCHARS},
    };
    qint64 values[std::size(numbers)];
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        values[i] = send(numbers[i].first);
    QByteArray chars[std::size(texts)];
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        chars[i].resize(send(texts[i].first));
        send(texts[i].first, 0, pointer(chars[i].data()));
    }
    if (Value) {
        // Releases the style-less document, which nothing else holds.
        send(SCI_SETDOCPOINTER, 0, FStyledDocument);
        send(SCI_RELEASEDOCUMENT, 0, FStyledDocument);
        FStyledDocument = 0;
    } else {
        if (Styled()) {
            FStyledDocument = send(SCI_GETDOCPOINTER);
            send(SCI_ADDREFDOCUMENT, 0, FStyledDocument);
        }
        qint64 plain = FPrepared.valid() ? FPrepared.get() : 0;
        if (plain == 0) plain = send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
        send(SCI_SETDOCPOINTER, 0, plain);
        send(SCI_RELEASEDOCUMENT, 0, plain);
    }
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        send(numbers[i].second, quint64(values[i]));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        send(texts[i].second, 0, pointer(chars[i].constData()));
    send(SCI_ALLOCATELINECHARACTERINDEX, utf16);
    send(SCI_SETUNDOCOLLECTION, 0);
}

// ---- bytes, lines, offsets ----

qint64 TScintillaDocument::ByteLength() const {
    return send(SCI_GETLENGTH);
}

int TScintillaDocument::LinesCount() const {
    return int(send(SCI_GETLINECOUNT));
}

qint64 TScintillaDocument::LineStart(int Line) const {
    return send(SCI_POSITIONFROMLINE, quint64(Line));
}

qint64 TScintillaDocument::LineEnd(int Line) const {
    return send(SCI_GETLINEENDPOSITION, quint64(Line));
}

int TScintillaDocument::LineFromPosition(qint64 Position) const {
    return int(send(SCI_LINEFROMPOSITION, quint64(Position)));
}

int TScintillaDocument::lineOffset(int Line) const {
    return int(send(SCI_INDEXPOSITIONFROMLINE, quint64(Line), utf16));
}

int TScintillaDocument::TextLength() const {
    return OffsetFromPosition(ByteLength());
}

int TScintillaDocument::LineOffset(int Line) const {
    if (Line <= 0) return 0;
    if (Line >= LinesCount()) return TextLength();
    return lineOffset(Line);
}

int TScintillaDocument::LineFromOffset(int Offset) const {
    if (Offset <= 0) return 0;
    return int(send(SCI_LINEFROMINDEXPOSITION, quint64(Offset), utf16));
}

int TScintillaDocument::CountCodeUnits(qint64 Start, qint64 End) const {
    return int(send(SCI_COUNTCODEUNITS, quint64(Start), End));
}

qint64 TScintillaDocument::PositionFromOffset(int Offset) const {
    if (Offset <= 0) return 0;
    const int line = LineFromOffset(Offset);
    const qint64 lineStart = LineStart(line);
    const int rest = Offset - lineOffset(line);
    if (rest <= 0) return lineStart;
    qint64 from = lineStart;
    int units = rest;
    if (FAnchorPosition >= lineStart && qAbs(Offset - FAnchorOffset) < rest) {
        from = FAnchorPosition;
        units = Offset - FAnchorOffset;
        if (units == 0) return from;
    }
    const qint64 position = send(SCI_POSITIONRELATIVECODEUNITS, quint64(from), units);
    // Scintilla answers 0 when the offset lies past the end.
    if (position <= 0) return ByteLength();
    if (position - lineStart > nearBytes && FBulkCount == 0) {
        FAnchorPosition = position;
        FAnchorOffset = Offset;
    }
    return position;
}

int TScintillaDocument::OffsetFromPosition(qint64 Position) const {
    if (Position <= 0) return 0;
    Position = qMin(Position, ByteLength());
    const int line = LineFromPosition(Position);
    const qint64 lineStart = LineStart(line);
    if (Position - lineStart <= nearBytes) return lineOffset(line) + CountCodeUnits(lineStart, Position);
    int offset;
    if (FAnchorPosition >= lineStart && qAbs(Position - FAnchorPosition) < Position - lineStart)
        offset = FAnchorPosition <= Position ? FAnchorOffset + CountCodeUnits(FAnchorPosition, Position)
                                             : FAnchorOffset - CountCodeUnits(Position, FAnchorPosition);
    else
        offset = lineOffset(line) + CountCodeUnits(lineStart, Position);
    if (FBulkCount == 0) {
        FAnchorPosition = Position;
        FAnchorOffset = offset;
    }
    return offset;
}

const char* TScintillaDocument::RangePointer(qint64 Position, qint64 Length) const {
    return reinterpret_cast<const char*>(send(SCI_GETRANGEPOINTER, quint64(Position), Length));
}

QByteArrayView TScintillaDocument::Utf8View() const {
    const qint64 length = ByteLength();
    return QByteArrayView(reinterpret_cast<const char*>(send(SCI_GETCHARACTERPOINTER)), length);
}

void TScintillaDocument::CopyUtf8Range(qint64 Position, qint64 Length, char* Target) const {
    if (Length <= 0) return;
    // A range on one side of the gap is handed out where it lies.
    const qint64 gap = qBound(Position, send(SCI_GETGAPPOSITION), Position + Length);
    if (gap > Position) std::memcpy(Target, RangePointer(Position, gap - Position), size_t(gap - Position));
    if (Position + Length > gap)
        std::memcpy(Target + (gap - Position), RangePointer(gap, Position + Length - gap),
                    size_t(Position + Length - gap));
}

// ---- changing the text ----

bool TScintillaDocument::ReadOnly() const {
    return send(SCI_GETREADONLY) != 0;
}

void TScintillaDocument::ReplaceBytes(qint64 Start, qint64 End, QByteArrayView Utf8) {
    // Within a bulk change the control announces nothing (see BeginBulkChange): the change is noted here.
    if (FBulkCount > 0) FBulkFirst = FBulkFirst < 0 ? Start : qMin(FBulkFirst, Start);
    // REPLACETARGET groups its deletion and insertion into one undo step and takes a length, so NUL
    // characters survive.
    send(SCI_SETTARGETRANGE, quint64(Start), End);
    // An empty view may have no data at all; Scintilla wants a text in every case.
    send(SCI_REPLACETARGET, quint64(Utf8.size()), pointer(Utf8.isEmpty() ? "" : Utf8.data()));
    FlushChanges();
}

bool TScintillaDocument::LoadUtf8(qint64 Length,
                                  const std::function<void(const TUtf8Sink& Append)>& Produce) {
    // No change reports while the text is replaced: listeners answer each one with work that grows
    // with the text, which would make loading a large file in pieces quadratic. The new state is
    // reported once, by Loaded.
    BeginBulkChange();
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    // The caret to the start while the text is empty: moving it there afterwards would lay out the
    // first line before it is styled, which costs seconds when the line holds megabytes.
    send(SCI_GOTOPOS, 0);
    FBulkFirst = 0;
    bool loaded = true;
    std::exception_ptr failure;
    TLineLengths lines;
    // Decided at the first piece: a text that begins with a long line keeps its styles from the start.
    bool decided = false;
    const auto decide = [&](QByteArrayView First) {
        decided = true;
        TLineLengths first;
        first.Add(First);
        useStyles(FHighlightingExpected || Length < FStylelessFrom || first.Longest() > styledLineBytes);
        DropStorage();
        // Room for the text (and spareBytes) at once, unless a prepared document has it already.
        send(SCI_ALLOCATE, quint64(Length + spareBytes));
    };
    try {
        // APPENDTEXT takes a length, so NUL characters inside the text survive.
        Produce([&](const char* Data, qsizetype Size) {
            if (Size <= 0) return;
            if (!decided) decide(QByteArrayView(Data, Size));
            if (!Styled()) lines.Add(QByteArrayView(Data, Size));
            send(SCI_APPENDTEXT, quint64(Size), pointer(Data));
        });
        if (!decided) decide({});
        if (!Styled() && lines.Longest() > styledLineBytes) {
            // Without styles the control measures a long line anew in pieces at every key, seconds for
            // one of megabytes (see TSynEdit::stylePlain): the text moves to the control's own document.
            const QByteArray text = Utf8View().toByteArray();
            send(SCI_CLEARALL);
            useStyles(true);
            send(SCI_ALLOCATE, quint64(text.size() + spareBytes));
            send(SCI_APPENDTEXT, quint64(text.size()), pointer(text.constData()));
        }
    } catch (const std::bad_alloc&) {
        loaded = false;
    } catch (...) {
        loaded = false;
        failure = std::current_exception();
    }
    DropStorage(); // prepared for a text that never came
    if (!loaded || send(SCI_GETSTATUS) == SC_STATUS_BADALLOC) {
        // Never leave part of a text behind: it could be saved over the whole.
        send(SCI_SETSTATUS, SC_STATUS_OK);
        send(SCI_CLEARALL);
        loaded = false;
    }
    send(SCI_SETUNDOCOLLECTION, 1);
    EndBulkChange();
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETSAVEPOINT);
    emit Loaded();
    if (failure) std::rethrow_exception(failure);
    return loaded;
}

// ---- undo, modified ----

void TScintillaDocument::BeginUndoGroup() {
    send(SCI_BEGINUNDOACTION);
}
void TScintillaDocument::EndUndoGroup() {
    send(SCI_ENDUNDOACTION);
}
bool TScintillaDocument::CanUndo() const {
    return send(SCI_CANUNDO) != 0;
}
bool TScintillaDocument::CanRedo() const {
    return send(SCI_CANREDO) != 0;
}
void TScintillaDocument::Undo() {
    send(SCI_UNDO);
    FlushChanges();
}
void TScintillaDocument::ClearUndo() {
    send(SCI_EMPTYUNDOBUFFER);
}

bool TScintillaDocument::Modified() const {
    return send(SCI_GETMODIFY) != 0;
}

void TScintillaDocument::SetModified(bool Value) {
    // Scintilla knows only the saved state: a text is modified once it differs from it.
    if (!Value) send(SCI_SETSAVEPOINT);
}

void TScintillaDocument::ControlModifiedChanged(bool Value) {
    // The control tells of every save point, also of one that changes nothing.
    if (Value == FModified) return;
    FModified = Value;
    emit ModifiedChanged(Value);
}

// ---- change reports ----

// Within a bulk change the control announces nothing at all: each announcement costs a signal through
// QScintilla, a million of them in a replace-all run. The changes come through ReplaceBytes, which
// notes where they begin; the anchor of the offsets is dropped, as nothing keeps it up.
void TScintillaDocument::BeginBulkChange() {
    if (FBulkCount++ > 0) return;
    FlushChanges();
    FBulkEventMask = send(SCI_GETMODEVENTMASK);
    send(SCI_SETMODEVENTMASK, 0);
    FBulkLines = LinesCount();
    FBulkFirst = -1;
    FAnchorPosition = -1;
}

void TScintillaDocument::EndBulkChange() {
    if (FBulkCount == 0 || --FBulkCount > 0) return;
    send(SCI_SETMODEVENTMASK, quint64(FBulkEventMask));
    FAnchorPosition = -1;
    if (FBulkFirst < 0) return;
    emit BulkChanged(FBulkFirst, LinesCount() - FBulkLines);
}

void TScintillaDocument::ControlWillChange(int Type, qint64 Position, qint64 Length) {
    if (!(Type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
    // The previous change is complete now.
    FlushChanges();
    moveAnchor(Type & SC_MOD_BEFOREINSERT, Position, Length);
    if (FBulkCount > 0) {
        FBulkFirst = FBulkFirst < 0 ? Position : qMin(FBulkFirst, Position);
        return;
    }
    FPending.Active = true;
    FPending.Type = (Type & ~(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) |
                    ((Type & SC_MOD_BEFOREINSERT) ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT);
    FPending.Position = Position;
    FPending.Length = Length;
    FPending.LinesBefore = LinesCount();
    FPending.Deleted.clear();
    if (Type & SC_MOD_BEFOREDELETE) FPending.Deleted = QByteArray(RangePointer(Position, Length), Length);
    // Changes made through the control's messages outside the view's events are reported from the
    // event loop at the latest.
    if (!FFlushQueued) {
        FFlushQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FFlushQueued = false;
                FlushChanges();
            },
            Qt::QueuedConnection);
    }
}

// Text inserted after the anchor or where it stands leaves its offset as it is; what goes before it
// moves it. The inserted text is not there yet, so an insertion before it drops the anchor.
void TScintillaDocument::moveAnchor(bool Inserted, qint64 Position, qint64 Length) {
    if (FAnchorPosition < 0 || Position >= FAnchorPosition) return;
    if (Inserted) {
        FAnchorPosition = -1;
    } else {
        const qint64 end = qMin(Position + Length, FAnchorPosition);
        FAnchorOffset -= CountCodeUnits(Position, end);
        FAnchorPosition -= end - Position;
    }
}

void TScintillaDocument::FlushChanges() {
    if (!FPending.Active) return;
    // Taken out first: a listener may change the text again.
    TPendingChange pending = std::move(FPending);
    FPending = TPendingChange();
    TTextChange change;
    change.Inserted = pending.Type & SC_MOD_INSERTTEXT;
    change.Position = pending.Position;
    change.Length = pending.Length;
    change.LinesAdded = LinesCount() - pending.LinesBefore;
    // The inserted bytes lie just before the buffer's gap, so pointing at them moves nothing.
    change.Text = change.Inserted
                      ? QByteArrayView(RangePointer(change.Position, change.Length), change.Length)
                      : QByteArrayView(pending.Deleted);
    emit ControlChanged(int(change.Position), pending.Type, change.Text.data(), int(change.Length),
                        change.LinesAdded);
    emit Changed(change);
}
