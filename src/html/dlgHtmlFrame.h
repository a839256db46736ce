#pragma once
// The HTML skeleton dialog: document kind, type and language options, title and collected meta
// elements give the skeleton of a new page.

#include "html/HtmlFrame.h"

#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// A titled group of radio buttons with an item index, as the dialogs use them.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    QRadioButton* Button(int Index) const;
signals:
    // Another item became the chosen one.
    void OnClick();

private:
    QButtonGroup* FButtons;
};

class THtmlFrameDialog : public QDialog {
    Q_OBJECT
public:
    explicit THtmlFrameDialog(QWidget* Owner = nullptr);

    // Shows the dialog modally; true when it was closed with "&OK".
    bool Execute();
    // The skeleton built from the controls as they are now.
    QString HtmlText() const;
    THtmlFrameOptions Options() const;
    // The lines of MetaMemo (a line break at the very end makes no empty last line).
    QStringList MetaLines() const;
    // Appends a line to MetaMemo.
    void AddMetaLine(const QString& Line);

    // ---- controls ----
    TRadioGroup* HtmlRadioGroup = nullptr;
    QComboBox* XhtmlComboBox = nullptr;
    TRadioGroup* DoctypeRadioGroup = nullptr;
    QCheckBox* NoDoctypeUrlChkBox = nullptr;
    QGroupBox* MetaGroupBox = nullptr;
    QCheckBox* CssChkBox = nullptr;
    QCheckBox* JsChkBox = nullptr;
    QComboBox* XmlVersionComboBox = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QPlainTextEdit* MetaMemo = nullptr;
    QPushButton* AddMetaBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // ---- handlers ----
    void HtmlRadioGroupClick();
    void AddMetaBtnClick();

private:
    THtmlKind kind() const;
};

// The Tools menu's "HTML-Gerüst...": on OK, Text receives the skeleton.
bool HtmlFrameTool(QWidget* Owner, QString& Text);
