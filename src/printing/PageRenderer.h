#pragma once
// The page renderer: lays the document's lines out on the pages of any paged paint device (a
// printer, a PDF file, the preview) with the job's margins, header, footer and options, and draws
// them with a QPainter. It knows no widgets; the print manager fills it from the editor.

#include "printing/HeaderFooter.h"
#include "printing/PrintMargins.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A stretch of a line in one style. Positions count UTF-16 code units of the line as the editor holds
// it (before tabs are expanded). An invalid colour means the text's own.
struct TPrintRun {
    int Start = 0;
    int Length = 0;
    QColor Foreground;
    QColor Background;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// Where the syntax colouring comes from: asked for the runs of every line in order, from the first
// line on, after Reset. Text between runs is plain.
class TPrintTokenSource {
public:
    virtual ~TPrintTokenSource() = default;
    virtual void Reset() = 0;
    virtual std::vector<TPrintRun> NextLine(const QString& Line) = 0;
};

// Splits a line into rows no wider than Width, each (start, length): after the last blank that still
// fits, or inside a word that is wider than the row. Advance gives the width of one character (one
// code unit, or a surrogate pair), so the line is walked once. Never splits a surrogate pair; every
// row holds at least one character. An empty line is one empty row.
std::vector<std::pair<int, int>> WrapLine(const QString& Text, double Width,
                                          const std::function<double(QStringView)>& Advance);

// Tabs become blanks up to the next multiple of TabWidth columns. Map receives, for every position of
// Text and the end, its position in the result.
QString ExpandTabs(const QString& Text, int TabWidth, std::vector<int>* Map = nullptr);

class TSynEditPrint {
public:
    TSynEditPrint();

    // ---- the job description ----
    TSynEditPrintMargins Margins;
    THeader Header;
    TFooter Footer;
    bool LineNumbers = false;
    bool LineNumbersInMargin = false;
    bool Highlight = true;
    bool Colors = false;
    bool Wrap = true;
    int TabWidth = 8;
    int Copies = 1;
    QString Title;

    // ---- the text ----
    QStringList Lines;
    QFont Font;
    QColor FontColor = Qt::black;
    std::shared_ptr<TPrintTokenSource> Highlighter;

    // ---- layout and drawing ----
    // Lays the text out on the paper of Device. PageCount and the geometry hold from then on, until
    // the next call.
    void UpdatePages(QPagedPaintDevice* Device);
    int PageCount() const { return FPageCount; }

    // Draws one page (from 1) with a painter that is active on the device of UpdatePages.
    void PrintPage(QPainter& Painter, int PageNumber) const;

    // Lays out and prints pages From to To (To 0: the last) on Device, each on a new sheet. False when
    // the device cannot be painted on.
    bool Print(QPagedPaintDevice* Device, int From = 1, int To = 0);

    // Where things go on a page, in painter coordinates of the device.
    struct TPageGeometry {
        QRectF Paper;
        QRectF Body;             // the text area between the margins
        double TextLeft = 0;     // left edge of the text, right of the line numbers when they take room
        double NumbersRight = 0; // right edge of the line numbers
        QRectF HeaderBand;       // empty when the header has no items
        QRectF FooterBand;
    };
    TPageGeometry PageGeometry(int PageNumber) const;

    // One printed row: a part of a line after tab expansion.
    struct TRow {
        int Line = 0;
        int Start = 0;
        int Length = 0;
        bool First = true; // the line's first row: it carries the line number
    };
    std::vector<TRow> PageRows(int PageNumber) const;
    QString RowText(const TRow& Row) const;
    int RowsPerPage() const { return FRowsPerPage; }

private:
    struct TLineLayout {
        QString Text;                // tabs expanded
        std::vector<TPrintRun> Runs; // positions in Text
    };
    double mmX(double Millimetres) const { return Millimetres * FDpiX / 25.4; }
    double mmY(double Millimetres) const { return Millimetres * FDpiY / 25.4; }
    void paintHeaderFooter(QPainter& Painter, const THeaderFooter& HF, const QRectF& Band,
                           int PageNumber) const;
    void paintRow(QPainter& Painter, const TRow& Row, double Top, const TPageGeometry& G) const;
    QRectF band(const THeaderFooter& HF, double Left, double Right) const;
    double lineHeightOf(const THeaderFooter& HF, int Line, double* Ascent) const;

    QPagedPaintDevice* FDevice = nullptr;
    double FDpiX = 72;
    double FDpiY = 72;
    QRectF FPaper;
    double FLineHeight = 1;
    double FAscent = 1;
    double FNumbersWidth = 0;
    double FNumbersGap = 0;
    int FRowsPerPage = 1;
    int FPageCount = 1;
    vx::TDateTime FPrintTime = 0;
    std::vector<TLineLayout> FLines;
    std::vector<TRow> FRows;
};
