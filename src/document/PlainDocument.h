#pragma once
// A document held in a plain buffer, without a window: for the headless script runner and for work on
// files that no window shows. It keeps no undo history. The text is valid UTF-8, as every text that
// comes in through the codec or from a QString is; line breaks are CR LF, lone CR and lone LF, as in
// the editor control.

#include "document/TextDocument.h"
#include "document/TextView.h"

#include <vector>

class TPlainDocument : public TTextDocument {
    Q_OBJECT
public:
    // Text with line breaks of any style, which become CR LF.
    explicit TPlainDocument(const QString& Text = QString(), QObject* Parent = nullptr);

    qint64 ByteLength() const override;
    int LinesCount() const override;
    qint64 LineStart(int Line) const override;
    qint64 LineEnd(int Line) const override;
    int LineFromPosition(qint64 Position) const override;
    int TextLength() const override;
    int LineOffset(int Line) const override;
    int LineFromOffset(int Offset) const override;
    int CountCodeUnits(qint64 Start, qint64 End) const override;
    qint64 PositionFromOffset(int Offset) const override;
    int OffsetFromPosition(qint64 Position) const override;
    const char* RangePointer(qint64 Position, qint64 Length) const override;

    bool ReadOnly() const override { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    void ReplaceBytes(qint64 Start, qint64 End, QByteArrayView Utf8) override;
    using TTextDocument::LoadUtf8;
    bool LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce) override;

    void BeginUndoGroup() override { ++FUndoGroups; }
    void EndUndoGroup() override;
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    void Undo() override {}
    void ClearUndo() override {}
    void BeginBulkChange() override;
    void EndBulkChange() override;
    bool Modified() const override { return FModified; }
    void SetModified(bool Value) override;

private:
    // Each line's first byte and its offset; built when first asked for after a change.
    struct TLineIndex {
        std::vector<qint64> Starts;
        std::vector<int> Offsets;
        int Length = 0; // offsets of the whole text
    };
    const TLineIndex& index() const;
    qint64 lineEnd(const TLineIndex& Index, int Line) const;
    int breaks(qint64 Start, qint64 End) const;

    QByteArray FText;
    mutable TLineIndex FIndex;
    mutable bool FIndexed = false;
    bool FReadOnly = false;
    bool FModified = false;
    int FUndoGroups = 0;
    int FBulkCount = 0;
    qint64 FBulkFirst = -1;
    int FBulkLines = 0;
};

// A caret and a selection over a document without a window. The caret never stands between CR and LF,
// and edits of the document move caret and selection along.
class TPlainView : public TTextView {
public:
    explicit TPlainView(TTextDocument& Document);
    ~TPlainView() override;
    TPlainView(const TPlainView&) = delete;
    TPlainView& operator=(const TPlainView&) = delete;

    TTextDocument& Document() const override { return FDocument; }
    qint64 SelStartPosition() const override { return qMin(FAnchor, FCaret); }
    qint64 SelEndPosition() const override { return qMax(FAnchor, FCaret); }
    qint64 CaretPosition() const override { return FCaret; }
    void SelectPositions(qint64 Start, qint64 End) override;
    void SetCaretPosition(qint64 Position) override;
    int TopLine() const override { return FTopLine; }
    void SetTopLine(int Line) override { FTopLine = qMax(0, Line); }
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override { FUpdateCount = qMax(0, FUpdateCount - 1); }
    int UpdateCount() const override { return FUpdateCount; }

private:
    qint64 clamp(qint64 Position) const;

    TTextDocument& FDocument;
    qint64 FAnchor = 0;
    qint64 FCaret = 0;
    int FTopLine = 0;
    int FUpdateCount = 0;
    QMetaObject::Connection FChanged;
    QMetaObject::Connection FLoaded;
};
