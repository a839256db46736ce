/*
 * Shows output in a read-only QScintilla control and feeds it text through direct Scintilla
 * messages. The constructor hides the three margins, wraps long lines and stops undo collection,
 * so appended output never builds an undo history. AppendText and clear lift the read-only flag
 * only around the one message that changes the text.
 */
#include "shell/OutputMemo.h"

#include <QContextMenuEvent>
#include <QMenu>

TOutputMemo::TOutputMemo(QWidget* Parent) : QsciScintilla(Parent) {
    setUtf8(true);
    setEolMode(EolUnix);
    setReadOnly(true);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setCaretLineVisible(false);
    setWrapMode(WrapWord);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TOutputMemo::AppendText(const QString& Text) {
    if (Text.isEmpty())
        return;
    const QByteArray bytes = Text.toUtf8();
    // Read-only stops the user, not the program.
    SendScintilla(SCI_SETREADONLY, 0UL);
    // SCI_APPENDTEXT counts bytes, so the UTF-8 length is passed: "ä" is one QChar but two bytes.
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETREADONLY, 1UL);
    // Going to the position at the text's length scrolls the view to the newest output.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
}

QString TOutputMemo::toPlainText() const { return text(); }

void TOutputMemo::clear() {
    SendScintilla(SCI_SETREADONLY, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETREADONLY, 1UL);
}

void TOutputMemo::contextMenuEvent(QContextMenuEvent* E) {
    // With no PopupMenu set, QScintilla's own context menu shows.
    if (PopupMenu) {
        PopupMenu->popup(E->globalPos());
        E->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(E);
}
