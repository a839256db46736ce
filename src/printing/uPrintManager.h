#pragma once
// The File menu's print entries: page setup, printing and the preview, all working on the one job
// description that lives as long as the window. The text comes from the document; the font, tab width
// and colouring come from whatever view the window gives (Look).

#include "document/uShare.h"
#include "printing/PageRenderer.h"

#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;
class TTextDocument;

// What the printed page takes from the view besides the text.
struct TPrintLook {
    QFont Font;
    int TabWidth = 8;
    std::shared_ptr<TPrintTokenSource> Highlighter; // null: no syntax colouring
};

// The job description of a fresh start: the title centred in the header, "Seite n von m" centred in
// the footer, no frames, everything else at the renderer's defaults.
void InitPrintJob(TSynEditPrint& Job);

class TPrintManager {
public:
    // Prints Document, titled by Share's file name; Owner is the parent of the dialogs.
    TPrintManager(const TTextDocument& Document, QWidget* Owner, TShare& Share = ::Share);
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
    // The view's font, tab width and syntax colouring at the time of printing; unset, the job keeps its
    // own font and tab width and prints without colours.
    std::function<TPrintLook()> Look;

private:
    // Text and look of the document, and the title from the file name.
    void takeDocument();

    const TTextDocument& FDocument;
    QWidget* FOwner;
    TShare& FShare;
    std::unique_ptr<TSynEditPrint> FPrint;
    std::unique_ptr<QPrinter> FPrinter;
};
