#pragma once
// The File menu's print entries: page setup, printing and the preview, all working on the one job
// description that lives as long as the window.

#include "document/uShare.h"
#include "printing/PageRenderer.h"

#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;
class TSynEdit;

// The job description of a fresh start: the title centred in the header, "Seite n von m" centred in
// the footer, no frames, everything else at the renderer's defaults.
void InitPrintJob(TSynEditPrint& Job);

class TPrintManager {
public:
    explicit TPrintManager(TSynEdit* Editor, TShare& Share = ::Share);
    ~TPrintManager();
    TPrintManager(const TPrintManager&) = delete;
    TPrintManager& operator=(const TPrintManager&) = delete;

    // Handlers of PageSetupMenu, PrintMenu and PrintPreviewMenu.
    void PageSetup();
    void Print();
    void Preview();

    TSynEditPrint& Job() { return *FPrint; }
    // The printer of the session: it keeps the choices of the print dialog from one print to the next.
    QPrinter& Printer();

    // How the dialogs are shown; tests replace them so that nothing waits for a user.
    // The print dialog: true when confirmed (the printer then holds the choices).
    std::function<bool(QPrinter& Printer, QWidget* Parent)> ExecPrintDialog;
    // Page setup and preview: the dialog's result code.
    std::function<int(QDialog& Dialog)> ExecDialog;
    // The syntax colouring of the editor's current text, by default the styles the editor shows;
    // unset or null prints without it.
    std::function<std::shared_ptr<TPrintTokenSource>()> TokenSource;

private:
    // Text, font, tab width and highlighter of the editor, and the title from the file name.
    void takeEditor();
    QWidget* owner() const;

    TSynEdit* FSynEdit;
    TShare& FShare;
    std::unique_ptr<TSynEditPrint> FPrint;
    std::unique_ptr<QPrinter> FPrinter;
};
