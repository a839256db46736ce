/*
 * Lays out text lines on printer pages and paints them with a header, a footer and optional line
 * numbers. UpdatePages expands tabs and maps the highlighter's runs onto the expanded text. It
 * also wraps lines into rows and counts pages, and it must run before PageGeometry, PageRows or
 * PrintPage are used. Print calls it first and then paints the requested pages. Painting takes the
 * page geometry, draws both bands, and then draws each row of the page run by run.
 */
#include "printing/PageRenderer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Greedy wrapping: returns (start, length) pairs in UTF-16 units. Characters are added while the
// summed advance stays within Width. A blank becomes a break point only after a non-blank, so
// leading indentation never forms a row of its own. Example: "ab cd" with room for three
// characters gives (0,3) and (3,2).
std::vector<std::pair<int, int>> WrapLine(const QString& Text, double Width,
                                          const std::function<double(QStringView)>& Advance) {
    std::vector<std::pair<int, int>> rows;
    const int size = int(Text.size());
    const QStringView text(Text);
    int start = 0;
    while (start < size) {
        double width = 0;
        int i = start;
        int afterBlank = -1; // where a row may end: right after its last blank
        bool onlyBlanks = true;
        while (i < size) {
            const int length =
                (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
            width += Advance(text.mid(i, length));
            // This character does not fit, so it begins the next row.
            if (width > Width) break;
            if (text[i] == QLatin1Char(' ')) {
                if (!onlyBlanks) afterBlank = i + 1;
            } else {
                onlyBlanks = false;
            }
            i += length;
        }
        int cut = i;
        // The row is pulled back to just after its last blank only when it stops inside a word.
        // When it stops at a blank, the cut stays there and that blank begins the next row.
        if (i < size && text[i] != QLatin1Char(' ') && afterBlank > start) cut = afterBlank;
        if (cut == start) // not even one character fits: it gets a row of its own
            cut = start + ((text[start].isHighSurrogate() && start + 1 < size) ? 2 : 1);
        rows.emplace_back(start, cut - start);
        start = cut;
    }
    // An empty line still gives one empty row, so it takes up a printed line.
    if (rows.empty()) rows.emplace_back(0, 0);
    return rows;
}

// Tab stops fall every TabWidth units of the expanded text. Map[k] is where unit k of Text lands,
// plus one final entry for the end of the text. Example: "a\tb" with width 4 gives "a   b" and Map
// 0, 1, 4, 5.
QString ExpandTabs(const QString& Text, int TabWidth, std::vector<int>* Map) {
    // A width of 0 or below counts as 1, so each tab becomes a single blank.
    const int width = std::max(1, TabWidth);
    QString result;
    result.reserve(Text.size());
    if (Map) {
        Map->clear();
        Map->reserve(size_t(Text.size()) + 1);
    }
    for (QChar c : Text) {
        if (Map) Map->push_back(int(result.size()));
        if (c == QLatin1Char('\t'))
            result += QString(width - int(result.size()) % width, QLatin1Char(' '));
        else
            result += c;
    }
    if (Map) Map->push_back(int(result.size()));
    return result;
}

TSynEditPrint::TSynEditPrint() : Font(QStringLiteral("Courier New"), 10) {
    Font.setStyleHint(QFont::TypeWriter);
}

void TSynEditPrint::UpdatePages(QPagedPaintDevice* Device) {
    FDevice = Device;
    FDpiX = Device->logicalDpiX();
    FDpiY = Device->logicalDpiY();
    // Painter coordinates start at the paintable area; the margins are measured from the paper's edge.
    const QPageLayout layout = Device->pageLayout();
    const QRect full = layout.fullRectPixels(Device->logicalDpiX());
    const QRect paint = layout.paintRectPixels(Device->logicalDpiX());
    // Painter coordinates start at the paintable area, so FPaper's top-left is negative by the
    // printer's unprintable margin, and the margins are measured from there.
    FPaper = QRectF(full.topLeft() - paint.topLeft(), QSizeF(full.size()));
    FPrintTime = vx::Now();

    const QFontMetricsF metrics(Font, Device);
    FLineHeight = std::max(1.0, metrics.lineSpacing());
    FAscent = metrics.ascent();
    FNumbersWidth = 0;
    FNumbersGap = 0;
    if (LineNumbers) {
        // The number column is as wide as the largest line number's digit count in nines: 1234
        // lines are measured as "9999".
        const int digits = int(QString::number(std::max<qsizetype>(1, Lines.size())).size());
        FNumbersWidth = metrics.horizontalAdvance(QString(digits, QLatin1Char('9')));
        FNumbersGap = metrics.horizontalAdvance(QStringLiteral("  "));
    }

    // Page 1's geometry gives the wrap width for every page. Mirrored margins only swap left and
    // right, which leaves the body width unchanged.
    const TPageGeometry geometry = PageGeometry(1);
    const double width = geometry.Body.right() - geometry.TextLeft;
    FLines.clear();
    FRows.clear();
    FLines.reserve(size_t(Lines.size()));
    const bool highlight = Highlight && Highlighter;
    // The source hands out lines in order, so it is reset before the first NextLine.
    if (highlight) Highlighter->Reset();
    // Widths of single characters, measured once each: shaping every line as a whole would make
    // the layout of a long file take seconds.
    std::vector<double> widths(0x10000, -1.0);
    const auto advance = [&](QStringView C) {
        if (C.size() != 1) return metrics.horizontalAdvance(C.toString());
        double& w = widths[C[0].unicode()];
        if (w < 0) w = metrics.horizontalAdvance(C[0]);
        return w;
    };
    for (int i = 0; i < Lines.size(); ++i) {
        TLineLayout line;
        std::vector<int> map;
        line.Text = ExpandTabs(Lines[i], TabWidth, &map);
        if (highlight) {
            // Runs arrive in units of the unexpanded line. They are clamped to the line and then
            // moved through Map, so a run that covers a tab also covers the blanks it became.
            for (TPrintRun run : Highlighter->NextLine(Lines[i])) {
                const int end = std::clamp(run.Start + run.Length, 0, int(Lines[i].size()));
                run.Start = std::clamp(run.Start, 0, int(Lines[i].size()));
                if (end <= run.Start) continue;
                // Map has one entry more than the line has units, so an end equal to the line's
                // length is valid.
                run.Length = map[size_t(end)] - map[size_t(run.Start)];
                run.Start = map[size_t(run.Start)];
                line.Runs.push_back(run);
            }
        }
        if (Wrap) {
            bool first = true;
            for (const auto& [start, length] : WrapLine(line.Text, width, advance)) {
                FRows.push_back(TRow{i, start, length, first});
                first = false;
            }
        } else {
            FRows.push_back(TRow{i, 0, int(line.Text.size()), true});
        }
        FLines.push_back(std::move(line));
    }
    // The small epsilon stops rounding error from dropping a row when the body height is an exact
    // multiple of the line height. There is always at least one row per page.
    FRowsPerPage = std::max(1, int(std::floor(geometry.Body.height() / FLineHeight + 1e-9)));
    // Rounds the division up; an empty document still has one page.
    FPageCount = std::max(1, int((FRows.size() + size_t(FRowsPerPage) - 1) / size_t(FRowsPerPage)));
}

// A line takes the height and ascent of the tallest font among its items. A line with no items
// takes the default font's height.
double TSynEditPrint::lineHeightOf(const THeaderFooter& HF, int Line, double* Ascent) const {
    double height = 0;
    double ascent = 0;
    bool any = false;
    for (const THeaderFooterItem& item : HF.Items()) {
        if (item.LineNumber != Line) continue;
        const QFontMetricsF metrics(item.Font, FDevice);
        height = std::max(height, metrics.lineSpacing());
        ascent = std::max(ascent, metrics.ascent());
        any = true;
    }
    if (!any) {
        const QFontMetricsF metrics(HF.DefaultFont, FDevice);
        height = metrics.lineSpacing();
        ascent = metrics.ascent();
    }
    if (Ascent) *Ascent = ascent;
    return height;
}

// The band is its internal margin twice plus the height of every line. It is an empty rectangle
// when there are no items, and paintHeaderFooter then skips it.
QRectF TSynEditPrint::band(const THeaderFooter& HF, double Left, double Right) const {
    if (HF.Count() == 0) return QRectF();
    double height = 2 * mmY(Margins.Millimetres(TSynEditPrintMargins::mHFInternalMargin));
    for (int line = 1; line <= HF.LineCount(); ++line)
        height += lineHeightOf(HF, line, nullptr);
    // The header grows upwards from its bottom edge, the footer downwards from its top edge.
    if (HF.Kind() == THeaderFooter::hfHeader) {
        const double bottom = FPaper.top() + mmY(Margins.Millimetres(TSynEditPrintMargins::mHeader));
        return QRectF(Left, bottom - height, Right - Left, height);
    }
    const double top = FPaper.bottom() - mmY(Margins.Millimetres(TSynEditPrintMargins::mFooter));
    return QRectF(Left, top, Right - Left, height);
}

// The gutter is added to the left margin, and on even pages with mirrored margins left and right
// swap. Line numbers sit inside the body unless LineNumbersInMargin is set; then they end one gap
// left of the body.
TSynEditPrint::TPageGeometry TSynEditPrint::PageGeometry(int PageNumber) const {
    using M = TSynEditPrintMargins;
    double left = Margins.Millimetres(M::mLeft) + Margins.Millimetres(M::mGutter);
    double right = Margins.Millimetres(M::mRight);
    if (Margins.MirrorMargins && PageNumber % 2 == 0) std::swap(left, right);
    TPageGeometry g;
    g.Paper = FPaper;
    g.Body =
        QRectF(QPointF(FPaper.left() + mmX(left), FPaper.top() + mmY(Margins.Millimetres(M::mTop))),
               QPointF(FPaper.right() - mmX(right), FPaper.bottom() - mmY(Margins.Millimetres(M::mBottom))));
    g.TextLeft = g.Body.left();
    g.NumbersRight = g.Body.left() - FNumbersGap;
    if (LineNumbers && !LineNumbersInMargin) {
        g.NumbersRight = g.Body.left() + FNumbersWidth;
        g.TextLeft = g.NumbersRight + FNumbersGap;
    }
    g.HeaderBand = band(Header, g.Body.left(), g.Body.right());
    g.FooterBand = band(Footer, g.Body.left(), g.Body.right());
    return g;
}

std::vector<TSynEditPrint::TRow> TSynEditPrint::PageRows(int PageNumber) const {
    // A page number below 1 counts as page 1; a page past the last gives no rows.
    const size_t first = size_t(std::max(0, PageNumber - 1)) * size_t(FRowsPerPage);
    if (first >= FRows.size()) return {};
    const size_t last = std::min(FRows.size(), first + size_t(FRowsPerPage));
    return std::vector<TRow>(FRows.begin() + std::ptrdiff_t(first), FRows.begin() + std::ptrdiff_t(last));
}

QString TSynEditPrint::RowText(const TRow& Row) const {
    return FLines[size_t(Row.Line)].Text.mid(Row.Start, Row.Length);
}

void TSynEditPrint::paintHeaderFooter(QPainter& Painter, const THeaderFooter& HF, const QRectF& Band,
                                      int PageNumber) const {
    if (Band.isEmpty()) return;
    Painter.save();
    const double penWidth = std::max(1.0, mmY(0.2));
    if (HF.FrameTypes & ftShaded) Painter.fillRect(Band, HF.ShadedColor);
    Painter.setPen(QPen(HF.LineColor, penWidth));
    Painter.setBrush(Qt::NoBrush);
    if (HF.FrameTypes & ftBox) Painter.drawRect(Band);
    if (HF.FrameTypes & ftLine) {
        // The line runs along the band's edge that faces the text body.
        const double y = HF.Kind() == THeaderFooter::hfHeader ? Band.bottom() : Band.top();
        Painter.drawLine(QPointF(Band.left(), y), QPointF(Band.right(), y));
    }

    const TMacroValues values{PageNumber, FPageCount, Title, FPrintTime};
    const double left = Band.left() + mmX(Margins.Millimetres(TSynEditPrintMargins::mLeftHFTextIndent));
    const double right = Band.right() - mmX(Margins.Millimetres(TSynEditPrintMargins::mRightHFTextIndent));
    const bool mirror = HF.MirrorPosition && PageNumber % 2 == 0;
    double top = Band.top() + mmY(Margins.Millimetres(TSynEditPrintMargins::mHFInternalMargin));
    for (int line = 1; line <= HF.LineCount(); ++line) {
        double ascent = 0;
        const double height = lineHeightOf(HF, line, &ascent);
        double leftX = left;
        double rightX = right;
        for (const THeaderFooterItem& item : HF.Items()) {
            if (item.LineNumber != line) continue;
            const QString text = ExpandMacros(item.Text, values);
            const QFontMetricsF metrics(item.Font, FDevice);
            const double width = metrics.horizontalAdvance(text);
            TAlignment alignment = item.Alignment;
            if (mirror && alignment != taCenter)
                alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
            double x;
            switch (alignment) {
            case taLeftJustify:
                x = leftX;
                // Left-aligned items follow one another rightwards in their order. Right-aligned
                // items stack leftwards, so the first one ends at the right edge. Centred items
                // are centred on the whole indented span, regardless of the others.
                leftX += width;
                break;
            case taRightJustify:
                rightX -= width;
                x = rightX;
                break;
            default:
                x = (left + right - width) / 2;
                break;
            }
            Painter.setFont(item.Font);
            Painter.setPen(item.Color);
            // The baseline uses the line's tallest ascent, so items in different fonts share one
            // baseline.
            Painter.drawText(QPointF(x, top + ascent), text);
        }
        top += height;
    }
    Painter.restore();
}

void TSynEditPrint::paintRow(QPainter& Painter, const TRow& Row, double Top, const TPageGeometry& G) const {
    const double baseline = Top + FAscent;
    // Wrapped lines carry their number only on the first row.
    if (LineNumbers && Row.First) {
        Painter.setFont(Font);
        Painter.setPen(FontColor);
        const QString number = QString::number(Row.Line + 1);
        const double width = QFontMetricsF(Font, FDevice).horizontalAdvance(number);
        Painter.drawText(QPointF(G.NumbersRight - width, baseline), number);
    }
    const TLineLayout& line = FLines[size_t(Row.Line)];
    const int end = Row.Start + Row.Length;
    double x = G.TextLeft;
    int pos = Row.Start;
    // Plain text up to Until, then the run's part inside the row.
    auto draw = [&](int From, int To, const TPrintRun* Run) {
        if (To <= From) return;
        QFont font = Font;
        QColor color = FontColor;
        if (Run) {
            // A run can add bold or italic to the base font but never removes either.
            font.setBold(Run->Bold || Font.bold());
            font.setItalic(Run->Italic || Font.italic());
            font.setUnderline(Run->Underline);
            if (Colors && Run->Foreground.isValid()) color = Run->Foreground;
        }
        const QString text = line.Text.mid(From, To - From);
        const double width = QFontMetricsF(font, FDevice).horizontalAdvance(text);
        if (Run && Colors && Run->Background.isValid())
            Painter.fillRect(QRectF(x, Top, width, FLineHeight), Run->Background);
        Painter.setFont(font);
        Painter.setPen(color);
        Painter.drawText(QPointF(x, baseline), text);
        x += width;
    };
    // Starting each run at the later of its start and pos means no text is drawn twice when runs
    // overlap. Gaps between runs print plain.
    for (const TPrintRun& run : line.Runs) {
        const int runStart = std::max(run.Start, pos);
        const int runEnd = std::min(run.Start + run.Length, end);
        if (runEnd <= runStart) continue;
        draw(pos, runStart, nullptr);
        draw(runStart, runEnd, &run);
        pos = runEnd;
    }
    draw(pos, end, nullptr);
}

void TSynEditPrint::PrintPage(QPainter& Painter, int PageNumber) const {
    const TPageGeometry g = PageGeometry(PageNumber);
    Painter.save();
    paintHeaderFooter(Painter, Header, g.HeaderBand, PageNumber);
    paintHeaderFooter(Painter, Footer, g.FooterBand, PageNumber);
    // The clip starts at the paper's edge, so line numbers placed in the margin stay visible.
    if (!Wrap) {
        // Long lines end at the right margin.
        Painter.setClipRect(
            QRectF(g.Paper.left(), g.Body.top(), g.Body.right() - g.Paper.left(), g.Body.height()));
    }
    double top = g.Body.top();
    for (const TRow& row : PageRows(PageNumber)) {
        paintRow(Painter, row, top, g);
        top += FLineHeight;
    }
    Painter.restore();
}

bool TSynEditPrint::Print(QPagedPaintDevice* Device, int From, int To) {
    UpdatePages(Device);
    // From is clamped to the page range. A To of 0 or below means the last page, and a To before
    // From becomes From.
    From = std::clamp(From, 1, FPageCount);
    To = To <= 0 ? FPageCount : std::clamp(To, From, FPageCount);
    QPainter painter;
    if (!painter.begin(Device)) return false;
    for (int page = From; page <= To; ++page) {
        // The device starts on its first page, so a new page is needed only between pages.
        if (page > From) Device->newPage();
        PrintPage(painter, page);
    }
    // The result is whether the painter finished cleanly.
    return painter.end();
}
