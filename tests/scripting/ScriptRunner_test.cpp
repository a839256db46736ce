// vellumix-script, the headless runner, run as the real program on small scripts and files.

#include "io/Corpus.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Runs the program; its exit code, with Out and Err filled. With a shell Command, the shell runs
    // it as "$0" with "$@" for the arguments.
    int run(const QStringList& Arguments, const QString& Command = QString()) {
        QProcess process;
        process.setWorkingDirectory(Dir.path());
        const QString program = QStringLiteral(VX_BIN_DIR "/vellumix-script");
        if (Command.isEmpty())
            process.start(program, Arguments);
        else
            process.start("/bin/sh", QStringList{"-c", Command, program} + Arguments);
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

// Every file of the codec's corpus comes back byte for byte: untouched, and with the whole text read by
// the script and written back.
TEST_F(ScriptRunnerTest, EveryCorpusFileComesBackByteForByte) {
    write("noop.pas", "begin\nend.\n");
    write("again.pas", "begin\n  Editor.Text := Editor.Text;\nend.\n");
    const QList<TCorpusFile> corpus = CorpusFiles();
    ASSERT_GE(corpus.size(), 15);
    for (const auto& [name, bytes] : corpus) {
        write(name, bytes);
        for (const char* script : {"noop.pas", "again.pas"}) {
            EXPECT_EQ(run({"--input", name, "--output", "out", script}), 0)
                << name.toStdString() << ' ' << script;
            EXPECT_EQ(read("out"), bytes) << name.toStdString() << ' ' << script;
            EXPECT_EQ(Err, QString()) << name.toStdString() << ' ' << script;
        }
    }
}

TEST_F(ScriptRunnerTest, AWriteThatFailsIsExit3AndTheFileStaysAsItWas) {
    // The system's own full-disk answer: files may not grow beyond 300 KiB; SIGXFSZ is ignored, so the
    // writes come back short and then with EFBIG.
    const QString limited = QStringLiteral("trap '' XFSZ; ulimit -f 300; exec \"$0\" \"$@\"");
    QByteArray original;
    while (original.size() < 400 * 1024)
        original += "Zeile " + QByteArray::number(original.size()) + " mit Text\n";
    write("edit.pas", "begin\n  Editor.SelText := 'neu ';\nend.\n");
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "hard link: written in place" : "written beside and renamed");
        write("doc.txt", original);
        if (hardLink) {
            ASSERT_EQ(::link(QFile::encodeName(Dir.filePath("doc.txt")),
                             QFile::encodeName(Dir.filePath("zwei.txt"))),
                      0);
        }
        const QStringList before = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(run({"--input", "doc.txt", "--output", "doc.txt", "edit.pas"}, limited), 3);
        EXPECT_TRUE(Err.startsWith("Datei \"doc.txt\" kann nicht erstellt werden. ")) << Err.toStdString();
        EXPECT_TRUE(Err.endsWith("Die Datei wird größer, als das System erlaubt.\n")) << Err.toStdString();
        EXPECT_TRUE(read("doc.txt") == original);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
    // Without the limit the same run writes.
    EXPECT_EQ(run({"--input", "doc.txt", "--output", "doc.txt", "edit.pas"}), 0) << Err.toStdString();
    EXPECT_TRUE(read("zwei.txt") == "neu " + original);
}

TEST_F(ScriptRunnerTest, OnlyRegularFilesAreRead) {
    write("noop.pas", "begin\nend.\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath("fifo")).constData(), 0600), 0);
    EXPECT_EQ(run({"--input", "fifo", "noop.pas"}), 3);
    EXPECT_EQ(
        Err,
        "Datei \"fifo\" kann nicht gelesen werden: Eine benannte Pipe (FIFO) ist keine normale Datei.\n");
    EXPECT_EQ(run({"--input", "/dev/zero", "noop.pas"}), 3);
    EXPECT_EQ(Err, "Datei \"/dev/zero\" kann nicht gelesen werden: Ein zeichenorientiertes Gerät ist keine "
                   "normale Datei.\n");
    EXPECT_EQ(run({"--input", "fehlt.txt", "noop.pas"}), 3);
    EXPECT_EQ(Err,
              "Datei \"fehlt.txt\" kann nicht gelesen werden: Die Datei oder der Ordner existiert nicht.\n");
}

TEST_F(ScriptRunnerTest, AZeroWidthNoBreakSpaceAfterTheByteOrderMarkIsText) {
    const QByteArray bytes = "\xEF\xBB\xBF\xEF\xBB\xBFx\n";
    write("bom.txt", bytes);
    write("show.pas", "begin\n  Tools.ShowMessage(IntToStr(Length(Editor.Text)) + ' ' + "
                      "IntToStr(Ord(Editor.Text[1])));\nend.\n");
    EXPECT_EQ(run({"--input", "bom.txt", "--output", "bom.txt", "show.pas"}), 0) << Err.toStdString();
    EXPECT_EQ(Out, "4 65279\n"); // U+FEFF, "x", CR, LF
    EXPECT_EQ(read("bom.txt"), bytes);
}

TEST_F(ScriptRunnerTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
    const QByteArray folder = QFile::encodeName(Dir.path());
    ASSERT_TRUE(WriteRawFile(folder + "/caf\xE9.txt", "abc\n"));
    write("edit.pas", "begin\n  Editor.SelText := 'neu ';\nend.\n");
    EXPECT_EQ(run({"edit.pas"}, QStringLiteral("exec \"$0\" --input \"$(printf 'caf\\351.txt')\" --output "
                                               "\"$(printf 'caf\\351-neu.txt')\" \"$@\"")),
              0)
        << Err.toStdString();
    EXPECT_EQ(ReadRawFile(folder + "/caf\xE9-neu.txt"), "neu abc\n") << "written under its own bytes";
    EXPECT_EQ(RawFolderEntries(folder), (QList<QByteArray>{"caf\xE9-neu.txt", "caf\xE9.txt", "edit.pas"}))
        << "no second file under another name";
    RemoveRawNames(folder);
}
