#pragma once
// The text of a document, apart from any window. It is UTF-8 and is read where it is stored: search
// and the codec walk its bytes in place instead of copying them. Everything the user and the scripts
// count in characters counts offsets: UTF-16 code units of the whole text, in which each line break
// counts as its characters (CR LF, as the text holds them, counts 2). Byte positions and offsets
// convert through the document's line index, never by counting from the start of the text.
//
// Two kinds exist: the text of the window's editor control (TScintillaDocument) and a plain buffer
// (TPlainDocument) for work without a window.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>
#include <functional>

// One change of the text, reported once it is complete and before the next one begins.
struct TTextChange {
    bool Inserted = true; // false: deleted
    qint64 Position = 0;  // byte position where the text was inserted or deleted
    qint64 Length = 0;    // bytes inserted or deleted
    // The inserted bytes (in place) or the deleted ones; valid while the report runs.
    QByteArrayView Text;
    int LinesAdded = 0; // negative when lines went
};

class TTextDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // ---- bytes and lines ----
    virtual qint64 ByteLength() const = 0;
    virtual int LinesCount() const = 0; // at least 1
    // Byte positions of a line's first character and of its end before the line break (0-based lines).
    virtual qint64 LineStart(int Line) const = 0;
    virtual qint64 LineEnd(int Line) const = 0;
    virtual int LineFromPosition(qint64 Position) const = 0;

    // ---- offsets ----
    virtual int TextLength() const = 0;
    // Offset of a line's first character; the text length past the last line.
    virtual int LineOffset(int Line) const = 0;
    virtual int LineFromOffset(int Offset) const = 0;
    // UTF-16 code units of the bytes [Start, End).
    virtual int CountCodeUnits(qint64 Start, qint64 End) const = 0;
    // Offsets outside the text give its ends.
    virtual qint64 PositionFromOffset(int Offset) const = 0;
    virtual int OffsetFromPosition(qint64 Position) const = 0;
    int LineLength(int Line) const; // in offsets, without the line break

    // ---- the bytes where they are stored ----
    // Length bytes from Position on, valid until the text changes. Asking for one stretch after the
    // other stays cheap; none copies the text.
    virtual const char* RangePointer(qint64 Position, qint64 Length) const = 0;
    virtual QByteArrayView Utf8View() const; // the whole text, valid until the text changes
    int ByteAt(qint64 Position) const;       // -1 outside the text

    // ---- copies ----
    QByteArray Utf8Text() const;
    // The whole text into Buffer, whose memory is used when it has room enough.
    void CopyUtf8(QByteArray& Buffer) const;
    // Length bytes from Position on to Target; a kind may copy them without moving its text first.
    virtual void CopyUtf8Range(qint64 Position, qint64 Length, char* Target) const;
    QString Text() const;          // the whole text
    QString Lines(int Line) const; // 0-based, without its line break; empty outside the text
    QString TextRange(int Start, int Length) const;
    QString BytesText(qint64 Start, qint64 End) const;

    // ---- changing the text ----
    virtual bool ReadOnly() const = 0;
    // Replaces the bytes [Start, End) by Utf8 as one undo step and reports the change before it
    // returns; a caret or selection of a view stays where it was.
    virtual void ReplaceBytes(qint64 Start, qint64 End, QByteArrayView Utf8) = 0;

    // A new text: no undo step, no undo history, unmodified; reported by Loaded. Produce hands the
    // text in pieces (whole characters, never cut between CR and LF, line breaks as CR LF) to the
    // function it is given, so a large text never exists twice; Length, the whole text's length in
    // bytes, lets the storage grow once. False when memory ran out, and when Produce raises (the
    // exception goes on): the document is then empty.
    using TUtf8Sink = std::function<void(const char* Data, qsizetype Length)>;
    virtual bool LoadUtf8(qint64 Length, const std::function<void(const TUtf8Sink& Append)>& Produce) = 0;
    void LoadUtf8(const QByteArray& Utf8);
    // The same for text with line breaks of any style, which become CR LF.
    void LoadText(const QString& Text);
    // Empty text, no undo history, unmodified.
    void Clear();
    // Whether the text loaded next will be highlighted. A kind may store a large text that will not
    // be more cheaply (see TScintillaDocument); the others ignore it.
    virtual void ExpectHighlighting(bool Value) { Q_UNUSED(Value); }
    // Room for a text of Length bytes, made on another thread where a kind can, so the window answers
    // meanwhile; the next LoadUtf8 uses it. StorageReady waits up to WaitMs for it. Room that no load
    // used goes with DropStorage.
    virtual void PrepareStorage(qint64 Length) { Q_UNUSED(Length); }
    virtual bool StorageReady(int WaitMs) {
        Q_UNUSED(WaitMs);
        return true;
    }
    virtual void DropStorage() {}

    // ---- undo ----
    // Everything between the two calls is undone as one step; nested by a counter. A document without
    // undo history (the plain buffer) only counts.
    virtual void BeginUndoGroup() = 0;
    virtual void EndUndoGroup() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    // Undoes the last step (a whole undo group); nothing without history.
    virtual void Undo() = 0;
    virtual void ClearUndo() = 0;

    // ---- many changes in a row ----
    // Between the two calls the changes are not reported one by one (each report costs its listeners
    // work); the end reports them once with BulkChanged. Nested by a counter.
    virtual void BeginBulkChange() = 0;
    virtual void EndBulkChange() = 0;

    // ---- unsaved changes ----
    virtual bool Modified() const = 0;
    // False marks the current text as the saved one.
    virtual void SetModified(bool Value) = 0;

    // Line breaks of any style as CR LF.
    static QString NormalizeLineBreaks(const QString& Text);
    // The same as document text: UTF-8 with CR LF line breaks, without a copy in between (a lone
    // surrogate becomes "?", as QString::toUtf8 has it).
    static QByteArray Utf8WithCrLf(QStringView Text);

signals:
    void Changed(const TTextChange& Change);
    // After EndBulkChange when the text changed in between; nothing before FirstPosition changed.
    void BulkChanged(qint64 FirstPosition, int LinesAdded);
    // The whole text was replaced (LoadUtf8, LoadText, Clear).
    void Loaded();
    void ModifiedChanged(bool Modified);
};
