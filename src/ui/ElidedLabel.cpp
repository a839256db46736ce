/*
 * Draws a label's text cut to the width it has, ending in an ellipsis, while text() keeps the full
 * string. ShownText measures the room inside the margins and indent, and paintEvent draws that
 * result inside the frame.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* Parent) : QLabel(Parent) {
    // The Ignored horizontal policy lets layouts shrink the label below its text's width; the
    // vertical policy is left as it was.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QString TElidedLabel::ShownText() const {
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QSize TElidedLabel::minimumSizeHint() const {
    // Room for the ellipsis at least.
    const QSize hint = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * frameWidth(), hint.height()};
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QRect room =
        contentsRect().adjusted(margin() + std::max(indent(), 0), margin(), -margin(), -margin());
    style()->drawItemText(&p, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
