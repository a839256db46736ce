/*
 * Draws the printing dialogs' pictures with QPainter on transparent pixmaps instead of loading
 * image files. Small helpers in the anonymous namespace each draw one shape: a sheet, a letter, an
 * arrow or a magnifier. They work in logical units on a canvas whose device pixel ratio does the
 * scaling. PrintIcon combines these shapes on a 16-unit square for each icon, and ZoomCursor
 * reuses the magnifier at cursor size. PageSetupPicture builds the page setup illustration from
 * local lambdas for labels, dimension lines and dummy text. Each function opens its own painter on
 * a fresh canvas and ends it before handing the result on.
 */
#include "printing/PrintPictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// The logical edge of every icon; all coordinates in PrintIcon and arrow assume this 16-unit
// square.
constexpr int iconSize = 16;
constexpr qreal iconScale = 2; // drawn at twice the size so they stay sharp on dense screens

// Makes a pixmap of Width x Height logical units whose physical size is multiplied by Scale, e.g.
// 16 x 16 at scale 2 gives 32 x 32 pixels. The device pixel ratio lets painters keep drawing in
// logical units.
QPixmap canvas(int Width, int Height, qreal Scale) {
    QPixmap pixmap(int(Width * Scale), int(Height * Scale));
    pixmap.setDevicePixelRatio(Scale);
    // A new QPixmap has undefined content, so it is cleared to transparent and the parts of an
    // icon left unpainted show what lies behind.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The shared outline and highlight colours; being const, no drawing function can alter them
// between pictures.
const QColor ink(40, 40, 40);
const QColor accent(30, 90, 170);

// A sheet with a folded corner.
void sheet(QPainter& P, const QRectF& R) {
    QPainterPath path;
    // The corner is cut at 35% of the width, e.g. 11 * 0.35 = 3.85 units for the PageNum sheet.
    const qreal fold = R.width() * 0.35;
    // The outline skips the top right corner: it runs along the top to the fold, diagonally down
    // the right side, then around the other three sides.
    path.moveTo(R.topLeft());
    path.lineTo(R.right() - fold, R.top());
    path.lineTo(R.right(), R.top() + fold);
    path.lineTo(R.bottomRight());
    path.lineTo(R.bottomLeft());
    path.closeSubpath();
    P.setBrush(Qt::white);
    P.setPen(QPen(ink, 1));
    P.drawPath(path);
    // These two lines are the edges of the turned-down flap inside the cut corner.
    P.drawLine(QPointF(R.right() - fold, R.top()), QPointF(R.right() - fold, R.top() + fold));
    P.drawLine(QPointF(R.right() - fold, R.top() + fold), QPointF(R.right(), R.top() + fold));
}

void letter(QPainter& P, const QRectF& R, const QString& Text, bool Bold, bool Italic, bool Underline,
            const QColor& Color = ink) {
    QFont font(QStringLiteral("DejaVu Serif"));
    // setPixelSize takes an int, so a fractional box height is cut off, e.g. 14.6 would give 14.
    font.setPixelSize(int(R.height()));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    P.setFont(font);
    P.setPen(Color);
    P.drawText(R, Qt::AlignCenter, Text);
}

// A triangle pointing left or right, optionally with a bar at its tip.
void arrow(QPainter& P, bool Right, bool Bar, qreal Shift = 0) {
    QPainterPath path;
    // Tip and back are x coordinates. Pointing right, the triangle spans 5..12; pointing left,
    // 11..4. Shift moves both outwards, e.g. Shift 1 to the right gives 6..13, which leaves room
    // for a bar at 13..15.
    const qreal tip = Right ? 12 + Shift : 4 - Shift;
    const qreal back = Right ? 5 + Shift : 11 - Shift;
    path.moveTo(back, 3);
    path.lineTo(tip, 8);
    path.lineTo(back, 13);
    path.closeSubpath();
    P.setPen(Qt::NoPen);
    P.setBrush(accent);
    P.drawPath(path);
    // The bar lies beyond the tip, to its right for a right arrow and to its left for a left one,
    // as tall as the triangle (y 3..13).
    if (Bar) P.fillRect(QRectF(Right ? tip : tip - 2, 3, 2, 10), accent);
}

// A Sign of 0 draws a plain glass, a negative Sign a minus and a positive one a plus.
void magnifier(QPainter& P, const QPointF& Centre, qreal Radius, int Sign) {
    P.setBrush(QColor(235, 245, 255));
    P.setPen(QPen(ink, 1.5));
    P.drawEllipse(Centre, Radius, Radius);
    P.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    // The handle starts on the 45-degree diagonal at 0.72 of the radius per axis, just outside the
    // rim since 0.72 * 1.414 ≈ 1.02. It runs a further 0.9 radius per axis.
    const qreal d = Radius * 0.72;
    P.drawLine(Centre + QPointF(d, d), Centre + QPointF(d + Radius * 0.9, d + Radius * 0.9));
    if (Sign != 0) {
        P.setPen(QPen(ink, 1.5));
        // The sign's arms reach 0.55 of the radius from the centre, e.g. 4.4 for the cursor's
        // radius of 8.
        const qreal s = Radius * 0.55;
        P.drawLine(Centre - QPointF(s, 0), Centre + QPointF(s, 0));
        if (Sign > 0) P.drawLine(Centre - QPointF(0, s), Centre + QPointF(0, s));
    }
}
} // namespace

// Each case paints one icon inside the 16 x 16 logical square of a canvas drawn at scale 2.
QIcon PrintIcon(TPrintIcon Icon) {
    QPixmap pixmap = canvas(iconSize, iconSize, iconScale);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (Icon) {
    case TPrintIcon::PageNum:
        sheet(p, QRectF(2.5, 0.5, 11, 15));
        letter(p, QRectF(3, 5, 10, 9), QStringLiteral("#"), true, false, false, accent);
        break;
    case TPrintIcon::Pages:
        sheet(p, QRectF(4.5, 0.5, 10, 13));
        // The front sheet is painted second so that it covers the back one.
        sheet(p, QRectF(1.5, 2.5, 10, 13));
        letter(p, QRectF(2, 6, 9, 9), QStringLiteral("n"), true, false, false, accent);
        break;
    case TPrintIcon::Time:
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 1.2));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
        break;
    case TPrintIcon::Date:
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.fillRect(QRectF(2, 3, 12, 3), accent);
        // A 4 x 3 grid of day cells below the accent bar, spaced 3 units across and 2.3 down.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.fillRect(QRectF(3 + col * 3, 7.5 + row * 2.3, 1.6, 1.4), ink);
        break;
    case TPrintIcon::Title:
        sheet(p, QRectF(2.5, 0.5, 11, 15));
        p.setPen(QPen(accent, 1.5));
        p.drawLine(QPointF(4.5, 4), QPointF(8.5, 4));
        p.setPen(QPen(ink, 0.8));
        // Body lines at y 7, 9, 11 and 13, below the accent title line at y 4.
        for (qreal y = 7; y < 14; y += 2)
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    case TPrintIcon::Font:
        letter(p, QRectF(0, 1, 11, 14), QStringLiteral("A"), false, false, false);
        letter(p, QRectF(8, 6, 8, 9), QStringLiteral("a"), false, false, false, accent);
        break;
    case TPrintIcon::Bold:
        letter(p, QRectF(0, 1, 16, 14), QStringLiteral("F"), true, false, false);
        break;
    case TPrintIcon::Italic:
        letter(p, QRectF(0, 1, 16, 14), QStringLiteral("K"), false, true, false);
        break;
    case TPrintIcon::Underline:
        letter(p, QRectF(0, 0, 16, 14), QStringLiteral("U"), false, false, true);
        break;
    case TPrintIcon::First:
        // Shift 1 moves the triangle away from the bar, so that the bar fits next to the tip.
        arrow(p, false, true, 1);
        break;
    case TPrintIcon::Prev:
        arrow(p, false, false);
        break;
    case TPrintIcon::Next:
        arrow(p, true, false);
        break;
    case TPrintIcon::Last:
        arrow(p, true, true, 1);
        break;
    case TPrintIcon::Zoom:
        magnifier(p, QPointF(6.5, 6.5), 4.5, 0);
        break;
    case TPrintIcon::Print:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        p.fillRect(QRectF(11.5, 7, 1.5, 1.2), QColor(60, 180, 60));
        break;
    case TPrintIcon::Close:
        p.setPen(QPen(QColor(180, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    // The painter must be ended before the pixmap is handed to QIcon, because it is still the
    // paint device until then.
    p.end();
    return QIcon(pixmap);
}

// Drawn at scale 1 on a 32 x 32 pixmap. The hot spot (10, 10) is the whole pixel nearest to the
// glass centre at 10.5.
QCursor ZoomCursor(bool Plus) {
    QPixmap pixmap = canvas(32, 32, 1);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A white halo keeps the cursor visible on dark pages.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // The white strokes are wider than the magnifier's own: 5 against 3 for the handle and 3
    // against 1.5 for the rim. A white edge therefore stays around them once the magnifier is
    // painted on top.
    p.drawLine(QPointF(16, 16), QPointF(24, 24));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(QPointF(10.5, 10.5), 8, 8);
    // Plus gives a positive Sign, which draws a plus; otherwise a negative Sign draws a minus.
    magnifier(p, QPointF(10.5, 10.5), 8, Plus ? 1 : -1);
    p.end();
    return QCursor(pixmap, 10, 10);
}

// Drawn at scale 2, so the 223 x 292 logical units become a pixmap of 446 x 584 pixels.
QPixmap PageSetupPicture() {
    constexpr int width = 223;
    constexpr int height = 292;
    QPixmap pixmap = canvas(width, height, 2);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Unlike the icons, the whole picture is filled white, so the labels' white boxes blend into
    // the paper.
    p.fillRect(QRectF(0, 0, width, height), Qt::white);

    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(9);
    p.setFont(label);
    const QColor marginColor(200, 40, 40);
    const QColor gutterColor(235, 225, 140);
    const QColor lineColor(175, 175, 175);
    // A label on a white ground, so it stays readable over lines; At is its anchor point.
    auto text = [&](const QString& Text, QPointF At, Qt::Alignment Align, bool Bold = false) {
        QFont font = label;
        font.setBold(Bold);
        p.setFont(font);
        // The box is 2 units wider than the text and 11 high, centred on At vertically because its
        // top is At.y - 5.5.
        const qreal w = QFontMetricsF(font).horizontalAdvance(Text) + 2;
        QRectF box(At.x(), At.y() - 5.5, w, 11);
        // Left alignment keeps At as the box's left edge, right alignment makes it the right edge,
        // and centring puts it at the box's middle.
        if (Align & Qt::AlignRight)
            box.moveRight(At.x());
        else if (Align & Qt::AlignHCenter)
            box.moveLeft(At.x() - w / 2);
        p.fillRect(box, Qt::white);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, Text);
        // The plain label font is restored, so that a bold label does not leak into later text.
        p.setFont(label);
    };
    // A dimension line with an arrow head at each end.
    auto dimension = [&](QPointF A, QPointF B) {
        p.setPen(QPen(marginColor, 1));
        p.drawLine(A, B);
        // d is the unit direction from A to B. max(1, length) avoids a division by zero when A
        // equals B; d is then zero and both heads shrink to a point.
        const QPointF d = (B - A) / std::max(1.0, std::hypot(B.x() - A.x(), B.y() - A.y()));
        // n is d turned a quarter turn; it gives each head a half-width of 2 units.
        const QPointF n(-d.y(), d.x());
        // Each head has its point at one end and its base 4 units back along the line, so both
        // heads point outwards.
        for (auto [tip, dir] : {std::pair{A, d}, std::pair{B, -d}}) {
            QPainterPath head;
            head.moveTo(tip);
            head.lineTo(tip + dir * 4 + n * 2);
            head.lineTo(tip + dir * 4 - n * 2);
            head.closeSubpath();
            p.fillPath(head, marginColor);
        }
    };
    auto textLines = [&](qreal Left, qreal Right, qreal Top, qreal Bottom) {
        p.setPen(QPen(lineColor, 1));
        int i = 0;
        // One line every 5 units from Top to Bottom, e.g. Top + 5 to Top + 45 gives 9 lines. The
        // right ends are shortened by 0, 7 and 14 in turn, so the block looks like ragged text.
        for (qreal y = Top; y <= Bottom; y += 5, ++i)
            p.drawLine(QPointF(Left, y), QPointF(Right - (i % 3) * 7, y));
    };

    // Two facing pages of a double-sided print with mirrored margins: the even page on the left, the
    // odd one on the right, the gutter inside next to the binding.
    text(QStringLiteral("Ränder spiegeln"), QPointF(width / 2.0, 8), Qt::AlignHCenter, true);
    const QRectF even(6, 17, 102, 128);
    const QRectF odd(115, 17, 102, 128);
    // Sizes in picture units. The outer and inner margins are both 13, so only the 9-unit gutter
    // makes the two pages differ.
    constexpr qreal top = 20, bottom = 16, outer = 13, inner = 13, gutter = 9;
    for (const QRectF& page : {even, odd}) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(page);
    }
    // The gutter strips sit at the binding: on the even page's right edge and the odd page's left
    // edge. They are inset by half a unit so the page border stays visible.
    p.fillRect(QRectF(even.right() - gutter, even.top() + 0.5, gutter - 0.5, even.height() - 1), gutterColor);
    p.fillRect(QRectF(odd.left() + 0.5, odd.top() + 0.5, gutter - 0.5, odd.height() - 1), gutterColor);
    // Both text areas are 102 - 13 - 13 - 9 = 67 wide and 128 - 20 - 16 = 92 high. On the even
    // page the area starts 13 from the outer edge; on the odd page it starts 9 + 13 = 22 from the
    // inner edge.
    const QRectF evenText(even.left() + outer, even.top() + top, even.width() - outer - inner - gutter,
                          even.height() - top - bottom);
    const QRectF oddText(odd.left() + gutter + inner, odd.top() + top, odd.width() - outer - inner - gutter,
                         odd.height() - top - bottom);
    for (const QRectF& area : {evenText, oddText}) {
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area);
        textLines(area.left() + 3, area.right() - 3, area.top() + 5, area.top() + 45);
    }
    // Top and bottom on the odd page.
    const qreal x = oddText.left() + 12;
    dimension(QPointF(x, odd.top()), QPointF(x, oddText.top()));
    text(QStringLiteral("Oben"), QPointF(x + 4, odd.top() + top / 2), Qt::AlignLeft);
    dimension(QPointF(x, oddText.bottom()), QPointF(x, odd.bottom()));
    text(QStringLiteral("Unten"), QPointF(x + 4, oddText.bottom() + bottom / 2), Qt::AlignLeft);
    // Left and right swap sides between the pages; the left margin is measured from the gutter.
    const qreal y1 = oddText.top() + 62;
    const qreal y2 = oddText.top() + 80;
    dimension(QPointF(odd.left() + gutter, y1), QPointF(oddText.left(), y1));
    text(QStringLiteral("Links"), QPointF(oddText.left() + 3, y1), Qt::AlignLeft);
    dimension(QPointF(oddText.right(), y2), QPointF(odd.right(), y2));
    text(QStringLiteral("Rechts"), QPointF(oddText.right() - 3, y2), Qt::AlignRight);
    // On the even page the outer margin, now on the left, carries the label of the odd page's
    // outer margin, and the inner one carries the label of the odd page's inner margin. This shows
    // the sides swapping.
    dimension(QPointF(even.left(), y2), QPointF(evenText.left(), y2));
    text(QStringLiteral("Rechts"), QPointF(evenText.left() + 3, y2), Qt::AlignLeft);
    dimension(QPointF(evenText.right(), y1), QPointF(even.right() - gutter, y1));
    text(QStringLiteral("Links"), QPointF(evenText.right() - 3, y1), Qt::AlignRight);
    // The gutter, pointed at from below.
    p.setPen(QPen(marginColor, 1));
    // Two leader lines run from the middle of each gutter strip down to either side of the
    // picture's centre, where the shared label sits.
    p.drawLine(QPointF(even.right() - gutter / 2, even.bottom() - 4),
               QPointF(width / 2.0 - 4, even.bottom() + 8));
    p.drawLine(QPointF(odd.left() + gutter / 2, odd.bottom() - 4),
               QPointF(width / 2.0 + 4, odd.bottom() + 8));
    text(QStringLiteral("Gutter"), QPointF(width / 2.0, even.bottom() + 12), Qt::AlignHCenter);
    // The page labels are moved 10 units outwards from their page centres, which leaves the middle
    // free for the gutter label.
    text(QStringLiteral("gerade"), QPointF(even.center().x() - 10, even.bottom() + 12), Qt::AlignHCenter);
    text(QStringLiteral("ungerade"), QPointF(odd.center().x() + 10, even.bottom() + 12), Qt::AlignHCenter);

    // The parts of a header, enlarged: its height from the paper's edge, the internal margin, the
    // left text indent, the header text and the normal text below.
    const QRectF sheetPart(6, 170, 211, 116);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(sheetPart);
    // In the enlarged part the margin line lies 62 units in. The 24-unit header band ends 56 below
    // the sheet's top, so it starts 32 below it, and it runs to 8 units short of the right edge.
    const qreal marginX = sheetPart.left() + 62;
    const qreal headerBottom = sheetPart.top() + 56;
    constexpr qreal internal = 6;
    constexpr qreal indent = 16;
    const QRectF band(marginX, headerBottom - 24, sheetPart.right() - 8 - marginX, 24);
    p.fillRect(band, QColor(228, 228, 228));
    p.setPen(QPen(ink, 1));
    p.drawLine(band.bottomLeft(), band.bottomRight());
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    p.drawLine(QPointF(marginX, sheetPart.top() + 1), QPointF(marginX, sheetPart.bottom() - 1));
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawLine(QPointF(marginX + indent, band.top() - 12), QPointF(marginX + indent, band.bottom()));
    p.drawLine(QPointF(band.left(), band.top() + internal), QPointF(band.right(), band.top() + internal));
    p.drawLine(QPointF(band.left(), band.bottom() - internal),
               QPointF(band.right(), band.bottom() - internal));
    {
        QFont bold = label;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(ink);
        // The sample text fills the band minus the indent on the left and the internal margin
        // above and below: 24 - 2 * 6 = 12 units high.
        p.drawText(QRectF(marginX + indent, band.top() + internal, band.width() - indent,
                          band.height() - 2 * internal),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kopfzeilentext"));
        p.setFont(label);
    }
    const qreal hx = sheetPart.left() + 8;
    // The header dimension runs from the paper's top edge down to the bottom of the band.
    dimension(QPointF(hx, sheetPart.top()), QPointF(hx, headerBottom));
    text(QStringLiteral("Kopfzeile"), QPointF(hx + 3, sheetPart.top() + 28), Qt::AlignLeft);
    dimension(QPointF(marginX, band.top() - 9), QPointF(marginX + indent, band.top() - 9));
    text(QStringLiteral("linker Texteinzug"), QPointF(marginX + indent + 3, band.top() - 9), Qt::AlignLeft);
    const qreal ix = band.right() - 10;
    dimension(QPointF(ix, band.bottom() - internal), QPointF(ix, band.bottom()));
    text(QStringLiteral("interner Rand"), QPointF(ix + 4, band.bottom() + 7), Qt::AlignRight);
    // The dummy body text starts 22 units below the band, which leaves room for its label at 14.
    textLines(marginX + 2, band.right(), headerBottom + 22, sheetPart.bottom() - 8);
    text(QStringLiteral("normaler Text"), QPointF(marginX + 2, headerBottom + 14), Qt::AlignLeft);
    p.end();
    return pixmap;
}
