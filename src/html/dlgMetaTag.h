#pragma once
// The meta tag dialog: a category, an entry of the catalogue, a content value and an optional
// language give one meta element.

#include "html/MetaTags.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TMetaTagDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the catalogue CatalogueFile (by default the one beside the program) at once.
    explicit TMetaTagDialog(QWidget* Owner = nullptr, const QString& CatalogueFile = QString());

    // Shows the dialog modally; true when it was closed with "&Ok".
    bool Execute();
    const QList<TAngabe>& Angaben() const { return FAngaben; }
    const QString& CatalogueFile() const { return FCatalogueFile; }

    // The tag of the current choice; empty until an entry has been chosen.
    QString MetaTag;

    // ---- controls ----
    QComboBox* CategoryComboBox = nullptr;
    QComboBox* NameComboBox = nullptr;
    QComboBox* ValueComboBox = nullptr;
    QComboBox* LanguageComboBox = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void CategoryComboBoxChange();
    void LoadCategory();
    void NameComboBoxChange();
    void ValueComboBoxChange();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* E) override;

private:
    // Reads the catalogue; false (after telling the user) when it is missing or unreadable.
    bool readCatalogue(QStringList& Lines);
    void damaged(const QString& Detail = QString());

    QString FCatalogueFile;
    QList<TAngabe> FAngaben;
    bool FFilling = false;
};

// The Tools menu's "Meta-Angabe...": on OK, Text receives the tag.
bool MetaTagTool(QWidget* Owner, QString& Text);
