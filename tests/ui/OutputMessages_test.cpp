/*
 * Checks the two steps that turn a line of tool output into a place to open. ParseOutputMessage
 * reads a file name, line and column out of one line of text. ResolveOutputMessage then turns that
 * name into an existing file by trying a list of folders in order, and falls back to the current
 * document when the name is empty. The first test walks a table of lines, each with the place it
 * must yield or a null file for no message; the second builds two temporary folders with real
 * files and checks which path wins.
 */
#include "support/VxTest.h"
#include "ui/OutputMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One row of the table. Tool only labels failure output. Line and Column default to 0, so rows
// that expect no message can leave them out; a Column of 0 means the line gave none.
struct Case {
    const char* Tool;
    const char* Text;
    const char* File; // nullptr: no message
    int Line = 0;
    int Column = 0;
};
} // namespace

// Lines as the tools print them (gcc 12, clang 14, fpc 3.2, tidy 5.6, grep, python 3.11, make, our own
// script checker), and lines around them that are no messages.
TEST(OutputMessages, RecognisesTheFormsOfRealTools) {
    const std::vector<Case> cases = {
        {"gcc", "bad.c:2:11: error: ‘y’ undeclared (first use in this function)", "bad.c", 2, 11},
        {"gcc", "bad.c:3:11: error: expected ‘;’ before ‘}’ token", "bad.c", 3, 11},
        {"gcc", "src/io/uIO.cpp:120:5: note: declared here", "src/io/uIO.cpp", 120, 5},
        {"gcc", "In file included from src/a.h:3,", "src/a.h", 3, 0},
        {"gcc", "                 from src/b.cpp:1:", "src/b.cpp", 1, 0},
        {"gcc", "bad.c: In function ‘main’:", nullptr},
        {"gcc", "    2 |   int x = y;", nullptr},
        {"gcc", "      |           ^", nullptr},
        {"ld", "/usr/bin/ld: main.o: in function `main':", nullptr},
        {"ld", "main.cpp:(.text+0x15): undefined reference to `foo'", nullptr},
        {"clang", "bad.c:2:11: error: use of undeclared identifier 'y'", "bad.c", 2, 11},
        {"clang", "2 errors generated.", nullptr},
        {"clang msvc", "bad.c(2,11): error: use of undeclared identifier 'y'", "bad.c", 2, 11},
        {"msvc", "main.cpp(12) : warning C4996: 'strcpy': unsafe", "main.cpp", 12, 0},
        {"fpc", "bad.pas(3,3) Error: Identifier not found \"x\"", "bad.pas", 3, 3},
        {"fpc", "bad.pas(6) Fatal: There were 2 errors compiling module, stopping", "bad.pas", 6, 0},
        {"fpc", "Fatal: Compilation aborted", nullptr},
        {"fpc", "Error: /usr/bin/ppcx64 returned an error exitcode", nullptr},
        {"vellumix-script", "s.pas(3:3): Error: Unbekannter Bezeichner 'x'", "s.pas", 3, 3},
        {"tidy", "line 3 column 1 - Warning: <img> lacks \"alt\" attribute", "", 3, 1},
        {"tidy --gnu-emacs", "page.html:3:1: Warning: <img> lacks \"alt\" attribute", "page.html", 3, 1},
        {"grep -n", "bad.c:3:  return 0", "bad.c", 3, 0},
        {"grep -rn", "./bad.py:3:    return json.loads(\"{\")", "./bad.py", 3, 0},
        {"grep -n, digits in the text", "notes.txt:5:42 Äpfel", "notes.txt", 5, 0},
        {"grep -n, empty line", "notes.txt:7:", "notes.txt", 7, 0},
        {"grep -n, name with parentheses", "Kopie(2).txt:4:x", "Kopie(2).txt", 4, 0},
        {"grep -rn, folder with a blank", "Meine Dateien/brief.txt:12:Sehr geehrte",
         "Meine Dateien/brief.txt", 12, 0},
        {"search in files", "Meine Dateien/a:b.txt:3:7: Treffer: 1", "Meine Dateien/a:b.txt", 3, 7},
        {"fpc, name with a blank", "Mein Programm.pas(3,3) Error: Identifier not found", "Mein Programm.pas",
         3, 3},
        {"python", "  File \"/home/anna/projekt/bad.py\", line 4, in <module>", "/home/anna/projekt/bad.py",
         4, 0},
        {"python", "  File \"/home/anna/projekt/syn.py\", line 1", "/home/anna/projekt/syn.py", 1, 0},
        {"python", "  File \"<stdin>\", line 1, in <module>", nullptr},
        {"python", "Traceback (most recent call last):", nullptr},
        {"python",
         "json.decoder.JSONDecodeError: Expecting property name enclosed in double quotes: line 1 column 2 "
         "(char 1)",
         nullptr},
        {"make", "Makefile:12: recipe for target 'all' failed", "Makefile", 12, 0},
        {"make", "make: *** [Makefile:12: all] Error 1", nullptr},
        {"rustc", "  --> src/main.rs:2:5", "src/main.rs", 2, 5},
        {"console", "Konsolenanwendung beendet mit ExitCode 0.", nullptr},
        {"console, echo", ">>> grep -n x a.txt:3:2", nullptr},
        {"url", "http://localhost:8080: connection refused", nullptr},
        {"time", "Zeit: 12:30: Anfang", nullptr},
        {"log prefix", "Fehler in bad.c:3: x", "Fehler in bad.c", 3, 0},
        {"ld, object name", "/usr/bin/ld: a.o:(.data+0x0): multiple definition", nullptr},
        {"line 0", "a.c:0: x", nullptr},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<TOutputMessage> m = ParseOutputMessage(QString::fromUtf8(c.Text));
        if (!c.File) {
            // gtest streams the extra text only when the expectation fails, that is when m holds a
            // value, so m->File is read only then.
            EXPECT_FALSE(m) << c.Tool << ": " << c.Text << " gave " << m->File.toStdString();
            continue;
        }
        // ASSERT returns from the whole test, so one missing message skips the remaining rows
        // rather than dereferencing an empty optional below.
        ASSERT_TRUE(m) << c.Tool << ": " << c.Text;
        EXPECT_EQ(m->File, QString::fromUtf8(c.File)) << c.Tool << ": " << c.Text;
        EXPECT_EQ(m->Line, c.Line) << c.Tool << ": " << c.Text;
        EXPECT_EQ(m->Column, c.Column) << c.Tool << ": " << c.Text;
    }
}

TEST(OutputMessages, FilesResolveAgainstTheFoldersInOrderAndMustExist) {
    // Both folders are removed again when they go out of scope at the end of the test.
    QTemporaryDir work, docs;
    ASSERT_TRUE(QDir(work.path()).mkpath("src"));
    // src/a.c exists in both folders, so the path that comes back shows which folder was searched
    // first.
    for (const QString& path :
         {work.filePath("src/a.c"), docs.filePath("page.html"), docs.filePath("src/a.c")}) {
        // QFile does not create folders, so docs/src must exist before the file in it is opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Opening for writing creates an empty file, and QFile closes it at the end of each pass.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Folders are searched in the order listed, work before docs; the second member is the
    // document used when a line names no file.
    const TOutputMessageContext context{{work.path(), docs.path()}, docs.filePath("page.html")};
    auto resolved = [&](const QString& File) {
        const std::optional<TOutputMessage> m = ResolveOutputMessage({File, 3, 1}, context);
        return m ? m->File : QStringLiteral("<keine>");
    };
    // The working folder first, then the document's.
    EXPECT_EQ(resolved("src/a.c"), work.filePath("src/a.c"));
    // The expected value is the plain path, so "." and ".." parts must be folded away before the
    // result is returned.
    EXPECT_EQ(resolved("./src/../src/a.c"), work.filePath("src/a.c"));
    EXPECT_EQ(resolved("page.html"), docs.filePath("page.html"));
    // An absolute name is taken as it stands, even though the relative "src/a.c" would find the
    // copy in work first.
    EXPECT_EQ(resolved(docs.filePath("src/a.c")), docs.filePath("src/a.c"));
    // A line naming no file is about the document.
    EXPECT_EQ(resolved(""), docs.filePath("page.html"));
    // A name found in neither folder gives no message rather than an unopened path.
    EXPECT_EQ(resolved("fehlt.c"), "<keine>");
    EXPECT_EQ(resolved("src"), "<keine>"); // a folder is no file to open
    // Words in front of the name.
    EXPECT_EQ(resolved("Fehler in src/a.c"), work.filePath("src/a.c"));
    // The name after the words exists in no folder, so nothing is found even with the prefix
    // stripped.
    EXPECT_EQ(resolved("Fehler in  fehlt.c"), "<keine>");
    // An empty name with no document set has nothing to fall back on.
    EXPECT_FALSE(ResolveOutputMessage({"", 1, 1}, {{work.path()}, {}}));
    // Resolving changes only the file; line and column pass through untouched.
    const std::optional<TOutputMessage> m = ResolveOutputMessage({"src/a.c", 7, 9}, context);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Line, 7);
    EXPECT_EQ(m->Column, 9);
}
