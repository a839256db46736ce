// Searching through the real window: the dialog opened by its shortcut and driven with keys, the
// question answered with Enter, the files on disk and the document in the editor.

#include "e2e/EndToEnd.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

// "in Dateien ersetzen" with a regular expression over the document's folder: the other file is
// written (with a backup), the window's own file is replaced in the editor and left for the user to
// save.
TEST_F(EndToEnd, ReplaceInFilesWithAPatternThroughTheWindow) {
    const QString other = FApp.DocumentPath(QStringLiteral("notiz.txt"));
    ASSERT_TRUE(WriteFileBytes(other, "alt und neu\r\n"));
    startOn(QStringLiteral("brief.txt"), "alt oder alt\n");

    const QString dialog = openDialog({QStringLiteral("ctrl+alt+r")}, QStringLiteral("^Suchen\\.\\.\\.$"));
    ASSERT_FALSE(dialog.isEmpty());
    // The page's search field has the focus; two tabs on (past its "¶" button) is the replacement.
    ASSERT_TRUE(enter(dialog, QStringLiteral("a(l)t")));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Tab"), QStringLiteral("Tab")}));
    ASSERT_TRUE(enter(dialog, QStringLiteral("[\\U$0\\E-$1]")));
    // The typed text is taken in (the dialog stops changing) before the mnemonic of "&Reguläre
    // Ausdrücke" comes, and the check mark is drawn before Enter: right behind typed text, the X
    // server's keyboard may not be settled yet.
    const QImage typed = TVellumixInstance::GrabStable(dialog);
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("alt+r")}));
    ASSERT_TRUE(WaitUntil([&] { return TVellumixInstance::GrabStable(dialog) != typed; }, 10000));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Return")}));

    const QString question = FApp.WaitForWindow(QStringLiteral("^Bestätigen$"));
    ASSERT_FALSE(question.isEmpty()) << "the count is asked first";
    ASSERT_TRUE(FApp.Keys(question, {QStringLiteral("Return")}));

    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(other) == "[ALT-l] und neu\r\n"; }))
        << ReadFileBytes(other).constData();
    EXPECT_EQ(ReadFileBytes(other + QStringLiteral(".bak.000")), "alt und neu\r\n");
    // The window's file is not written behind the user's back; the editor holds the change.
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^brief\\.txt\\* - Vellumix")));
    EXPECT_EQ(ReadFileBytes(FFile), "alt oder alt\n");
    saveAndExpect("[ALT-l] oder [ALT-l]\n");
}
