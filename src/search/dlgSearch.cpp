/*
 * Builds the four-page search dialog in code and moves a TSearchOptions record in and out of it.
 * Each page has its own copies of the search text, the check boxes and the radio groups. The
 * constructor connects every copy to a handler that writes the change into the other copies, so
 * all pages show one state and Options can read the "Suchen" page alone. SetOptions escapes plain
 * texts for display and Options unescapes them, while regular expressions pass as typed. The "¶"
 * and "..." buttons find the edit beside them through FEditOfButton, and a show filter on each
 * page focuses that page's search edit.
 */
#include "search/dlgSearch.h"

#include "search/SearchEscape.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Room kept right of the "¶" caption for the arrow; paintEvent draws a triangle of triangleWidth −
// 3 = 6 pixels inside it.
constexpr int triangleWidth = 9;
// Options appends it to the folder unless the folder already ends in it, e.g. "src" becomes
// "src/".
const QString pathDelimiter = QStringLiteral("/");

// What the items of the "¶" menu insert, by tag. In a regular expression \b is a word boundary, so
// there the backslash item inserts two backslashes, which both forms read as one backslash.
const char* const editSequences[] = {"\\r\\n", "\\n", "\\r", "\\t", "\\b"};
// Two backslash characters; EditMenuClick inserts them for tag 4 in place of the table's entry
// while the regular-expression box is checked.
const char* const regexBackslash = "\\\\";
// One caption for the regular-expression box of all four pages; the "&" makes R its mnemonic.
const QString regexCaption = QStringLiteral("&Reguläre Ausdrücke");

// Sets the object name of any control type; the callers turn their Latin-1 names into the QString
// it takes.
template <typename T> void setName(T* Object, const QString& Name) {
    Object->setObjectName(Name);
}
} // namespace

// ---- the "¶" button ----

TDropDownButton::TDropDownButton(QWidget* Parent) : QToolButton(Parent) {
    setText(QStringLiteral("¶"));
    // Only Tab gives the button focus, so clicking it leaves the focus, and with it the caret, in
    // the edit beside it.
    setFocusPolicy(Qt::TabFocus);
}

// Widens the tool button's own hint by triangleWidth so the arrow fits beside the caption; e.g. a
// 20×20 hint becomes 29×20.
QSize TDropDownButton::sizeHint() const {
    const QSize base = QToolButton::sizeHint();
    return {base.width() + triangleWidth, base.height()};
}

// Paints the normal button first, then the style's down arrow over its right part. For a 29×20
// button: size 6, x = 29 − 9 − 1 = 19, y = (20 − 6) / 2 = 7, so a 6×6 square at (19, 7).
void TDropDownButton::paintEvent(QPaintEvent* E) {
    QToolButton::paintEvent(E);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int size = triangleWidth - 3;
    option.rect = QRect(width() - triangleWidth - 1, (height() - size) / 2, size, size);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
}

// ---- building the form ----

TSearchDialog::TSearchDialog(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("Suchen..."));
    // Children inherit this font, so every control is measured with it when the fixed size is
    // taken from sizeHint below.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    main->addWidget(PageControl, 1);

    // Page "Suchen"
    SearchTS = addPage("SearchTS", QStringLiteral("Suchen"));
    // The cast holds because addPage gives every page a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(SearchTS->layout());
    // addTextRow also fills SearchSearchEditBtn through its reference parameter and records the
    // button with its edit in FEditOfButton.
    SearchSearchEdit = addTextRow(grid, 0, QStringLiteral("Suchen nach:"), "SearchSearchEdit",
                                  SearchSearchEditBtn, "SearchSearchEditBtn");
    // Optionen takes row 1, column 0; addRadioGroups then fills the three other cells of rows 1
    // and 2 beside and below it.
    QGroupBox* options = addGroup(grid, 1, 0, QStringLiteral("Optionen"));
    SearchCaseCB = addCheck(options, "SearchCaseCB", QStringLiteral("Groß-/Kleinschreibung"));
    SearchWordsCB = addCheck(options, "SearchWordsCB", QStringLiteral("nur ganze Wörter"));
    SearchRegexCB = addCheck(options, "SearchRegexCB", regexCaption);
    // The six pointers must follow the order of the groups table in addRadioGroups: forward,
    // backward, whole text, selection, from cursor, from start.
    addRadioGroups(grid, 1, QStringLiteral("Search"),
                   {&SearchDirectionForRB, &SearchDirectionBackRB, &SearchRangeWholeRB,
                    &SearchRangeSelectionRB, &SearchStartCursorRB, &SearchStartWholeRB});

    // Page "Ersetzen"
    ReplaceTS = addPage("ReplaceTS", QStringLiteral("Ersetzen"));
    grid = static_cast<QGridLayout*>(ReplaceTS->layout());
    ReplaceSearchEdit = addTextRow(grid, 0, QStringLiteral("Suchen nach:"), "ReplaceSearchEdit",
                                   ReplaceSearchEditBtn, "ReplaceSearchEditBtn");
    ReplaceReplaceEdit = addTextRow(grid, 1, QStringLiteral("Ersetzen durch:"), "ReplaceReplaceEdit",
                                    ReplaceReplaceEditBtn, "ReplaceReplaceEditBtn");
    // Two text rows come first on this page, so the options and the radio groups start one row
    // lower, in rows 2 and 3.
    options = addGroup(grid, 2, 0, QStringLiteral("Optionen"));
    ReplaceCaseCB = addCheck(options, "ReplaceCaseCB", QStringLiteral("Groß-/Kleinschreibung"));
    ReplaceWordsCB = addCheck(options, "ReplaceWordsCB", QStringLiteral("nur ganze Wörter"));
    ReplaceRegexCB = addCheck(options, "ReplaceRegexCB", regexCaption);
    // This box has no copy on the other pages; SetOptions and Options use it directly.
    ReplaceConfirmCB = addCheck(options, "ReplaceConfirmCB", QStringLiteral("mit Bestätigung"));
    addRadioGroups(grid, 2, QStringLiteral("Replace"),
                   {&ReplaceDirectionForRB, &ReplaceDirectionBackRB, &ReplaceRangeWholeRB,
                    &ReplaceRangeSelectionRB, &ReplaceStartCursorRB, &ReplaceStartWholeRB});

    // Page "in Dateien suchen"
    FilesSearchTS = addPage("FilesSearchTS", QStringLiteral("in Dateien suchen"));
    grid = static_cast<QGridLayout*>(FilesSearchTS->layout());
    FilesSearchSearchEdit = addTextRow(grid, 0, QStringLiteral("Suchen nach:"), "FilesSearchSearchEdit",
                                       FilesSearchSearchEditBtn, "FilesSearchSearchEditBtn");
    options = addGroup(grid, 1, 0, QStringLiteral("Optionen"));
    FilesSearchCaseCB = addCheck(options, "FilesSearchCaseCB", QStringLiteral("Groß-/Kleinschreibung"));
    FilesSearchWordsCB = addCheck(options, "FilesSearchWordsCB", QStringLiteral("nur ganze Wörter"));
    FilesSearchRegexCB = addCheck(options, "FilesSearchRegexCB", regexCaption);
    // Sits beside Optionen in column 1; only the two file pages have these folder options.
    options = addGroup(grid, 1, 1, QStringLiteral("Optionen für Verzeichnissuche"));
    FilesSearchSubdirsCB =
        addCheck(options, "FilesSearchSubdirsCB", QStringLiteral("Unterverzeichnisse durchsuchen"));
    // The mask row goes into the same group, below the subfolder box.
    FilesSearchMaskEdit = addMaskRow(options, "FilesSearchMaskEdit");
    // The Verzeichnis group spans both columns of row 2, below the two option groups.
    FilesSearchDirEdit = addDirRow(addGroup(grid, 2, 0, QStringLiteral("Verzeichnis"), 2),
                                   "FilesSearchDirEdit", FilesSearchDirBtn, "FilesSearchDirBtn");

    // Page "in Dateien ersetzen"
    FilesReplaceTS = addPage("FilesReplaceTS", QStringLiteral("in Dateien ersetzen"));
    grid = static_cast<QGridLayout*>(FilesReplaceTS->layout());
    FilesReplaceSearchEdit = addTextRow(grid, 0, QStringLiteral("Suchen nach:"), "FilesReplaceSearchEdit",
                                        FilesReplaceSearchEditBtn, "FilesReplaceSearchEditBtn");
    FilesReplaceReplaceEdit =
        addTextRow(grid, 1, QStringLiteral("Ersetzen durch:"), "FilesReplaceReplaceEdit",
                   FilesReplaceReplaceEditBtn, "FilesReplaceReplaceEditBtn");
    options = addGroup(grid, 2, 0, QStringLiteral("Optionen"));
    FilesReplaceCaseCB = addCheck(options, "FilesReplaceCaseCB", QStringLiteral("Groß-/Kleinschreibung"));
    FilesReplaceWordsCB = addCheck(options, "FilesReplaceWordsCB", QStringLiteral("nur ganze Wörter"));
    FilesReplaceRegexCB = addCheck(options, "FilesReplaceRegexCB", regexCaption);
    options = addGroup(grid, 2, 1, QStringLiteral("Optionen für Verzeichnissuche"));
    FilesReplaceSubdirsCB =
        addCheck(options, "FilesReplaceSubdirsCB", QStringLiteral("Unterverzeichnisse durchsuchen"));
    // Has no copy; Options reads the backup flag from this box alone, inverted.
    FilesReplaceNoBackupCB =
        addCheck(options, "FilesReplaceNoBackupCB", QStringLiteral("ohne Backup ersetzen"));
    FilesReplaceMaskEdit = addMaskRow(options, "FilesReplaceMaskEdit");
    // Row 3 here, since this page has two text rows above its option groups.
    FilesReplaceDirEdit = addDirRow(addGroup(grid, 3, 0, QStringLiteral("Verzeichnis"), 2),
                                    "FilesReplaceDirEdit", FilesReplaceDirBtn, "FilesReplaceDirBtn");

    // Rows keep their natural height; spare room goes below them.
    for (QWidget* page : {SearchTS, ReplaceTS, FilesSearchTS, FilesReplaceTS}) {
        auto* pageGrid = static_cast<QGridLayout*>(page->layout());
        // rowCount() is one past the last used row, so the stretch goes to an empty row below all
        // controls.
        pageGrid->setRowStretch(pageGrid->rowCount(), 1);
    }
    // Button row
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, which pushes the buttons to the right edge.
    buttons->addStretch(1);
    auto button = [&](const char* Name, const QString& Caption) {
        auto* b = new QPushButton(Caption, ButtonPanel);
        b->setObjectName(QString::fromLatin1(Name));
        // Without this a focused push button would become the default and take Enter from OkBtn.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OkBtn = button("OkBtn", QStringLiteral("&OK"));
    ReplaceAllBtn = button("ReplaceAllBtn", QStringLiteral("&Alle erstezen"));
    CancelBtn = button("CancelBtn", QStringLiteral("A&bbrechen"));
    OkBtn->setDefault(true);
    // Tab never stops on Abbrechen; Escape still rejects the dialog, as in any QDialog.
    CancelBtn->setFocusPolicy(Qt::NoFocus);
    // done ends exec() with mrOk, which ShowModal returns unchanged.
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { done(mrAll); });
    // reject ends exec() with QDialog::Rejected; ShowModal reports any result other than mrOk and
    // mrAll as mrCancel.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    main->addWidget(ButtonPanel);

    // The "¶" menu
    EditPopupMenu = new QMenu(this);
    EditPopupMenu->setObjectName(QStringLiteral("EditPopupMenu"));
    // The tag is the index into editSequences, so the five items must keep the order of that
    // table.
    EditLineBreakDosMenu =
        addEditMenuItem("EditLineBreakDosMenu", QStringLiteral("Zeilenumburch DOS \\r\\n"), 0);
    EditLineBreakLinuxMenu =
        addEditMenuItem("EditLineBreakLinuxMenu", QStringLiteral("Zeilenumbruch Linux \\n"), 1);
    EditLineBreakMacMenu =
        addEditMenuItem("EditLineBreakMacMenu", QStringLiteral("Zeilenumbruch Mac \\r"), 2);
    EditTabMenu = addEditMenuItem("EditTabMenu", QStringLiteral("Tab \\t"), 3);
    EditBackslashMenu = addEditMenuItem("EditBackslashMenu", QStringLiteral("Backslash \\b"), 4);

    // Mirrored controls
    FSearchEdits = {SearchSearchEdit, ReplaceSearchEdit, FilesSearchSearchEdit, FilesReplaceSearchEdit};
    FReplaceEdits = {ReplaceReplaceEdit, FilesReplaceReplaceEdit};
    FDirEdits = {FilesSearchDirEdit, FilesReplaceDirEdit};
    FMaskEdits = {FilesSearchMaskEdit, FilesReplaceMaskEdit};
    FCaseCBs = {SearchCaseCB, ReplaceCaseCB, FilesSearchCaseCB, FilesReplaceCaseCB};
    FWordsCBs = {SearchWordsCB, ReplaceWordsCB, FilesSearchWordsCB, FilesReplaceWordsCB};
    FRegexCBs = {SearchRegexCB, ReplaceRegexCB, FilesSearchRegexCB, FilesReplaceRegexCB};
    FSubdirsCBs = {FilesSearchSubdirsCB, FilesReplaceSubdirsCB};
    FDirectionForRBs = {SearchDirectionForRB, ReplaceDirectionForRB};
    FDirectionBackRBs = {SearchDirectionBackRB, ReplaceDirectionBackRB};
    FRangeWholeRBs = {SearchRangeWholeRB, ReplaceRangeWholeRB};
    FRangeSelectionRBs = {SearchRangeSelectionRB, ReplaceRangeSelectionRB};
    FStartCursorRBs = {SearchStartCursorRB, ReplaceStartCursorRB};
    FStartWholeRBs = {SearchStartWholeRB, ReplaceStartWholeRB};
    // textChanged also fires for setText, so each mirrored copy calls back here; mirrorText ends
    // the chain by skipping copies that already hold the text.
    for (QLineEdit* e : FSearchEdits)
        connect(e, &QLineEdit::textChanged, this, [this, e] { SearchEditChange(e); });
    for (QLineEdit* e : FReplaceEdits)
        connect(e, &QLineEdit::textChanged, this, [this, e] { ReplaceEditChange(e); });
    for (QLineEdit* e : FDirEdits)
        connect(e, &QLineEdit::textChanged, this, [this, e] { DirEditChange(e); });
    for (QLineEdit* e : FMaskEdits)
        connect(e, &QLineEdit::textChanged, this, [this, e] { MaskEditChange(e); });
    // toggled fires only when the state changes, so a copy set to the state it already has ends
    // the echo.
    for (QCheckBox* c : FCaseCBs)
        connect(c, &QCheckBox::toggled, this, [this, c] { CaseCBClick(c); });
    for (QCheckBox* c : FWordsCBs)
        connect(c, &QCheckBox::toggled, this, [this, c] { WordsCBClick(c); });
    for (QCheckBox* c : FRegexCBs)
        connect(c, &QCheckBox::toggled, this, [this, c] { RegexCBClick(c); });
    for (QCheckBox* c : FSubdirsCBs)
        connect(c, &QCheckBox::toggled, this, [this, c] { SubdirsCBClick(c); });
    // Connects each radio button so that its handler runs only when the button becomes checked;
    // the partner's toggled(false) is ignored. Checking the copies on the other page calls the
    // handler once more, which then finds them all checked and changes nothing.
    auto onChecked = [this](const QList<QRadioButton*>& Buttons, void (TSearchDialog::*Handler)()) {
        for (QRadioButton* r : Buttons)
            connect(r, &QRadioButton::toggled, this, [this, Handler](bool Checked) {
                if (Checked) (this->*Handler)();
            });
    };
    onChecked(FDirectionForRBs, &TSearchDialog::DirectionForRBClick);
    onChecked(FDirectionBackRBs, &TSearchDialog::DirectionBackRBClick);
    onChecked(FRangeWholeRBs, &TSearchDialog::RangeWholeRBClick);
    onChecked(FRangeSelectionRBs, &TSearchDialog::RangeSelectionRBClick);
    onChecked(FStartCursorRBs, &TSearchDialog::StartCursorRBClick);
    onChecked(FStartWholeRBs, &TSearchDialog::StartWholeRBClick);
    // Each button passes itself, which EditBtnClick uses to find its edit in FEditOfButton.
    for (TDropDownButton* b :
         {SearchSearchEditBtn, ReplaceSearchEditBtn, ReplaceReplaceEditBtn, FilesSearchSearchEditBtn,
          FilesReplaceSearchEditBtn, FilesReplaceReplaceEditBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { EditBtnClick(b); });
    for (QPushButton* b : {FilesSearchDirBtn, FilesReplaceDirBtn})
        connect(b, &QPushButton::clicked, this, [this, b] { DirBtnClick(b); });

    // Starts on "Suchen"; SetOptions later selects the page of the requested mode.
    PageControl->setCurrentIndex(0);
    // The size is fixed to the layout's natural size, but at least 450×350.
    setFixedSize(sizeHint().expandedTo(QSize(450, 350)));
    // The dialog opens at the top left corner of the screen, not centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());
}

// Every page gets a two-column grid with equal stretch, so side-by-side groups share the width
// evenly. The dialog filters the page's events to learn when it is shown.
QWidget* TSearchDialog::addPage(const char* Name, const QString& Caption) {
    auto* page = new QWidget(PageControl);
    page->setObjectName(QString::fromLatin1(Name));
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    page->installEventFilter(this);
    PageControl->addTab(page, Caption);
    return page;
}

// One row of a page: the caption across the top, the edit with its "¶" button below, the whole box
// spanning both columns of Grid at Row. Button is an out parameter that receives the new "¶"
// button.
QLineEdit* TSearchDialog::addTextRow(QGridLayout* Grid, int Row, const QString& Caption, const char* EditName,
                                     TDropDownButton*& Button, const char* ButtonName) {
    auto* box = new QWidget(Grid->parentWidget());
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Caption, box);
    auto* edit = new QLineEdit(box);
    setName(edit, QString::fromLatin1(EditName));
    label->setBuddy(edit);
    Button = new TDropDownButton(box);
    setName(Button, QString::fromLatin1(ButtonName));
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(edit, 1, 0);
    layout->addWidget(Button, 1, 1);
    Grid->addWidget(box, Row, 0, 1, 2);
    FEditOfButton.insert(Button, edit);
    return edit;
}

// The group gets a vertical layout here because addCheck, addRadio, addDirRow and addMaskRow all
// add through Group->layout(). ColumnSpan lets the Verzeichnis group cover both columns.
QGroupBox* TSearchDialog::addGroup(QGridLayout* Grid, int Row, int Column, const QString& Caption,
                                   int ColumnSpan) {
    auto* group = new QGroupBox(Caption, Grid->parentWidget());
    new QVBoxLayout(group);
    Grid->addWidget(group, Row, Column, 1, ColumnSpan);
    return group;
}

QCheckBox* TSearchDialog::addCheck(QGroupBox* Group, const char* Name, const QString& Caption) {
    auto* check = new QCheckBox(Caption, Group);
    setName(check, QString::fromLatin1(Name));
    Group->layout()->addWidget(check);
    return check;
}

QRadioButton* TSearchDialog::addRadio(QGroupBox* Group, const char* Name, const QString& Caption) {
    auto* radio = new QRadioButton(Caption, Group);
    setName(radio, QString::fromLatin1(Name));
    Group->layout()->addWidget(radio);
    return radio;
}

// Builds the three two-button groups of a page and stores each new button through the pointers in
// Into; the buttons of group g go to Into[2g] and Into[2g + 1]. Sharing one QGroupBox parent makes
// each pair exclude each other, and the first of each pair starts checked.
void TSearchDialog::addRadioGroups(QGridLayout* Grid, int Row, const QString& Prefix,
                                   const std::array<QRadioButton**, 6>& Into) {
    struct TGroup {
        const char* caption;
        const char* names[2];
        const char* captions[2];
    };
    static const TGroup groups[] = {
        {"Richtung", {"DirectionForRB", "DirectionBackRB"}, {"Vorwärts", "Rückwärts"}},
        {"Bereich", {"RangeWholeRB", "RangeSelectionRB"}, {"gesamter Text", "markierter Text"}},
        {"Beginn", {"StartCursorRB", "StartWholeRB"}, {"ab Cursor", "Textanfang"}},
    };
    int cell = 1; // "Optionen" takes the first cell
    for (int g = 0; g < 3; ++g, ++cell) {
        // Cells 1, 2 and 3 map through Row + cell / 2 and cell % 2 to (Row, 1), (Row + 1, 0) and
        // (Row + 1, 1), the cells around Optionen.
        QGroupBox* group = addGroup(Grid, Row + cell / 2, cell % 2, QString::fromUtf8(groups[g].caption));
        for (int i = 0; i < 2; ++i) {
            // E.g. "Search" + "DirectionForRB" gives "SearchDirectionForRB"; the byte array lives
            // in name while addRadio reads its constData.
            const QByteArray name = (Prefix + QLatin1String(groups[g].names[i])).toLatin1();
            *Into[g * 2 + i] = addRadio(group, name.constData(), QString::fromUtf8(groups[g].captions[i]));
        }
        (*Into[g * 2])->setChecked(true);
    }
}

// A folder edit with a narrow "..." button to its right, as wide as the text's advance plus 16
// pixels. The pair goes into FEditOfButton like the "¶" buttons, so DirBtnClick finds its edit the
// same way.
QLineEdit* TSearchDialog::addDirRow(QGroupBox* Group, const char* EditName, QPushButton*& Button,
                                    const char* ButtonName) {
    auto* row = new QWidget(Group);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    setName(edit, QString::fromLatin1(EditName));
    Button = new QPushButton(QStringLiteral("..."), row);
    setName(Button, QString::fromLatin1(ButtonName));
    Button->setAutoDefault(false);
    Button->setFixedWidth(Button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    layout->addWidget(edit, 1);
    layout->addWidget(Button);
    Group->layout()->addWidget(row);
    FEditOfButton.insert(Button, edit);
    return edit;
}

// The label and the edit go straight into the group's vertical layout; as buddy, the edit takes
// the focus on the label's "&t" mnemonic.
QLineEdit* TSearchDialog::addMaskRow(QGroupBox* Group, const char* EditName) {
    auto* label = new QLabel(QStringLiteral("Datei&typen:"), Group);
    auto* edit = new QLineEdit(Group);
    setName(edit, QString::fromLatin1(EditName));
    edit->setPlaceholderText(QStringLiteral("*.html;*.css;*.js"));
    edit->setToolTip(QStringLiteral("Dateinamen mit * und ?, getrennt durch \";\"; leer: alle Dateien"));
    label->setBuddy(edit);
    Group->layout()->addWidget(label);
    Group->layout()->addWidget(edit);
    return edit;
}

// The tag stored with SetMenuTag is read back with MenuTag in EditMenuClick; each action passes
// itself to it.
QAction* TSearchDialog::addEditMenuItem(const char* Name, const QString& Caption, int Tag) {
    auto* item = EditPopupMenu->addAction(Caption);
    item->setObjectName(QString::fromLatin1(Name));
    SetMenuTag(item, Tag);
    connect(item, &QAction::triggered, this, [this, item] { EditMenuClick(item); });
    return item;
}

// ---- options ----

void TSearchDialog::SetPageIndex(int Index) {
    // Any value outside smSearch..smFilesReplace opens the first page. Options casts the page
    // index back to TSearchMode, so the page order built in the constructor must match the mode
    // values.
    PageControl->setCurrentIndex(Index >= smSearch && Index <= smFilesReplace ? Index : smSearch);
}

int TSearchDialog::PageIndex() const {
    return PageControl->currentIndex();
}

// Only the "Suchen" page's check and radio boxes are set; the mirroring handlers copy each change
// to the other pages. Texts go into every copy directly. Escaping is chosen by
// Value.RegularExpression, not by the box, so the order of these steps does not matter.
void TSearchDialog::SetOptions(const TSearchOptions& Value) {
    SetPageIndex(Value.Mode);
    const auto shown = [&Value](const QString& Text) {
        return Value.RegularExpression ? Text : EscapeText(Text);
    };
    const QString search = shown(Value.SearchText);
    for (QLineEdit* e : FSearchEdits)
        e->setText(search);
    const QString replace = shown(Value.ReplaceText);
    for (QLineEdit* e : FReplaceEdits)
        e->setText(replace);
    SearchCaseCB->setChecked(Value.CaseSensitive);
    SearchWordsCB->setChecked(Value.WholeWords);
    SearchRegexCB->setChecked(Value.RegularExpression);
    ReplaceConfirmCB->setChecked(Value.Confirm);
    (Value.SelectionOnly ? SearchRangeSelectionRB : SearchRangeWholeRB)->setChecked(true);
    (Value.Backward ? SearchDirectionBackRB : SearchDirectionForRB)->setChecked(true);
    (Value.FromCursor ? SearchStartCursorRB : SearchStartWholeRB)->setChecked(true);
    FilesSearchSubdirsCB->setChecked(Value.Subdirectories);
    FilesSearchDirEdit->setText(Value.Directory);
    FilesSearchMaskEdit->setText(Value.FileMasks);
    // The box shows the negation: Backup true leaves "ohne Backup ersetzen" unchecked.
    FilesReplaceNoBackupCB->setChecked(!Value.Backup);
}

// Reads only the "Suchen" page and the boxes that have no copy, since mirroring keeps all copies
// equal. The regular-expression box is read first because typed() depends on it: plain texts are
// unescaped back, patterns are kept as typed.
TSearchOptions TSearchDialog::Options() const {
    TSearchOptions o;
    o.RegularExpression = SearchRegexCB->isChecked();
    const auto typed = [&o](const QString& Text) { return o.RegularExpression ? Text : UnescapeText(Text); };
    o.SearchText = typed(SearchSearchEdit->text());
    o.ReplaceText = typed(ReplaceReplaceEdit->text());
    o.CaseSensitive = SearchCaseCB->isChecked();
    o.WholeWords = SearchWordsCB->isChecked();
    o.Confirm = ReplaceConfirmCB->isChecked();
    o.SelectionOnly = SearchRangeSelectionRB->isChecked();
    o.Backward = SearchDirectionBackRB->isChecked();
    o.FromCursor = SearchStartCursorRB->isChecked();
    o.Subdirectories = FilesSearchSubdirsCB->isChecked();
    o.Directory = FilesSearchDirEdit->text();
    if (!o.Directory.endsWith(pathDelimiter)) o.Directory += pathDelimiter;
    // Spaces around the masks are dropped, so a mask edit holding only spaces yields an empty mask
    // text.
    o.FileMasks = FilesSearchMaskEdit->text().trimmed();
    o.Backup = !FilesReplaceNoBackupCB->isChecked();
    // The current page decides the mode.
    o.Mode = static_cast<TSearchMode>(PageIndex());
    return o;
}

// Any result but mrOk and mrAll, such as closing the window or pressing Abbrechen, becomes
// mrCancel.
int TSearchDialog::ShowModal() {
    const int result = exec();
    return result == mrOk || result == mrAll ? result : mrCancel;
}

// ---- mirrored controls ----

namespace {
// Writes Sender's text into every other copy that differs; the equality test ends the chain of
// textChanged echoes after one round.
void mirrorText(const QList<QLineEdit*>& Copies, QLineEdit* Sender) {
    for (QLineEdit* e : Copies)
        if (e != Sender && e->text() != Sender->text()) e->setText(Sender->text());
}

// No equality test is needed here: setChecked with the current state emits no toggled.
void mirrorCheck(const QList<QCheckBox*>& Copies, QCheckBox* Sender) {
    for (QCheckBox* c : Copies)
        if (c != Sender) c->setChecked(Sender->isChecked());
}

// The partner in each group follows, since the two buttons of a group exclude each other.
void checkAll(const QList<QRadioButton*>& Copies) {
    // Checks every copy, e.g. Rückwärts on both pages; checking an already checked button emits
    // nothing, which ends the echo.
    for (QRadioButton* r : Copies)
        r->setChecked(true);
}
} // namespace

void TSearchDialog::SearchEditChange(QLineEdit* Sender) {
    mirrorText(FSearchEdits, Sender);
}
void TSearchDialog::ReplaceEditChange(QLineEdit* Sender) {
    mirrorText(FReplaceEdits, Sender);
}
void TSearchDialog::DirEditChange(QLineEdit* Sender) {
    mirrorText(FDirEdits, Sender);
}
void TSearchDialog::MaskEditChange(QLineEdit* Sender) {
    mirrorText(FMaskEdits, Sender);
}
void TSearchDialog::CaseCBClick(QCheckBox* Sender) {
    mirrorCheck(FCaseCBs, Sender);
}
void TSearchDialog::WordsCBClick(QCheckBox* Sender) {
    mirrorCheck(FWordsCBs, Sender);
}
void TSearchDialog::RegexCBClick(QCheckBox* Sender) {
    mirrorCheck(FRegexCBs, Sender);
}
void TSearchDialog::SubdirsCBClick(QCheckBox* Sender) {
    mirrorCheck(FSubdirsCBs, Sender);
}
void TSearchDialog::DirectionForRBClick() {
    checkAll(FDirectionForRBs);
}
void TSearchDialog::DirectionBackRBClick() {
    checkAll(FDirectionBackRBs);
}
void TSearchDialog::RangeWholeRBClick() {
    checkAll(FRangeWholeRBs);
}
void TSearchDialog::RangeSelectionRBClick() {
    checkAll(FRangeSelectionRBs);
}
void TSearchDialog::StartCursorRBClick() {
    checkAll(FStartCursorRBs);
}
void TSearchDialog::StartWholeRBClick() {
    checkAll(FStartWholeRBs);
}

// ---- escape sequences and folders ----

void TSearchDialog::EditBtnClick(TDropDownButton* Sender) {
    // Remembers the edit for EditMenuClick, since popup returns at once and the chosen action
    // arrives later. The menu opens at the button's bottom-left corner, in screen coordinates.
    FPopupEdit = FEditOfButton.value(Sender);
    EditPopupMenu->popup(Sender->mapToGlobal(QPoint(0, Sender->height())));
}

void TSearchDialog::EditMenuClick(QAction* Sender) {
    // Ignores actions with an unknown tag and clicks before any "¶" button was pressed. The
    // "Suchen" page's regex box decides the backslash form; its copies are mirrored, so it stands
    // for every page. insert replaces any selection and leaves the caret after the inserted text;
    // e.g. "ab" with tag 3 becomes ab followed by a backslash and t.
    const int tag = MenuTag(Sender);
    if (!FPopupEdit || tag < 0 || tag >= int(std::size(editSequences))) return;
    const bool backslashInPattern = tag == 4 && SearchRegexCB->isChecked();
    FPopupEdit->insert(QString::fromLatin1(backslashInPattern ? regexBackslash : editSequences[tag]));
    // The caret is read before the focus moves, since focusing may select all.
    const int caret = FPopupEdit->cursorPosition();
    FPopupEdit->setFocus(Qt::PopupFocusReason);
    // Focusing may select the whole text; the caret belongs right after the sequence.
    FPopupEdit->setCursorPosition(caret);
    FPopupEdit->deselect();
}

// The chooser starts at the edit's folder and changes the edit only when confirmed; the new text
// then mirrors to the other page's folder edit.
void TSearchDialog::DirBtnClick(QPushButton* Sender) {
    QLineEdit* edit = FEditOfButton.value(Sender);
    if (!edit) return;
    QString folder = edit->text();
    if (Prompts().SelectDirectory(QStringLiteral("Verzeichnis..."), folder)) edit->setText(folder);
}

// ---- pages ----

bool TSearchDialog::eventFilter(QObject* Watched, QEvent* E) {
    // Switching tabs shows a page, so each switch runs that page's handler. The event is always
    // passed on, never consumed.
    if (E->type() == QEvent::Show) {
        if (Watched == SearchTS)
            SearchTSShow();
        else if (Watched == ReplaceTS)
            ReplaceTSShow();
        else if (Watched == FilesSearchTS)
            FilesSearchTSShow();
        else if (Watched == FilesReplaceTS)
            FilesReplaceTSShow();
    }
    return QDialog::eventFilter(Watched, E);
}

// Focuses and selects the page's search edit. "Alle ersetzen" is enabled only when ReplacePage is
// true, which only the "Ersetzen" page passes.
void TSearchDialog::pageShown(QLineEdit* Edit, bool ReplacePage) {
    Edit->setFocus();
    Edit->selectAll(); // typing replaces the text
    ReplaceAllBtn->setEnabled(ReplacePage);
}

void TSearchDialog::SearchTSShow() {
    pageShown(SearchSearchEdit, false);
}
void TSearchDialog::ReplaceTSShow() {
    pageShown(ReplaceSearchEdit, true);
}
void TSearchDialog::FilesSearchTSShow() {
    pageShown(FilesSearchSearchEdit, false);
}
void TSearchDialog::FilesReplaceTSShow() {
    pageShown(FilesReplaceSearchEdit, false);
}
