// The editor's accessibility interface and its change reports. QScintilla's own converts every caret
// position and every change into a character count from the start of the text, which makes a caret
// or a keystroke near the end of a large file cost a full pass over the text. This one answers in the
// editor's offsets (UTF-16, line breaks CR LF), which its line index gives at once; the editor
// reports its document's changes and its caret moves here (see TSynEdit::documentChanged).

#include "ui/SynEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
using Sci = QsciScintillaBase;

// Answers in the editor's offsets: every position it reports or takes goes through Document()'s
// conversions between the control's byte positions and offsets, so no query counts characters from
// the start of the text.
class TSynEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TSynEditAccessible(TSynEdit* Editor) : QAccessibleWidget(Editor, QAccessible::EditableText) {}

    // Only a request for the text interface is answered with this object; every other interface
    // type falls back to QAccessibleWidget's.
    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    // At most one selection is reported, with index 0, as [SelStart, SelStart + SelLength). Any
    // other index, or an empty selection, yields 0 and 0.
    void selection(int Index, int* Start, int* End) const override {
        *Start = *End = 0;
        if (Index == 0 && editor()->SelLength() > 0) {
            *Start = editor()->SelStart();
            *End = *Start + editor()->SelLength();
        }
    }
    int selectionCount() const override { return editor()->SelLength() > 0 ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    // The selection collapses onto the caret's offset, so nothing stays selected.
    void removeSelection(int Index) override {
        if (Index == 0) editor()->SetSelStart(cursorPosition());
    }
    // SetSelection takes a start and a length, so End - Start is passed: Start 10 and End 14
    // select 4 offsets.
    void setSelection(int Index, int Start, int End) override {
        if (Index == 0) editor()->SetSelection(Start, End - Start);
    }
    // SCI_GETCURRENTPOS gives a byte position of the control. OffsetFromPosition turns it into the
    // offset that assistive tools work in.
    int cursorPosition() const override {
        return editor()->Document().OffsetFromPosition(editor()->SendScintilla(Sci::SCI_GETCURRENTPOS));
    }
    void setCursorPosition(int Position) override { editor()->SetSelStart(Position); }
    // The whole-widget texts, such as the name and the description, stay with QAccessibleWidget.
    QString text(QAccessible::Text Type) const override { return QAccessibleWidget::text(Type); }
    // TextRange takes a start and a length, hence End - Start.
    QString text(int Start, int End) const override {
        return editor()->Document().TextRange(Start, End - Start);
    }
    int characterCount() const override { return editor()->Document().TextLength(); }
    // The box runs from the character's own x to the x of the position after it, with a width of
    // at least 1 pixel even when that difference is zero or negative. Its height is the text
    // height of the offset's line. It is moved from viewport to screen coordinates.
    QRect characterRect(int Offset) const override {
        const long position = long(editor()->Document().PositionFromOffset(Offset));
        const long next = editor()->SendScintilla(Sci::SCI_POSITIONAFTER, position);
        const int x = int(editor()->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position));
        const int y = int(editor()->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position));
        const int right = int(editor()->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, next));
        const int height =
            int(editor()->SendScintilla(Sci::SCI_TEXTHEIGHT, editor()->Document().LineFromOffset(Offset)));
        QRect rect(x, y, qMax(1, right - x), height);
        rect.moveTo(editor()->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    // The point arrives in screen coordinates. SCI_POSITIONFROMPOINTCLOSE gives -1 when no text
    // lies close to it, and that is passed on as -1.
    int offsetAtPoint(const QPoint& Point) const override {
        const QPoint p = editor()->viewport()->mapFromGlobal(Point);
        const long position = editor()->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, p.x(), long(p.y()));
        return position < 0 ? -1 : editor()->Document().OffsetFromPosition(position);
    }
    // SCI_SCROLLRANGE takes the secondary position first and the primary second. Start is passed
    // as the primary, so it is the end kept in view when the whole range does not fit.
    void scrollToSubstring(int Start, int End) override {
        editor()->SendScintilla(Sci::SCI_SCROLLRANGE,
                                static_cast<unsigned long>(editor()->Document().PositionFromOffset(End)),
                                long(editor()->Document().PositionFromOffset(Start)));
    }
    // No text attributes are reported: the run given back is empty at Offset.
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return QString();
    }

private:
    TSynEdit* editor() const { return static_cast<TSynEdit*>(widget()); }
};

// The factory builds an interface only for widget objects of class TSynEdit. Returning nullptr
// leaves every other object to the other factories.
QAccessibleInterface* synEditAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TSynEdit") && Object && Object->isWidgetType())
        return new TSynEditAccessible(static_cast<TSynEdit*>(Object));
    return nullptr;
}
} // namespace

// A removal is reported before an insertion, so a replacement reads as a delete followed by an
// insert at the same Offset. An empty side sends no event.
void ReportAccessibleChange(TSynEdit* Editor, int Offset, const QString& Removed, const QString& Inserted) {
    if (!Removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(Editor, Offset, Removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!Inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(Editor, Offset, Inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void ReportAccessibleCaret(TSynEdit* Editor, int Offset) {
    QAccessibleTextCursorEvent event(Editor, Offset);
    QAccessible::updateAccessibility(&event);
}

// The static flag keeps the factory from being installed more than once when several editors call
// this.
void InstallSynEditAccessible() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(synEditAccessible);
        installed = true;
    }
}
