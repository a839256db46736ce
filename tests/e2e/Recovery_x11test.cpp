// Unsaved work survives the end of the real program: kill -KILL after the journal was written, kill
// -TERM in the middle of typing; the next start on the same file (or without one) offers it, and "Ja"
// brings it back marked modified. A clean end and "Nein" leave nothing behind.

#include "document/RecoveryFiles.h"
#include "e2e/EndToEnd.h"
#include "support/VxTest.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
class Recovery : public EndToEnd {
protected:
    // The texts of the recovery files, as the document's file would hold them.
    QList<QByteArray> recovered() const {
        QList<QByteArray> texts;
        const QDir folder(FApp.RecoveryFolder());
        for (const QString& name : folder.entryList({QStringLiteral("*.vxr")}, QDir::Files)) {
            TRecoveryRecord record;
            QByteArray text;
            texts << (ReadRecoveryFile(folder.filePath(name), record, text) ? text
                                                                            : QByteArray("<beschädigt>"));
        }
        return texts;
    }
    bool waitForRecovered(const QList<QByteArray>& Texts) const {
        return WaitUntil([&] { return recovered() == Texts; });
    }
    // The recovery question ("Bestätigen"), answered with Keys.
    bool answerRecovery(const QStringList& Keys) { return answer(QStringLiteral("Best.tigen"), Keys); }
};
} // namespace

TEST_F(Recovery, AfterKillTheNextStartOnTheFileOffersTheTextAndJaBringsItBackModified) {
    startOn(QStringLiteral("brief.txt"), "Anfang\n");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("Hallo ")));
    // A second after the last key the journal holds the text, in the file's own format.
    ASSERT_TRUE(waitForRecovered({"Hallo Anfang\n"})) << recovered().size();
    ASSERT_TRUE(FApp.Kill(SIGKILL));

    ASSERT_TRUE(FApp.Start({FFile})) << FApp.Error().toStdString();
    ASSERT_TRUE(answerRecovery({QStringLiteral("Return")})) << "asked, and Ja is the default";
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^brief\\.txt\\* - Vellumix"))) << "marked modified";
    saveAndExpect("Hallo Anfang\n");
    EXPECT_TRUE(waitForRecovered({})) << "saved: nothing is kept any more";
}

TEST_F(Recovery, AnUnnamedDocumentIsOfferedAtTheNextStartWithoutAFile) {
    ASSERT_TRUE(FApp.Start()) << FApp.Error().toStdString();
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("Entwurf ohne Namen")));
    ASSERT_TRUE(waitForRecovered({"Entwurf ohne Namen"}));
    ASSERT_TRUE(FApp.Kill(SIGKILL));

    ASSERT_TRUE(FApp.Start()) << FApp.Error().toStdString();
    ASSERT_TRUE(answerRecovery({QStringLiteral("Return")}));
    // The text is in the window: saving it under a name writes it.
    FFile = FApp.DocumentPath(QStringLiteral("entwurf.txt"));
    const QString dialog = openDialog({QStringLiteral("ctrl+s")}, QStringLiteral("^Speichern unter"));
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(enter(dialog, FFile));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Return")}));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(FFile) == "Entwurf ohne Namen"; }));
    EXPECT_TRUE(waitForRecovered({}));
}

TEST_F(Recovery, KillTermInTheMiddleOfTypingKeepsEverythingTyped) {
    startOn(QStringLiteral("term.txt"), "");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("eins zwei drei vier")));
    // The search dialog opens only after the keys before it are handled: then everything typed is in
    // the document. Usually far less than the journal's pause of a second has passed by then.
    ASSERT_FALSE(openDialog({QStringLiteral("ctrl+f")}, QStringLiteral("^Suchen")).isEmpty());
    ASSERT_TRUE(answer(QStringLiteral("Suchen..."), {QStringLiteral("Escape")}));
    ASSERT_TRUE(FApp.Kill(SIGTERM)) << "the program ends through the signal";
    EXPECT_EQ(recovered(), QList<QByteArray>{"eins zwei drei vier"});

    ASSERT_TRUE(FApp.Start({FFile})) << FApp.Error().toStdString();
    ASSERT_TRUE(answerRecovery({QStringLiteral("Return")}));
    saveAndExpect("eins zwei drei vier");
}

TEST_F(Recovery, AClosedWindowLeavesNoRecoveryWhetherSavedOrAnsweredNein) {
    startOn(QStringLiteral("nein.txt"), "Text\n");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("verworfen ")));
    ASSERT_TRUE(waitForRecovered({"verworfen Text\n"}));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+F4")}));
    ASSERT_TRUE(answer(QStringLiteral("Warnung"), {QStringLiteral("alt+n")}));
    EXPECT_EQ(FApp.WaitForExit(), 0);
    EXPECT_EQ(recovered(), QList<QByteArray>{});
    EXPECT_EQ(ReadFileBytes(FFile), "Text\n");

    // Saved, then closed: nothing asked, nothing kept.
    ASSERT_TRUE(FApp.Start({FFile})) << FApp.Error().toStdString();
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^nein\\.txt - Vellumix")));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("gesichert ")));
    ASSERT_TRUE(waitForRecovered({"gesichert Text\n"}));
    saveAndExpect("gesichert Text\n");
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+F4")}));
    EXPECT_EQ(FApp.WaitForExit(), 0);
    EXPECT_EQ(recovered(), QList<QByteArray>{});
}
