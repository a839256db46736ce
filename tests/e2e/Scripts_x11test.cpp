// The user script through the real window: the script lies where a user puts it, in the XDG config
// folder, and everything it adds is driven with real key presses and mouse clicks.

#include "e2e/EndToEnd.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

// A user script of the kind the README describes: a "Skripte" menu with a shortcut, a trigger
// character for documents without syntax, and a console program that runs until it is stopped.
const QByteArray userScript = R"(
procedure InsertGreeting;
begin
  Editor.SelText := 'Gruss aus dem Skript';
end;

procedure ReplaceHash;
begin
  Editor.SelText := '<Raute>';
end;

procedure StartLongRun;
begin
  Editor.RunConsoleApp('/bin/sh -c "echo Ausgabe laeuft; exec sleep 321"');
end;

begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  Editor.RegisterScript('ScriptsMenu', 'Gruss einfuegen', 'Strg+Umsch+G', 'InsertGreeting');
  Editor.RegisterScript('ScriptsMenu', 'Langes Programm starten', 'Strg+Umsch+J', 'StartLongRun');
  Editor.RegisterActiveCharScript('#', 'SynNon', 'ReplaceHash');
end.
)";

// Processes whose parent is Pid, by their command lines (arguments joined by blanks).
QStringList childCommands(qint64 Pid) {
    QStringList commands;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        // The parent id is the fourth field of "stat", after the command name in parentheses.
        const QByteArray stat = ReadFileBytes(dir + QStringLiteral("/stat"));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != Pid) continue;
        QByteArray cmdline = ReadFileBytes(dir + QStringLiteral("/cmdline"));
        commands << QString::fromLocal8Bit(cmdline.replace('\0', ' ').trimmed());
    }
    return commands;
}

class UserScript : public EndToEnd {
protected:
    void SetUp() override { writeUserScript(userScript); }

    // The document's bytes on disk with the line breaks made LF.
    QByteArray savedText() const { return ReadFileBytes(FFile).replace("\r\n", "\n"); }
};

TEST_F(UserScript, ScriptsMenuEntryItsShortcutAndTheTriggerCharacterRunTheProcedures) {
    startOn(QStringLiteral("skript.txt"), "Anfang\n");
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+shift+g")}));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^skript\\.txt\\* - Vellumix")))
        << "the shortcut changed the text";
    // "#" runs its procedure, which inserts instead of the typed character.
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("a#b")));
    // The script's menu comes last in the menu bar: from "Datei" one step to the left, wrapping
    // around; its first entry is the one that inserts the greeting.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+d"), QStringLiteral("Left")}));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Return")}));
    saveAndExpect("Gruss aus dem Skripta<Raute>bGruss aus dem SkriptAnfang\n");
}

TEST_F(UserScript, ConsoleOutputShowsInThePanelAndAnwendungAbbrechenStopsTheProgram) {
    startOn(QStringLiteral("ausgabe.txt"), "");
    const auto running = [&] { return childCommands(FApp.Pid()).contains(QStringLiteral("sleep 321")); };
    ASSERT_FALSE(running());
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+shift+j")}));
    ASSERT_TRUE(WaitUntil(running)) << "the script started the console program";

    // The output panel lies above the status bar, 150 pixels high: a right click into it opens its
    // context menu, whose first entry is "Anwendung abbrechen".
    const int panelY = -100;
    const int middle = TVellumixInstance::Geometry(FApp.MainWindow).width() / 2;
    const QStringList before = FApp.Windows(QStringLiteral(".*"));
    ASSERT_TRUE(TVellumixInstance::Click(FApp.MainWindow, middle, panelY, 3));
    ASSERT_FALSE(FApp.WaitForWindow(QStringLiteral(".*"), before).isEmpty()) << "the context menu opens";
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(WaitUntil([&] { return !running(); })) << "\"Anwendung abbrechen\" stopped the program";

    // What the panel shows, copied with the window's own Strg+A, Strg+C there, pasted into the
    // document and saved; repeated until the last message has arrived.
    const QByteArray finalMessage = "\n>>> Konsolenanwendung abgebrochen.\n";
    WaitUntil([&] {
        TVellumixInstance::Click(FApp.MainWindow, middle, panelY);
        FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        TVellumixInstance::Click(FApp.MainWindow, middle, 100);
        FApp.Keys(FApp.MainWindow,
                  {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+s")});
        return WaitUntil([&] { return savedText().endsWith(finalMessage); }, 2000);
    });
    const QByteArray shown = savedText();
    EXPECT_TRUE(
        shown.startsWith("\n>>> /bin/sh -c \"echo Ausgabe laeuft; exec sleep 321\"\nAusgabe laeuft\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(finalMessage)) << shown.toStdString();
    EXPECT_FALSE(shown.contains("ExitCode")) << "a stopped program is not reported as ended by itself";
    EXPECT_TRUE(FApp.Running());
}

} // namespace
