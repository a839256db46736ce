#pragma once
// The directory listing dialog: a folder's files become text through a format template, with an
// optional description per selected file and a live preview of the result.

#include <QDialog>
#include <QPalette>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TDirListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDirListDialog(QWidget* Owner = nullptr);
    ~TDirListDialog() override;

    // Shows a folder: its files, all selected. The preview is left as it is.
    void SetFolder(const QString& Value);
    QString Folder() const;
    // The text that OK inserts.
    QString ListText() const;
    // Shows the dialog modally; true when closed with OK.
    bool Execute();

    // The placeholder help shown as the tooltip of FormatLabel.
    static QString FormatHelp();

    // ---- controls ----
    QLabel* Label1 = nullptr;
    QLineEdit* DirEdit = nullptr;
    QPushButton* SelDirBtn = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* FilesListBox = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* DescMemo = nullptr;
    QLabel* FormatLabel = nullptr;
    QPlainTextEdit* FormatMemo = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* OffsetEdit = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* PreviewMemo = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // ---- handlers ----
    void FormActivate();
    void FormDeactivate();
    void SelDirBtnClick();
    void Change();
    void OffsetEditExit();
    // Whether the dialog's tooltip settings (no delay, long display, green) are in force.
    bool TooltipSettingsActive() const { return FTipsActive; }

protected:
    bool event(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void hideEvent(QHideEvent* E) override;

private:
    bool FTipsActive = false;
    QPalette FSavedTipPalette;
};
