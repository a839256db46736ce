#pragma once
// The read-only text of the output panel. It is an editor control of its own rather than a text
// document widget: console programs may write hundreds of thousands of lines, and appending to the
// control's gap buffer stays cheap however long the text grows.

#include <Qsci/qsciscintilla.h>

class QMenu;

class TOutputMemo : public QsciScintilla {
    Q_OBJECT
public:
    explicit TOutputMemo(QWidget* Parent = nullptr);

    // Appends at the very end and moves the view there; line breaks are LF.
    void AppendText(const QString& Text);
    QString toPlainText() const;
    void clear();
    int LineCount() const { return lines(); }

    QMenu* PopupMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* E) override;
};
