#pragma once
// The procedure list: a sortable, filterable list of the procedures and functions that the scanner
// found; the editor follows every change of the selected entry through OnGoto.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;
class TProcListDialog;
class TProcListModel;
class TProcListProxy;

class TProcElement {
public:
    QString Name;
    int Line = 0;
    int Kind = 0; // 0 procedure, 1 function; +2 for a method (a class part before a point)
    TProcListDialog* Dialog = nullptr;
    int ClassIndex = -2; // index into the class list; -2 until computed
    int Position = 0;

    // The part of Name before its first point; empty without a point.
    QString ClassPart() const;
};

// Captions of the "Typ" column, by Kind.
QString KindCaption(int Kind);
// The twelve colours of the class diamonds.
QColor ClassColor(int Index);
// The picture of class index Index: a black-outlined diamond filled with ClassColor(Index mod 12) on
// a transparent 16 by 16 ground.
QImage MakeClassImage(int Index);

class TProcListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TProcListDialog(QWidget* Owner);
    ~TProcListDialog() override;

    // Adds an entry; called by the scanner's caller before the dialog is shown.
    void AddProc(const QString& Name, int Line, int Kind, int Position);
    // Shows the dialog modally; true when it was closed with OK (Enter or a double click).
    bool Execute();

    int GetClassIndex(TProcElement* Element);
    // The class list of the combo box: "alle", "keine", then the classes in order of appearance.
    QStringList ClassNames() const;

    // The entry shown in a row of VST; nullptr for an invalid index.
    TProcElement* ElementAt(const QModelIndex& Index) const;
    TProcElement* SelectedElement() const;

    // ---- controls ----
    QLabel* SearchLabel = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QLabel* ObjectsLabel = nullptr;
    QComboBox* ObjectsComboBoxEx = nullptr;
    QTreeView* VST = nullptr;

    // ---- handlers ----
    void FormShow();
    void SearchEditChange();
    // Up and Down in the search field; true when the key was taken.
    bool SearchEditKeyDown(int Key);
    void VSTChange();
    void VSTDblClick();
    void VSTHeaderClick(int Column, Qt::SortOrder Order);

signals:
    // Whenever the selection changes to an entry.
    void OnGoto(TProcElement* Element, TProcListDialog* Dialog);

protected:
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void selectRow(int Row);

    TProcListModel* FModel = nullptr;
    TProcListProxy* FProxy = nullptr;
    QList<QImage> FClassImages;
    bool FShown = false;
};
