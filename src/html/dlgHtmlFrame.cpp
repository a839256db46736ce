/*
 * Builds a modal dialog whose radio groups, combo boxes, check boxes, title field and meta memo
 * are read into a THtmlFrameOptions value, which BuildHtmlFrame turns into the page skeleton.
 * TRadioGroup wraps a QButtonGroup so that each radio button's id is its position in the item
 * list, and it signals OnClick only when a button becomes checked. Switching between HTML and
 * XHTML passes every meta line already in the memo through MetaLineForKind for the new kind. The
 * "..." button adds a line from TMetaTagDialog in the current kind. HtmlFrameTool runs the dialog
 * and hands back the text only when it is accepted.
 */
#include "html/dlgHtmlFrame.h"

#include "html/DialogParts.h"
#include "html/dlgMetaTag.h"
#include "ui/FontSizes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent), FButtons(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto* button = new QRadioButton(Items[i], this);
        // The id is the item's position, so checkedId and button(Index) both work in item indexes;
        // with {"HTML", "XHTML"}, XHTML has id 1.
        FButtons->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // In an exclusive group a change toggles two buttons, one losing and one gaining the check;
    // only the gaining one emits, so OnClick fires once per change.
    connect(FButtons, &QButtonGroup::idToggled, this, [this](int, bool Checked) {
        if (Checked) emit OnClick();
    });
}

int TRadioGroup::ItemIndex() const {
    // Gives -1 while no button is checked.
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int Index) {
    // An index with no button is ignored and the current choice stays.
    if (QAbstractButton* b = FButtons->button(Index)) b->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int Index) const {
    // Null for an index with no button.
    return qobject_cast<QRadioButton*>(FButtons->button(Index));
}

THtmlFrameDialog::THtmlFrameDialog(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("HtmlFrameDialog"));
    setWindowTitle(QStringLiteral("HTML-Gerüst..."));

    HtmlRadioGroup = new TRadioGroup(QStringLiteral("neues Dokument"),
                                     {QStringLiteral("HTML"), QStringLiteral("XHTML")}, this);
    HtmlRadioGroup->setObjectName(QStringLiteral("HtmlRadioGroup"));
    // This happens before HtmlRadioGroupClick is connected at the end of the constructor, so
    // choosing the start value rewrites no meta lines.
    HtmlRadioGroup->SetItemIndex(0);
    auto* xhtmlLabel = new QLabel(QStringLiteral("XHTML-Version:"), this);
    XhtmlComboBox = new QComboBox(this);
    XhtmlComboBox->setObjectName(QStringLiteral("XhtmlComboBox"));
    XhtmlComboBox->addItems({QStringLiteral("XHTML 1.0"), QStringLiteral("XHTML 1.1")});
    xhtmlLabel->setBuddy(XhtmlComboBox);

    DoctypeRadioGroup = new TRadioGroup(
        QStringLiteral("Doctype"),
        {QStringLiteral("Transitional"), QStringLiteral("Frameset"), QStringLiteral("Strict")}, this);
    DoctypeRadioGroup->setObjectName(QStringLiteral("DoctypeRadioGroup"));
    DoctypeRadioGroup->SetItemIndex(0);
    NoDoctypeUrlChkBox = NewCheckBox(this, "NoDoctypeUrlChkBox", QStringLiteral("Doctype ohne URL"));

    MetaGroupBox = new QGroupBox(QStringLiteral("Meta-Angaben zu Sprachen:"), this);
    MetaGroupBox->setObjectName(QStringLiteral("MetaGroupBox"));
    CssChkBox = NewCheckBox(MetaGroupBox, "CssChkBox", QStringLiteral("CSS"), true);
    JsChkBox = NewCheckBox(MetaGroupBox, "JsChkBox", QStringLiteral("JavaScript"), true);
    auto* metaBoxLayout = new QVBoxLayout(MetaGroupBox);
    metaBoxLayout->addWidget(CssChkBox);
    metaBoxLayout->addWidget(JsChkBox);
    metaBoxLayout->addStretch(1);

    auto* xmlLabel = new QLabel(QStringLiteral("XML-Version:"), this);
    XmlVersionComboBox = new QComboBox(this);
    XmlVersionComboBox->setObjectName(QStringLiteral("XmlVersionComboBox"));
    XmlVersionComboBox->addItems({QStringLiteral("XML 1.0"), QStringLiteral("XML 1.1")});
    xmlLabel->setBuddy(XmlVersionComboBox);

    auto* titleLabel = new QLabel(QStringLiteral("Seitentitel:"), this);
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    titleLabel->setBuddy(TitleEdit);

    auto* metaLabel = new QLabel(QStringLiteral("Meta-Angaben:"), this);
    MetaMemo = new QPlainTextEdit(this);
    MetaMemo->setObjectName(QStringLiteral("MetaMemo"));
    MetaMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    MetaMemo->setTabChangesFocus(true);
    // Sixty characters wide, six lines high, in the field's font.
    MetaMemo->setMinimumWidth(CharSize(MetaMemo, 60, 0).width());
    // The frame is added for both the top and the bottom edge, so six text lines fit inside the
    // border.
    MetaMemo->setFixedHeight(CharSize(MetaMemo, 0, 6).height() + 2 * MetaMemo->frameWidth());
    metaLabel->setBuddy(MetaMemo);
    AddMetaBtn = NewButton(this, "AddMetaBtn", QStringLiteral("..."));
    AddMetaBtn->setToolTip(QStringLiteral("Meta-Angabe..."));
    AddMetaBtn->setFixedWidth(AddMetaBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    OkBtn = NewButton(this, "OkBtn", QStringLiteral("&OK"), true);
    CancelBtn = NewButton(this, "CancelBtn", QStringLiteral("&Abbrechen"));

    // Options in three columns, then the version boxes under the groups they belong to.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(HtmlRadioGroup, 0, 0);
    grid->addWidget(DoctypeRadioGroup, 0, 1);
    grid->addWidget(MetaGroupBox, 0, 2);
    auto* xhtmlColumn = new QVBoxLayout;
    xhtmlColumn->addWidget(xhtmlLabel);
    xhtmlColumn->addWidget(XhtmlComboBox);
    grid->addLayout(xhtmlColumn, 1, 0);
    // Top alignment keeps the check box level with the version labels in the neighbouring columns.
    grid->addWidget(NoDoctypeUrlChkBox, 1, 1, Qt::AlignTop);
    auto* xmlColumn = new QVBoxLayout;
    xmlColumn->addWidget(xmlLabel);
    xmlColumn->addWidget(XmlVersionComboBox);
    grid->addLayout(xmlColumn, 1, 2);
    grid->addWidget(titleLabel, 2, 0, 1, 3);
    grid->addWidget(TitleEdit, 3, 0, 1, 3);
    grid->addWidget(metaLabel, 4, 0, 1, 3);
    auto* metaRow = new QHBoxLayout;
    metaRow->addWidget(MetaMemo, 1);
    metaRow->addWidget(AddMetaBtn, 0, Qt::AlignTop);
    grid->addLayout(metaRow, 5, 0, 1, 3);
    grid->addLayout(ButtonRow({OkBtn, CancelBtn}), 6, 0, 1, 3);
    // Row 2 holds the title label; its minimum height keeps a gap between the option groups and
    // the text fields.
    grid->setRowMinimumHeight(2, 16);
    // The dialog takes the layout's size hint and cannot be resized, in line with the fixed-size
    // window hint.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(HtmlRadioGroup->Button(0), HtmlRadioGroup->Button(1));
    // From the kind buttons, Tab goes straight to the XHTML version box that belongs to them.
    setTabOrder(HtmlRadioGroup->Button(1), XhtmlComboBox);

    // Each change of kind rewrites the memo's existing meta lines for the newly chosen kind.
    connect(HtmlRadioGroup, &TRadioGroup::OnClick, this, &THtmlFrameDialog::HtmlRadioGroupClick);
    connect(AddMetaBtn, &QPushButton::clicked, this, [this] { AddMetaBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool THtmlFrameDialog::Execute() {
    return exec() == QDialog::Accepted;
}

THtmlKind THtmlFrameDialog::kind() const {
    // Only index 1 means XHTML; any other value, including -1 with nothing checked, counts as
    // HTML.
    return HtmlRadioGroup->ItemIndex() == 1 ? THtmlKind::Xhtml : THtmlKind::Html;
}

QStringList THtmlFrameDialog::MetaLines() const {
    const QString text = MetaMemo->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    if (text.isEmpty()) return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty string is dropped: "a\nb\n" gives {"a", "b"}, "a\n\n" gives {"a",
    // ""}, and an empty line in the middle is kept.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

THtmlFrameOptions THtmlFrameDialog::Options() const {
    THtmlFrameOptions o;
    o.Kind = kind();
    // Only the second entry selects 1.1; any other index, -1 included, gives 1.0.
    o.XhtmlVersion = XhtmlComboBox->currentIndex() == 1 ? TXhtmlVersion::V11 : TXhtmlVersion::V10;
    switch (DoctypeRadioGroup->ItemIndex()) {
    case 1:
        o.Doctype = TDoctype::Frameset;
        break;
    case 2:
        o.Doctype = TDoctype::Strict;
        break;
    // Covers index 0 and also -1, so an unchecked group still yields Transitional.
    default:
        o.Doctype = TDoctype::Transitional;
        break;
    }
    o.NoDoctypeUrl = NoDoctypeUrlChkBox->isChecked();
    o.Css = CssChkBox->isChecked();
    o.JavaScript = JsChkBox->isChecked();
    o.XmlVersion = XmlVersionComboBox->currentIndex() == 1 ? TXmlVersion::V11 : TXmlVersion::V10;
    o.Title = TitleEdit->text();
    o.MetaLines = MetaLines();
    return o;
}

QString THtmlFrameDialog::HtmlText() const {
    // The controls are read afresh on each call, so the text reflects their state at that moment.
    return BuildHtmlFrame(Options());
}

void THtmlFrameDialog::AddMetaLine(const QString& Line) {
    QTextCursor cursor(MetaMemo->document());
    cursor.movePosition(QTextCursor::End);
    // The last block is empty when the memo is empty or ends in a line break; the line then goes
    // there, otherwise a break comes first, so both "a" and "a\n" become "a\nb" when "b" is added.
    const bool onEmptyLine = cursor.block().text().isEmpty();
    cursor.insertText(onEmptyLine ? Line : QLatin1Char('\n') + Line);
}

void THtmlFrameDialog::HtmlRadioGroupClick() {
    // Each line is rewritten in place, so the memo's own undo keeps working.
    const THtmlKind target = kind();
    QTextCursor cursor(MetaMemo->document());
    // All rewritten lines form one edit block and so one undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = MetaMemo->document()->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        const QString rewritten = MetaLineForKind(line, target);
        // Lines that MetaLineForKind leaves unchanged are not touched, so an unchanged memo gets
        // no edit at all.
        if (rewritten == line) continue;
        cursor.setPosition(block.position());
        // The selection covers only the line's text, not the break after it, so the number of
        // lines stays the same.
        cursor.setPosition(block.position() + int(line.size()), QTextCursor::KeepAnchor);
        cursor.insertText(rewritten);
    }
    cursor.endEditBlock();
}

void THtmlFrameDialog::AddMetaBtnClick() {
    TMetaTagDialog dialog(this);
    // A cancelled tag dialog or an empty tag adds nothing.
    if (!dialog.Execute() || dialog.MetaTag.isEmpty()) return;
    // The new tag is shaped for the kind chosen now, the same function family that rewrites
    // existing lines on a switch.
    AddMetaLine(MetaTagForKind(dialog.MetaTag, kind()));
}

bool HtmlFrameTool(QWidget* Owner, QString& Text) {
    THtmlFrameDialog dialog(Owner);
    // On cancel, Text is left as it was.
    if (!dialog.Execute()) return false;
    Text = dialog.HtmlText();
    return true;
}
