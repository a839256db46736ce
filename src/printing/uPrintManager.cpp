#include "printing/uPrintManager.h"

#include "common/std/FileNames.h"
#include "printing/EditorStyles.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "ui/Exceptions.h"
#include "ui/SynEdit.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

void InitPrintJob(TSynEditPrint& Job) {
    Job.Header.Clear();
    Job.Footer.Clear();
    Job.Header.Add(QStringLiteral("$TITLE$"), Job.Header.DefaultFont, taCenter, 1, Job.Header.DefaultColor);
    Job.Footer.Add(QStringLiteral("Seite $PAGENUM$ von $PAGECOUNT$"), Job.Footer.DefaultFont, taCenter, 1,
                   Job.Footer.DefaultColor);
    Job.Header.FrameTypes = 0;
    Job.Footer.FrameTypes = 0;
}

TPrintManager::TPrintManager(TSynEdit* Editor, TShare& Share)
    : FSynEdit(Editor), FShare(Share), FPrint(std::make_unique<TSynEditPrint>()) {
    InitPrintJob(*FPrint);
    ExecPrintDialog = [](QPrinter& Printer, QWidget* Parent) {
        QPrintDialog dialog(&Printer, Parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted;
    };
    ExecDialog = [](QDialog& Dialog) { return Dialog.exec(); };
    TokenSource = [this] { return EditorStyleSource(FSynEdit); };
}

TPrintManager::~TPrintManager() = default;

QWidget* TPrintManager::owner() const {
    return FSynEdit ? FSynEdit->window() : nullptr;
}

QPrinter& TPrintManager::Printer() {
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The margins are the job's, measured from the paper's edge.
        FPrinter->setFullPage(true);
        FPrinter->setPageSize(QPageSize(QPageSize::A4));
        FPrinter->setCopyCount(FPrint->Copies);
    }
    return *FPrinter;
}

void TPrintManager::takeEditor() {
    FPrint->Lines.clear();
    if (FSynEdit) {
        const int count = FSynEdit->Document().LinesCount();
        FPrint->Lines.reserve(count);
        for (int i = 0; i < count; ++i)
            FPrint->Lines << FSynEdit->Document().Lines(i);
        // The widget's font follows the view's font steps, with a highlighter or without.
        FPrint->Font = FSynEdit->font();
        FPrint->TabWidth = FSynEdit->tabWidth();
    }
    FPrint->Highlighter = TokenSource ? TokenSource() : nullptr;
    FPrint->Title = QString::fromStdU16String(vx::ExtractFileName(FShare.FileName().toStdU16String()));
}

void TPrintManager::PageSetup() {
    TPageSetupDialog dialog(owner());
    dialog.LoadSettings(*FPrint);
    if (ExecDialog(dialog) == QDialog::Accepted) dialog.StoreSettings(*FPrint);
}

void TPrintManager::Print() {
    QPrinter& printer = Printer();
    takeEditor();
    printer.setDocName(FPrint->Title);
    if (!ExecPrintDialog(printer, owner())) return;
    int from = 1;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!FPrint->Print(&printer, from, to)) {
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            throw Exception(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.")
                                .arg(printer.outputFileName()));
        throw Exception(QStringLiteral("Der Drucker konnte nicht geöffnet werden."));
    }
}

void TPrintManager::Preview() {
    takeEditor();
    TPrintPreviewDialog dialog(&Printer(), owner());
    dialog.SetPrint(FPrint.get());
    dialog.PrintCommand = [this] { Print(); };
    ExecDialog(dialog);
}
