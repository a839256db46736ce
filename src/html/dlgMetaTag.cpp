/*
 * Builds one meta element from a catalogue file through four linked lists: category, entry,
 * content value and language. The constructor lays out the controls and fills them from the
 * catalogue at once. Choosing a category re-reads the file and refills the entries. Choosing an
 * entry refills the value proposals, and every edit of value or language rebuilds MetaTag from the
 * chosen entry. FFilling is set while the program refills a list, so the signals that clear() and
 * addItems() send do not start the next step on half-filled data. MetaTagTool shows the dialog and
 * hands MetaTag back on OK.
 */
#include "html/dlgMetaTag.h"

#include "html/DialogParts.h"
#include "html/HtmlSettings.h"
#include "ui/FontSizes.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Makes a combo box sized for 20 characters rather than for its longest item. Editable boxes also
// get a completer that proposes every item containing the typed text, in any case: typing "desc"
// offers each proposal with those letters anywhere in it.
QComboBox* listBox(QWidget* Parent, const char* Name, bool Editable) {
    auto* box = new QComboBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->setEditable(Editable);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    // Only editable boxes have a completer; completer() gives null for a non-editable QComboBox,
    // so these settings must stay inside this branch.
    if (Editable) {
        // Typed text stays text: Enter closes the dialog instead of adding an item.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The proposals drop down while typing; a choice closes them.
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setFilterMode(Qt::MatchContains);
    }
    return box;
}
} // namespace

// An empty CatalogueFile falls back to MetaTagCatalogueFile(), so the default dialog reads the
// catalogue beside the program.
TMetaTagDialog::TMetaTagDialog(QWidget* Owner, const QString& CatalogueFile)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FCatalogueFile(CatalogueFile.isEmpty() ? MetaTagCatalogueFile() : CatalogueFile) {
    setObjectName(QStringLiteral("MetaTagDialog"));
    setWindowTitle(QStringLiteral("Meta-Angabe..."));
    // A start size in the dialog's font; the layout keeps what the controls need.
    resize(CharSize(this, 36, 16));
    setSizeGripEnabled(true);

    CategoryComboBox = listBox(this, "CategoryComboBox", false);
    NameComboBox = listBox(this, "NameComboBox", false);
    // Value and language are editable, so any text can be typed besides the proposals.
    ValueComboBox = listBox(this, "ValueComboBox", true);
    LanguageComboBox = listBox(this, "LanguageComboBox", true);
    // The empty first item lets the language be left out of the tag.
    LanguageComboBox->addItems({QString(), QStringLiteral("de"), QStringLiteral("de-DE"),
                                QStringLiteral("de-AT"), QStringLiteral("de-CH"), QStringLiteral("en"),
                                QStringLiteral("en-GB"), QStringLiteral("en-UK"), QStringLiteral("en-US"),
                                QStringLiteral("en-CA"), QStringLiteral("fr"), QStringLiteral("fr-FR"),
                                QStringLiteral("fr-CA"), QStringLiteral("pl"), QStringLiteral("pl-PL")});
    LanguageComboBox->setEditText(QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Stacks a caption over each box; setBuddy ties the label to the box it names.
    auto addLabelled = [&](const QString& Caption, QComboBox* Box) {
        auto* label = new QLabel(Caption, this);
        label->setBuddy(Box);
        layout->addWidget(label);
        layout->addWidget(Box);
        layout->addSpacing(4);
    };
    addLabelled(QStringLiteral("Kategorie"), CategoryComboBox);
    addLabelled(QStringLiteral("Angabe"), NameComboBox);
    addLabelled(QStringLiteral("Wert"), ValueComboBox);
    addLabelled(QStringLiteral("Sprache der Meta-Angabe"), LanguageComboBox);
    layout->addStretch(1);

    OkBtn = NewButton(this, "OkBtn", QStringLiteral("&Ok"), true);
    CancelBtn = NewButton(this, "CancelBtn", QStringLiteral("&Abbrechen"));
    HelpBtn = NewButton(this, "HelpBtn", QStringLiteral("&Hilfe"));
    layout->addLayout(ButtonRow({OkBtn, CancelBtn, HelpBtn}));

    // The guard skips the signals sent while the program clears or fills a list, so only a choice
    // by the user reloads the next list.
    connect(CategoryComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) CategoryComboBoxChange();
    });
    connect(NameComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) NameComboBoxChange();
    });
    connect(ValueComboBox, &QComboBox::editTextChanged, this, [this] {
        if (!FFilling) ValueComboBoxChange();
    });
    // A language edit rebuilds the tag through the same handler as a value edit.
    connect(LanguageComboBox, &QComboBox::editTextChanged, this, [this] {
        if (!FFilling) ValueComboBoxChange();
    });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

    // Runs inside the constructor, so the lists are filled before the dialog is shown and MetaTag
    // is already built for the first entry when the catalogue is readable.
    FormCreate();
}

bool TMetaTagDialog::Execute() {
    return exec() == QDialog::Accepted;
}

// Every failure is reported in a message box here, so callers only stop. The last return covers a
// result outside the three handled cases.
bool TMetaTagDialog::readCatalogue(QStringList& Lines) {
    QString reason;
    switch (ReadCatalogueFile(FCatalogueFile, Lines, &reason)) {
    case TCatalogueRead::Ok:
        return true;
    case TCatalogueRead::Missing:
        Prompts().MessageDlg(QStringLiteral("Die Datei \"VellumixMetaTags.txt\" fehlt."), mtError, mbOK);
        return false;
    case TCatalogueRead::Unreadable:
        Prompts().MessageDlg(
            QStringLiteral("Die Datei \"VellumixMetaTags.txt\" kann nicht gelesen werden: ") + reason,
            mtError, mbOK);
        return false;
    }
    return false;
}

void TMetaTagDialog::damaged(const QString& Detail) {
    Prompts().MessageDlg(QStringLiteral("Die Datei \"VellumixMetaTags.txt\" ist beschädigt.") + Detail,
                         mtError, mbOK);
}

void TMetaTagDialog::FormCreate() {
    QStringList lines;
    if (!readCatalogue(lines)) return;
    FFilling = true;
    CategoryComboBox->clear();
    CategoryComboBox->addItems(CatalogueCategories(lines));
    FFilling = false;
    // A catalogue without any category counts as damaged.
    if (CategoryComboBox->count() == 0) {
        damaged();
        return;
    }
    // Adding items to the empty box already made item 0 current while FFilling was set, so this
    // call sends no signal; LoadCategory is therefore called directly.
    CategoryComboBox->setCurrentIndex(0);
    LoadCategory();
}

void TMetaTagDialog::CategoryComboBoxChange() {
    LoadCategory();
}

// Re-reads the whole catalogue on each category change and takes the entries of the current
// category. NameComboBox and FAngaben stay index-aligned: item i of the list is FAngaben[i], which
// NameComboBoxChange and ValueComboBoxChange rely on.
void TMetaTagDialog::LoadCategory() {
    QStringList lines;
    if (!readCatalogue(lines)) return;
    FFilling = true;
    NameComboBox->clear();
    FAngaben.clear();
    const TCatalogueCategory category = ReadCatalogueCategory(lines, CategoryComboBox->currentText());
    FAngaben = category.Angaben;
    NameComboBox->addItems(category.Captions);
    FFilling = false;
    // A damaged line is reported with its number, such as "Zeile 7". If entries were still read,
    // they are offered anyway.
    if (category.DamagedLine > 0)
        damaged(QStringLiteral("\r\nZeile %1 hat weniger als drei durch \"|\" getrennte Felder.")
                    .arg(category.DamagedLine));
    else if (FAngaben.isEmpty())
        damaged();
    if (FAngaben.isEmpty()) return;
    // As with the categories, filling already chose item 0 without a signal, so the entry handler
    // is called by hand.
    NameComboBox->setCurrentIndex(0);
    NameComboBoxChange();
}

// Clears value and language, then offers the content proposals of the chosen entry.
void TMetaTagDialog::NameComboBoxChange() {
    FFilling = true;
    ValueComboBox->clear();
    ValueComboBox->setEditText(QString());
    LanguageComboBox->setEditText(QString());
    const int index = NameComboBox->currentIndex();
    // The index is -1 on an empty list, and the bounds check keeps FAngaben from being read out of
    // range.
    if (index >= 0 && index < FAngaben.size()) ValueComboBox->addItems(ContentProposals(FAngaben[index]));
    // Filling the list must not pick its first proposal.
    ValueComboBox->setCurrentIndex(-1);
    ValueComboBox->setEditText(QString());
    FFilling = false;
    // Called after FFilling is cleared, so MetaTag is rebuilt for the new entry with an empty
    // value and language.
    ValueComboBoxChange();
}

// Without a valid entry MetaTag keeps its last value.
void TMetaTagDialog::ValueComboBoxChange() {
    const int index = NameComboBox->currentIndex();
    if (index < 0 || index >= FAngaben.size()) return;
    MetaTag = BuildMetaTag(FAngaben[index], LanguageComboBox->currentText(), ValueComboBox->currentText());
}

// Each opening starts with an empty value and with the focus on the entry list.
void TMetaTagDialog::FormShow() {
    ValueComboBox->setEditText(QString());
    NameComboBox->setFocus();
}

void TMetaTagDialog::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Only shows caused by the program, such as exec(), reset the form. Spontaneous ones from the
    // window system, like restoring a minimised window, keep what was typed.
    if (!E->spontaneous()) FormShow();
}

// Opens the help page in the system browser and closes the dialog without a result.
void TMetaTagDialog::HelpBtnClick() {
    QDesktopServices::openUrl(QUrl(HtmlSettings().MetaTagHelpUrl));
    reject();
}

// The dialog lives for this one call. On cancel Text is left unchanged.
bool MetaTagTool(QWidget* Owner, QString& Text) {
    TMetaTagDialog dialog(Owner);
    // Without a chosen entry (catalogue missing or damaged) there is no tag: the selection stays.
    if (!dialog.Execute() || dialog.MetaTag.isEmpty()) return false;
    Text = dialog.MetaTag;
    return true;
}
