/*
 * Runs the print commands for one document on a single job object. The constructor gives the job
 * its default header and footer and sets the dialog runners, which can be swapped so nothing waits
 * for a user. Printer creates one high-resolution A4 printer on first use and keeps it, so print
 * dialog choices carry over. Print and Preview both first copy the document's lines, look and
 * file-name title into the job.
 */
#include "printing/uPrintManager.h"

#include "common/std/FileNames.h"
#include "document/TextDocument.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "ui/Exceptions.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

// Clearing first lets this reset a job already in use, leaving exactly these two lines instead of
// adding duplicates.
void InitPrintJob(TSynEditPrint& Job) {
    Job.Header.Clear();
    Job.Footer.Clear();
    Job.Header.Add(QStringLiteral("$TITLE$"), Job.Header.DefaultFont, taCenter, 1, Job.Header.DefaultColor);
    Job.Footer.Add(QStringLiteral("Seite $PAGENUM$ von $PAGECOUNT$"), Job.Footer.DefaultFont, taCenter, 1,
                   Job.Footer.DefaultColor);
    Job.Header.FrameTypes = 0;
    Job.Footer.FrameTypes = 0;
}

TPrintManager::TPrintManager(const TTextDocument& Document, QWidget* Owner, TShare& Share)
    : FDocument(Document), FOwner(Owner), FShare(Share), FPrint(std::make_unique<TSynEditPrint>()) {
    InitPrintJob(*FPrint);
    ExecPrintDialog = [](QPrinter& Printer, QWidget* Parent) {
        QPrintDialog dialog(&Printer, Parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted;
    };
    ExecDialog = [](QDialog& Dialog) { return Dialog.exec(); };
}

TPrintManager::~TPrintManager() = default;

QPrinter& TPrintManager::Printer() {
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The margins are the job's, measured from the paper's edge.
        FPrinter->setFullPage(true);
        FPrinter->setPageSize(QPageSize(QPageSize::A4));
        // Copies is read only when the printer is first created; later changes to the job's Copies
        // do not reach it.
        FPrinter->setCopyCount(FPrint->Copies);
    }
    return *FPrinter;
}

void TPrintManager::takeDocument() {
    FPrint->Lines.clear();
    const int count = FDocument.LinesCount();
    FPrint->Lines.reserve(count);
    for (int i = 0; i < count; ++i)
        FPrint->Lines << FDocument.Lines(i);
    // Reset before asking Look, so without Look no highlighter from an earlier print stays on the
    // job.
    FPrint->Highlighter = nullptr;
    if (Look) {
        const TPrintLook look = Look();
        FPrint->Font = look.Font;
        FPrint->TabWidth = look.TabWidth;
        FPrint->Highlighter = look.Highlighter;
    }
    FPrint->Title = QString::fromStdU16String(vx::ExtractFileName(FShare.FileName().toStdU16String()));
}

void TPrintManager::PageSetup() {
    TPageSetupDialog dialog(FOwner);
    dialog.LoadSettings(*FPrint);
    if (ExecDialog(dialog) == QDialog::Accepted) dialog.StoreSettings(*FPrint);
}

void TPrintManager::Print() {
    QPrinter& printer = Printer();
    takeDocument();
    printer.setDocName(FPrint->Title);
    if (!ExecPrintDialog(printer, FOwner)) return;
    // Without a chosen page range, 1 and 0 go to the job unchanged; a range such as 2 to 5 passes
    // those bounds instead.
    int from = 1;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!FPrint->Print(&printer, from, to)) {
        // PDF output with a file name is reported by that name; every other failure counts as the
        // printer not opening.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            throw Exception(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.")
                                .arg(printer.outputFileName()));
        throw Exception(QStringLiteral("Der Drucker konnte nicht geöffnet werden."));
    }
}

void TPrintManager::Preview() {
    takeDocument();
    TPrintPreviewDialog dialog(&Printer(), FOwner);
    dialog.SetPrint(FPrint.get());
    // The dialog is the connection's context, so the link ends with the dialog before Preview
    // returns and this stays valid.
    QObject::connect(&dialog, &TPrintPreviewDialog::OnPrint, &dialog, [this] { Print(); });
    ExecDialog(dialog);
}
