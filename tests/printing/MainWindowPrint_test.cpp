#include "PdfSupport.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "printing/uPrintManager.h"
#include "shell/base/Prompts.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"

#include <QAction>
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
    manager->ExecDialog = [&](QDialog& Dialog) {
        if (qobject_cast<TPageSetupDialog*>(&Dialog)) shown << QStringLiteral("setup");
        if (qobject_cast<TPrintPreviewDialog*>(&Dialog)) shown << QStringLiteral("preview");
        return int(QDialog::Rejected);
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
    manager->ExecPrintDialog = [&](QPrinter& Printer, QWidget* Parent) {
        EXPECT_EQ(Parent, &form);
        shown << QStringLiteral("print");
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(pdf);
        return true;
    };
    form.SynEdit->LoadText(QStringLiteral("Hallo Drucker"));
    share.SetFileName(QStringLiteral("/daten/gruss.txt"));
    form.MenuItem(QStringLiteral("PageSetupMenu"))->trigger();
    form.MenuItem(QStringLiteral("PrintPreviewMenu"))->trigger();
    form.MenuItem(QStringLiteral("PrintMenu"))->trigger();
    EXPECT_EQ(shown, QString("setup preview print").split(' '));
    const auto words = PdfWords(pdf);
    EXPECT_EQ(WordsBetween(words, 1, 0, 25 * PointsPerMm), QStringLiteral("gruss.txt"));
    EXPECT_EQ(WordsBetween(words, 1, 25 * PointsPerMm - 1, 100 * PointsPerMm),
              QStringLiteral("Hallo Drucker"));
    EXPECT_TRUE(prompts.Asked.isEmpty());
}
