#include "ui/OutputMemo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>

namespace {
// The panel's accessibility interface. The control's own one converts the caret position into a
// character count from the start of the text on every repaint, so with the caret at the end of a long
// output each repaint would pass over the whole text. This one gives the text when it is asked for.
class TOutputMemoAccessible : public QAccessibleWidget {
public:
    explicit TOutputMemoAccessible(TOutputMemo* Memo) : QAccessibleWidget(Memo, QAccessible::EditableText) {}

    QString text(QAccessible::Text Type) const override {
        if (Type == QAccessible::Value)
            return static_cast<TOutputMemo*>(widget())->toPlainText();
        return QAccessibleWidget::text(Type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
};

QAccessibleInterface* outputMemoAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TOutputMemo") && Object && Object->isWidgetType())
        return new TOutputMemoAccessible(static_cast<TOutputMemo*>(Object));
    return nullptr;
}
} // namespace

TOutputMemo::TOutputMemo(QWidget* Parent) : QsciScintilla(Parent) {
    static const bool accessibleInstalled = (QAccessible::installFactory(outputMemoAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setUtf8(true);
    setEolMode(EolUnix);
    setReadOnly(true);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setCaretLineVisible(false);
    // No wrapping: wrapped lines would have to be laid out up to the end on every append.
    setWrapMode(WrapNone);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    // No change notifications: nothing here listens to them, and the control's accessibility hook
    // answers each one by counting the characters from the start of the text, which would make
    // appending to a long output quadratic.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(25);
    connect(&FFlushTimer, &QTimer::timeout, this, &TOutputMemo::FlushPending);
}

void TOutputMemo::AppendText(const QString& Text) {
    if (Text.isEmpty())
        return;
    FPending += Text;
    if (!FFlushTimer.isActive())
        FFlushTimer.start();
}

void TOutputMemo::FlushPending() {
    FFlushTimer.stop();
    if (FPending.isEmpty())
        return;
    const QByteArray bytes = FPending.toUtf8();
    FPending.clear();
    // Read-only stops the user, not the program.
    SendScintilla(SCI_SETREADONLY, 0UL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETREADONLY, 1UL);
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
}

QString TOutputMemo::toPlainText() {
    FlushPending();
    return text();
}

int TOutputMemo::LineCount() {
    FlushPending();
    return lines();
}

void TOutputMemo::clear() {
    FFlushTimer.stop();
    FPending.clear();
    SendScintilla(SCI_SETREADONLY, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETREADONLY, 1UL);
}

void TOutputMemo::copy() {
    FlushPending();
    QsciScintilla::copy();
}

void TOutputMemo::selectAll(bool Select) {
    FlushPending();
    QsciScintilla::selectAll(Select);
}

void TOutputMemo::contextMenuEvent(QContextMenuEvent* E) {
    if (PopupMenu) {
        PopupMenu->popup(E->globalPos());
        E->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(E);
}
