#pragma once
// The print preview ("Druckvorschau..."): the pages as they will be printed, with paging, zoom by
// menu or by clicking the page, and a print command.

#include <QCursor>
#include <QDialog>

class QAction;
class QGraphicsView;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TSynEditPrint;

enum TSynPreviewScale { pscWholePage = 0, pscPageWidth = 1, pscUserScaled = 2 };

class TPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Printer: the paper and resolution the pages are laid out for (null: the preview's own).
    explicit TPrintPreviewDialog(QPrinter* Printer = nullptr, QWidget* Parent = nullptr);
    ~TPrintPreviewDialog() override;

    // Links the preview control to the job it shows.
    void SetPrint(TSynEditPrint* Print);

    // ---- controls ----
    QToolBar* ToolBar;
    QToolButton* FirstToolBtn;
    QToolButton* PrevToolBtn;
    QToolButton* NextToolBtn;
    QToolButton* LastToolBtn;
    QToolButton* ZoomToolBtn;
    QToolButton* PrintToolBtn;
    QToolButton* CloseToolBtn;
    QStatusBar* StatusBar;
    QPrintPreviewWidget* SynEditPrintPreview;
    QAction* FirstCmd;
    QAction* PrevCmd;
    QAction* NextCmd;
    QAction* LastCmd;
    QAction* ZoomCmd;
    QAction* PrintCmd;
    QAction* CloseCmd;
    QMenu* PopupMenu;

    QString StatusText(int Panel) const;

    // ---- the preview control's state ----
    TSynPreviewScale ScaleMode() const { return FScaleMode; }
    void SetScaleMode(TSynPreviewScale Mode);
    int ScalePercent() const;
    void SetScalePercent(int Percent); // switches to user-scaled
    int PageNumber() const;
    int PageCount() const;
    // The cursor shown over the page: 1 "PLUS", 2 "MINUS".
    int PreviewCursor() const { return FPreviewCursor; }

    // ---- handlers ----
    void FormShow();
    void FormKeyDown(int Key);
    void FormKeyUp(int Key);
    void FirstCmdExecute();
    void PrevCmdExecute();
    void NextCmdExecute();
    void LastCmdExecute();
    void ZoomCmdExecute();
    void PrintCmdExecute();
    void CloseCmdExecute();
    void FitMenuClick(QAction* Sender);
    void ApplicationEventsHint(const QString& Hint);
    void SynEditPrintPreviewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers);
    void SynEditPrintPreviewPreviewPage();

    // The hint texts "short|long" of an action, as the status bar and tool tips use them.
    static QString ShortHint(const QString& Hint);
    static QString LongHint(const QString& Hint);

signals:
    // PrintCmd: the main window's print command runs while the preview stays open.
    void OnPrint(TPrintPreviewDialog* Sender);

protected:
    void showEvent(QShowEvent* E) override;
    bool event(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void setPage(int Page);
    void setCursorIndex(int Index);

    TSynEditPrint* FPrint = nullptr;
    QGraphicsView* FView = nullptr;
    QList<QLabel*> FPanels;
    TSynPreviewScale FScaleMode = pscWholePage;
    QCursor FCursors[3];
    int FPreviewCursor = 1;
};
