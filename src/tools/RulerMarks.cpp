/*
 * Derives the ruler's marks pixel by pixel and the sizes that rotating and the size menu give; the
 * two resolution tables feed both the red marks and the menu's lengths.
 */
#include "tools/RulerMarks.h"

namespace {
// Widths and heights of the common screen resolutions, in the size menu's order.
constexpr int resolutionWidths[] = {640, 800, 1024, 1280, 1400};
constexpr int resolutionHeights[] = {480, 600, 768, 1024, 1050};

bool isResolution(int N, bool Horizontal) {
    for (int v : Horizontal ? resolutionWidths : resolutionHeights)
        if (v == N) return true;
    return false;
}
} // namespace

QList<TRulerMark> RulerMarks(int Length, bool Horizontal) {
    QList<TRulerMark> marks;
    for (int n = 1; n <= Length; ++n) {
        TRulerMarkKind kind;
        // Resolutions win over the other kinds: 800 and 1050 are multiples of 50, yet they get red
        // marks.
        if (isResolution(n, Horizontal))
            kind = TRulerMarkKind::Resolution;
        else if (n % 50 == 0)
            kind = TRulerMarkKind::Number;
        else if (n % 10 == 0)
            kind = TRulerMarkKind::Tick10;
        else if (n % 5 == 0)
            kind = TRulerMarkKind::Tick5;
        else
            continue;
        marks.append({n - 1, n, kind});
    }
    return marks;
}

QSize RotatedRulerSize(QSize Size, bool Horizontal) {
    if (Horizontal) {
        const int w = Size.width();
        // The new length comes from the old width: 640 gives 480, 800 gives 600, and any other
        // width gives 768.
        return {RulerThickness, w == 640 ? 480 : w == 800 ? 600 : 768};
    }
    const int h = Size.height();
    return {h == 480 ? 640 : h == 600 ? 800 : 1024, RulerThickness};
}

QSize MenuRulerSize(QSize Size, bool Horizontal, int Entry) {
    // An entry outside 0 to 4 keeps the size.
    if (Entry < 0 || Entry > 4) return Size;
    // Only the length changes; the thickness stays.
    if (Horizontal) return {resolutionWidths[Entry], Size.height()};
    return {Size.width(), resolutionHeights[Entry]};
}
