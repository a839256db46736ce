#pragma once
// The radio-choice dialog of scripts: one line per choice, OK and Cancel. A line that ends with a
// shortcut in parentheses, such as "Kursiv (Strg+I)", is chosen at once by that key combination,
// pressed anywhere in the dialog.

#include "common/ShortcutText.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The shortcut of a line "text (shortcut)": the text between its first "(" and its first ")", when
// that ")" ends the line and comes after the "("; 0 when there is none or it does not parse.
TShortCut RadioLineShortCut(const QString& Line);

class TRadioDialog : public QDialog {
public:
    explicit TRadioDialog(QWidget* Owner);

    // The lines, one per choice; the text is split at its line breaks.
    void SetItems(const QString& Items);
    QStringList Items() const;
    // The selected line, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    // The shortcut stored with each line (0 = none); filled when the dialog is shown.
    QList<TShortCut> LineShortCuts() const { return FShortCuts; }

    // Shows the dialog modally; true when closed with OK (the button, Enter or a line's shortcut).
    bool Execute();

    QGroupBox* RadioGroup;
    QWidget* ButtonPanel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int lineOfKey(int KeyCombination) const;

    QButtonGroup* FButtons;
    QList<QRadioButton*> FLines;
    QList<TShortCut> FShortCuts;
};

// Asks for one of the lines of Items: the 0-based index of the chosen line, -1 when cancelled.
int RadioDialog(const QString& Items, QWidget* Owner = nullptr);
