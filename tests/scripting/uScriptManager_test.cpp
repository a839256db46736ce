// The script host: where the user script and the batch file are found, and what start-up reports.

#include "ScriptWindow.h"
#include "pascal/Engine.h"
#include "scripting/uScriptEditor.h"
#include "scripting/uScriptManager.h"
#include "shell/base/MenuItems.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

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

TEST_F(ScriptWindowTest, ShippedDefaultScriptLoadsWithoutAnyMessage) {
    QFile shipped(QStringLiteral(VX_BIN_DIR "/Vellumix.pas"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    Start(QString::fromUtf8(shipped.readAll()));
    EXPECT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
    for (const char* name : {"ScriptsMenu", "InsertDateScriptMenu", "HtmlScriptsMenu", "ConsoleScriptsMenu"})
        EXPECT_NE(Form->MenuItem(name), nullptr) << name;
    EXPECT_TRUE(Form->ScriptEditor()->IsActiveChar(QLatin1Char('>')));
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
