#pragma once
// The page setup dialog ("Seiteneinstellungen..."): margins and options on the first page, header
// and footer on the second, each line of the six rich-text fields one item with its own font.

#include "printing/PageRenderer.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextCursor;
class QTextEdit;
class QToolBar;

// A colour field with a dotted edge.
class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* Parent = nullptr);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    QColor FColor = Qt::black;
};

class TPageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPageSetupDialog(QWidget* Parent = nullptr);
    ~TPageSetupDialog() override;

    void LoadSettings(const TSynEditPrint& Job);
    void StoreSettings(TSynEditPrint& Job);

    // ---- controls ----
    QTabWidget* PageControl;
    QWidget* MarginsTS;
    QWidget* HeaderFooterTS;
    QLabel* PageSetupImage;
    QComboBox* CBUnits;
    QLineEdit* EditLeft;
    QLineEdit* EditRight;
    QLineEdit* EditTop;
    QLineEdit* EditBottom;
    QLineEdit* EditGutter;
    QLineEdit* EditHeader;
    QLineEdit* EditFooter;
    QLineEdit* EditHFInternalMargin;
    QLineEdit* EditLeftHFTextIndent;
    QLineEdit* EditRightHFTextIndent;
    QCheckBox* CBMirrorMargins;
    QCheckBox* CBLineNumbers;
    QCheckBox* CBLineNumbersInMargin;
    QCheckBox* CBHighlight;
    QCheckBox* CBColors;
    QCheckBox* CBWrap;

    QToolBar* ToolBar1;
    QAction* PageNumCmd;
    QAction* PagesCmd;
    QAction* TimeCmd;
    QAction* DateCmd;
    QAction* TitleCmd;
    QAction* FontCmd;
    QAction* BoldCmd;
    QAction* ItalicCmd;
    QAction* UnderlineCmd;
    QTextEdit* REHeaderLeft;
    QTextEdit* REHeaderCenter;
    QTextEdit* REHeaderRight;
    QTextEdit* REFooterLeft;
    QTextEdit* REFooterCenter;
    QTextEdit* REFooterRight;
    QCheckBox* CBHeaderMirror;
    QCheckBox* CBHeaderLine;
    QCheckBox* CBHeaderBox;
    QCheckBox* CBHeaderShadow;
    QCheckBox* CBFooterMirror;
    QCheckBox* CBFooterLine;
    QCheckBox* CBFooterBox;
    QCheckBox* CBFooterShadow;
    TColorSwatch* PBHeaderLine;
    TColorSwatch* PBHeaderShadow;
    TColorSwatch* PBFooterLine;
    TColorSwatch* PBFooterShadow;
    QPushButton* HeaderLineColorBtn;
    QPushButton* HeaderShadowColorBtn;
    QPushButton* FooterLineColorBtn;
    QPushButton* FooterShadowColorBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // The font and colour dialogs ("FontDialog", "ColorDialog"): the value comes in preset and goes
    // out chosen; false when cancelled. Tests replace them.
    std::function<bool(QFont& Font)> FontDialog;
    std::function<bool(QColor& Color)> ColorDialog;

    // The rich-text field entered last and the line of its caret (from 0).
    QTextEdit* CurrentEdit() const { return FCurrentEdit; }
    int CurrentLine() const { return FCurrentLine; }

    // ---- handlers ----
    void FormShow();
    void CBUnitsChange();
    void PageControlChange();
    // A header or footer field got the focus: it becomes the one the actions work on.
    void MakeFieldCurrent(QTextEdit* Sender);
    // The caret of a field moved: the current field's caret line is noted.
    void FollowFieldCaret(QTextEdit* Sender);
    // Any other control got the focus: the actions are enabled only while a field has it.
    void CheckActionsOnFocus();
    void PageNumCmdExecute();
    void PagesCmdExecute();
    void TimeCmdExecute();
    void DateCmdExecute();
    void TitleCmdExecute();
    void FontCmdExecute();
    void BoldCmdExecute();
    void ItalicCmdExecute();
    void UnderlineCmdExecute();

protected:
    void showEvent(QShowEvent* E) override;

private:
    QList<QLineEdit*> marginEdits() const;
    QList<QTextEdit*> richEdits() const;
    void ShowMargins(const TSynEditPrintMargins& Margins);
    // Reads the fields in the dialog's order, storing each value right after reading it. Stops at the
    // first field that is not a number, shows "Invalid number!" and returns that field.
    QLineEdit* ReadMargins(TSynEditPrintMargins& Margins);
    void checkActions();
    void insertMacro(const QString& Macro);
    // Runs Change on the whole recorded caret line, then puts the caret back.
    void formatLine(const std::function<void(QTextCursor& Line)>& Change);
    void loadField(QTextEdit* Edit, const THeaderFooter& HF, TAlignment Alignment);
    void storeFields(THeaderFooter& HF, QTextEdit* Left, QTextEdit* Center, QTextEdit* Right);
    void chooseColor(TColorSwatch* Swatch);
    void clearField(QTextEdit* Edit, const QFont& Font);

    QTextEdit* FCurrentEdit = nullptr;
    int FCurrentLine = 0;
    int FSavedSelStart = 0;
    TSynEditPrintMargins FMargins;
    bool FUnitChanging = false;
    QStringList FShownTexts; // the numbers as ShowMargins wrote them
};
