#include "ui/FontSizes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>
#include <functional>

namespace {
// Sizes a widget again whenever its font or style changes (a style sheet, for one, sets the font
// only when the widget is polished), so a size measured in the font follows the font it shows.
class TFontFollower : public QObject {
public:
    TFontFollower(QWidget* W, std::function<void()> Apply) : QObject(W), FApply(std::move(Apply)) {
        W->installEventFilter(this);
        FApply();
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::FontChange || E->type() == QEvent::StyleChange ||
            E->type() == QEvent::Polish)
            FApply();
        return false;
    }

private:
    std::function<void()> FApply;
};
} // namespace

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

void SetPanelMinimumText(QLabel* Panel, const QStringList& Samples, double MinimumColumns) {
    new TFontFollower(Panel, [Panel, Samples, MinimumColumns] {
        const int chrome = 2 * Panel->frameWidth() + 2 * Panel->margin() + std::max(Panel->indent(), 0);
        // A little air, as between the panels of a desktop's status bars.
        const int text = TextWidth(Panel, Samples) + chrome + Panel->fontMetrics().averageCharWidth();
        Panel->setMinimumWidth(std::max(text, CharSize(Panel, MinimumColumns, 0).width()));
    });
}

void SetEditWidthFor(QLineEdit* Edit, const QString& Sample) {
    new TFontFollower(Edit, [Edit, Sample] {
        // As QLineEdit measures its own size hint: the text, two pixels of margin each side, the text
        // margins, then the style's frame around it.
        const QMargins margins = Edit->textMargins();
        const QSize text(Edit->fontMetrics().horizontalAdvance(Sample) + 4 + margins.left() + margins.right(),
                         Edit->fontMetrics().height());
        QStyleOptionFrame option;
        option.initFrom(Edit);
        option.lineWidth =
            Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit) : 0;
        Edit->setFixedWidth(
            Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, Edit).width());
    });
}
