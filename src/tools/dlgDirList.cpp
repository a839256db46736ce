/*
 * Runs the directory listing dialog: SetFolder fills the file list with every file selected, and
 * each edit of the format, the descriptions or the offset rebuilds the preview through Change and
 * ListText, which hand the selection to BuildListText. Window activation switches on a green,
 * instant, long-lived tooltip for the format help; deactivation, hiding and destruction put the
 * application-wide tooltip palette back. The offset field is rewritten to its integer value when
 * it loses focus.
 */
#include "tools/dlgDirList.h"

#include "tools/DirListing.h"
#include "ui/FontSizes.h"
#include "ui/Prompts.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

namespace {
// Tooltip display time in milliseconds, about 100 seconds, used while the dialog's tooltip
// settings are in force.
constexpr int tipDisplayMs = 99999;
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

QFont courier10() {
    QFont font(QStringLiteral("Courier New"), 10);
    // The TypeWriter hint asks for a fixed-pitch font when Courier New is missing, so template and
    // preview columns line up.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// Several items are picked by clicking each; typing does not jump to a name.
class TFileListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    void keyboardSearch(const QString&) override {}
};

// Read-only fields get the window colour as their background, so they do not look editable.
void greyOut(QWidget* W) {
    QPalette pal = W->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    W->setPalette(pal);
}
} // namespace

QString TDirListDialog::FormatHelp() {
    return QStringLiteral(
        "%0:.3d = Index als 001\r\n%1:s = Dateiname ohne Pfad\r\n%2:s = Dateiname mit Pfad\r\n"
        "%3:s = Beschreibung (indiziert wie Index)\r\n%4:s = Breite des Bildes\r\n"
        "%5:s = Höhe des Bildes");
}

TDirListDialog::TDirListDialog(QWidget* Owner)
    : QDialog(Owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DirListDialog"));
    setWindowTitle(QStringLiteral("Verzeichnis-Listing..."));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Sizes in the dialog's font: it grows with the font and the screen's scale.
    setMinimumSize(CharSize(this, 88, 40));
    resize(CharSize(this, 95, 46));
    setSizeGripEnabled(true);

    Label1 = new QLabel(QStringLiteral("Verzeichnis"), this);
    DirEdit = new QLineEdit(this);
    DirEdit->setObjectName(QStringLiteral("DirEdit"));
    // The folder changes only through SelDirBtn; click focus keeps the field out of the Tab chain.
    DirEdit->setReadOnly(true);
    DirEdit->setFocusPolicy(Qt::ClickFocus);
    greyOut(DirEdit);
    SelDirBtn = new QPushButton(QStringLiteral("Auswählen"), this);
    SelDirBtn->setObjectName(QStringLiteral("SelDirBtn"));
    // Without auto-default, a focused SelDirBtn does not take Enter away from OK.
    SelDirBtn->setAutoDefault(false);

    Label2 = new QLabel(QStringLiteral("Dateien"), this);
    FilesListBox = new TFileListBox(this);
    FilesListBox->setObjectName(QStringLiteral("FilesListBox"));
    // MultiSelection toggles each clicked item without Ctrl.
    FilesListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    Label2->setBuddy(FilesListBox);

    Label3 = new QLabel(QStringLiteral("Beschreibungen"), this);
    DescMemo = new QPlainTextEdit(this);
    DescMemo->setObjectName(QStringLiteral("DescMemo"));
    DescMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of typing a tab character.
    DescMemo->setTabChangesFocus(true);
    Label3->setBuddy(DescMemo);

    FormatLabel = new QLabel(QStringLiteral("Format"), this);
    FormatLabel->setObjectName(QStringLiteral("FormatLabel"));
    FormatLabel->setToolTip(FormatHelp());
    // The filter shows the format help at once; see eventFilter.
    FormatLabel->installEventFilter(this);
    FormatMemo = new QPlainTextEdit(this);
    FormatMemo->setObjectName(QStringLiteral("FormatMemo"));
    FormatMemo->setFont(courier10());
    FormatMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FormatMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FormatMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FormatMemo->setTabChangesFocus(true);
    FormatLabel->setBuddy(FormatMemo);

    Label4 = new QLabel(QStringLiteral("Offset:"), this);
    OffsetEdit = new QLineEdit(QStringLiteral("0"), this);
    OffsetEdit->setObjectName(QStringLiteral("OffsetEdit"));
    // The filter catches focus loss to normalise the offset.
    OffsetEdit->installEventFilter(this);
    Label4->setBuddy(OffsetEdit);

    Label5 = new QLabel(QStringLiteral("Vorschau"), this);
    PreviewMemo = new QPlainTextEdit(this);
    PreviewMemo->setObjectName(QStringLiteral("PreviewMemo"));
    PreviewMemo->setReadOnly(true);
    PreviewMemo->setFont(courier10());
    PreviewMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    PreviewMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PreviewMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    greyOut(PreviewMemo);

    OkBtn = new QPushButton(QStringLiteral("&Ok"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // OK is the default button, so Enter in a single-line field accepts the dialog.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    // Cancel is left out of the Tab chain, which ends at OK.
    CancelBtn->setFocusPolicy(Qt::ClickFocus);

    // Files and their descriptions side by side, so that line k sits beside the k-th file.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(Label1, 0, 0, 1, 3);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(DirEdit, 1);
    dirRow->addWidget(SelDirBtn);
    grid->addLayout(dirRow, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label3, 2, 1, 1, 2);
    grid->addWidget(FilesListBox, 3, 0);
    grid->addWidget(DescMemo, 3, 1, 1, 2);
    grid->addWidget(FormatLabel, 4, 0);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addStretch(1);
    offsetRow->addWidget(Label4);
    offsetRow->addWidget(OffsetEdit);
    OffsetEdit->setMaximumWidth(CharSize(OffsetEdit, 12, 0).width());
    grid->addLayout(offsetRow, 4, 1, 1, 2);
    grid->addWidget(FormatMemo, 5, 0, 1, 3);
    grid->addWidget(Label5, 6, 0, 1, 3);
    grid->addWidget(PreviewMemo, 7, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 8, 0, 1, 3);
    // The file list row gets three shares of spare height, format and preview two each; columns 0
    // and 1 share the width equally, and column 2 only holds spans.
    grid->setRowStretch(3, 3);
    grid->setRowStretch(5, 2);
    grid->setRowStretch(7, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(SelDirBtn, FilesListBox);
    setTabOrder(FilesListBox, DescMemo);
    setTabOrder(DescMemo, OffsetEdit);
    setTabOrder(OffsetEdit, FormatMemo);
    setTabOrder(FormatMemo, PreviewMemo);
    setTabOrder(PreviewMemo, OkBtn);

    connect(SelDirBtn, &QPushButton::clicked, this, [this] { SelDirBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Only edits to the format, descriptions and offset rebuild the preview; selecting files or
    // calling SetFolder does not.
    connect(FormatMemo, &QPlainTextEdit::textChanged, this, [this] { Change(); });
    connect(DescMemo, &QPlainTextEdit::textChanged, this, [this] { Change(); });
    connect(OffsetEdit, &QLineEdit::textChanged, this, [this] { Change(); });

    // Opens at the top left of the primary screen's available area; without a screen the default
    // placement stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());
}

TDirListDialog::~TDirListDialog() {
    // Restores the application-wide tooltip palette if the dialog is destroyed while its settings
    // are on.
    FormDeactivate();
}

bool TDirListDialog::Execute() {
    return exec() == QDialog::Accepted;
}

void TDirListDialog::SetFolder(const QString& Value) {
    // The trailing "/" lets BuildListText form each path as Folder + name.
    DirEdit->setText(WithPathDelimiter(Value));
    FilesListBox->clear();
    FilesListBox->addItems(ListFolderFiles(DirEdit->text()));
    FilesListBox->selectAll();
}

QString TDirListDialog::Folder() const {
    return DirEdit->text();
}

QString TDirListDialog::ListText() const {
    QStringList selected;
    // Selected names are collected in list order, not in click order.
    for (int i = 0; i < FilesListBox->count(); ++i)
        if (FilesListBox->item(i)->isSelected()) selected << FilesListBox->item(i)->text();
    // QPlainTextEdit separates lines with "\n"; an empty memo gives no descriptions rather than
    // one empty line, and "a\nb" describes the first two selected files.
    const QString descriptions = DescMemo->toPlainText();
    return BuildListText(DirEdit->text(), selected, FormatMemo->toPlainText(),
                         descriptions.isEmpty() ? QStringList() : descriptions.split(QLatin1Char('\n')),
                         OffsetValue(OffsetEdit->text()));
}

void TDirListDialog::Change() {
    QString text = ListText();
    // BuildListText joins blocks with CR LF; the preview gets single "\n" breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    PreviewMemo->setPlainText(text);
}

void TDirListDialog::OffsetEditExit() {
    // Shows the offset as it is used: text that is no integer becomes "0", and a changed text runs
    // Change again.
    OffsetEdit->setText(QString::number(OffsetValue(OffsetEdit->text())));
}

void TDirListDialog::SelDirBtnClick() {
    QString folder = DirEdit->text();
    // SelectDirectory edits folder in place; when it returns false the dialog keeps its folder.
    if (Prompts().SelectDirectory(QStringLiteral("Verzeichnis..."), folder)) SetFolder(folder);
}

// While the dialog is active its help tooltip appears at once, stays long and is money green.
void TDirListDialog::FormActivate() {
    // Repeated activation must not overwrite the saved palette with the green one.
    if (FTipsActive) return;
    FTipsActive = true;
    // The tooltip palette is application-wide, so the current one is kept for FormDeactivate to
    // put back.
    FSavedTipPalette = QToolTip::palette();
    QPalette green = FSavedTipPalette;
    green.setColor(QPalette::ToolTipBase, moneyGreen);
    green.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(green);
    FormatLabel->setToolTipDuration(tipDisplayMs);
}

void TDirListDialog::FormDeactivate() {
    // Does nothing unless FormActivate's settings are in force, so deactivation, hiding and
    // destruction may all call it.
    if (!FTipsActive) return;
    FTipsActive = false;
    QToolTip::hideText();
    QToolTip::setPalette(FSavedTipPalette);
    // -1 returns to Qt's duration derived from the text's length.
    FormatLabel->setToolTipDuration(-1);
}

bool TDirListDialog::event(QEvent* E) {
    // Window activation switches the tooltip settings on, and deactivation switches them off.
    if (E->type() == QEvent::WindowActivate)
        FormActivate();
    else if (E->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QDialog::event(E);
}

void TDirListDialog::hideEvent(QHideEvent* E) {
    // Hiding, as when exec ends, restores the settings too.
    FormDeactivate();
    QDialog::hideEvent(E);
}

bool TDirListDialog::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == OffsetEdit && E->type() == QEvent::FocusOut) {
        // The event is not consumed, so the field still loses focus normally.
        OffsetEditExit();
    } else if (Watched == FormatLabel && FTipsActive &&
               (E->type() == QEvent::Enter || E->type() == QEvent::ToolTip)) {
        // No pause before the help appears.
        QToolTip::showText(QCursor::pos(), FormatLabel->toolTip(), FormatLabel, QRect(), tipDisplayMs);
        // A ToolTip event is consumed so that Qt's own delayed tip does not replace this one;
        // Enter passes on.
        return E->type() == QEvent::ToolTip;
    }
    return QDialog::eventFilter(Watched, E);
}
