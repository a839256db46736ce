#include "scripting/dlgRadio.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TShortCut RadioLineShortCut(const QString& Line) {
    const qsizetype open = Line.indexOf(QLatin1Char('('));
    const qsizetype close = Line.indexOf(QLatin1Char(')'));
    if (open < 0 || close != Line.size() - 1 || open >= close) return 0;
    return TextToShortCut(Line.mid(open + 1, close - open - 1));
}

TRadioDialog::TRadioDialog(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Vellumix"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    RadioGroup = new QGroupBox(this);
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    new QVBoxLayout(RadioGroup);
    FButtons = new QButtonGroup(this);
    layout->addWidget(RadioGroup, 1);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    OkBtn = new QPushButton(QStringLiteral("&Ok"), ButtonPanel);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), ButtonPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addWidget(ButtonPanel);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRadioDialog::SetItems(const QString& Items) {
    qDeleteAll(FLines);
    FLines.clear();
    FShortCuts.clear();
    QStringList lines = Items.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A closing line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString& line : lines) {
        auto* button = new QRadioButton(line, RadioGroup);
        FButtons->addButton(button, int(FLines.size()));
        RadioGroup->layout()->addWidget(button);
        FLines << button;
    }
}

QStringList TRadioDialog::Items() const {
    QStringList out;
    for (const QRadioButton* line : FLines)
        out << line->text();
    return out;
}

int TRadioDialog::ItemIndex() const {
    return FButtons->checkedId();
}

void TRadioDialog::SetItemIndex(int Index) {
    if (Index >= 0 && Index < FLines.size()) {
        FLines[Index]->setChecked(true);
        FLines[Index]->setFocus();
    }
}

bool TRadioDialog::Execute() {
    return exec() == QDialog::Accepted;
}

void TRadioDialog::showEvent(QShowEvent* Event) {
    FShortCuts.clear();
    for (const QRadioButton* line : FLines)
        FShortCuts << RadioLineShortCut(line->text());
    // The dialog sees every key before its controls do (mnemonics of the buttons included).
    qApp->installEventFilter(this);
    QDialog::showEvent(Event);
}

void TRadioDialog::hideEvent(QHideEvent* Event) {
    qApp->removeEventFilter(this);
    QDialog::hideEvent(Event);
}

int TRadioDialog::lineOfKey(int KeyCombination) const {
    for (int i = 0; i < FShortCuts.size(); ++i)
        if (FShortCuts[i] != 0 && FShortCuts[i] == KeyCombination) return i;
    return -1;
}

bool TRadioDialog::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != this) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(Event);
    int key = keyEvent->key();
    // The shortcut notation has one Enter and one Tab.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    else if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    const int combination =
        key | int(keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const int line = lineOfKey(combination);
    if (line < 0) return false;
    keyEvent->accept();
    // Claiming the override keeps button mnemonics and other shortcuts from taking the key; the key
    // press that follows selects the line.
    if (Event->type() == QEvent::KeyPress) {
        SetItemIndex(line);
        accept();
    }
    return true;
}

int RadioDialog(const QString& Items, QWidget* Owner) {
    TRadioDialog dialog(Owner ? Owner : QApplication::activeWindow());
    dialog.SetItems(Items);
    dialog.SetItemIndex(0);
    return dialog.Execute() ? dialog.ItemIndex() : -1;
}
