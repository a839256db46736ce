// The Tools object as a script reaches it: every operation through the real engine, dialogs answered
// by scripted prompts.

#include "document/PlainDocument.h"
#include "pascal/Engine.h"
#include "scripting/ScriptRunner.h"
#include "scripting/uScriptTools.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets a fresh fixture: one engine that knows the Editor and Tools objects, a document
// with its view, scripted prompts and an empty temporary folder for files the test writes.
class ScriptToolsTest : public ::testing::Test {
protected:
    // The Editor and Tools interfaces must be declared before run() compiles, or every script
    // reference to them fails to compile.
    void SetUp() override { DeclareScriptInterfaces(Engine, &Editor, &Tools); }
    // Runs Body as the main block; what Tools.ShowMessage showed, one entry per call.
    QStringList run(const QString& Body, const QString& Declarations = QString()) {
        // Declarations stand before the main block, so run("x;", "var s : String;") compiles "var
        // s : String;\nbegin\nx;\nend.\n".
        const QString source = Declarations + QStringLiteral("\nbegin\n") + Body + QStringLiteral("\nend.\n");
        // gtest evaluates the streamed lambda only when the check fails, so the engine's messages,
        // one per line, are gathered just then; a failed compile is not fatal and RunMain still
        // runs.
        EXPECT_TRUE(Engine.Compile(source.toStdU16String())) << [&] {
            std::string all;
            for (const auto& m : Engine.Messages())
                all += QString::fromStdU16String(m.Text()).toStdString() + "\n";
            return all;
        }();
        // Result.Text() carries the run-time error, so a failing script names its cause in the
        // test output.
        const auto result = Engine.RunMain();
        EXPECT_TRUE(result.ok) << QString::fromStdU16String(result.Text()).toStdString();
        QStringList shown;
        // Only information boxes count as shown: warnings from ShowErrorMessage, confirmations and
        // dialogs are recorded in Asked but left out of the returned list.
        for (const auto& r : Prompts.Asked)
            if (r.Kind == "message" && r.Type == mtInformation) shown << r.Text;
        return shown;
    }

    // Scope takes Prompts by reference and members are built in declaration order, so Prompts must
    // stay above Scope, just as Document stays above View and View above Editor.
    TScriptedPrompts Prompts;
    TScopedPrompts Scope{Prompts};
    TPlainDocument Document;
    TPlainView View{Document};
    THeadlessScriptEditor Editor{View, QString()};
    TScriptTools Tools;
    vx::pascal::Engine Engine;
    QTemporaryDir Dir;
};
} // namespace

// Asked keeps every box and dialog in order, so each expectation below reads one entry by its
// index.
TEST_F(ScriptToolsTest, DialogsAskThroughThePromptsWithTheirCaptionsAndAnswers) {
    // One answer per box and dialog, in the order they come; the information boxes take OK.
    Prompts.Answer(mrOk).Answer(mrYes).Answer(mrNo).Answer(mrOk);
    // The first InputDlg is accepted with "neu", which is shown; the second is cancelled, so
    // "verworfen" never reaches s and the next message shows "neu" again.
    Prompts.AnswerText(true, "neu").Answer(mrOk).AnswerText(false, "verworfen").Answer(mrOk);
    // The file dialog answers "/tmp/a.txt", which is shown, and the picture dialog is cancelled.
    Prompts.AnswerText(true, "/tmp/a.txt").Answer(mrOk).AnswerText(false);
    QString radioItems;
    // RadioDialog goes through this hook, not the prompts, so it adds nothing to Asked; returning
    // 1 makes the script show "1".
    Tools.RadioChoice = [&](const QString& Items) {
        radioItems = Items;
        return 1;
    };
    run("Tools.ShowErrorMessage('Achtung');\n"
        "if Tools.YesNoDlg('Weiter?') and not Tools.YesNoDlg('Noch?') then Tools.ShowMessage('ja, nein');\n"
        "s := 'alt';\n"
        "if Tools.InputDlg('Name:', s) then Tools.ShowMessage(s);\n"
        "if not Tools.InputDlg('Name:', s) then Tools.ShowMessage(s);\n"
        "Tools.ShowMessage(Tools.OpenFileDialog('Datei wählen'));\n"
        "Tools.ShowMessage('[' + Tools.OpenPictureDialog('Bild wählen') + ']');\n"
        "Tools.ShowMessage(IntToStr(Tools.RadioDialog('Fett (Strg+B)' + #13#10 + 'Kursiv (Strg+I)')));",
        "var s : String;");
    // 13 entries: warning, two confirmations, "ja, nein", input, "neu", input, "neu", file dialog,
    // its path, picture dialog, "[]" and "1".
    ASSERT_EQ(Prompts.Asked.size(), 13);
    const auto& warning = Prompts.Asked[0];
    EXPECT_EQ(warning.Type, mtWarning);
    EXPECT_EQ(warning.Caption, "Warnung");
    EXPECT_EQ(warning.Buttons, unsigned(mbOK));
    const auto& question = Prompts.Asked[1];
    EXPECT_EQ(question.Type, mtConfirmation);
    EXPECT_EQ(question.Caption, "Bestätigen");
    EXPECT_EQ(question.Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(question.Default, mbYes);
    // Entry 3 exists only because the first YesNoDlg returned true and the second false.
    EXPECT_EQ(Prompts.Asked[3].Caption, "Informationen");
    EXPECT_EQ(Prompts.Asked[3].Text, "ja, nein");
    EXPECT_EQ(Prompts.Asked[4].Kind, "input");
    EXPECT_EQ(Prompts.Asked[4].Caption, "Vellumix");
    EXPECT_EQ(Prompts.Asked[4].Text, "Name:");
    EXPECT_EQ(Prompts.Asked[5].Text, "neu");
    // Entry 6 is the cancelled input; entry 7 shows that s kept the accepted "neu".
    EXPECT_EQ(Prompts.Asked[7].Text, "neu") << "cancelled: the value stays";
    const auto& open = Prompts.Asked[8];
    EXPECT_EQ(open.Kind, "open");
    EXPECT_EQ(open.Caption, "Datei wählen");
    EXPECT_TRUE(open.Filter.isEmpty());
    EXPECT_FALSE(open.PicturePreview);
    EXPECT_EQ(Prompts.Asked[9].Text, "/tmp/a.txt");
    const auto& picture = Prompts.Asked[10];
    EXPECT_EQ(picture.Filter, PictureFileFilter());
    EXPECT_TRUE(picture.PicturePreview);
    // A cancelled picture dialog returns an empty string, so the brackets stay empty.
    EXPECT_EQ(Prompts.Asked[11].Text, "[]") << "cancelled";
    EXPECT_EQ(radioItems, "Fett (Strg+B)\r\nKursiv (Strg+I)");
    // The last box shows the index the RadioChoice hook returned.
    EXPECT_EQ(Prompts.Messages().last(), "1");
}

TEST_F(ScriptToolsTest, TextDateAndFileNameHelpersGiveTheirResultsToScripts) {
    // A real 7x3 PNG next to a file with a picture name but text inside, which must give 0x0 even
    // though w was set to 5 first.
    QImage(7, 3, QImage::Format_RGB32).save(Dir.filePath("bild.png"));
    QFile text(Dir.filePath("text.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    // Every "DIR" in the script is replaced by the temporary folder's path before the script
    // compiles.
    const QStringList shown = run(
        QStringLiteral(
            "Tools.ShowMessage(Tools.StringReplace('Aa aa AA', 'aa', 'x', False));\n"
            "Tools.ShowMessage(Tools.StringReplace('Aa aa AA', 'aa', 'x', True));\n"
            "Tools.ShowMessage(Tools.Format('%d|%5.2f|%-4s|%x|%s|%2:s', [42, 3.14159, 'ab', 255, 'z']));\n"
            "Tools.ShowMessage(Tools.FormatDateTime('dddd, d. mmmm yyyy hh:nn', 45000.5));\n"
            "d := Tools.Now;\n"
            "if (d > 45000) and (d < 80000) then Tools.ShowMessage('jetzt');\n"
            "Tools.ShowMessage('[' + Tools.Trim(#9' a b '#13) + '|' + Tools.TrimLeft('  a ') + '|' + "
            "Tools.TrimRight('  a ') + ']');\n"
            "Tools.GetImageDimensions('DIR/bild.png', w, h);\n"
            "Tools.ShowMessage(IntToStr(w) + 'x' + IntToStr(h));\n"
            "w := 5; Tools.GetImageDimensions('DIR/text.png', w, h);\n"
            "Tools.ShowMessage(IntToStr(w) + 'x' + IntToStr(h));\n"
            "Tools.ShowMessage(Tools.CreateLink('/web/site/img/a.png', '/web/site/index.html'));\n"
            "Tools.ShowMessage(Tools.ExtractFilePath('/web/index.html') + '|' + "
            "Tools.ExtractFileName('/web/index.html')"
            " + '|' + Tools.ExtractFileExt('archive.tar.gz') + '|' + "
            "Tools.ExtractFileBase('/web/index.html'));\n"
            "Tools.ShowMessage(Tools.ChangeFileExt('/my.dir/file', 'html') + '|' + "
            "Tools.ChangeFileExt('a..txt', 'html'));\n"
            "try\n  Tools.ShowMessage(Tools.Format('%d', ['x']));\nexcept\n"
            "  on E: EConvertError do Tools.ShowMessage(E.Message);\nend;\n"
            "try\n  Tools.ShowMessage(Tools.Format('%s %s', ['x']));\nexcept\n"
            "  on E: Exception do Tools.ShowMessage(E.ClassName + ': ' + E.Message);\nend;")
            .replace("DIR", Dir.path()),
        "var d : Double; w, h : Integer;");
    // False matches only the exact case, True all three forms; %5.2f pads to " 3,14" with a
    // decimal comma, %x gives "FF" and %2:s repeats the third argument "ab"; 45000.5 is noon;
    // ExtractFileExt gives "gz" without a dot; a mismatched type and a missing argument both raise
    // EConvertError.
    EXPECT_EQ(shown, QStringList({"Aa x AA", "x x x", "42| 3,14|ab  |FF|z|ab",
                                  "Mittwoch, 15. März 2023 12:00", "jetzt", "[a b|a |  a]", "7x3", "0x0",
                                  "img/a.png", "/web|index.html|gz|index", "/my.dir/file.html|a.html",
                                  "Format '%d' ungültig oder nicht kompatibel mit Argument",
                                  "EConvertError: Kein Argument für Format '%s %s'"}));
}
