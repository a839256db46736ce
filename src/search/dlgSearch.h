#pragma once
// The search dialog: what to search for, what to replace it with and how. It shows a TSearchOptions
// record, lets the user change it and hands it back with the button that closed it; it never
// touches the document. Plain texts are shown escaped (see SearchEscape.h); with "Reguläre
// Ausdrücke" the pattern and the replacement template are shown and read as typed, since their own
// backslash sequences mean the same.

#include "search/SearchOptions.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QToolButton>
#include <array>

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

// A small button captioned "¶" with a downward triangle right of the caption; it opens a menu.
class TDropDownButton : public QToolButton {
    Q_OBJECT
public:
    explicit TDropDownButton(QWidget* Parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* E) override;
};

class TSearchDialog : public QDialog, public TSearchDialogIntf {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* Owner = nullptr);

    void SetOptions(const TSearchOptions& Value) override;
    TSearchOptions Options() const override;
    int ShowModal() override;

    void SetPageIndex(int Index);
    int PageIndex() const;

    // ---- controls ----
    QTabWidget* PageControl = nullptr;
    QWidget* SearchTS = nullptr;
    QWidget* ReplaceTS = nullptr;
    QWidget* FilesSearchTS = nullptr;
    QWidget* FilesReplaceTS = nullptr;

    QLineEdit* SearchSearchEdit = nullptr;
    TDropDownButton* SearchSearchEditBtn = nullptr;
    QCheckBox* SearchCaseCB = nullptr;
    QCheckBox* SearchWordsCB = nullptr;
    QCheckBox* SearchRegexCB = nullptr;
    QRadioButton* SearchDirectionForRB = nullptr;
    QRadioButton* SearchDirectionBackRB = nullptr;
    QRadioButton* SearchRangeWholeRB = nullptr;
    QRadioButton* SearchRangeSelectionRB = nullptr;
    QRadioButton* SearchStartCursorRB = nullptr;
    QRadioButton* SearchStartWholeRB = nullptr;

    QLineEdit* ReplaceSearchEdit = nullptr;
    TDropDownButton* ReplaceSearchEditBtn = nullptr;
    QLineEdit* ReplaceReplaceEdit = nullptr;
    TDropDownButton* ReplaceReplaceEditBtn = nullptr;
    QCheckBox* ReplaceCaseCB = nullptr;
    QCheckBox* ReplaceWordsCB = nullptr;
    QCheckBox* ReplaceRegexCB = nullptr;
    QCheckBox* ReplaceConfirmCB = nullptr;
    QRadioButton* ReplaceDirectionForRB = nullptr;
    QRadioButton* ReplaceDirectionBackRB = nullptr;
    QRadioButton* ReplaceRangeWholeRB = nullptr;
    QRadioButton* ReplaceRangeSelectionRB = nullptr;
    QRadioButton* ReplaceStartCursorRB = nullptr;
    QRadioButton* ReplaceStartWholeRB = nullptr;

    QLineEdit* FilesSearchSearchEdit = nullptr;
    TDropDownButton* FilesSearchSearchEditBtn = nullptr;
    QCheckBox* FilesSearchCaseCB = nullptr;
    QCheckBox* FilesSearchWordsCB = nullptr;
    QCheckBox* FilesSearchRegexCB = nullptr;
    QCheckBox* FilesSearchSubdirsCB = nullptr;
    QLineEdit* FilesSearchMaskEdit = nullptr;
    QLineEdit* FilesSearchDirEdit = nullptr;
    QPushButton* FilesSearchDirBtn = nullptr;

    QLineEdit* FilesReplaceSearchEdit = nullptr;
    TDropDownButton* FilesReplaceSearchEditBtn = nullptr;
    QLineEdit* FilesReplaceReplaceEdit = nullptr;
    TDropDownButton* FilesReplaceReplaceEditBtn = nullptr;
    QCheckBox* FilesReplaceCaseCB = nullptr;
    QCheckBox* FilesReplaceWordsCB = nullptr;
    QCheckBox* FilesReplaceRegexCB = nullptr;
    QCheckBox* FilesReplaceSubdirsCB = nullptr;
    QCheckBox* FilesReplaceNoBackupCB = nullptr;
    QLineEdit* FilesReplaceMaskEdit = nullptr;
    QLineEdit* FilesReplaceDirEdit = nullptr;
    QPushButton* FilesReplaceDirBtn = nullptr;

    QWidget* ButtonPanel = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    QMenu* EditPopupMenu = nullptr;
    QAction* EditLineBreakDosMenu = nullptr;
    QAction* EditLineBreakLinuxMenu = nullptr;
    QAction* EditLineBreakMacMenu = nullptr;
    QAction* EditTabMenu = nullptr;
    QAction* EditBackslashMenu = nullptr;

    // ---- handlers ----
    // Mirrored controls: a change in one copy goes at once into the others.
    void SearchEditChange(QLineEdit* Sender);
    void ReplaceEditChange(QLineEdit* Sender);
    void DirEditChange(QLineEdit* Sender);
    void MaskEditChange(QLineEdit* Sender);
    void CaseCBClick(QCheckBox* Sender);
    void WordsCBClick(QCheckBox* Sender);
    void RegexCBClick(QCheckBox* Sender);
    void SubdirsCBClick(QCheckBox* Sender);
    void DirectionForRBClick();
    void DirectionBackRBClick();
    void RangeWholeRBClick();
    void RangeSelectionRBClick();
    void StartCursorRBClick();
    void StartWholeRBClick();
    // "¶" buttons: remember the edit beside the button and open EditPopupMenu below the button.
    void EditBtnClick(TDropDownButton* Sender);
    void EditMenuClick(QAction* Sender);
    // "..." buttons: the folder chooser for the edit beside the button.
    void DirBtnClick(QPushButton* Sender);
    // A page became visible.
    void SearchTSShow();
    void ReplaceTSShow();
    void FilesSearchTSShow();
    void FilesReplaceTSShow();

    // The edit that the last "¶" button belongs to.
    QLineEdit* PopupEdit() const { return FPopupEdit; }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    QWidget* addPage(const char* Name, const QString& Caption);
    QLineEdit* addTextRow(QGridLayout* Grid, int Row, const QString& Caption, const char* EditName,
                          TDropDownButton*& Button, const char* ButtonName);
    QGroupBox* addGroup(QGridLayout* Grid, int Row, int Column, const QString& Caption, int ColumnSpan = 1);
    QCheckBox* addCheck(QGroupBox* Group, const char* Name, const QString& Caption);
    QRadioButton* addRadio(QGroupBox* Group, const char* Name, const QString& Caption);
    // The groups "Richtung", "Bereich" and "Beginn" of a page, named with the page's prefix, into:
    // Vorwärts, Rückwärts, gesamter Text, markierter Text, ab Cursor, Textanfang.
    void addRadioGroups(QGridLayout* Grid, int Row, const QString& Prefix,
                        const std::array<QRadioButton**, 6>& Into);
    QLineEdit* addDirRow(QGroupBox* Group, const char* EditName, QPushButton*& Button,
                         const char* ButtonName);
    // "Dateitypen:" with its edit, in the group of the folder options.
    QLineEdit* addMaskRow(QGroupBox* Group, const char* EditName);
    void pageShown(QLineEdit* Edit, bool ReplacePage);
    QAction* addEditMenuItem(const char* Name, const QString& Caption, int Tag);

    QList<QLineEdit*> FSearchEdits, FReplaceEdits, FDirEdits, FMaskEdits;
    QList<QCheckBox*> FCaseCBs, FWordsCBs, FRegexCBs, FSubdirsCBs;
    QList<QRadioButton*> FDirectionForRBs, FDirectionBackRBs, FRangeWholeRBs, FRangeSelectionRBs,
        FStartCursorRBs, FStartWholeRBs;
    QHash<QObject*, QLineEdit*> FEditOfButton; // "¶" and "..." buttons to the edit beside them
    QLineEdit* FPopupEdit = nullptr;
};
