#pragma once
// Small builders for the controls of the HTML helper dialogs: every control carries its component
// name as objectName.

#include <QString>
#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// A button; the default one is pressed by Enter, the others never take Enter for themselves.
QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, bool IsDefault = false);
QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const QString& Caption, bool Checked = false);
// The buttons at the right end of a row.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> Buttons);
