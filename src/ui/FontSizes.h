#pragma once
// Sizes in the units of a widget's font rather than in pixels, so that a window grows with a larger
// system font or screen scale and its texts never clip.

#include <QSize>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;

// Columns average characters wide and Lines lines high in the widget's font.
QSize CharSize(const QWidget* W, double Columns, double Lines);
// The width of the widest of Samples in the widget's font.
int TextWidth(const QWidget* W, const QStringList& Samples);
// A status bar panel at least as wide as the widest of Samples and MinimumColumns average characters;
// longer texts widen it further. It follows changes of its font, as the next one does.
void SetPanelMinimumText(QLabel* Panel, const QStringList& Samples, double MinimumColumns = 0);
// A line edit exactly wide enough for Sample in its font, with its frame and margins.
void SetEditWidthFor(QLineEdit* Edit, const QString& Sample);
