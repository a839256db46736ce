// vellumix-script, the headless runner, run as the real program on small scripts and files.

#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ScriptRunnerTest : public ::testing::Test {
protected:
    QString write(const QString& Name, const QByteArray& Bytes) {
        const QString path = Dir.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    QByteArray read(const QString& Name) {
        QFile file(Dir.filePath(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the program; its exit code, with Out and Err filled.
    int run(const QStringList& Arguments) {
        QProcess process;
        process.setWorkingDirectory(Dir.path());
        process.start(QStringLiteral(VX_BIN_DIR "/vellumix-script"), Arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        Out = QString::fromUtf8(process.readAllStandardOutput());
        Err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QTemporaryDir Dir;
    QString Out;
    QString Err;
};
} // namespace

TEST_F(ScriptRunnerTest, CheckListsEveryMessageAndExitCodesTellWhatWentWrong) {
    write("ok.pas", "procedure P;\nvar unused : Integer;\nbegin\nend;\nbegin\nend.\n");
    write("bad.pas", "{$X+}\nbegin\n  Editor.SelText := 1;\nend.\n");
    write("fails.pas",
          "var i : Integer;\nbegin\n  i := 0;\n  Tools.ShowMessage('vorher');\n  i := 1 div i;\nend.\n");
    EXPECT_EQ(run({"--check", "ok.pas"}), 0);
    EXPECT_TRUE(Out.startsWith("ok.pas(2:5): Hint: ")) << Out.toStdString();

    EXPECT_EQ(run({"--check", "bad.pas"}), 1);
    const QStringList lines = Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << Out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("bad.pas(1:1): Hint: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("bad.pas(3:")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("): Error: ")) << lines[1].toStdString();
    EXPECT_EQ(run({"bad.pas"}), 1) << "a run compiles first";
    EXPECT_TRUE(Err.contains("Error: "));

    EXPECT_EQ(run({"fails.pas"}), 2);
    EXPECT_EQ(Out, "vorher\n");
    EXPECT_TRUE(Err.startsWith("Laufzeitfehler in Zeile 5")) << Err.toStdString();

    for (const QStringList& bad : {QStringList{}, QStringList{"--input"}, QStringList{"--bogus", "ok.pas"},
                                   QStringList{"ok.pas", "zwei.pas"}, QStringList{"missing.pas"},
                                   QStringList{"--input", "missing.txt", "ok.pas"},
                                   QStringList{"--output", "no/such/folder/x.txt", "ok.pas"}})
        EXPECT_EQ(run(bad), 3) << bad.join(' ').toStdString();
}

TEST_F(ScriptRunnerTest, CallsRunInOrderAfterTheMainBlockWithTheirGlobals) {
    write("calls.pas",
          "var n : Integer;\n"
          "procedure Eins; begin n := n * 10 + 1; Tools.ShowMessage('Eins ' + IntToStr(n)); end;\n"
          "procedure Zwei; begin n := n * 10 + 2; Tools.ShowErrorMessage('Zwei ' + IntToStr(n)); end;\n"
          "begin\n  n := 5;\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\n"
          "  if not Tools.YesNoDlg('Frage?') then Tools.ShowMessage('nein');\n"
          "  Tools.ShowMessage(IntToStr(Tools.RadioDialog('a' + #13#10 + 'b')));\nend.\n");
    EXPECT_EQ(run({"--call", "Zwei", "--call", "Eins", "--call", "Zwei", "calls.pas"}), 0)
        << Err.toStdString();
    EXPECT_EQ(Out, "nein\n-1\nZwei 52\nEins 521\nZwei 5212\n");
    EXPECT_TRUE(Err.isEmpty()) << "registrations are listed only on request";
    EXPECT_EQ(run({"--verbose", "calls.pas"}), 0);
    EXPECT_TRUE(Err.contains("RegisterMenu")) << Err.toStdString();
    EXPECT_EQ(run({"--call", "Drei", "calls.pas"}), 2);
}

TEST_F(ScriptRunnerTest, InputAndOutputKeepEncodingAndLineBreaks) {
    write("edit.pas",
          "procedure Upper;\nbegin\n  Editor.SelStart := 0;\n  Editor.SelLength := 4;\n"
          "  Editor.SelText := 'ÄNDERUNG';\n  Tools.ShowMessage(Editor.FileName);\nend;\nbegin\nend.\n");
    struct Case {
        const char* name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"utf8.txt", "abcd\nzwei ü\n", "ÄNDERUNG\nzwei ü\n"},
        {"cp1252.txt", "abcd\r\nzwei \xfc", "\xc4NDERUNG\r\nzwei \xfc"},
        {"mac.txt", "abcd\rx", "\xc4NDERUNG\rx"},
        {"bom.txt",
         "\xef\xbb\xbf"
         "abcd\n",
         "\xef\xbb\xbf\xc3\x84NDERUNG\n"},
    };
    for (const Case& c : cases) {
        const QString in = write(c.name, c.in);
        EXPECT_EQ(run({"--input", c.name, "--output", QStringLiteral("out-%1").arg(c.name), "--call", "Upper",
                       "edit.pas"}),
                  0)
            << c.name << Err.toStdString();
        EXPECT_EQ(read(QStringLiteral("out-%1").arg(c.name)), c.out) << c.name;
        EXPECT_EQ(Out, in + "\n");
    }
    // Unchanged, a file comes back byte for byte.
    write("noop.pas", "begin\nend.\n");
    EXPECT_EQ(run({"--input", "cp1252.txt", "--output", "same.txt", "noop.pas"}), 0);
    EXPECT_EQ(read("same.txt"), read("cp1252.txt"));
    // A new document is CR LF in code page 1252; what that code page cannot hold makes it UTF-8.
    write("new.pas", "begin\n  Editor.Text := 'ä' + #10 + 'b';\nend.\n");
    write("euro.pas", "begin\n  Editor.Text := 'Ω';\nend.\n");
    EXPECT_EQ(run({"--output", "new.txt", "new.pas"}), 0);
    EXPECT_EQ(read("new.txt"), "\xe4\r\nb");
    EXPECT_EQ(run({"--output", "omega.txt", "euro.pas"}), 0);
    EXPECT_EQ(read("omega.txt"), "Ω");
    EXPECT_TRUE(Err.contains("UTF-8"));
}
