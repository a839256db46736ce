#include "ui/FontSizes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

QSize CharSize(const QWidget* W, double Columns, double Lines) {
    const QFontMetrics fm = W->fontMetrics();
    return {int(std::ceil(fm.averageCharWidth() * Columns)), int(std::ceil(fm.lineSpacing() * Lines))};
}

int TextWidth(const QWidget* W, const QStringList& Samples) {
    const QFontMetrics fm = W->fontMetrics();
    int width = 0;
    for (const QString& sample : Samples)
        width = std::max(width, fm.horizontalAdvance(sample));
    return width;
}

void SetPanelMinimumText(QLabel* Panel, const QStringList& Samples) {
    const int chrome = 2 * Panel->frameWidth() + 2 * Panel->margin() + std::max(Panel->indent(), 0);
    // A little air, as between the panels of a desktop's status bars.
    Panel->setMinimumWidth(TextWidth(Panel, Samples) + chrome + Panel->fontMetrics().averageCharWidth());
}

void SetEditWidthFor(QLineEdit* Edit, const QString& Sample) {
    // As QLineEdit measures its own size hint: the text, two pixels of margin each side, the text
    // margins, then the style's frame around it.
    const QMargins margins = Edit->textMargins();
    const QSize text(Edit->fontMetrics().horizontalAdvance(Sample) + 4 + margins.left() + margins.right(),
                     Edit->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(Edit);
    option.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit) : 0;
    Edit->setFixedWidth(Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, Edit).width());
}
