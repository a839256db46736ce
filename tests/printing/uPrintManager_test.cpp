/*
 * Drives TPrintManager's print, page setup and preview through hooks it exposes as function
 * members, then checks the PDF that comes out. The fixture replaces Look, ExecPrintDialog and
 * ExecDialog with lambdas. The print hook counts its calls and either cancels or points the
 * printer at a PDF in a temporary folder. Every other dialog is rejected or handed to the test's
 * onDialog callback. Each test loads text into the editor, sets the shared file name, calls the
 * manager and reads words, positions and font names back from the PDF. The last test leaves the
 * print hook alone and answers the platform dialog with a timer.
 */
#include "PdfSupport.h"
#include "printing/EditorStyles.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "printing/uPrintManager.h"
#include "support/VxTest.h"
#include "ui/Exceptions.h"
#include "ui/Prompts.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <Qsci/qscilexercpp.h>
#include <gtest/gtest.h>

namespace {
class PrintManagerTest : public ::testing::Test {
protected:
    // Runs before every test, so each test starts with the same hooks and a print dialog that
    // confirms.
    void SetUp() override {
        // A fixed monospace font keeps row counts and character widths the same from one run to
        // the next.
        editor.setFont(QFont(QStringLiteral("Courier New"), 10));
        manager.Look = [this] { return EditorPrintLook(&editor); };
        manager.ExecPrintDialog = [this](QPrinter& Printer, QWidget*) {
            ++printDialogs;
            if (!confirmPrint) return false;
            Printer.setOutputFormat(QPrinter::PdfFormat);
            Printer.setOutputFileName(pdf);
            return true;
        };
        // With no onDialog set, every modal dialog is rejected at once, so PageSetup and Preview
        // return without waiting for a user.
        manager.ExecDialog = [this](QDialog& Dialog) {
            if (!onDialog) return int(QDialog::Rejected);
            return onDialog(Dialog);
        };
    }
    // A document that fills two pages and a part of the third.
    void threePages() {
        // The probe lays out on the same full-page A4 printer the real job uses, so its
        // RowsPerPage matches the pages Print produces.
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        TSynEditPrint probe;
        // Header, footer and text take the room they take when printing, whatever fonts are installed.
        InitPrintJob(probe);
        probe.Font = editor.font();
        probe.TabWidth = editor.tabWidth();
        // UpdatePages works out the page layout that RowsPerPage reads from; without this call the
        // row count would not reflect the printer.
        probe.UpdatePages(&printer);
        QStringList lines;
        // Two full pages plus three rows. If RowsPerPage were 60, this writes 123 lines: rows
        // 1–120 fill pages one and two, and rows 121–123 go to page three.
        for (int i = 0; i < 2 * probe.RowsPerPage() + 3; ++i)
            lines << QStringLiteral("Zeile %1").arg(i + 1);
        // The lines are joined with CR LF, the line break the document keeps.
        editor.Document().LoadText(lines.join(QStringLiteral("\r\n")));
    }

    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    QTemporaryDir dir;
    // Built from dir, which is declared just above and so is created first; a test may repoint pdf
    // because the hook reads it at call time.
    QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    TShare share;
    TSynEdit editor;
    // Members are built in declaration order, so editor and share already exist when the manager
    // is bound to them.
    TPrintManager manager{editor.Document(), &editor, share};
    int printDialogs = 0;
    bool confirmPrint = true;
    // Empty by default; each test that opens page setup or preview installs its own answer here.
    std::function<int(QDialog&)> onDialog;
};

// Page height in PDF points. Header words are looked for between 0 and 25 mm from the top, footer
// words in the last 25 mm.
constexpr double a4Height = 297 * PointsPerMm;
} // namespace

TEST_F(PrintManagerTest, PrintsThePagesWithTheFileNameAsTitle) {
    threePages();
    // Only the base name of this path is expected to show as title, in the header and as the
    // printer's document name.
    share.SetFileName(QStringLiteral("/home/anna/texte/brief.txt"));
    manager.Print();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(PdfPageCount(pdf), 3);
    const auto words = PdfWords(pdf);
    for (int page = 1; page <= 3; ++page) {
        // The header band of every page holds exactly the file's base name.
        EXPECT_EQ(WordsBetween(words, page, 0, 25 * PointsPerMm), QStringLiteral("brief.txt"));
        // The footer counts pages against the total, for example "Seite 2 von 3" on the second
        // page.
        EXPECT_EQ(WordsBetween(words, page, a4Height - 25 * PointsPerMm, a4Height),
                  QStringLiteral("Seite %1 von 3").arg(page));
    }
    for (const TPdfWord& w : words) {
        if (w.Text == QLatin1String("Zeile")) {
            // Every text line starts at the 25 mm left margin, within one point.
            EXPECT_NEAR(w.XMin, 25 * PointsPerMm, 1.0);
        }
    }
    // The band starts one point above the 25 mm line so a first row whose top sits exactly on the
    // margin is still counted.
    EXPECT_EQ(WordsBetween(words, 3, 25 * PointsPerMm - 1, a4Height - 25 * PointsPerMm)
                  .count(QStringLiteral("Zeile")),
              3);
    EXPECT_EQ(manager.Printer().docName(), QStringLiteral("brief.txt"));
}

TEST_F(PrintManagerTest, UnnamedDocumentHasAnEmptyTitleAndCancelPrintsNothing) {
    editor.Document().LoadText(QStringLiteral("nur eine Zeile"));
    // With the dialog cancelled, Print still asks once but writes nothing.
    confirmPrint = false;
    manager.Print();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));

    confirmPrint = true;
    manager.Print();
    const auto words = PdfWords(pdf);
    // A document without a file name prints an empty header band.
    EXPECT_EQ(WordsBetween(words, 1, 0, 25 * PointsPerMm), QString());
    EXPECT_EQ(WordsBetween(words, 1, 25 * PointsPerMm - 1, a4Height - 25 * PointsPerMm),
              QStringLiteral("nur eine Zeile"));
    EXPECT_EQ(manager.Job().Title, QString());
}

TEST_F(PrintManagerTest, AFileThatCannotBeWrittenIsReportedInGerman) {
    editor.Document().LoadText(QStringLiteral("x"));
    // The folder "fehlt" is never created, so the PDF cannot be written and Print has to throw.
    pdf = dir.filePath(QStringLiteral("fehlt/druck.pdf"));
    try {
        manager.Print();
        FAIL() << "no error";
    } catch (const Exception& E) {
        // On failure, E.what() is streamed into the test output to show the actual message.
        EXPECT_TRUE(E.Message().contains(QLatin1String("konnte nicht geschrieben werden"))) << E.what();
    }
}

TEST_F(PrintManagerTest, PageSetupStoresOnOkOnlyAndABoldHeaderLinePrintsBold) {
    editor.Document().LoadText(QStringLiteral("Text"));
    share.SetFileName(QStringLiteral("/tmp/kopf.txt"));
    // Keeps only the margins from before, to compare with after the cancelled dialog.
    const TSynEditPrint before = [&] {
        TSynEditPrint copy;
        copy.Margins = manager.Job().Margins;
        return copy;
    }();
    // Cancelled: nothing changes, whatever was typed.
    onDialog = [](QDialog& Dialog) {
        // PageSetup hands its TPageSetupDialog to ExecDialog, so the cast matches what this test
        // drives.
        auto& d = static_cast<TPageSetupDialog&>(Dialog);
        d.EditLeft->setText(QStringLiteral("40"));
        d.REHeaderCenter->clear();
        return int(QDialog::Rejected);
    };
    manager.PageSetup();
    // Edits made in a rejected dialog must not reach the job: margins and the single header line
    // stay.
    EXPECT_EQ(manager.Job().Margins, before.Margins);
    ASSERT_EQ(manager.Job().Header.Count(), 1);

    // OK with the title line made bold and a left margin of 40 mm.
    onDialog = [](QDialog& Dialog) {
        auto& d = static_cast<TPageSetupDialog&>(Dialog);
        // The dialog is shown, activated and focused on the header editor, and events are
        // processed, so BoldCmd fires with that editor current.
        d.show();
        QApplication::setActiveWindow(&d);
        d.EditLeft->setText(QStringLiteral("40"));
        d.REHeaderCenter->setFocus();
        QApplication::processEvents();
        d.BoldCmd->trigger();
        d.hide();
        return int(QDialog::Accepted);
    };
    manager.PageSetup();
    ASSERT_EQ(manager.Job().Header.Count(), 1);
    EXPECT_TRUE(manager.Job().Header.Item(0).Font.bold());
    manager.Print();
    // Only the header line is bold, so exactly one bold font ends up embedded in the PDF.
    EXPECT_EQ(PdfFontNames(pdf).filter(QStringLiteral("Bold")).size(), 1);
    for (const TPdfWord& w : PdfWords(pdf)) {
        if (w.Text == QLatin1String("Text")) {
            // The body text now starts at the 40 mm left margin entered in the dialog.
            EXPECT_NEAR(w.XMin, 40 * PointsPerMm, 1.0);
        }
        if (w.Text == QLatin1String("kopf.txt")) {
            // The header's bottom edge stays above 15 mm from the top of the page, with half a
            // point of tolerance.
            EXPECT_LT(w.YMax, 15 * PointsPerMm + 0.5);
        }
    }
    // Opened again, the line shows bold.
    bool shownBold = false;
    onDialog = [&](QDialog& Dialog) {
        auto& d = static_cast<TPageSetupDialog&>(Dialog);
        // Reads the font of the first fragment in the first block of the header editor, the title
        // line saved as bold before.
        shownBold = d.REHeaderCenter->document()->begin().begin().fragment().charFormat().font().bold();
        return int(QDialog::Rejected);
    };
    manager.PageSetup();
    EXPECT_TRUE(shownBold);
}

TEST_F(PrintManagerTest, PreviewShowsTheDocumentAndPrintsFromThere) {
    threePages();
    share.SetFileName(QStringLiteral("/x/vorschau.pas"));
    int pages = 0;
    QString panel;
    onDialog = [&](QDialog& Dialog) {
        // Preview hands its TPrintPreviewDialog to ExecDialog; the test drives it the way a user
        // would.
        auto& d = static_cast<TPrintPreviewDialog&>(Dialog);
        d.show();
        QApplication::processEvents();
        // Showing the dialog and processing events lets it lay out the pages before they are
        // counted.
        pages = d.PageCount();
        panel = d.StatusText(1);
        // The first trigger meets a cancelled print dialog; the second prints to the PDF. Both
        // count in printDialogs.
        confirmPrint = false; // Ctrl+P in the preview: the print dialog, cancelled
        d.PrintCmd->trigger();
        confirmPrint = true;
        d.PrintCmd->trigger();
        // Printing from the preview leaves the preview open.
        EXPECT_TRUE(d.isVisible());
        d.CloseCmd->trigger();
        // CloseCmd sets the dialog's result, which is passed back as ExecDialog's return value.
        return d.result();
    };
    manager.Preview();
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(panel, QStringLiteral(" Seite: 1"));
    EXPECT_EQ(printDialogs, 2);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(WordsBetween(PdfWords(pdf), 2, 0, 25 * PointsPerMm), QStringLiteral("vorschau.pas"));
}

TEST_F(PrintManagerTest, TheEditorsTabWidthAndSyntaxColoursReachThePage) {
    editor.setTabWidth(4);
    // The colouring is the editor's own: its lexer's styles, here with keywords in bold.
    auto& lexer = *new QsciLexerCPP(&editor);
    editor.setLexer(&lexer);
    // Typed as one line: "a", a tab, then "b" and the keyword "int", which the C++ lexer styles
    // bold.
    editor.Document().LoadText(QStringLiteral("a\tb int"));
    manager.Print();
    EXPECT_EQ(manager.Job().TabWidth, 4);
    // The job takes its lines and tab width from the editor at print time.
    EXPECT_EQ(manager.Job().Lines, QStringList{QStringLiteral("a\tb int")});
    EXPECT_FALSE(PdfFontNames(pdf).filter(QStringLiteral("Bold")).isEmpty());
    const auto words = PdfWords(pdf);
    double a = 0, b = 0, charWidth = 0;
    for (const TPdfWord& w : words) {
        if (w.Text == QLatin1String("a")) a = w.XMin, charWidth = w.XMax - w.XMin;
        if (w.Text == QLatin1String("b")) b = w.XMin;
    }
    // With tab width 4, "a" sits in column 0 and the tab moves "b" to column 4, so b starts four
    // character widths after a.
    EXPECT_NEAR(b - a, 4 * charWidth, 1.0);
}

// The platform's own print dialog, with its "print to file" entry, as the user meets it.
TEST(PrintManagerDialog, ThePlatformPrintDialogPrintsToAPdfFile) {
    TShare share;
    TSynEdit editor;
    editor.Document().LoadText(QStringLiteral("aus dem Druckdialog"));
    share.SetFileName(QStringLiteral("/daten/dialog.txt"));
    TPrintManager manager(editor.Document(), &editor, share);
    manager.Look = [&editor] { return EditorPrintLook(&editor); };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("datei.pdf"));
    bool answered = false;
    // Answers the dialog once it is up: the file entry (the last one, also where real printers are
    // set up, so that nothing reaches paper), a file name, "Drucken".
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Any other modal window is closed so Print can return; answered stays false and the
            // assertion below then fails.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        // The widgets are found by object name; if either is missing, the dialog is rejected
        // instead of printing.
        if (!printers || !fileName) {
            dialog->reject();
            return;
        }
        // The last printer entry is the file entry, so nothing reaches a real printer.
        printers->setCurrentIndex(printers->count() - 1);
        fileName->setText(pdf);
        answered = true;
        dialog->accept();
    });
    manager.Print();
    // Fails when the timer found no print dialog or no widgets to fill in.
    ASSERT_TRUE(answered);
    const auto words = PdfWords(pdf);
    EXPECT_EQ(WordsBetween(words, 1, 0, 25 * PointsPerMm), QStringLiteral("dialog.txt"));
    EXPECT_EQ(WordsBetween(words, 1, 25 * PointsPerMm - 1, 100 * PointsPerMm),
              QStringLiteral("aus dem Druckdialog"));
}
