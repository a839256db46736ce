// vellumix-script, the headless runner, run as the real program on small scripts and files.

#include "io/Corpus.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class ScriptRunnerTest : public ::testing::Test {
protected:
    // Writes the bytes under Dir and returns the full path; a failed open is reported but does not
    // stop the test.
    QString write(const QString& Name, const QByteArray& Bytes) {
        const QString path = Dir.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    // Gives an empty array when the file cannot be opened, for example when the runner wrote
    // nothing.
    QByteArray read(const QString& Name) {
        QFile file(Dir.filePath(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the program; its exit code, with Out and Err filled. With a shell Command, the shell runs
    // it as "$0" with "$@" for the arguments.
    int run(const QStringList& Arguments, const QString& Command = QString()) {
        QProcess process;
        process.setWorkingDirectory(Dir.path());
        // The runner binary from the build output, started with Dir as its working folder so
        // relative names resolve there.
        const QString program = QStringLiteral(VX_BIN_DIR "/vellumix-script");
        if (Command.isEmpty())
            process.start(program, Arguments);
        else
            process.start("/bin/sh", QStringList{"-c", Command, program} + Arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        Out = QString::fromUtf8(process.readAllStandardOutput());
        Err = QString::fromUtf8(process.readAllStandardError());
        // -1 stands for a crash or a kill, so it never matches one of the runner's own exit codes.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QTemporaryDir Dir;
    QString Out;
    QString Err;
};
} // namespace

// Exit codes as tested: 0 for success with hints, 1 for compile errors, 2 for run-time errors, and
// 3 for bad arguments or files.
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

    // No script, --input without a value, an unknown option, two scripts, a missing script, a
    // missing input, and an output folder that does not exist: each ends with 3.
    for (const QStringList& bad : {QStringList{}, QStringList{"--input"}, QStringList{"--bogus", "ok.pas"},
                                   QStringList{"ok.pas", "zwei.pas"}, QStringList{"missing.pas"},
                                   QStringList{"--input", "missing.txt", "ok.pas"},
                                   QStringList{"--output", "no/such/folder/x.txt", "ok.pas"}})
        EXPECT_EQ(run(bad), 3) << bad.join(' ').toStdString();
}

TEST_F(ScriptRunnerTest, CheckWarnsOfRegistrationsThatWillFailOrTakeAShortcutAway) {
    // Each main block runs after these procedures, from line 5 on. A warning is given at its argument:
    // the line of the main block and the text the column points at.
    const QString procedures = "procedure P; begin end;\n"
                               "procedure Q; begin end;\n"
                               "procedure R(I : Integer); begin end;\n"
                               "begin\n";
    struct Warning {
        int line;
        const char* at;
        const char* text;
    };
    struct Case {
        const char* main;
        std::vector<Warning> warnings;
    };
    // Each case is a main block with the warnings it must produce, given by line within the block,
    // the text the column points at, and the message.
    const Case cases[] = {
        {"Editor.RegisterScript('', 'a', '', 'Fehlt');\n"
         "Editor.RegisterScript('', 'b', '', 'R');\n"
         "Editor.RegisterActiveCharScript('#', 'SynNon', 'Auch');\n",
         {{1, "'Fehlt'", "Prozedur \"Fehlt\" ohne Parameter gibt es im Script nicht"},
          {2, "'R'", "Prozedur \"R\" ohne Parameter gibt es im Script nicht"},
          {3, "'Auch'", "Prozedur \"Auch\" ohne Parameter gibt es im Script nicht"}}},
        {"Editor.RegisterMenu('', 'Mein', 'a');\n"
         "Editor.RegisterMenu('Mein', 'MEIN', 'b');\n"
         "Editor.RegisterScript('Mein', 'c', '', 'P');\n"
         "Editor.RegisterScript('Mein', 'd', '', 'P');\n"
         "Editor.RegisterMenu('', 'FileMenu', 'e');\n"
         "Editor.RegisterMenu('', 'ProcListMenu', 'f');\n",
         {{2, "'MEIN'", "Eine Komponente mit der Bezeichnung MEIN existiert bereits (Zeile 5)"},
          {4, "'P'", "Eine Komponente mit der Bezeichnung PScriptMenu existiert bereits (Zeile 7)"},
          {5, "'FileMenu'",
           "Eine Komponente mit der Bezeichnung FileMenu existiert bereits: ein Menüeintrag des "
           "Programms"},
          {6, "'ProcListMenu'",
           "Eine Komponente mit der Bezeichnung ProcListMenu existiert bereits: ein "
           "Menüeintrag des Programms"}}},
        {"Editor.RegisterMenu('', 'Mein Menü', 'a');\n"
         "Editor.RegisterScript('', 'b', '', 'Mit Blank');\n",
         {{1, "'Mein Menü'", "\"Mein Menü\" ist kein gültiger Komponentenname"},
          {2, "'Mit Blank'", "\"Mit BlankScriptMenu\" ist kein gültiger Komponentenname"}}},
        {"Editor.RegisterScript('Spaeter', 'a', '', 'P');\n"
         "Editor.RegisterMenu('', 'Spaeter', 'b');\n"
         "Editor.RegisterMenu('Nirgends', 'X', 'c');\n"
         "Editor.SetSyntaxConditionalShortcut('SynCss', 'Nirgends');\n"
         "Editor.RegisterMenu('ColorMenu', 'Y', 'd');\n"
         "Editor.RegisterMenu('SynEditPopupMenu', 'Z', 'e');\n"
         "Editor.RegisterMenu('LineBreakMenu', 'W', 'f');\n",
         {{1, "'Spaeter'", "Menü \"Spaeter\" nicht gefunden. Es wird erst in Zeile 6 angelegt."},
          {3, "'Nirgends'", "Menü Nirgends nicht gefunden."},
          {4, "'Nirgends'", "Menü \"Nirgends\" nicht gefunden."},
          {5, "'ColorMenu'",
           "Menü ColorMenu nicht gefunden. Das Programm legt es erst nach dem Hauptblock des "
           "Scriptes an."},
          {6, "'SynEditPopupMenu'", "Menü SynEditPopupMenu nicht gefunden."}}},
        {"Editor.RegisterScript('', 'a', 'Strg+Banane', 'P');\n"
         "Editor.SetGlobalVellumixHotKey('Hyper+X');\n"
         "Editor.SetGlobalVellumixHotKey('Strg+Alt+V');\n",
         {{1, "'Strg+Banane'", "Tastenkürzel \"Strg+Banane\" ist ungültig: der Menüeintrag bekommt keines"},
          {2, "'Hyper+X'", "Tastenkürzel \"Hyper+X\" ist ungültig: es wird kein Hotkey angemeldet"}}},
        {"Editor.RegisterScript('', 'a', 'Strg+S', 'P');\n"
         "Editor.RegisterScript('', 'b', 'umsch+strg+s', 'Q');\n"
         "Editor.RegisterMenu('', 'M', 'm');\n"
         "Editor.RegisterScript('M', 'c', 'Strg+' + 'G', 'MenuEntry');\n",
         {{1, "'Strg+S'",
           "Tastenkürzel Strg+S ersetzt das von SaveMenu: der Menüeintrag des Programms bleibt ohne "
           "Tastenkürzel"},
          {2, "'umsch+strg+s'",
           "Tastenkürzel Strg+Umsch+S ersetzt das von SaveAsMenu: der Menüeintrag des "
           "Programms bleibt ohne Tastenkürzel"},
          {4, "'Strg+' + 'G'",
           "Tastenkürzel Strg+G ersetzt das von ProcListMenu: der Menüeintrag des Programms "
           "bleibt ohne Tastenkürzel"},
          {4, "'MenuEntry'", "Prozedur \"MenuEntry\" ohne Parameter gibt es im Script nicht"}}},
        {"Editor.RegisterMenu('', 'Html', 'a');\n"
         "Editor.RegisterMenu('', 'Css', 'b');\n"
         "Editor.RegisterScript('Html', 'c', 'Strg+Umsch+D', 'P');\n"
         "Editor.RegisterScript('Css', 'd', 'Strg+Umsch+D', 'Q');\n"
         "Editor.SetSyntaxConditionalShortcut('SynHtmlMulti', 'Html');\n"
         "Editor.SetSyntaxConditionalShortcut('SynCss', 'Css');\n",
         {}},
        {"Editor.RegisterMenu('', 'Html', 'a');\n"
         "Editor.RegisterScript('Html', 'c', 'Strg+Umsch+D', 'P');\n"
         "Editor.RegisterScript('', 'd', 'Strg+Umsch+D', 'Q');\n"
         "Editor.SetSyntaxConditionalShortcut('SynHtmlMulti', 'Html');\n",
         {{3, "'Strg+Umsch+D'",
           "Tastenkürzel Strg+Umsch+D ersetzt das des Eintrags PScriptMenu aus Zeile 6: jener "
           "bleibt ohne Tastenkürzel"}}},
    };
    // Each case is written after the four procedure lines and checked on its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        const QString main = QString::fromUtf8(c.main);
        write("check.pas", (procedures + main + "end.\n").toUtf8());
        QStringList expected;
        const QStringList lines = main.split('\n');
        // Line numbers are shifted by 4 for the procedure lines before the main block; the column
        // is 1-based. For "'Fehlt'" in the first case that is index 35, so the expected prefix is
        // check.pas(5:36).
        for (const Warning& w : c.warnings)
            expected << QStringLiteral("check.pas(%1:%2): Warning: %3")
                            .arg(w.line + 4)
                            .arg(lines[w.line - 1].indexOf(QString::fromUtf8(w.at)) + 1)
                            .arg(QString::fromUtf8(w.text));
        // Warnings leave the exit code at 0.
        EXPECT_EQ(run({"--check", "check.pas"}), 0) << "warnings alone are no failure";
        EXPECT_EQ(Out.split('\n', Qt::SkipEmptyParts), expected);
    }

    // Arguments that are not constants are not checked, and a procedure the main block calls registers
    // where it is called. A menu entry's procedure runs after the window made all its entries.
    write("order.pas", "var Name : String;\n"
                       "procedure P; begin end;\n"
                       "procedure Setup;\n"
                       "begin\n"
                       "  Editor.RegisterScript('Spaeter', 'a', 'Strg+Umsch+Y', 'P');\n"
                       "end;\n"
                       "procedure Later;\n"
                       "begin\n"
                       "  Editor.RegisterMenu('ColorMenu', 'Farben', 'b');\n"
                       "end;\n"
                       "begin\n"
                       "  Name := 'Strg+S';\n"
                       "  Editor.RegisterScript('', 'c', Name, 'Later');\n"
                       "  Editor.RegisterMenu('', 'Spaeter', 'd');\n"
                       "  Setup;\n"
                       "end.\n");
    // No warnings: Name is not a constant, Setup runs after Spaeter is registered, and Later only
    // runs from its menu entry, by which time ColorMenu exists.
    EXPECT_EQ(run({"--check", "order.pas"}), 0);
    EXPECT_EQ(Out, "");

    // The compiler's own messages and the warnings in one list, in source order; an error still fails.
    write("mixed.pas", "procedure P;\nvar unused : Integer;\nbegin\nend;\n"
                       "begin\n  Editor.RegisterScript('', 'a', 'F5', 'P');\nend.\n");
    EXPECT_EQ(run({"--check", "mixed.pas"}), 0);
    const QStringList mixed = Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(mixed.size(), 2) << Out.toStdString();
    EXPECT_TRUE(mixed[0].startsWith("mixed.pas(2:5): Hint: ")) << mixed[0].toStdString();
    EXPECT_EQ(mixed[1],
              "mixed.pas(6:34): Warning: Tastenkürzel F5 ersetzt das von ReloadMenu: der Menüeintrag "
              "des Programms bleibt ohne Tastenkürzel");
    // x is never declared, so compiling fails and the registrations are never looked at.
    write("broken.pas", "begin\n  Editor.RegisterScript('', 'a', 'F5', 'P');\n  x := 1;\nend.\n");
    EXPECT_EQ(run({"--check", "broken.pas"}), 1);
    EXPECT_FALSE(Out.contains("Warning")) << "after an error nothing runs and nothing is checked";

    // Procedures 20,000 calls deep, and a million ways through procedures that call each other ten
    // times: the check follows the first to its end and gives up on the second in time.
    QByteArray deep = "procedure P0; begin Editor.RegisterMenu('', 'Tief', 't'); end;\n";
    // P19999 calls down through every level to P0, which registers Tief; the check has to follow
    // all 20,000 calls for RegisterScript('Tief', …) to find the menu.
    for (int i = 1; i < 20000; ++i)
        deep += QStringLiteral("procedure P%1; begin P%2; end;\n").arg(i).arg(i - 1).toUtf8();
    deep += "procedure F0; begin Editor.RegisterMenu('', 'Breit', 'b'); end;\n";
    // Each F level calls the one below it ten times, so F6 reaches F0 along 10^6 paths.
    for (int i = 1; i <= 6; ++i)
        deep +=
            QStringLiteral("procedure F%1; begin F%2; F%2; F%2; F%2; F%2; F%2; F%2; F%2; F%2; F%2; end;\n")
                .arg(i)
                .arg(i - 1)
                .toUtf8();
    deep += "begin\n  P19999;\n  Editor.RegisterScript('Tief', 'a', '', 'P0');\n  F6;\nend.\n";
    write("deep.pas", deep);
    EXPECT_EQ(run({"--check", "deep.pas"}), 0);
    EXPECT_EQ(Out, "deep.pas(20001:45): Warning: Eine Komponente mit der Bezeichnung Breit existiert bereits "
                   "(Zeile 20001)\n");

    // The program's own script registers without a warning.
    EXPECT_EQ(run({"--check", QStringLiteral(VX_BIN_DIR "/Vellumix.pas")}), 0);
    EXPECT_FALSE(Out.contains("Warning")) << Out.toStdString();
}

TEST_F(ScriptRunnerTest, CallsRunInOrderAfterTheMainBlockWithTheirGlobals) {
    write("calls.pas",
          "var n : Integer;\n"
          "procedure Eins; begin n := n * 10 + 1; Tools.ShowMessage('Eins ' + IntToStr(n)); end;\n"
          "procedure Zwei; begin n := n * 10 + 2; Tools.ShowErrorMessage('Zwei ' + IntToStr(n)); end;\n"
          "begin\n  n := 5;\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\n"
          "  if not Tools.YesNoDlg('Frage?') then Tools.ShowMessage('nein');\n"
          "  Tools.ShowMessage(IntToStr(Tools.RadioDialog('a' + #13#10 + 'b')));\nend.\n");
    // Calls run after the main block in the order given, including repeats, and share the globals
    // it set.
    EXPECT_EQ(run({"--call", "Zwei", "--call", "Eins", "--call", "Zwei", "calls.pas"}), 0)
        << Err.toStdString();
    // Headless, YesNoDlg answers no and RadioDialog gives -1. n then goes 5, 52, 521, 5212 as
    // Zwei, Eins and Zwei each append a digit, and the error message also goes to standard output.
    EXPECT_EQ(Out, "nein\n-1\nZwei 52\nEins 521\nZwei 5212\n");
    EXPECT_TRUE(Err.isEmpty()) << "registrations are listed only on request";
    EXPECT_EQ(run({"--verbose", "calls.pas"}), 0);
    EXPECT_TRUE(Err.contains("RegisterMenu")) << Err.toStdString();
    // A call naming a procedure that does not exist is a run-time failure, exit 2.
    EXPECT_EQ(run({"--call", "Drei", "calls.pas"}), 2);
}

// The second argument is in MB: 16 becomes 16 × 1,048,576 = 16,777,216 bytes in the verbose log,
// and 2048 is outside 1 to 1024.
TEST_F(ScriptRunnerTest, OutputScrollbackOutsideItsBoundsIsARunTimeError) {
    write("limit.pas",
          "begin\n  Editor.SetOutputScrollback(100000, 16);\n  Editor.SetOutputScrollback(100000, 2048);\n"
          "end.\n");
    EXPECT_EQ(run({"--verbose", "limit.pas"}), 2);
    EXPECT_TRUE(Err.contains("SetOutputScrollback: 100000 16777216")) << Err.toStdString();
    EXPECT_TRUE(Err.contains("Die Ausgabe behält 1 bis 1024 MB, nicht 2048.")) << Err.toStdString();
    // The line count has a lower bound of 10, so 5 is refused as well.
    write("lines.pas", "begin\n  Editor.SetOutputScrollback(5, 16);\nend.\n");
    EXPECT_EQ(run({"lines.pas"}), 2);
    EXPECT_TRUE(Err.contains("Die Ausgabe behält 10 bis 50000000 Zeilen, nicht 5.")) << Err.toStdString();
}

TEST_F(ScriptRunnerTest, InputAndOutputKeepEncodingAndLineBreaks) {
    // Upper replaces the first four characters and shows the file name, which for an input file is
    // its path.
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
    // Each input keeps its encoding, its byte order mark and its line breaks (LF, CR LF or CR) in
    // the output.
    for (const Case& c : cases) {
        const QString in = write(c.name, c.in);
        EXPECT_EQ(run({"--input", c.name, "--output", QStringLiteral("out-%1").arg(c.name), "--call", "Upper",
                       "edit.pas"}),
                  0)
            << c.name << Err.toStdString();
        EXPECT_EQ(read(QStringLiteral("out-%1").arg(c.name)), c.out) << c.name;
        // Editor.FileName is the full path that write returned for the input.
        EXPECT_EQ(Out, in + "\n");
    }
    // Unchanged, a file comes back byte for byte.
    write("noop.pas", "begin\nend.\n");
    // A script that changes nothing rewrites the input's bytes exactly.
    EXPECT_EQ(run({"--input", "cp1252.txt", "--output", "same.txt", "noop.pas"}), 0);
    EXPECT_EQ(read("same.txt"), read("cp1252.txt"));
    // A new document is CR LF in code page 1252; what that code page cannot hold makes it UTF-8.
    write("new.pas", "begin\n  Editor.Text := 'ä' + #10 + 'b';\nend.\n");
    write("euro.pas", "begin\n  Editor.Text := 'Ω';\nend.\n");
    EXPECT_EQ(run({"--output", "new.txt", "new.pas"}), 0);
    // With no input, the new text is stored in code page 1252 with its LF turned into CR LF.
    EXPECT_EQ(read("new.txt"), "\xe4\r\nb");
    EXPECT_EQ(run({"--output", "omega.txt", "euro.pas"}), 0);
    EXPECT_EQ(read("omega.txt"), "Ω");
    // The switch to UTF-8 is reported on standard error.
    EXPECT_TRUE(Err.contains("UTF-8"));
}

// Every file of the codec's corpus comes back byte for byte: untouched, and with the whole text read by
// the script and written back.
TEST_F(ScriptRunnerTest, EveryCorpusFileComesBackByteForByte) {
    write("noop.pas", "begin\nend.\n");
    write("again.pas", "begin\n  Editor.Text := Editor.Text;\nend.\n");
    // The corpus must hold at least 15 files, so an empty or shrunken list cannot pass unnoticed.
    const QList<TCorpusFile> corpus = CorpusFiles();
    ASSERT_GE(corpus.size(), 15);
    for (const auto& [name, bytes] : corpus) {
        write(name, bytes);
        // Both scripts must give back identical bytes and nothing on standard error: one touches
        // nothing, the other reads and rewrites the whole text.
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
    // The document grows past 400 KiB, more than the 300 KiB cap, so writing it has to fail.
    while (original.size() < 400 * 1024)
        original += "Zeile " + QByteArray::number(original.size()) + " mit Text\n";
    write("edit.pas", "begin\n  Editor.SelText := 'neu ';\nend.\n");
    // A file with a second hard link is written in place so the link keeps sharing it; otherwise
    // the runner writes beside it and renames.
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "hard link: written in place" : "written beside and renamed");
        write("doc.txt", original);
        if (hardLink) {
            ASSERT_EQ(::link(QFile::encodeName(Dir.filePath("doc.txt")),
                             QFile::encodeName(Dir.filePath("zwei.txt"))),
                      0);
        }
        // A listing of the folder from before, to show that a failed write leaves no extra file,
        // temporary or otherwise.
        const QStringList before = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(run({"--input", "doc.txt", "--output", "doc.txt", "edit.pas"}, limited), 3);
        EXPECT_TRUE(Err.startsWith("Datei \"doc.txt\" kann nicht erstellt werden. ")) << Err.toStdString();
        EXPECT_TRUE(Err.endsWith("Die Datei wird größer, als das System erlaubt.\n")) << Err.toStdString();
        // The original bytes survive the failed write in both modes.
        EXPECT_TRUE(read("doc.txt") == original);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
    // Without the limit the same run writes.
    EXPECT_EQ(run({"--input", "doc.txt", "--output", "doc.txt", "edit.pas"}), 0) << Err.toStdString();
    // Written in place, so the hard link zwei.txt shows the new text too.
    EXPECT_TRUE(read("zwei.txt") == "neu " + original);
}

TEST_F(ScriptRunnerTest, OnlyRegularFilesAreRead) {
    write("noop.pas", "begin\nend.\n");
    // A named pipe is refused before anything is read from it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath("fifo")).constData(), 0600), 0);
    EXPECT_EQ(run({"--input", "fifo", "noop.pas"}), 3);
    EXPECT_EQ(
        Err,
        "Datei \"fifo\" kann nicht gelesen werden: Eine benannte Pipe (FIFO) ist keine normale Datei.\n");
    // A character device is refused the same way, with its own reason.
    EXPECT_EQ(run({"--input", "/dev/zero", "noop.pas"}), 3);
    EXPECT_EQ(Err, "Datei \"/dev/zero\" kann nicht gelesen werden: Ein zeichenorientiertes Gerät ist keine "
                   "normale Datei.\n");
    EXPECT_EQ(run({"--input", "fehlt.txt", "noop.pas"}), 3);
    EXPECT_EQ(Err,
              "Datei \"fehlt.txt\" kann nicht gelesen werden: Die Datei oder der Ordner existiert nicht.\n");
}

TEST_F(ScriptRunnerTest, AZeroWidthNoBreakSpaceAfterTheByteOrderMarkIsText) {
    // The first three bytes are the byte order mark; the second copy is text.
    const QByteArray bytes = "\xEF\xBB\xBF\xEF\xBB\xBFx\n";
    write("bom.txt", bytes);
    write("show.pas", "begin\n  Tools.ShowMessage(IntToStr(Length(Editor.Text)) + ' ' + "
                      "IntToStr(Ord(Editor.Text[1])));\nend.\n");
    EXPECT_EQ(run({"--input", "bom.txt", "--output", "bom.txt", "show.pas"}), 0) << Err.toStdString();
    // The length counts U+FEFF, "x" and the CR LF the text is given.
    EXPECT_EQ(Out, "4 65279\n"); // U+FEFF, "x", CR, LF
    // The file written back is the same bytes, both marks included.
    EXPECT_EQ(read("bom.txt"), bytes);
}

TEST_F(ScriptRunnerTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
    const QByteArray folder = QFile::encodeName(Dir.path());
    // The file name holds a byte that is not valid UTF-8, written by raw name.
    ASSERT_TRUE(WriteRawFile(folder + "/caf\xE9.txt", "abc\n"));
    write("edit.pas", "begin\n  Editor.SelText := 'neu ';\nend.\n");
    // printf turns octal 351 into byte 0xE9 (3×64 + 5×8 + 1 = 233), the same byte as in the file
    // name.
    EXPECT_EQ(run({"edit.pas"}, QStringLiteral("exec \"$0\" --input \"$(printf 'caf\\351.txt')\" --output "
                                               "\"$(printf 'caf\\351-neu.txt')\" \"$@\"")),
              0)
        << Err.toStdString();
    EXPECT_EQ(ReadRawFile(folder + "/caf\xE9-neu.txt"), "neu abc\n") << "written under its own bytes";
    // Only the input, the new output and the script are in the folder, all under their own bytes.
    EXPECT_EQ(RawFolderEntries(folder), (QList<QByteArray>{"caf\xE9-neu.txt", "caf\xE9.txt", "edit.pas"}))
        << "no second file under another name";
    // Removes the raw-named files, which the temporary folder may not manage to remove itself.
    RemoveRawNames(folder);
}

TEST_F(ScriptRunnerTest, ATimeLimitOrASignalStopsTheScriptAndTheOutputStaysAsItWas) {
    write("endlos.pas", "begin\n  Editor.Text := 'geaendert';\n  while True do ;\nend.\n");
    write("ein.txt", "Eingabe\n");
    write("aus.txt", "vorher\n");
    // The script changes the text and then loops; after one second it is stopped with exit 2.
    EXPECT_EQ(run({"--timeout", "1", "--input", "ein.txt", "--output", "aus.txt", "endlos.pas"}), 2);
    EXPECT_EQ(Err, "Laufzeitfehler in Zeile 3, Spalte 9: Skript abgebrochen.\n");
    // A stopped script writes nothing, so the old output stays.
    EXPECT_EQ(read("aus.txt"), "vorher\n");

    // SIGTERM and SIGINT, sent while the script runs (it says so on standard output first).
    write("meldet.pas", "begin\n  Tools.ShowMessage('laeuft');\n  while True do ;\nend.\n");
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess process;
        process.setWorkingDirectory(Dir.path());
        process.start(QStringLiteral(VX_BIN_DIR "/vellumix-script"),
                      {"--input", "ein.txt", "--output", "aus.txt", "meldet.pas"});
        ASSERT_TRUE(process.waitForStarted(30000));
        QByteArray out;
        // Waits up to 30 s until "laeuft" has been read, so the signal arrives while the loop is
        // running.
        for (QDeadlineTimer deadline(30000); !out.contains("laeuft\n") && !deadline.hasExpired();)
            if (process.waitForReadyRead(100)) out += process.readAllStandardOutput();
        ASSERT_EQ(out, "laeuft\n");
        ::kill(pid_t(process.processId()), sig);
        ASSERT_TRUE(process.waitForFinished(30000));
        // The signal is handled: the runner exits normally with 2, reports the same stop message
        // as the time limit, and leaves the output as it was.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_EQ(process.readAllStandardError(),
                  "Laufzeitfehler in Zeile 3, Spalte 9: Skript abgebrochen.\n");
        EXPECT_EQ(read("aus.txt"), "vorher\n");
    }
}

TEST_F(ScriptRunnerTest, ATimeLimitMustBeAPositiveNumber) {
    write("leer.pas", "begin\nend.\n");
    // Zero, a negative number, a word and an empty value are each refused with the usage text and
    // exit 3.
    for (const char* bad : {"0", "-1", "zwei", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({"--timeout", bad, "leer.pas"}), 3);
        EXPECT_TRUE(Err.startsWith("Aufruf: vellumix-script")) << Err.toStdString();
    }
    // A fraction of a second is accepted.
    EXPECT_EQ(run({"--timeout", "0.5", "leer.pas"}), 0);
}
