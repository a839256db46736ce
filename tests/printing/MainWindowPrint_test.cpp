/*
 * Drives the print entries of TMainForm's File menu end to end. TPrintManager's ExecDialog and
 * ExecPrintDialog hooks are replaced, so no modal dialog waits for input and each print goes to a
 * PDF in a temporary folder. The PdfSupport helpers read the words, their boxes in points, the
 * font names and page rasters back. TScriptedPrompts, installed through TScopedPrompts, records
 * any question the window asks, and each test ends by expecting none. The helpers in the anonymous
 * namespace sort pixels by colour and count them inside a word's box, which is how the
 * highlighting colours are checked on paper.
 */
#include "PdfSupport.h"
#include "io/uIO.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "printing/uPrintManager.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

// The File menu's three print entries reach the print manager of the window.
TEST(MainWindowPrint, FileMenuEntriesRunPageSetupPrintAndPreview) {
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TShare share;
    TMainForm form(share);
    TPrintManager* manager = form.PrintManager();
    ASSERT_NE(manager, nullptr);
    QStringList shown;
    // Every dialog is rejected, so page setup and preview close without changes; the names
    // collected show which dialog each menu entry opened, and in what order.
    manager->ExecDialog = [&](QDialog& Dialog) {
        if (qobject_cast<TPageSetupDialog*>(&Dialog)) shown << QStringLiteral("setup");
        if (qobject_cast<TPrintPreviewDialog*>(&Dialog)) shown << QStringLiteral("preview");
        return int(QDialog::Rejected);
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
    // Stands in for the system print dialog: it checks the parent, and returning true after
    // pointing the printer at a PDF file lets the print go ahead into that file.
    manager->ExecPrintDialog = [&](QPrinter& Printer, QWidget* Parent) {
        EXPECT_EQ(Parent, &form);
        shown << QStringLiteral("print");
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(pdf);
        return true;
    };
    form.SynEdit->Document().LoadText(QStringLiteral("Hallo Drucker"));
    // Only the file name part, "gruss.txt", is expected in the header below, not the folder.
    share.SetFileName(QStringLiteral("/daten/gruss.txt"));
    form.MenuItem(QStringLiteral("PageSetupMenu"))->trigger();
    form.MenuItem(QStringLiteral("PrintPreviewMenu"))->trigger();
    form.MenuItem(QStringLiteral("PrintMenu"))->trigger();
    EXPECT_EQ(shown, QString("setup preview print").split(' '));
    const auto words = PdfWords(pdf);
    // Page 1 between the paper's top edge and the 25 mm top margin holds the header; the body
    // starts one point above the margin to allow for glyph boxes.
    EXPECT_EQ(WordsBetween(words, 1, 0, 25 * PointsPerMm), QStringLiteral("gruss.txt"));
    EXPECT_EQ(WordsBetween(words, 1, 25 * PointsPerMm - 1, 100 * PointsPerMm),
              QStringLiteral("Hallo Drucker"));
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

namespace {
// Accepts rasterised pixels near (0, 128, 0) but not near black or navy.
bool greenish(QColor C) { // the Pascal comments' (0, 128, 0)
    return C.green() > 90 && C.red() < 70 && C.blue() < 70;
}
bool navyish(QColor C) { // the Pascal keywords' (0, 0, 128)
    return C.blue() > 90 && C.red() < 70 && C.green() < 70;
}
// Pixels of a colour inside the box of a word, on a page drawn at Dpi.
int pixelsIn(const QImage& Page, const TPdfWord& Word, int Dpi, const std::function<bool(QColor)>& Match) {
    // Word boxes are in points, 72 to the inch; at 150 dpi a point is about 2.08 pixels, so a box
    // from 72 to 80 points covers pixels 150 to 166.
    const double scale = Dpi / 72.0;
    int count = 0;
    // Both ends of the box are included, and the loops stop at the image's edge.
    for (int y = int(Word.YMin * scale); y <= int(Word.YMax * scale) && y < Page.height(); ++y)
        for (int x = int(Word.XMin * scale); x <= int(Word.XMax * scale) && x < Page.width(); ++x)
            count += Match(Page.pixelColor(x, y));
    return count;
}
const TPdfWord* wordOf(const QList<TPdfWord>& Words, const QString& Text) {
    for (const TPdfWord& w : Words)
        if (w.Text == Text) return &w;
    return nullptr;
}
} // namespace

// A Pascal file opened in the window gets its highlighting from the view manager; printed from the
// File menu, its keywords and comments keep their fonts while the highlighting is printed, and their
// colours only with "Farben benutzen", both switched in the page setup dialog. The view's font size
// is the size on paper.
TEST(MainWindowPrint, HighlightedDocumentPrintsWithTheViewsColoursAndFontSize) {
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TShare share;
    TMainForm form(share);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("demo.pas"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("program Demo;\r\n{ Kommentar }\r\nbegin\r\n  x := 1; // Rest\r\nend.\r\n");
    }
    // Opening through IO lets the view manager choose the highlighter; the colour checks below
    // depend on the Pascal one being chosen.
    form.IO()->OpenFile(source);
    ASSERT_EQ(form.ViewManager()->SyntaxName(), QStringLiteral("SynPas"));

    TPrintManager* manager = form.PrintManager();
    // Captured by reference: printTo sets it before each print so every run writes a new file.
    QString pdf;
    manager->ExecPrintDialog = [&](QPrinter& Printer, QWidget*) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(pdf);
        return true;
    };
    const auto printTo = [&](const QString& Name) {
        pdf = dir.filePath(Name);
        form.MenuItem(QStringLiteral("PrintMenu"))->trigger();
        return pdf;
    };
    const auto setOptions = [&](bool Highlight, bool Colors) {
        // Only the page setup dialog is accepted, after both check boxes are set; any other dialog
        // is rejected unchanged.
        manager->ExecDialog = [&](QDialog& Dialog) {
            auto* setup = qobject_cast<TPageSetupDialog*>(&Dialog);
            if (!setup) return int(QDialog::Rejected);
            setup->CBHighlight->setChecked(Highlight);
            setup->CBColors->setChecked(Colors);
            return int(QDialog::Accepted);
        };
        // Triggering the entry runs the hook at once, while Highlight and Colors are still in
        // scope.
        form.MenuItem(QStringLiteral("PageSetupMenu"))->trigger();
    };
    constexpr int dpi = 150;
    // A font name with "Italic" or "Oblique" counts as an italic face.
    const auto isItalic = [](const QString& Font) {
        return Font.contains(QLatin1String("Italic")) || Font.contains(QLatin1String("Oblique"));
    };

    // Fresh start: highlighting without colours, the keywords bold and the comments italic in black.
    printTo(QStringLiteral("styles.pdf"));
    QStringList fonts = PdfFontNames(pdf);
    EXPECT_FALSE(fonts.filter(QStringLiteral("Bold")).isEmpty()) << fonts.join(' ').toStdString();
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), isItalic)) << fonts.join(' ').toStdString();
    QImage page = PdfPageImage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    // Without colours the highlighting shows only in the faces: not one green or navy pixel on the
    // page.
    EXPECT_EQ(CountPixels(page, 0, page.height(), greenish), 0);
    EXPECT_EQ(CountPixels(page, 0, page.height(), navyish), 0);

    setOptions(true, true);
    printTo(QStringLiteral("colours.pdf"));
    const auto words = PdfWords(pdf);
    page = PdfPageImage(pdf, 1, dpi);
    using TMatch = bool (*)(QColor);
    // Each word with the colour it must show and the colour it must not, keywords navy and
    // comments green.
    const struct {
        const char* Text;
        TMatch Colour, Other;
    } looks[] = {{"program", navyish, greenish},
                 {"end.", navyish, greenish},
                 {"Kommentar", greenish, navyish},
                 {"Rest", greenish, navyish}};
    for (const auto& [text, colour, other] : looks) {
        const TPdfWord* word = wordOf(words, QString::fromLatin1(text));
        ASSERT_TRUE(word) << text;
        // More than 20 pixels of its own colour and none of the other inside the word's box.
        EXPECT_GT(pixelsIn(page, *word, dpi, colour), 20) << text;
        EXPECT_EQ(pixelsIn(page, *word, dpi, other), 0) << text;
    }
    // Plain text stays black; the words are the same as without colours.
    const TPdfWord* plain = wordOf(words, QStringLiteral("Demo;"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(pixelsIn(page, *plain, dpi, navyish) + pixelsIn(page, *plain, dpi, greenish), 0);
    // Colours change no text: the same number of words as the print without colours.
    EXPECT_EQ(words.size(), PdfWords(dir.filePath(QStringLiteral("styles.pdf"))).size());

    // Without the highlighting neither colours nor styles, even with "Farben benutzen" on.
    setOptions(false, true);
    // With the highlighting off, "Farben benutzen" alone brings neither bold or italic faces nor
    // colour.
    printTo(QStringLiteral("plain.pdf"));
    fonts = PdfFontNames(pdf);
    EXPECT_TRUE(fonts.filter(QStringLiteral("Bold")).isEmpty()) << fonts.join(' ').toStdString();
    EXPECT_FALSE(std::any_of(fonts.begin(), fonts.end(), isItalic)) << fonts.join(' ').toStdString();
    page = PdfPageImage(pdf, 1, dpi);
    EXPECT_EQ(CountPixels(page, 0, page.height(), greenish) + CountPixels(page, 0, page.height(), navyish),
              0);

    // The view's font steps reach the paper: 10 points become 14.
    const auto heightOf = [&](const QString& Pdf) {
        // The height of "program"'s box stands for the font size on paper; 0 when the word is
        // missing.
        const auto words = PdfWords(Pdf);
        const TPdfWord* word = wordOf(words, QStringLiteral("program"));
        return word ? word->YMax - word->YMin : 0.0;
    };
    // Two steps take the view from 10 points to 14, as the assertion confirms.
    form.MenuItem(QStringLiteral("IncFontMenu"))->trigger();
    form.MenuItem(QStringLiteral("IncFontMenu"))->trigger();
    ASSERT_EQ(form.ViewManager()->FontSize(), 14);
    // plain.pdf was printed before the steps, so it gives the 10-point height.
    const double normal = heightOf(dir.filePath(QStringLiteral("plain.pdf")));
    ASSERT_GT(normal, 0);
    // 14 / 10 = 1.4, with 0.05 of tolerance for the glyph boxes.
    EXPECT_NEAR(heightOf(printTo(QStringLiteral("larger.pdf"))) / normal, 1.4, 0.05);
    EXPECT_TRUE(prompts.Asked.isEmpty());
}
