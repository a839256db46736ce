/*
 * Tests of the search in files against a real folder built anew for each test: text files in
 * several encodings and line-break styles, a binary, a 2 GiB sparse file, a FIFO, a subfolder with
 * a link back up and a dangling link. The find() helper runs TFindInFiles over that folder,
 * gathers each file's hits through OnFile into a map keyed by path so the files come out sorted,
 * appends the problems from OnProblem sorted, and hands back the run's statistics on request. Hits
 * are printed with HitLine as the output panel shows them, path:line:column followed by the line's
 * text. One test cancels from inside OnFile with a single thread to show that the run stops early.
 */
#include "FileTree.h"
#include "platform/FileSystem.h"
#include "search/FindInFiles.h"
#include "support/ChildRun.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

namespace {
// Files in each encoding and line-break style the codec knows, UTF-16, a binary, a file too large to
// open, a FIFO, a link that leads back up and one that leads nowhere.
class FindInFilesTest : public ::testing::Test {
protected:
    // SetUp runs before each test, so every test starts from the same tree.
    void SetUp() override {
        tree.Write("index.html", "<p>Foo und foo</p>\n<p>Straße</p>\nfoobar\n");
        // The lone byte before "rger" is not valid UTF-8; the hits below show it read as "ärger".
        tree.Write("style.css", "a { color: red }\r\n/* \xE4rger foo */\r\n");
        // The string is split because "f" is a hex digit and would otherwise join the \xBF escape;
        // the file has a BOM and CR-only breaks.
        tree.Write("bom.txt", "\xEF\xBB\xBF"
                              "foo\r\xC3\xA4 foo\r");
        tree.Write("mixed.txt", "x\ny foo\r\nz\rfoo");
        // The length is given because the data has NUL bytes, at which a plain C string would end.
        tree.Write("bild.bin", QByteArray("\x00\x01 foo", 6));
        // The length 12 keeps the embedded NULs; the split again keeps "f" out of the hex escape.
        tree.Write("utf16.txt", QByteArray("\xFF\xFE"
                                           "f\0o\0o\0\r\0\n\0",
                                           12));
        tree.Write("sub/deep.js", "var foo = 1;\n");
        // A link to the parent folder; the hit counts show that it is not followed, and neither
        // link appears among the problems.
        tree.Link("sub/loop", "..");
        tree.Link("sub/nirgends", "gibt-es-nicht");
        tree.Fifo("fifo");
        // Larger than the search will open, so it is counted as skipped.
        tree.Sparse("gross.dat", qint64(1) << 31);
    }

    // The output panel's lines of every hit, files sorted by path, each in the order given, then the
    // problems as "path: reason".
    QStringList find(const TPatternSpec& Spec, bool Subdirectories = true, const QString& Masks = {},
                     TFindInFilesStats* Stats = nullptr) {
        // The options are the folder, whether to descend into subfolders, and the file masks
        // (empty means every file).
        TFindInFiles find({tree.Path(), Subdirectories, Masks}, std::make_shared<TSearchPattern>(Spec));
        QMap<QString, QStringList> files;
        QStringList problems;
        // Per file the hits keep the order TFindInFiles gives them; the map then orders the files
        // by path.
        find.OnFile = [&](const TFileResult& R) {
            for (const TFileHit& hit : R.Hits)
                files[R.Path] << HitLine(R.Path, hit);
        };
        find.OnProblem = [&](const TFileProblem& P) { problems << P.Path + ": " + P.Reason; };
        const TFindInFilesStats stats = find.Run();
        if (Stats) *Stats = stats;
        QStringList lines;
        for (const QStringList& file : files)
            lines += file;
        // Problems are sorted on their own and always follow all hits.
        problems.sort();
        return lines + problems;
    }

    TFileTree tree;
    // The FIFO is reported in every search whose masks let it through.
    const QString fifoProblem = QStringLiteral("fifo: ") + NotRegularText(TFileKind::Fifo);
};

// TPatternSpec takes the text, case sensitivity, whole words and regular expression, in that
// order.
TPatternSpec plain(const char* Text, bool CaseSensitive = false, bool WholeWords = false) {
    return {QString::fromUtf8(Text), CaseSensitive, WholeWords, false};
}
TPatternSpec regex(const char* Text, bool CaseSensitive = false) {
    return {QString::fromUtf8(Text), CaseSensitive, false, true};
}
} // namespace

TEST_F(FindInFilesTest, FindsWhatTheEditorWouldFindInEveryEncodingAndLineBreakStyle) {
    TFindInFilesStats stats;
    // Columns count characters from 1: the BOM takes no column in bom.txt, and "ä" takes one, so
    // that hit is at column 3.
    EXPECT_EQ(find(plain("foo"), true, {}, &stats), QStringList({
                                                        "bom.txt:1:1: foo",
                                                        "bom.txt:2:3: ä foo",
                                                        "index.html:1:4: <p>Foo und foo</p>",
                                                        "index.html:1:12: <p>Foo und foo</p>",
                                                        "index.html:3:1: foobar",
                                                        "mixed.txt:2:3: y foo",
                                                        "mixed.txt:4:1: foo",
                                                        "style.css:2:10: /* ärger foo */",
                                                        "sub/deep.js:1:5: var foo = 1;",
                                                        "utf16.txt:1:1: foo",
                                                        fifoProblem,
                                                    }));
    // The binary, the FIFO and the file of 2 GiB are skipped; the loop is not followed.
    EXPECT_EQ(stats.Hits, 10);
    // Six files with hits and six searched (index, style, bom, mixed, utf16, deep); the binary,
    // the FIFO and the big file make the three skipped.
    EXPECT_EQ(stats.Files, 6);
    EXPECT_EQ(stats.Searched, 6);
    EXPECT_EQ(stats.Skipped, 3);
    EXPECT_FALSE(stats.Cancelled);
    // Seconds is fixed so the summary text can be compared exactly; it prints with a decimal
    // comma.
    stats.Seconds = 0.25;
    EXPECT_EQ(FindInFilesSummary(stats),
              "10 Treffer in 6 Dateien (6 Dateien durchsucht, 3 übersprungen) in 0,25 s");
}

TEST_F(FindInFilesTest, CaseWholeWordsAndTextBeyondAscii) {
    // Case-sensitive whole words drop "Foo" at index.html 1:4 and "foobar", which is not a whole
    // word.
    EXPECT_EQ(find(plain("foo", true, true)), QStringList({
                                                  "bom.txt:1:1: foo",
                                                  "bom.txt:2:3: ä foo",
                                                  "index.html:1:12: <p>Foo und foo</p>",
                                                  "mixed.txt:2:3: y foo",
                                                  "mixed.txt:4:1: foo",
                                                  "style.css:2:10: /* ärger foo */",
                                                  "sub/deep.js:1:5: var foo = 1;",
                                                  "utf16.txt:1:1: foo",
                                                  fifoProblem,
                                              }));
    // Code page 1252 and UTF-8 alike, found ignoring case
    EXPECT_EQ(find(plain("ÄRGER")), QStringList({"style.css:2:4: /* ärger foo */", fifoProblem}));
    // Ignoring case does not make "SS" match "ß", so only the spelling with ß finds Straße.
    EXPECT_EQ(find(plain("STRASSE")), QStringList({fifoProblem}));
    EXPECT_EQ(find(plain("STRAßE")), QStringList({"index.html:2:4: <p>Straße</p>", fifoProblem}));
}

TEST_F(FindInFilesTest, RegularExpressionsAndLineBreaksAsInTheEditor) {
    // "$" at the end of every line, whichever break ends it
    EXPECT_EQ(find(regex("foo$")), QStringList({
                                       "bom.txt:1:1: foo",
                                       "bom.txt:2:3: ä foo",
                                       "mixed.txt:2:3: y foo",
                                       "mixed.txt:4:1: foo",
                                       "utf16.txt:1:1: foo",
                                       fifoProblem,
                                   }));
    // \w matches letters beyond ASCII, so "ä" followed by word characters is found in the code
    // page 1252 file.
    EXPECT_EQ(find(regex("ä\\w+")), QStringList({"style.css:2:4: /* ärger foo */", fifoProblem}));
    // ASCII alone, searched in the bytes of any encoding
    EXPECT_EQ(find(regex("g[a-z]r fo{2}")), QStringList({"style.css:2:6: /* ärger foo */", fifoProblem}));
    // Every line break is CR LF in the editor: a search text with one finds any break of the file.
    EXPECT_EQ(find(plain("x\r\ny")), QStringList({"mixed.txt:1:1: x", fifoProblem}));
    // The CR-only break after "z" is matched as CR LF; the hit is reported at the line where the
    // match starts.
    EXPECT_EQ(find(regex("z\\r\\nfoo")), QStringList({"mixed.txt:3:1: z", fifoProblem}));
    // A bare \n never matches, since every break is seen as CR LF.
    EXPECT_EQ(find(regex("x\\ny")), QStringList({fifoProblem}));
    // Only lines that consist of exactly three word characters match.
    EXPECT_EQ(find(regex("^\\w{3}$")), QStringList({
                                           "bom.txt:1:1: foo",
                                           "mixed.txt:4:1: foo",
                                           "utf16.txt:1:1: foo",
                                           fifoProblem,
                                       }));
}

// Masks match without regard to case ("*.HTML" takes index.html) and may be separated by ";" with
// or without spaces.
TEST_F(FindInFilesTest, MasksAndSubfolders) {
    EXPECT_EQ(find(plain("foo"), true, QStringLiteral("*.HTML; *.js")),
              QStringList({
                  "index.html:1:4: <p>Foo und foo</p>",
                  "index.html:1:12: <p>Foo und foo</p>",
                  "index.html:3:1: foobar",
                  "sub/deep.js:1:5: var foo = 1;",
              }));
    // Without subfolders, sub/deep.js is not searched even though its mask is given.
    EXPECT_EQ(find(plain("foo"), false, QStringLiteral("*.js;*.css")),
              QStringList({"style.css:2:10: /* ärger foo */"}));
}

// The file is readable only by its owner; the search runs through RunInChild and hands its lines
// and counts back as bytes.
TEST_F(FindInFilesTest, AFileThatCannotBeReadIsListedAndTheOthersAreSearched) {
    tree.Write("geheim.txt", "foo\n");
    ASSERT_EQ(::chmod(tree.Native("geheim.txt").constData(), 0600), 0);
    // "3 1" means bom, mixed and utf16 were searched and the unreadable file was skipped; the FIFO
    // does not match *.txt, so it is not listed.
    const QByteArray answer = RunInChild({0, true}, [&] {
        TFindInFilesStats stats;
        const QStringList lines = find(plain("foo"), false, QStringLiteral("*.txt"), &stats);
        return (lines.join('\n') + QStringLiteral("\n%1 %2").arg(stats.Searched).arg(stats.Skipped)).toUtf8();
    });
    EXPECT_EQ(QString::fromUtf8(answer), QStringList({
                                                         "bom.txt:1:1: foo",
                                                         "bom.txt:2:3: ä foo",
                                                         "mixed.txt:2:3: y foo",
                                                         "mixed.txt:4:1: foo",
                                                         "utf16.txt:1:1: foo",
                                                         "geheim.txt: " + TFileFault::System(EACCES).Reason,
                                                         "3 1",
                                                     })
                                             .join('\n'));
}

// Twenty files, one thread and Cancel() called from the first OnFile: no further file may be
// reported.
TEST_F(FindInFilesTest, StopsWhenCancelled) {
    for (int i = 0; i < 20; ++i)
        tree.Write(QStringLiteral("viele/%1.txt").arg(i), "foo\n");
    TFindInFiles find({tree.Path(), true, {}}, std::make_shared<TSearchPattern>(plain("foo")));
    find.Threads = 1;
    int files = 0;
    find.OnFile = [&](const TFileResult&) {
        ++files;
        find.Cancel();
    };
    const TFindInFilesStats stats = find.Run();
    EXPECT_TRUE(stats.Cancelled);
    EXPECT_EQ(files, 1);
    EXPECT_EQ(stats.Files, 1);
}
