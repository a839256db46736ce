#pragma once
// The read-only text of the output panel. It is an editor control of its own rather than a text
// document widget: console programs may write hundreds of thousands of lines, and appending to the
// control's gap buffer stays cheap however long the text grows.

#include <QTimer>
#include <Qsci/qsciscintilla.h>

class QMenu;

class TOutputMemo : public QsciScintilla {
    Q_OBJECT
public:
    explicit TOutputMemo(QWidget* Parent = nullptr);

    // Appends at the very end and moves the view there; line breaks are LF. Text arriving in quick
    // succession is shown together a moment later, so a program writing fast does not cost a repaint
    // per piece; everything that reads or selects the text shows the pending text first.
    void AppendText(const QString& Text);
    void FlushPending();
    QString toPlainText();
    void clear() override;
    void copy() override;
    void selectAll(bool Select = true) override;
    int LineCount();

    QMenu* PopupMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* E) override;

private:
    QString FPending;
    QTimer FFlushTimer;
};
