// Printing as the user does it: "Durcken..." opens Qt's print dialog, its PDF printer writes a file,
// and the file holds the document's text with the page's header and footer.

#include "e2e/EndToEnd.h"

#include <gtest/gtest.h>

namespace {

// The text pdftotext finds in PDF, or an empty text while the file is missing or incomplete.
QString pdfText(const QString& PDF) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), PDF, QStringLiteral("-")});
    if (!p.waitForFinished(vxE2ETimeout) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(EndToEnd, PrintDialogWritesThePdfFileNamedThere) {
    startOn(QStringLiteral("druck.txt"), "Erste Zeile zum Drucken\n"
                                         "Zweite Zeile: Gr\xC3\xBC\xC3\x9F"
                                         "e aus Vellumix\n");
    const QString dialog = openDialog({QStringLiteral("ctrl+p")}, QStringLiteral("^Drucken$"));
    ASSERT_FALSE(dialog.isEmpty()) << "Strg+P opens the print dialog";
    // The PDF printer comes last in the printer list ("In PDF-Datei drucken"); its file name field
    // is "Ausgabe&datei".
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("alt+n"), QStringLiteral("End"), QStringLiteral("alt+d")}));
    const QString pdf = FApp.DocumentPath(QStringLiteral("ausdruck.pdf"));
    ASSERT_TRUE(enter(dialog, pdf));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.WaitForWindowGone(QStringLiteral("^Drucken$")));

    QString text;
    WaitUntil([&] {
        text = pdfText(pdf);
        return text.contains(QStringLiteral("Seite 1 von 1"));
    });
    // The header names the file; the footer counts the pages.
    EXPECT_TRUE(text.contains(QStringLiteral("druck.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Erste Zeile zum Drucken"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zweite Zeile: Grüße aus Vellumix"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1"))) << text.toStdString();
    EXPECT_TRUE(FApp.Running());
}

} // namespace
