#pragma once
// The screen ruler: a borderless window on top of all others, painted as a ruler with a tick every
// 5 pixels, a number every 50 and red marks at common screen widths or heights. The label shows the
// position under the mouse; pressing a mouse button anywhere on it and dragging moves the window.

#include <QDialog>
#include <QPoint>

class QAction;
class QLabel;
class QMenu;

class TLinealForm : public QDialog {
    Q_OBJECT
public:
    explicit TLinealForm(QWidget* Owner = nullptr);

    // Shows the ruler modally; true when closed with OK.
    bool Execute();
    // The last measured position as decimal text ("000" before the first measurement).
    QString ValueText() const;
    bool Horizontal() const { return FHorizontal; }

    // ---- controls ----
    QLabel* ValueLabel = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* s640Menu = nullptr;
    QAction* s800Menu = nullptr;
    QAction* s1024Menu = nullptr;
    QAction* s1280Menu = nullptr;
    QAction* s1400Menu = nullptr;
    QAction* Drehen1 = nullptr;
    QAction* Kopieren1 = nullptr;
    QAction* OkMenu = nullptr;
    QAction* CancelMenu = nullptr;

    // ---- handlers ----
    void Drehen();
    void FormMouseMove(QPoint Position);
    void Kopieren1Click();
    void SizeMenuClick(int Entry);

protected:
    void paintEvent(QPaintEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;

private:
    void placeLabel();

    bool FHorizontal = true;
    // Dragging the window: where the button went down, and whether the mouse moved far enough.
    bool FPressed = false;
    bool FDragging = false;
    QPoint FPressGlobal;
    QPoint FPressWindowPos;
};
