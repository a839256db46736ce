#pragma once
// A label for texts of any length in a room the window decides, such as the last panel of a status
// bar: a text too long for it ends in "…"; text() stays the whole text (for the tool tip).

#include <QLabel>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* Parent = nullptr);
    // The text as it is drawn now.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
};
