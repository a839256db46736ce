/*
 * Turns the offset calls that scripts and commands use into the byte-position calls each kind of
 * view provides, converting every value through its document. The setters end in SetCaretPosition
 * or SelectPositions, so scrolling and caret placement stay with the view itself.
 */
#include "document/TextView.h"

#include "document/TextDocument.h"

int TTextView::SelStart() const {
    return Document().OffsetFromPosition(SelStartPosition());
}

int TTextView::SelLength() const {
    const qint64 start = SelStartPosition();
    const qint64 end = SelEndPosition();
    // An empty or reversed selection gives 0 rather than a negative length.
    if (end <= start) return 0;
    return Document().OffsetFromPosition(end) - Document().OffsetFromPosition(start);
}

QString TTextView::SelText() const {
    return Document().BytesText(SelStartPosition(), SelEndPosition());
}

void TTextView::SetSelStart(int Offset) {
    SetCaretPosition(Document().PositionFromOffset(Offset));
}

void TTextView::SetSelLength(int Length) {
    SetSelection(SelStart(), Length);
}

void TTextView::SetSelection(int Start, int Length) {
    const TTextDocument& document = Document();
    // A negative Length selects nothing, since both ends become Start; offsets past the text land
    // on its ends.
    SelectPositions(document.PositionFromOffset(Start), document.PositionFromOffset(Start + qMax(0, Length)));
}

void TTextView::SetSelText(QStringView Text) {
    const QByteArray bytes = TTextDocument::Utf8WithCrLf(Text);
    TTextDocument& document = Document();
    // The replacement and the caret move form one undo step. The caret advances by the UTF-8 byte
    // count, so a "€" moves it 3 bytes.
    document.BeginUndoGroup();
    const qint64 start = SelStartPosition();
    document.ReplaceBytes(start, SelEndPosition(), bytes);
    SetCaretPosition(start + bytes.size());
    document.EndUndoGroup();
}

int TTextView::CaretLine() const {
    return Document().LineFromPosition(CaretPosition());
}

int TTextView::CaretCol() const {
    const TTextDocument& document = Document();
    const qint64 caret = CaretPosition();
    return document.OffsetFromPosition(caret) - document.LineOffset(document.LineFromPosition(caret));
}
