#pragma once
// A document as one view shows it: its text with a caret, a selection and the line at the top. The
// window's editor view and the plain view of the headless script runner both are one, so commands
// that work on the caret and the selection (search, scripts, tools) run the same on either.

#include <QString>
#include <QStringView>

class TTextDocument;

class TTextView {
public:
    virtual ~TTextView() = default;

    virtual TTextDocument& Document() const = 0;

    // ---- by byte position ----
    virtual qint64 SelStartPosition() const = 0;
    virtual qint64 SelEndPosition() const = 0;
    virtual qint64 CaretPosition() const = 0;
    // Selects [Start, End) with the caret at End, scrolled into view.
    virtual void SelectPositions(qint64 Start, qint64 End) = 0;
    // Caret to Position, nothing selected, scrolled into view.
    virtual void SetCaretPosition(qint64 Position) = 0;

    // ---- by offset ----
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    void SetSelStart(int Offset);             // caret there, nothing selected
    void SetSelLength(int Length);            // select from the selection start
    void SetSelection(int Start, int Length); // caret at the end of the selection
    // Replaces the selection (or inserts at the caret) as one undo step; caret after the text. Line
    // breaks of any style become CR LF.
    void SetSelText(QStringView Text);
    void SetSelText(const QString& Text) { SetSelText(QStringView(Text)); }
    int CaretLine() const; // 0-based
    int CaretCol() const;  // 0-based, in offsets within the line

    virtual int TopLine() const = 0;
    virtual void SetTopLine(int Line) = 0;

    // Repaints are held while the counter is above zero (a view without a window only counts).
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual int UpdateCount() const = 0;
};
