/*
 * Each builder creates its control with the given parent and sets objectName from Name, read as
 * Latin-1. ButtonRow returns an unparented layout that the caller adds to its own.
 */
#include "html/DialogParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, bool IsDefault) {
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    // setAutoDefault(false) keeps a non-default button from taking Enter while it has focus.
    if (IsDefault)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    return button;
}

QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const QString& Caption, bool Checked) {
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->setChecked(Checked);
    return box;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> Buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* b : Buttons)
        row->addWidget(b);
    return row;
}
