#pragma once
// The screen ruler's geometry without a window: which mark each pixel carries, and the sizes that
// rotating and the size menu give. Positions run along the ruler's length; pixel p carries number p + 1.

#include <QList>
#include <QSize>

enum class TRulerMarkKind {
    Resolution, // red line across: a common screen width (horizontal) or height (vertical)
    Number,     // black line across and the number written on the background
    Tick10,     // black ticks 10 pixels long at both edges
    Tick5,      // blue ticks 5 pixels long at both edges
};

struct TRulerMark {
    int Pos = 0;    // pixel along the length
    int Number = 0; // Pos + 1
    TRulerMarkKind Kind = TRulerMarkKind::Tick5;
    bool operator==(const TRulerMark&) const = default;
};

// Marks of a ruler Length pixels long, in pixel order; pixels without a mark are left out.
QList<TRulerMark> RulerMarks(int Length, bool Horizontal);

// Thickness of the ruler across its length.
constexpr int RulerThickness = 50;

// The window size after rotating a ruler of size Size that lies horizontally (Horizontal) or not.
QSize RotatedRulerSize(QSize Size, bool Horizontal);

// The window size after choosing size entry Entry (0 "640 x 480" … 4 "1400 x 1050").
QSize MenuRulerSize(QSize Size, bool Horizontal, int Entry);
