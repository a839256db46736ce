/*
 * Tests TSynEditPrint by printing to A4 PDF files with a high-resolution QPrinter and reading back
 * page counts, word boxes in points, font names and rasterised pages through the PdfSupport
 * helpers. Each PageRendererTest starts from initialJob: a centred title in the header, "Seite
 * $PAGENUM$ von $PAGECOUNT$" in the footer and no frames. Positions are checked against the
 * margins the tests assume: 25 mm left, top and bottom, 15 mm right, with header and footer in the
 * paper's outer 15 mm. The PageLayout tests cover WrapLine, ExpandTabs and ExpandMacros on their
 * own, and FakeTokens stands in for a highlighter to check how TPrintRun styles reach the paper.
 */
#include "PdfSupport.h"
#include "printing/PageRenderer.h"
#include "support/VxTest.h"

#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// A job as the print manager starts it: title centred in the header, page numbers in the footer,
// no frames.
void initialJob(TSynEditPrint& Job) {
    // A frame type of 0 draws no frame; FramesInTheirColours sets them.
    Job.Header.FrameTypes = 0;
    Job.Footer.FrameTypes = 0;
    Job.Header.Add(QStringLiteral("$TITLE$"), Job.Header.DefaultFont, taCenter, 1);
    Job.Footer.Add(QStringLiteral("Seite $PAGENUM$ von $PAGECOUNT$"), Job.Footer.DefaultFont, taCenter, 1);
}

class PageRendererTest : public ::testing::Test {
protected:
    void SetUp() override { initialJob(job); }

    // A failed Print is recorded without stopping the test, and the path is returned either way.
    QString print(const QString& Name = QStringLiteral("out.pdf")) {
        const QString pdf = dir.filePath(Name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(job.Print(&printer));
        return pdf;
    }
    // Lines "Zeile 1", "Zeile 2", ... enough for Pages full pages and a part of the next.
    void fill(int Count) {
        job.Lines.clear();
        for (int i = 1; i <= Count; ++i)
            job.Lines << QStringLiteral("Zeile %1").arg(i);
    }
    // Lays the job out on a printer with the same page size that print uses, so RowsPerPage
    // matches the printed pages.
    int rowsPerA4Page() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        job.UpdatePages(&printer);
        return job.RowsPerPage();
    }

    QTemporaryDir dir;
    TSynEditPrint job;
};

// Word boxes are in points, so A4's 297 by 210 mm are converted once here.
constexpr double a4Height = 297 * PointsPerMm;
constexpr double a4Width = 210 * PointsPerMm;
} // namespace

TEST_F(PageRendererTest, ThreePagesCarryTitleAndPageNumbersInsideTheMargins) {
    const int rows = rowsPerA4Page();
    ASSERT_GT(rows, 40); // 10-point text on A4 between 25 mm margins
    // Two full pages and 5 lines more: three pages, so the footer reads "von 3".
    fill(2 * rows + 5);
    job.Title = QStringLiteral("brief.txt");
    const QString pdf = print();
    ASSERT_EQ(PdfPageCount(pdf), 3);
    const auto words = PdfWords(pdf);

    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // The header sits above the 15 mm line, the footer below the paper's last 15 mm.
        EXPECT_EQ(WordsBetween(words, page, 0, 15 * PointsPerMm), QStringLiteral("brief.txt"));
        EXPECT_EQ(WordsBetween(words, page, a4Height - 15 * PointsPerMm, a4Height),
                  QStringLiteral("Seite %1 von 3").arg(page));
        // Nothing else outside the text area between top and bottom margin.
        EXPECT_EQ(WordsBetween(words, page, 15 * PointsPerMm, 25 * PointsPerMm - 1), QString());
        EXPECT_EQ(WordsBetween(words, page, a4Height - 25 * PointsPerMm + 1, a4Height - 15 * PointsPerMm),
                  QString());
    }
    for (const TPdfWord& w : words) {
        if (w.Text != QLatin1String("Zeile")) continue;
        // Left margin 25 mm (a glyph's side bearing is well below a point).
        EXPECT_NEAR(w.XMin, 25 * PointsPerMm, 1.0);
        EXPECT_GE(w.YMin, 25 * PointsPerMm - 1);
        EXPECT_LE(w.YMax, a4Height - 25 * PointsPerMm + 1);
    }
    // Title centred between the margins (25 left, 15 right).
    for (const TPdfWord& w : words) {
        if (w.Text == QLatin1String("brief.txt")) {
            // The centre between 25 mm and 195 mm is 110 mm, about 311.8 points.
            EXPECT_NEAR((w.XMin + w.XMax) / 2, (25 + (210 - 15)) / 2.0 * PointsPerMm, 1.5);
        }
    }
    // Lines continue in order across the pages.
    EXPECT_EQ(WordsBetween(words, 2, 25 * PointsPerMm - 1, 25 * PointsPerMm + 12),
              QStringLiteral("Zeile %1").arg(rows + 1));
    // WordsBetween joins the words of page 3, so counting "Zeile" counts its 5 rows.
    EXPECT_EQ(WordsBetween(words, 3, 0, a4Height).count(QStringLiteral("Zeile")), 5);
}

TEST_F(PageRendererTest, EmptyTitleAndEmptyDocumentStillGiveOnePage) {
    // Clear drops initialJob's centred title; the brackets make the empty title visible as "[]".
    job.Header.Clear();
    job.Header.Add(QStringLiteral("[$TITLE$]"), job.Header.DefaultFont, taLeftJustify, 1);
    job.Lines.clear();
    const QString pdf = print();
    // Even with no lines one page is printed.
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const auto words = PdfWords(pdf);
    EXPECT_EQ(WordsBetween(words, 1, 0, 25 * PointsPerMm), QStringLiteral("[]"));
    EXPECT_EQ(WordsBetween(words, 1, 25 * PointsPerMm, a4Height), QStringLiteral("Seite 1 von 1"));
}

TEST_F(PageRendererTest, BoldHeaderLineUsesABoldFaceOnlyThere) {
    fill(3);
    job.Title = QStringLiteral("a.txt");
    EXPECT_FALSE(PdfFontNames(print(QStringLiteral("plain.pdf"))).join(' ').contains(QLatin1String("Bold")));

    QFont bold = job.Header.DefaultFont;
    bold.setBold(true);
    job.Header.Clear();
    job.Header.Add(QStringLiteral("$TITLE$"), bold, taCenter, 1);
    const QString pdf = print(QStringLiteral("bold.pdf"));
    const QStringList fonts = PdfFontNames(pdf);
    // Exactly one bold face: the header's alone, with the body and footer still regular.
    EXPECT_EQ(fonts.filter(QStringLiteral("Bold")).size(), 1) << fonts.join(' ').toStdString();
    EXPECT_EQ(WordsBetween(PdfWords(pdf), 1, 0, 25 * PointsPerMm), QStringLiteral("a.txt"));
}

TEST_F(PageRendererTest, HeaderItemsOnTheirLinesAndAlignments) {
    job.Header.Clear();
    job.Header.Add(QStringLiteral("$TITLE$"), job.Header.DefaultFont, taLeftJustify, 1);
    job.Header.Add(QStringLiteral("$date$"), job.Header.DefaultFont, taRightJustify, 1);
    job.Header.Add(QStringLiteral("zweite"), job.Header.DefaultFont, taCenter, 2);
    job.Title = QStringLiteral("t.pas");
    fill(1);
    const auto words = PdfWords(print());
    const TPdfWord* title = nullptr;
    const TPdfWord* date = nullptr;
    const TPdfWord* second = nullptr;
    for (const TPdfWord& w : words) {
        if (w.Text == QLatin1String("t.pas"))
            title = &w;
        else if (QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4}$)")).match(w.Text).hasMatch())
            date = &w;
        else if (w.Text == QLatin1String("zweite"))
            second = &w;
    }
    ASSERT_TRUE(title && date && second);
    EXPECT_NEAR(title->YMin, date->YMin, 0.5);       // both on header line 1
    EXPECT_GT(second->YMin, title->YMax - 0.5);      // line 2 below it
    EXPECT_LT(second->YMax, 15 * PointsPerMm + 0.5); // the header grows upwards from its bottom edge
    // Text indents of 2 mm from the margins.
    EXPECT_NEAR(title->XMin, 27 * PointsPerMm, 1.0);
    EXPECT_NEAR(date->XMax, a4Width - 17 * PointsPerMm, 1.0);
}

TEST_F(PageRendererTest, MirroredMarginsWithGutterAndMirroredHeaderPositions) {
    const int rows = rowsPerA4Page();
    fill(rows + 1);
    // A gutter of 10 mm is added on the binding side.
    job.Margins.SetMillimetres(TSynEditPrintMargins::mGutter, 10);
    job.Margins.MirrorMargins = true;
    job.Header.Clear();
    job.Header.Add(QStringLiteral("links"), job.Header.DefaultFont, taLeftJustify, 1);
    job.Header.MirrorPosition = true;
    const auto words = PdfWords(print());
    for (const TPdfWord& w : words) {
        if (w.Text == QLatin1String("Zeile")) { // odd: left + gutter, even: the right margin on the left
            // Page 1, odd: 25 mm plus the 10 mm gutter is 35 mm; page 2, even: the 15 mm right
            // margin lies on the left.
            EXPECT_NEAR(w.XMin, (w.Page == 1 ? 35 : 15) * PointsPerMm, 1.0) << w.Page;
        }
        if (w.Text == QLatin1String("links")) {
            if (w.Page == 1) {
                // 35 mm plus the 2 mm indent.
                EXPECT_NEAR(w.XMin, 37 * PointsPerMm, 1.0);
            } else { // even page: the item moves to the right edge, left + gutter from the paper's edge
                // On the even page the left-aligned item is mirrored: it ends 37 mm from the right
                // edge.
                EXPECT_NEAR(w.XMax, a4Width - 37 * PointsPerMm, 1.0);
            }
        }
    }
}

TEST_F(PageRendererTest, LineNumbersBesideOrInTheMarginAndOnlyOnAWrappedLinesFirstRow) {
    job.Lines = {QStringLiteral("eins"), QString(120, QLatin1Char('x')), QStringLiteral("drei")};
    job.LineNumbers = true;
    // A row is all words whose tops lie within half a point of YMin.
    auto wordsOf = [](const QList<TPdfWord>& Words, double YMin) {
        QList<TPdfWord> row;
        for (const TPdfWord& w : Words)
            if (std::abs(w.YMin - YMin) < 0.5) row << w;
        return row;
    };
    {
        const auto words = PdfWords(print(QStringLiteral("beside.pdf")));
        QList<TPdfWord> body;
        for (const TPdfWord& w : words)
            if (w.YMin > 25 * PointsPerMm - 1 && w.YMax < a4Height - 25 * PointsPerMm) body << w;
        // In reading order: rows from the top, words from the left.
        std::sort(body.begin(), body.end(), [](const TPdfWord& A, const TPdfWord& B) {
            return std::abs(A.YMin - B.YMin) > 0.5 ? A.YMin < B.YMin : A.XMin < B.XMin;
        });
        ASSERT_GE(body.size(), 6);
        // "1 eins": the number at the margin, the text right of it.
        EXPECT_EQ(body[0].Text, QStringLiteral("1"));
        EXPECT_NEAR(body[0].XMin, 25 * PointsPerMm, 1.0);
        EXPECT_EQ(body[1].Text, QStringLiteral("eins"));
        EXPECT_GT(body[1].XMin, body[0].XMax);
        // The long line wraps within the right margin; its second row has no number.
        const auto second = wordsOf(body, body[2].YMin);
        ASSERT_EQ(second.size(), 2);
        EXPECT_EQ(second[0].Text, QStringLiteral("2"));
        EXPECT_LE(second[1].XMax, a4Width - 15 * PointsPerMm + 0.5);
        // body[3] is the first part of the x's, so body[4] starts the continued row.
        const auto continued = wordsOf(body, body[4].YMin);
        ASSERT_EQ(continued.size(), 1);
        EXPECT_TRUE(continued[0].Text.startsWith(QLatin1String("xxx")));
        // The continued row starts in the text column, under "eins", not under the numbers.
        EXPECT_NEAR(continued[0].XMin, body[1].XMin, 0.5);
        // The two parts together are 120 characters: nothing is lost or repeated at the break.
        EXPECT_EQ(QString(second[1].Text + continued[0].Text).size(), 120);
        // The next row starts with "3": numbers count source lines, not rows.
        EXPECT_EQ(wordsOf(body, body[5].YMin).first().Text, QStringLiteral("3"));
    }
    {
        job.LineNumbersInMargin = true;
        const auto words = PdfWords(print(QStringLiteral("margin.pdf")));
        for (const TPdfWord& w : words) {
            // Only a "1" inside the text area; the footer's "Seite 1 von 1" also holds one.
            if (w.Text == QLatin1String("1") && w.YMin > 25 * PointsPerMm - 1 &&
                w.YMax < a4Height - 25 * PointsPerMm) {
                // In the margin, the number ends before 25 mm and the text itself starts at the
                // margin.
                EXPECT_LT(w.XMax, 25 * PointsPerMm);
            }
            if (w.Text == QLatin1String("eins")) {
                EXPECT_NEAR(w.XMin, 25 * PointsPerMm, 1.0);
            }
        }
    }
}

TEST(PageLayout, WrapLineBreaksAfterBlanksOrInsideLongWords) {
    // One unit per character: rows of at most 10 characters.
    const auto advance = [](QStringView S) { return double(S.size()); };
    struct Case {
        QString text;
        QStringList rows;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("kurz"), {QStringLiteral("kurz")}},
        {QStringLiteral("0123456789"), {QStringLiteral("0123456789")}},
        {QStringLiteral("eins zwei drei vier"), {QStringLiteral("eins zwei "), QStringLiteral("drei vier")}},
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"),
         {QStringLiteral("abcdefghij"), QStringLiteral("klmnopqrst"), QStringLiteral("uvwxy")}},
        {QStringLiteral("ab abcdefghijklmn"),
         {QStringLiteral("ab "), QStringLiteral("abcdefghij"), QStringLiteral("klmn")}},
        {QStringLiteral("      abcdefghijklmn"),
         {QStringLiteral("      abcd"), QStringLiteral("efghijklmn")}},
        {QStringLiteral("123456789\U0001F600x"),
         {QStringLiteral("123456789"), QStringLiteral("\U0001F600x")}},
    };
    // Breaks fall after a blank; a word longer than a row is cut at the width. "
    // abcdefghijklmn" has no blank after a word before the width, so it is cut at 10. "123456789"
    // plus the smiley would be 11 units, so the row ends before the pair and does not split it.
    for (const Case& c : cases) {
        QStringList rows;
        for (auto [start, length] : WrapLine(c.text, 10, advance))
            rows << c.text.mid(start, length);
        EXPECT_EQ(rows, c.rows) << c.text.toStdString();
    }
    // Nothing fits: one character per row all the same.
    EXPECT_EQ(WrapLine(QStringLiteral("abc"), 0.5, advance).size(), 3u);
}

TEST(PageLayout, TabsExpandToMultiplesOfTheTabWidth) {
    std::vector<int> map;
    // a lands at 0, the tab at 1 fills to 8, b at 8, the tab at 9 fills to 16, the next tab goes
    // from 16 to 24, and c at 24; the seventh entry, 25, is the expanded length.
    EXPECT_EQ(ExpandTabs(QStringLiteral("a\tb\t\tc"), 8, &map), QStringLiteral("a       b               c"));
    EXPECT_EQ(map, (std::vector<int>{0, 1, 8, 9, 16, 24, 25}));
    // With a tab width of 2, a tab at column 0 becomes two blanks.
    EXPECT_EQ(ExpandTabs(QStringLiteral("\tx"), 2), QStringLiteral("  x"));
}

TEST(PageLayout, MacrosInAnyLetterCase) {
    // Page 2 of 7, title "x.txt", 5 March 2024 at 09:08:07.
    const TMacroValues v{2, 7, QStringLiteral("x.txt"),
                         vx::EncodeDate(2024, 3, 5) + vx::EncodeTime(9, 8, 7, 0)};
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Seite $PAGENUM$ von $PAGECOUNT$", "Seite 2 von 7"},
        {"$pagenum$/$PageCount$", "2/7"},
        {"$TITLE$", "x.txt"},
        {"$DATE$ | $TIME$", "05.03.2024 | 09:08:07"},
        {"$DATETIME$", "05.03.2024 09:08:07"},
        {"$timedate$", "09:08:07 05.03.2024"},
        {"$ $PAGE$ $$TITLE$$ 100$", "$ $PAGE$ $x.txt$ 100$"},
    };
    // The last case shows that an unknown name like $PAGE$ and a lone $ stay as they are, and that
    // $$TITLE$$ expands only its inner macro.
    for (const Case& c : cases)
        EXPECT_EQ(ExpandMacros(QString::fromUtf8(c.text), v), QString::fromUtf8(c.expected)) << c.text;
    // An expanded title is not searched for macros again.
    EXPECT_EQ(ExpandMacros(QStringLiteral("$TITLE$"), {1, 1, QStringLiteral("$PAGENUM$"), 0}),
              QStringLiteral("$PAGENUM$"));
}

namespace {
// Marks every "begin" red and bold and every "end" on a yellow ground; records the lines it is asked.
class FakeTokens : public TPrintTokenSource {
public:
    // Clears the record, so each print shows only its own queries.
    void Reset() override { Asked.clear(); }
    std::vector<TPrintRun> NextLine(const QString& Line) override {
        Asked << Line;
        std::vector<TPrintRun> runs;
        for (const auto& [word, keyword] :
             {std::pair{QStringLiteral("begin"), true}, {QStringLiteral("end"), false}}) {
            // Searching again from at + 1 finds every occurrence on the line.
            for (int at = Line.indexOf(word); at >= 0; at = Line.indexOf(word, at + 1)) {
                TPrintRun run;
                run.Start = at;
                run.Length = int(word.size());
                if (keyword) {
                    run.Foreground = Qt::red;
                    run.Bold = true;
                } else {
                    run.Background = Qt::yellow;
                }
                runs.push_back(run);
            }
        }
        // The two words are collected separately, so the runs are put in line order afterwards.
        std::sort(runs.begin(), runs.end(),
                  [](const TPrintRun& A, const TPrintRun& B) { return A.Start < B.Start; });
        return runs;
    }
    QStringList Asked;
};

bool reddish(QColor C) {
    return C.red() > 180 && C.green() < 90 && C.blue() < 90;
}
bool yellowish(QColor C) {
    return C.red() > 200 && C.green() > 200 && C.blue() < 80;
}
} // namespace

TEST_F(PageRendererTest, HighlightingInStylesAlwaysAndInColourOnlyWithColours) {
    auto tokens = std::make_shared<FakeTokens>();
    job.Highlighter = tokens;
    // The first line starts with a tab, which the renderer must expand before placing runs.
    job.Lines = {QStringLiteral("\tbegin x := 1; end;"), QStringLiteral("begin"), QStringLiteral("end.")};
    // At 72 dpi a pixel is a point; bodyTop and bodyBottom keep the counts to the text area.
    constexpr int dpi = 72; // one pixel per point
    const int bodyTop = int(25 * PointsPerMm);
    const int bodyBottom = int(a4Height - 25 * PointsPerMm);

    job.Colors = false;
    QString pdf = print(QStringLiteral("styles.pdf"));
    // The source sees each line once, in order, with its tab still unexpanded.
    EXPECT_EQ(tokens->Asked, job.Lines); // each line once, in order, as the editor holds it
    EXPECT_FALSE(PdfFontNames(pdf).filter(QStringLiteral("Bold")).isEmpty());
    QImage page = PdfPageImage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    // Without colours the runs give only the bold face: no red or yellow pixel.
    EXPECT_EQ(CountPixels(page, bodyTop, bodyBottom, reddish), 0);
    EXPECT_EQ(CountPixels(page, bodyTop, bodyBottom, yellowish), 0);
    // The tab is expanded before the runs are placed: the first "begin" starts at column 8.
    QList<TPdfWord> begins;
    for (const TPdfWord& w : PdfWords(pdf))
        if (w.Text == QLatin1String("begin")) begins << w;
    ASSERT_EQ(begins.size(), 2);
    // "begin" has five characters, so a fifth of its box is one column of the fixed-width body
    // font.
    const double column = (begins[1].XMax - begins[1].XMin) / 5;
    EXPECT_NEAR(begins[0].XMin - begins[1].XMin, 8 * column, 1.0);

    job.Colors = true;
    pdf = print(QStringLiteral("colours.pdf"));
    page = PdfPageImage(pdf, 1, dpi);
    EXPECT_GT(CountPixels(page, bodyTop, bodyBottom, reddish), 10);
    // With colours the red text and the larger yellow grounds both appear.
    EXPECT_GT(CountPixels(page, bodyTop, bodyBottom, yellowish), 50);
    // Colours add no words.
    EXPECT_EQ(PdfWords(pdf).size(), PdfWords(QString(dir.filePath(QStringLiteral("styles.pdf")))).size());

    // Colors stays on, yet with the highlighting off neither the bold face nor red reaches the
    // page.
    job.Highlight = false;
    pdf = print(QStringLiteral("plain.pdf"));
    EXPECT_TRUE(PdfFontNames(pdf).filter(QStringLiteral("Bold")).isEmpty());
    EXPECT_EQ(CountPixels(PdfPageImage(pdf, 1, dpi), bodyTop, bodyBottom, reddish), 0);
}

TEST_F(PageRendererTest, FramesInTheirColours) {
    job.Lines = {QStringLiteral("x")};
    job.Title = QStringLiteral("Titel");
    // A green box with a light blue shading around the header, a single red line for the footer.
    job.Header.FrameTypes = ftBox | ftShaded;
    job.Header.LineColor = QColor(0, 160, 0);
    job.Header.ShadedColor = QColor(170, 170, 255);
    job.Footer.FrameTypes = ftLine;
    job.Footer.LineColor = Qt::red;
    constexpr int dpi = 72;
    const QImage page = PdfPageImage(print(), 1, dpi);
    ASSERT_FALSE(page.isNull());
    // 2 pixels of slack around the 15 mm lines of header and footer.
    const int headerBottom = int(15 * PointsPerMm) + 2;
    const int footerTop = int(a4Height - 15 * PointsPerMm) - 2;
    const auto green = [](QColor C) { return C.green() > 100 && C.red() < 80 && C.blue() < 80; };
    const auto shade = [](QColor C) { return C.blue() > 230 && C.red() > 140 && C.red() < 200; };
    // More than 400 green pixels: at least the box's two long edges.
    EXPECT_GT(CountPixels(page, 0, headerBottom, green), 400); // the box: two long edges at least
    EXPECT_GT(CountPixels(page, 0, headerBottom, shade), 2000);
    // The shading stays inside the header band.
    EXPECT_EQ(CountPixels(page, headerBottom, page.height(), shade), 0);
    // The footer's line lies above its text, as long as the text area is wide.
    const int red = CountPixels(page, footerTop, footerTop + 4, reddish);
    // The red line spans the text width, 210 − 25 − 15 = 170 mm, about 482 pixels at 72 dpi,
    // within 30.
    EXPECT_NEAR(red, (210 - 25 - 15) * PointsPerMm, 30);
    EXPECT_EQ(CountPixels(page, 0, footerTop, reddish), 0);
}
