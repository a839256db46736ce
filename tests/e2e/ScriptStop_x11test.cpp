// User scripts that loop for ever, through the real window: the stop window comes up, Esc stops the
// script, the text is as before the call and the window works on; an endless main block no longer
// keeps the window from coming up; a kill during the call keeps the text from before it.

#include "document/RecoveryFiles.h"
#include "e2e/EndToEnd.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QByteArray loopingScript = R"(
procedure Forever;
begin
  Editor.SelText := 'kaputt';
  while True do ;
end;

begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  Editor.RegisterScript('ScriptsMenu', 'Endlos', 'Strg+Umsch+J', 'Forever');
end.
)";

const QString stopWindow = QStringLiteral("^Skript l.uft$");

class ScriptStop : public EndToEnd {};
} // namespace

TEST_F(ScriptStop, EscInTheStopWindowEndsAnEndlessShortcutAndTheWindowWorksOn) {
    writeUserScript(loopingScript);
    startOn(QStringLiteral("stopp.txt"), "Anfang\n");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("abc ")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+shift+j")}));
    // Half a second into the call the stop window is up; the user waits a little more, then Esc.
    const QString window = FApp.WaitForWindow(stopWindow);
    ASSERT_FALSE(window.isEmpty()) << "the stop window came up";
    QThread::msleep(500);
    ASSERT_TRUE(FApp.Keys(window, {QStringLiteral("Escape")}));
    ASSERT_TRUE(FApp.WaitForWindowGone(stopWindow));
    // The script ends with its run-time error; then typing and saving work, and the call left nothing.
    ASSERT_TRUE(answer(QStringLiteral("Fehler"), {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("xyz ")));
    saveAndExpect("abc xyz Anfang\n");
}

TEST_F(ScriptStop, AKillDuringTheCallKeepsTheTextFromBeforeIt) {
    writeUserScript(loopingScript);
    startOn(QStringLiteral("kill.txt"), "Anfang\n");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("vorher ")));
    // At once: the call comes before the journal's pause is over.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+shift+j")}));
    ASSERT_FALSE(FApp.WaitForWindow(stopWindow).isEmpty());
    ASSERT_TRUE(FApp.Kill(SIGKILL));
    const QDir folder(FApp.RecoveryFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.vxr")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    TRecoveryRecord record;
    QByteArray text;
    ASSERT_TRUE(ReadRecoveryFile(folder.filePath(files.first()), record, text));
    EXPECT_EQ(text, "vorher Anfang\n") << "not the script's \"kaputt\"";
}

TEST_F(ScriptStop, AnEndlessMainBlockNoLongerKeepsTheWindowFromComingUp) {
    writeUserScript(R"(
begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  while True do ;
end.
)");
    ASSERT_TRUE(FApp.Launch()) << FApp.Error().toStdString();
    const QString window = FApp.WaitForWindow(stopWindow);
    ASSERT_FALSE(window.isEmpty()) << "the stop window came up before the main window";
    ASSERT_TRUE(FApp.Keys(window, {QStringLiteral("Escape")}));
    ASSERT_TRUE(answer(QStringLiteral("Fehler"), {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.WaitForMainWindow());
    // The window takes keys: the first one brings the full title.
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("geht")));
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^Vellumix \\d")));
}
