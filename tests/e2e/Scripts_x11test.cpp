// The user script through the real window: the script lies where a user puts it, in the XDG config
// folder, and everything it adds is driven with real key presses and mouse clicks.

#include "e2e/EndToEnd.h"

#include <QDirIterator>
#include <QScopeGuard>

#include <csignal>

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

procedure Compile;
begin
  Editor.RunConsoleApp('/bin/sh -c "echo andere.txt:3:2: Fehler: hier"');
end;

begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  Editor.RegisterScript('ScriptsMenu', 'Gruss einfuegen', 'Strg+Umsch+G', 'InsertGreeting');
  Editor.RegisterScript('ScriptsMenu', 'Langes Programm starten', 'Strg+Umsch+J', 'StartLongRun');
  Editor.RegisterScript('ScriptsMenu', 'Uebersetzen', 'Strg+Umsch+K', 'Compile');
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

// Visible windows of any process whose title matches Pattern.
QStringList windowsOfAnyProcess(const QString& Pattern) {
    const QString out = Xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), Pattern});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(UserScript, DoubleClickOnACompilerMessageOpensTheOtherFileAtItsPlaceInANewInstance) {
    const QString other = FApp.DocumentPath(QStringLiteral("andere.txt"));
    ASSERT_TRUE(WriteFileBytes(other, "eins\nzwei\ndrei\nvier\n"));
    startOn(QStringLiteral("haupt.txt"), "Haupt\n");
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+shift+k")}));
    // The panel shows the echo of the command, the message, an empty line and the final line: once
    // that is there, the text's first and last band are three lines apart.
    int firstTop = 0, lineHeight = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const QList<QPair<int, int>> bands =
            TVellumixInstance::OutputTextBands(TVellumixInstance::GrabStable(FApp.MainWindow));
        if (bands.size() < 2) return false;
        firstTop = bands.first().first;
        lineHeight = (bands.last().first - firstTop) / 3;
        return lineHeight > bands.last().second - bands.last().first;
    }));

    const QString pattern = QStringLiteral("^andere\\.txt - Vellumix");
    // Whatever happens below, the second window goes with the test.
    const auto endSecond = qScopeGuard([&] {
        for (const QString& w : windowsOfAnyProcess(pattern))
            if (const int pid = Xdotool({QStringLiteral("getwindowpid"), w}).toInt(); pid > 1)
                ::kill(pid, SIGKILL);
    });
    ASSERT_TRUE(TVellumixInstance::Click(FApp.MainWindow, 40, firstTop + lineHeight + lineHeight / 3, 1, 2));
    QString second;
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList found = windowsOfAnyProcess(pattern);
        second = found.value(0);
        return !second.isEmpty();
    })) << "a new instance opened the file";
    // The caret stands in line 3, column 2: what is typed lands there.
    ASSERT_TRUE(TVellumixInstance::Type(second, QStringLiteral("X")));
    ASSERT_TRUE(TVellumixInstance::Keys(second, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(other) == "eins\nzwei\ndXrei\nvier\n"; }))
        << ReadFileBytes(other).toStdString();
    // The window's own document is untouched.
    EXPECT_EQ(ReadFileBytes(FFile), "Haupt\n");
}

// A script whose Strg+S is not the window's "Speichern": the check warns at start, in one box before
// the window (its text is the window tests' business), and the key runs the script's procedure.
TEST(UserScriptShortcut, TakesTheKeyFromTheWindowsEntryAfterOneWarningAtStart) {
    TVellumixInstance app;
    const QString folder = QDir(app.ConfigHome()).filePath(QStringLiteral("org.vellumix/Vellumix"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteFileBytes(QDir(folder).filePath(QStringLiteral("Vellumix.pas")), R"(
procedure SaveWithStamp;
begin
  Editor.SelText := 'vom Skript ';
  Editor.Save;
end;

begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  Editor.RegisterScript('ScriptsMenu', 'Speichern mit Stempel', 'Strg+S', 'SaveWithStamp');
end.
)"));
    const QString file = app.DocumentPath(QStringLiteral("stempel.txt"));
    ASSERT_TRUE(WriteFileBytes(file, "Anfang\n"));
    ASSERT_TRUE(app.Start({file}, QString(), QStringLiteral("^Warnung$"))) << app.Error().toStdString();
    const QString box = app.MainWindow;
    EXPECT_TRUE(app.Windows(QStringLiteral("Vellumix")).isEmpty()) << "the box comes before the window";
    ASSERT_TRUE(app.Keys(box, {QStringLiteral("Return")}));
    app.MainWindow = app.WaitForWindow(QStringLiteral("^stempel\\.txt - Vellumix"));
    ASSERT_FALSE(app.MainWindow.isEmpty());
    EXPECT_TRUE(app.Windows(QStringLiteral("^Warnung$")).isEmpty()) << "one box";

    ASSERT_TRUE(app.Keys(app.MainWindow, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(file) == "vom Skript Anfang\n"; }))
        << "the script's procedure ran and saved: " << ReadFileBytes(file).toStdString();
    EXPECT_TRUE(app.WaitForTitle(QStringLiteral("^stempel\\.txt - Vellumix"))) << "saved, no \"*\"";
    EXPECT_TRUE(app.Windows(QStringLiteral("^Warnung$")).isEmpty()) << "no second box";
}

} // namespace
