/*
 * A tool window that shows the characters of a font in a TCharMapGrid and turns a picked character
 * into text for the document. The grid reports each new current character to JvCharMapSelectChar,
 * which fills the five status panels. A double-click or Enter goes through InsertText, which
 * applies the checked "Einfügen" mode before OnInsertText is emitted. The grid's context menu
 * switches the font, the block filter, display options and the status bar. Font, filter and
 * status-bar changes call FitSize so the window keeps matching the grid. CreateCharMapForm
 * connects the two signals to plain callbacks.
 */
#include "html/frmCharMap.h"

#include "ui/ElidedLabel.h"
#include "ui/FontSizes.h"
#include "ui/MenuItems.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

TCharMapForm::TCharMapForm(QWidget* Owner) : QWidget(Owner, Qt::Tool) {
    setObjectName(QStringLiteral("CharMapForm"));
    setWindowTitle(QStringLiteral("Zeichentabelle..."));
    // The default opens the system font dialog and writes Font only on OK; a cancel leaves Font as
    // it was and gives false.
    ChooseFont = [](QWidget* Parent, QFont& Font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, Font, Parent, QStringLiteral("Schriftart"));
        if (ok) Font = chosen;
        return ok;
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // FormCreate
    JvCharMap = new TCharMapGrid(this);
    JvCharMap->setObjectName(QStringLiteral("JvCharMap"));
    QFont gridFont(QStringLiteral("Verdana"));
    gridFont.setPixelSize(16);
    gridFont.setWeight(QFont::Normal);
    gridFont.setItalic(false);
    JvCharMap->setFont(gridFont);
    // Stretch 1 gives the grid all the height the status bar leaves over.
    layout->addWidget(JvCharMap, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Wide enough for the character, its code in decimal and hexadecimal, the longest reference and
    // the start of its name; a longer text widens its panel.
    const QStringList usualTexts[5] = {{QStringLiteral("W")},
                                       {QStringLiteral("1114111")},
                                       {QStringLiteral("10FFFF")},
                                       {QStringLiteral("&thetasym;"), QStringLiteral("&#1114111;")},
                                       {QStringLiteral("LATIN")}};
    // Five panels, in the order JvCharMapSelectChar fills them: the character, its decimal code,
    // its hexadecimal code, its HTML reference and its name.
    for (int i = 0; i < 5; ++i) {
        // The name takes the rest of the line and ends in "…" when it is longer.
        auto* panel = i == 4 ? new TElidedLabel(StatusBar) : new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        SetPanelMinimumText(panel, usualTexts[i]);
        if (i == 0) panel->setAlignment(Qt::AlignCenter);
        // Only the name panel stretches, so the other panels keep their width when the window
        // widens.
        StatusBar->addWidget(panel, i == 4 ? 1 : 0);
        StatusPanels[i] = panel;
    }
    layout->addWidget(StatusBar);

    // Must come after the grid exists, because the check entries connect to JvCharMap; the grid is
    // then handed the finished menu.
    createMenu();
    JvCharMap->PopupMenu = PopupMenu;
    connect(JvCharMap, &TCharMapGrid::OnSelectChar, this,
            [this](TCharMapGrid*, char32_t Code) { JvCharMapSelectChar(Code); });
    connect(JvCharMap, &TCharMapGrid::OnDblClick, this, [this] { JvCharMapDblClick(); });
    connect(JvCharMap, &TCharMapGrid::OnKeyPress, this,
            [this](TCharMapGrid*, QChar& Key) { JvCharMapKeyPress(Key); });
    // Fills the status panels for the character the grid starts on, since no selection signal has
    // come yet.
    JvCharMapSelectChar(JvCharMap->Character());
    FitSize();
}

// Builds the context menu: font, block filter ("Gruppierung"), display options ("Darstellung") and
// insert mode ("Einfügen").
void TCharMapForm::createMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto entry = [](QMenu* Menu, const char* Name, const QString& Caption) {
        QAction* item = Menu->addAction(Caption);
        item->setObjectName(QLatin1String(Name));
        return item;
    };
    // A check mark that switches a setting of the grid.
    auto check = [this, entry](QMenu* Menu, const char* Name, const QString& Caption,
                               void (TCharMapGrid::*Setter)(bool)) {
        QAction* item = entry(Menu, Name, Caption);
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, JvCharMap, Setter);
        return item;
    };

    FontMenuItem = entry(PopupMenu, "FontMenuItem", QStringLiteral("Font..."));
    connect(FontMenuItem, &QAction::triggered, this, [this] { FontMenuItemClick(); });

    QMenu* groups = PopupMenu->addMenu(QStringLiteral("Gruppierung"));
    GroupMenuItem = groups->menuAction();
    GroupMenuItem->setObjectName(QStringLiteral("GroupMenuItem"));
    FilterGroup = new QActionGroup(this);
    FilterGroup->setExclusive(true);
    // One exclusive entry per row of Filters, with the filter value kept as the item's tag. Only
    // triggered is connected, so a check set by the program does not refilter.
    for (const RFilter& row : Filters) {
        QAction* item = groups->addAction(QString::fromUtf8(row.Caption));
        item->setCheckable(true);
        SetMenuTag(item, row.Filter);
        FilterGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { FilterMenuItemClick(item); });
    }
    // Marks the first filter without a triggered signal, so the grid keeps the filter it started
    // with.
    FilterGroup->actions().first()->setChecked(true);

    QMenu* display = PopupMenu->addMenu(QStringLiteral("Darstellung"));
    DisplayMenuItem = display->menuAction();
    DisplayMenuItem->setObjectName(QStringLiteral("DisplayMenuItem"));
    InvalidMenuItem = check(display, "InvalidMenuItem", QStringLiteral("ungültige Zeichen markieren"),
                            &TCharMapGrid::SetHighlightInvalid);
    ZoomMenuItem =
        check(display, "ZoomMenuItem", QStringLiteral("Zeichen vergrößern"), &TCharMapGrid::SetShowZoomPanel);
    ShadowMenuItem =
        check(display, "ShadowMenuItem", QStringLiteral("Schatten anzeigen"), &TCharMapGrid::SetShowShadow);
    StatusMenuItem = entry(display, "StatusMenuItem", QStringLiteral("Status anzeigen"));
    StatusMenuItem->setCheckable(true);
    StatusMenuItem->setChecked(true);
    // Connected after setChecked(true), like the check entries, so the start state calls no
    // handler.
    connect(StatusMenuItem, &QAction::toggled, this, [this] { StatusMenuItemClick(); });

    QMenu* insert = PopupMenu->addMenu(QStringLiteral("Einfügen"));
    InsertMenuItem = insert->menuAction();
    InsertMenuItem->setObjectName(QStringLiteral("InsertMenuItem"));
    auto* insertGroup = new QActionGroup(this);
    insertGroup->setExclusive(true);
    auto radio = [&](const char* Name, const QString& Caption) {
        QAction* item = entry(insert, Name, Caption);
        item->setCheckable(true);
        insertGroup->addAction(item);
        return item;
    };
    CharInsertMenuItem = radio("CharInsertMenuItem", QStringLiteral("Zeichen"));
    NameInsertMenuItem = radio("NameInsertMenuItem", QStringLiteral("Name in HTML"));
    DecimalInsertMenuItem = radio("DecimalInsertMenuItem", QStringLiteral("Unicode in HTML"));
    HexInsertMenuItem = radio("HexInsertMenuItem", QStringLiteral("Unicode (Hexadzimal) in HTML"));
    // Name references are the start mode, and InsertText also falls back to them when none of the
    // other modes is checked.
    NameInsertMenuItem->setChecked(true);
}

QString TCharMapForm::GetUnicodeName(char32_t Code) const {
    return UnicodeCharName(Code);
}

// Example: 0x41 shows "A", "65" and "41". A control code such as 9 shows an empty character panel,
// then "9" and "09".
void TCharMapForm::JvCharMapSelectChar(char32_t Code) {
    // Control characters and lone surrogates have nothing to show.
    const QChar::Category category = QChar::category(char32_t(Code));
    const bool invisible = category == QChar::Other_Control || category == QChar::Other_Surrogate;
    // The hex field is padded to at least two digits and upper-cased, so 10 gives "0A" and
    // 0x10FFFF gives "10FFFF".
    const QString texts[5] = {
        invisible ? QString() : QString::fromUcs4(&Code, 1),
        QString::number(uint(Code)),
        QStringLiteral("%1").arg(uint(Code), 2, 16, QLatin1Char('0')).toUpper(),
        HtmlReference(Code),
        GetUnicodeName(Code),
    };
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i]->setText(texts[i]);
        StatusPanels[i]->setToolTip(texts[i]);
        // An empty text also drops the frame, so a blank panel shows no empty sunken box. The
        // tooltip carries the full text when the name panel ends in "…".
        StatusPanels[i]->setFrameShape(texts[i].isEmpty() ? QFrame::NoFrame : QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    }
}

QString TCharMapForm::InsertText(char32_t Code) const {
    if (CharInsertMenuItem->isChecked()) {
        // The document holds Unicode: the character goes in as it is. A lone surrogate is no character.
        if (Code >= 0xD800 && Code <= 0xDFFF) return QString();
        return QString::fromUcs4(&Code, 1);
    }
    if (DecimalInsertMenuItem->isChecked()) return DecimalReference(Code);
    if (HexInsertMenuItem->isChecked()) return HexReference(Code);
    return HtmlReference(Code);
}

void TCharMapForm::JvCharMapDblClick() {
    const QString text = InsertText(JvCharMap->Character());
    // An empty text, a lone surrogate in character mode, inserts nothing and emits no signal.
    if (!text.isEmpty()) emit OnInsertText(this, text);
}

void TCharMapForm::JvCharMapKeyPress(QChar& Key) {
    // Only Enter ('\r') acts like a double-click. The key is then cleared to a null QChar through
    // the reference.
    if (Key != QLatin1Char('\r')) return;
    JvCharMapDblClick();
    Key = QChar();
}

// A new block changes the row count and may move the grid's current character, so the size and the
// status panels are refreshed.
void TCharMapForm::FilterMenuItemClick(QAction* Item) {
    JvCharMap->SetFilter(MenuTag(Item));
    FitSize();
    JvCharMapSelectChar(JvCharMap->Character());
}

void TCharMapForm::FontMenuItemClick() {
    QFont font = JvCharMap->font();
    // FitSize runs even after a cancel and then only recomputes the unchanged size.
    if (ChooseFont && ChooseFont(this, font)) JvCharMap->setFont(font);
    FitSize();
}

void TCharMapForm::StatusMenuItemClick() {
    const bool visible = StatusMenuItem->isChecked();
    StatusBar->setVisible(visible);
    // The grid's box frame is shown only together with the status bar.
    JvCharMap->setFrameShape(visible ? QFrame::Box : QFrame::NoFrame);
    FitSize();
}

// Example: ColWidth 24, 16 columns, RowHeight 24 and 20 rows give rows = min(20, 12) = 12. The
// width is 25*16+3 = 403, plus the scroll bar's width because 20 > 12. The height is 25*12+3 =
// 303, plus the status bar's hint while it is shown.
void TCharMapForm::FitSize() {
    const int rows = std::min(JvCharMap->RowCount(), MaxFitRows);
    int width = (JvCharMap->ColWidth() + 1) * JvCharMap->ColCount() + 3;
    // Longer blocks scroll: the scroll bar needs its own room beside the columns.
    if (JvCharMap->RowCount() > rows) width += JvCharMap->verticalScrollBar()->sizeHint().width();
    int height = (JvCharMap->RowHeight() + 1) * rows + 3;
    if (StatusMenuItem->isChecked()) height += StatusBar->sizeHint().height();
    resize(width, height);
}

// Sizes again on each show, so the window fits the grid it currently holds.
void TCharMapForm::showEvent(QShowEvent* E) {
    QWidget::showEvent(E);
    FitSize();
}

void TCharMapForm::closeEvent(QCloseEvent* E) {
    // The zoom panel is hidden before the form closes. Accepting the close hides the form, and
    // OnClosed then tells the owner.
    JvCharMap->HideZoomPanel();
    E->accept();
    emit OnClosed(this);
}

// An empty callback is not connected. The form is the context of both connections, so they end
// with it. Closed receives the form itself as its void* sender.
TCharMapForm* CreateCharMapForm(QWidget* Owner, std::function<void(const QString& Text)> InsertText,
                                std::function<void(void* Sender)> Closed) {
    auto* form = new TCharMapForm(Owner);
    if (InsertText)
        QObject::connect(form, &TCharMapForm::OnInsertText, form,
                         [InsertText](TCharMapForm*, const QString& Text) { InsertText(Text); });
    if (Closed)
        QObject::connect(form, &TCharMapForm::OnClosed, form,
                         [Closed](TCharMapForm* Sender) { Closed(Sender); });
    return form;
}
