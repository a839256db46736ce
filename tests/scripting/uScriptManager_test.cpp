// The script host: where the user script and the batch file are found, and what start-up reports.

#include "ScriptWindow.h"
#include "common/ShortcutText.h"
#include "io/uIO.h"
#include "pascal/Engine.h"
#include "scripting/uScriptEditor.h"
#include "scripting/uScriptManager.h"
#include "ui/MenuItems.h"
#include "ui/OutputView.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
class CandidateTest : public ::testing::Test {
protected:
    QString folder(const QString& Name) {
        const QString path = Root.filePath(Name);
        QDir().mkpath(path);
        return path;
    }
    void touch(const QString& Path) {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir Root;
};
} // namespace

TEST_F(CandidateTest, SevenCandidatesInOrderAndFoldersThatCannotBeFoundAreLeftOut) {
    const QStringList all =
        ScriptCandidates(QStringLiteral("/a"), QStringLiteral("/d/"), QStringLiteral("/p"));
    EXPECT_EQ(all, QStringList({"/a/org.vellumix/Vellumix/Vellumix", "/a/org.vellumix/Vellumix",
                                "/a/Vellumix/Vellumix", "/a/Vellumix", "/d/Vellumix/Vellumix", "/d/Vellumix",
                                "/p/Vellumix"}));
    EXPECT_EQ(ScriptCandidates(QString(), QString(), QStringLiteral("/p")), QStringList({"/p/Vellumix"}));
    // The system's candidates start in the per-user configuration folder.
    EXPECT_EQ(SystemScriptCandidates().first(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/org.vellumix/Vellumix/Vellumix"));
}

TEST_F(CandidateTest, ScriptAndBatchFileAreLookedUpEachOnItsOwn) {
    const QStringList c = ScriptCandidates(folder("A"), folder("D"), folder("P"));
    // Neither anywhere: the program folder's names.
    EXPECT_EQ(FindCandidateFile(c, ".pas"), Root.filePath("P/Vellumix.pas"));
    EXPECT_EQ(FindCandidateFile(c, ".sh"), Root.filePath("P/Vellumix.sh"));
    // Script only in the program folder, batch file only in candidate 2's folder.
    touch(Root.filePath("P/Vellumix.pas"));
    touch(Root.filePath("A/org.vellumix/Vellumix.sh"));
    EXPECT_EQ(FindCandidateFile(c, ".pas"), Root.filePath("P/Vellumix.pas"));
    EXPECT_EQ(FindCandidateFile(c, ".sh"), Root.filePath("A/org.vellumix/Vellumix.sh"));
    // The documents folder (candidate 6) comes before the program folder.
    touch(Root.filePath("D/Vellumix.pas"));
    EXPECT_EQ(FindCandidateFile(c, ".pas"), Root.filePath("D/Vellumix.pas"));
    // A folder of that name is no script.
    QDir().mkpath(Root.filePath("A/Vellumix.pas"));
    EXPECT_EQ(FindCandidateFile(c, ".pas"), Root.filePath("D/Vellumix.pas"));
}

TEST_F(ScriptWindowTest, CompileErrorsAreListedInOrderInOneBoxAndNothingRuns) {
    Start(QStringLiteral(
        "{$R+}\r\nfunction F : Integer;\r\nbegin\r\nend;\r\n"
        "begin\r\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n  x := 1;\r\nend.\r\n"));
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_EQ(Prompts.Asked[0].Type, mtError);
    const QStringList lines = Prompts.Asked[0].Text.split(QStringLiteral("\r\n"));
    const auto& messages = Form->ScriptManager()->Script().Messages();
    ASSERT_GE(messages.size(), 3u) << "hint, warning, error";
    ASSERT_EQ(lines.size(), int(messages.size()) + 2);
    EXPECT_EQ(lines[0], "Fehler beim Compilieren des Scriptes!");
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(lines[int(i) + 1], QString::fromStdU16String(messages[i].Text()));
    EXPECT_EQ(messages.back().kind, vx::pascal::MessageKind::Error);
    EXPECT_TRUE(lines.last().isEmpty()) << "every message ends in CR LF";
    EXPECT_EQ(Form->MenuItem("ScriptsMenu"), nullptr);
    // The editor object works without the script.
    EXPECT_FALSE(Form->ScriptEditor()->RunActiveCharScript(QLatin1Char('<')));
}

TEST_F(ScriptWindowTest, RunTimeErrorKeepsWhatWasRegisteredBefore) {
    Start(QStringLiteral(
        "var i : Integer;\r\nbegin\r\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
        "  i := 0;\r\n  i := 10 div i;\r\n  Editor.RegisterMenu('', 'LaterMenu', 'Später');\r\nend.\r\n"));
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_EQ(Prompts.Asked[0].Type, mtError);
    EXPECT_TRUE(
        Prompts.Asked[0].Text.startsWith("Fehler beim Ausführen des Scriptes!\r\nLaufzeitfehler in Zeile 5"))
        << Prompts.Asked[0].Text.toStdString();
    ASSERT_NE(Form->MenuItem("ScriptsMenu"), nullptr);
    EXPECT_EQ(Form->MenuItem("ScriptsMenu")->text(), "Skripte");
    EXPECT_EQ(Form->MenuItem("LaterMenu"), nullptr);
}

TEST_F(ScriptWindowTest, ShippedDefaultScriptLoadsSilentlyAndItsHtmlPartFollowsTheDocumentsSyntax) {
    QFile shipped(QStringLiteral(VX_BIN_DIR "/Vellumix.pas"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    Start(QString::fromUtf8(shipped.readAll()));
    EXPECT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
    for (const char* name : {"ScriptsMenu", "InsertDateScriptMenu", "HtmlScriptsMenu", "ConsoleScriptsMenu"})
        EXPECT_NE(Form->MenuItem(name), nullptr) << name;
    QAction* paragraph = Form->MenuItem("HtmlParagraphScriptMenu");
    ASSERT_NE(paragraph, nullptr);
    EXPECT_TRUE(paragraph->shortcut().isEmpty()) << "a new document has no syntax";

    QTemporaryDir dir;
    for (const char* name : {"index.html", "notizen.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto type = [&](const QString& Text) {
        Form->SynEdit->setFocus();
        QTest::keyClicks(Form->SynEdit, Text);
    };
    const auto htmlOn = [&] {
        return paragraph->shortcut() == ShortCutToKeySequence(TextToShortCut("Strg+Umsch+P"));
    };

    // Opening an HTML document switches the HTML entries' shortcuts and the closing of tags on.
    Form->IO()->OpenFile(dir.filePath("index.html"));
    EXPECT_EQ(Form->ScriptEditor()->SyntaxName(), "SynHtmlMulti");
    EXPECT_TRUE(htmlOn());
    type("<div class=\"a\">x<br>");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "<div class=\"a\">x<br></div>") << "br has no closing tag";
    EXPECT_EQ(Form->SynEdit->SelStart(), 20);
    QTest::keyClick(Form->SynEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->SynEdit->Document().Text(), "<div class=\"a\">x<br><p></p></div>");
    Form->SynEdit->Document().LoadText(QString());
    type("i<n; x->");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "i<n; x->") << "no tag: nothing closed";
    // Not one shortcut of the window is taken twice while they are on.
    QMap<QString, QString> taken;
    for (const QAction* entry : AllMenuItems(Form->menuBar()))
        if (!entry->shortcut().isEmpty()) {
            const QString key = entry->shortcut().toString();
            EXPECT_FALSE(taken.contains(key)) << key.toStdString() << ": " << taken[key].toStdString()
                                              << " and " << entry->objectName().toStdString();
            taken[key] = entry->objectName();
        }

    // Another syntax chosen in the View menu switches both off; HTML chosen there switches them on.
    Form->SynEdit->Document().LoadText(QString());
    Form->MenuItem("SynCssMenu")->trigger();
    EXPECT_FALSE(htmlOn());
    type("a > b");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "a > b");
    Form->MenuItem("SynHtmlMultiMenu")->trigger();
    EXPECT_TRUE(htmlOn());
    // Opening a plain text file switches them off again.
    Form->SynEdit->Document().SetModified(false);
    Form->IO()->OpenFile(dir.filePath("notizen.txt"));
    EXPECT_EQ(Form->ScriptEditor()->SyntaxName(), "SynNon");
    EXPECT_FALSE(htmlOn());
    type("<b>");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "<b>");

    // The console entries run the shipped batch file on the document's folder.
    Form->MenuItem("BatchListFolderScriptMenu")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->OutputMemo->toPlainText().contains("ExitCode"); }, 20000));
    const QString output = Form->OutputMemo->toPlainText();
    EXPECT_TRUE(output.contains("index.html") && output.contains("ExitCode 0.")) << output.toStdString();
    EXPECT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
}

TEST_F(ScriptWindowTest, WithoutAnyScriptTheWindowWorksAndSettingsStartsAScriptOfTheUsersOwn) {
    QTemporaryDir root;
    const QStringList candidates =
        ScriptCandidates(root.filePath("A"), root.filePath("D"), root.filePath("P"));
    ScriptCandidateSource = [&] { return candidates; };
    const auto restore = qScopeGuard([] { ScriptCandidateSource = SystemScriptCandidates; });
    Start(QString());
    // One box with the file-open error of the program folder's script; the batch file is looked for
    // there too.
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_EQ(Prompts.Asked[0].Type, mtError);
    EXPECT_TRUE(Prompts.Asked[0].Text.startsWith(
        QStringLiteral("Datei \"%1\" kann nicht geöffnet werden.").arg(root.filePath("P/Vellumix.pas"))))
        << Prompts.Asked[0].Text.toStdString();
    EXPECT_EQ(Form->ScriptManager()->BatchFile(), root.filePath("P/Vellumix.sh"));

    // Typing, syntax changes and console runs work with the empty editor object.
    QFile page(root.filePath("seite.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    Form->IO()->OpenFile(page.fileName());
    EXPECT_EQ(Form->ScriptEditor()->SyntaxName(), "SynHtmlMulti");
    Form->SynEdit->setFocus();
    QTest::keyClicks(Form->SynEdit, "<p>");
    EXPECT_EQ(Form->SynEdit->Document().Text(), "<p>");
    Form->ConsoleRunner()->RunConsoleApp("echo läuft");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->OutputMemo->toPlainText().contains("ExitCode"); }, 20000));
    EXPECT_TRUE(Form->OutputMemo->toPlainText().contains("läuft\n"));

    // "Einstellungen..." starts the user's own script in the first candidate's folder; the next start
    // finds it and runs it without a message.
    const QString own = Form->ScriptManager()->UserScriptFile();
    EXPECT_EQ(own, candidates.first() + QStringLiteral(".pas"));
    Prompts.Asked.clear();
    Start(QString());
    EXPECT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
    EXPECT_EQ(Form->ScriptManager()->ScriptFile(), own);
}

TEST_F(ScriptWindowTest, SettingsGivesTheUserACopyOfTheDefaultWhenTheyHaveNoScript) {
    // Without a script of their own the program folder's default runs, and is copied for editing into
    // the first candidate's folder, which the next start finds first.
    Start(QString());
    const QString programScript = QStringLiteral(VX_BIN_DIR "/Vellumix.pas");
    EXPECT_EQ(QFileInfo(Form->ScriptManager()->ScriptFile()).canonicalFilePath(),
              QFileInfo(programScript).canonicalFilePath());
    EXPECT_TRUE(Prompts.Asked.isEmpty());
    const QString own = SystemScriptCandidates().first() + QStringLiteral(".pas");
    const QString edited = Form->ScriptManager()->UserScriptFile();
    EXPECT_EQ(edited, own);
    QFile copy(own);
    QFile original(programScript);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_TRUE(QFileInfo(own).isWritable());
    EXPECT_EQ(FindCandidateFile(SystemScriptCandidates(), QStringLiteral(".pas")), own);
    QDir(QFileInfo(own).absolutePath()).removeRecursively();

    // A user script of their own is the one to edit.
    Form.reset();
    Start(QStringLiteral("begin\r\nend.\r\n"));
    EXPECT_EQ(Form->ScriptManager()->UserScriptFile(), UserScriptPath());
}
