/*
 * Tests ScanSource on Pascal text. Each case is turned into CR LF text and scanned, and its found
 * routines (name, line, kind, position) are compared entry by entry with the expected ones. The
 * cases pin down comments, the implementation section, where names end and the case-sensitive
 * keywords; a second test checks that a position lands on the keyword itself.
 */
#include "support/VxTest.h"
#include "tools/SourceScanner.h"

#include <gtest/gtest.h>

// Found by the assertions' printer, next to the type.
void PrintTo(const TScannedProc& P, std::ostream* Os) {
    *Os << "{\"" << P.Name.toStdString() << "\", line " << P.Line << ", kind " << P.Kind << ", pos "
        << P.Position << "}";
}

namespace {
// Sources are written with \n and scanned with the editor's CR LF breaks.
QString crlf(const char* Text) {
    // Each \n becomes two characters, so every earlier line shifts later positions by two:
    // "procedure A;\n" ends at 14, where the next routine starts.
    return QString::fromUtf8(Text).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// One table row: a description shown in failures, the source with \n breaks, and the routines
// expected in order.
struct Case {
    const char* what;
    const char* source;
    QList<TScannedProc> expected;
};
} // namespace

TEST(SourceScanner, Cases) {
    const Case cases[] = {
        {"interface declarations are skipped, definitions after implementation listed",
         "unit U;\ninterface\nprocedure Foo;\nimplementation\nprocedure Foo;\nbegin\nend;\nfunction "
         "TForm1.Bar: "
         "Integer;\n",
         {{"Foo", 5, 0, 52}, {"TForm1.Bar", 8, 1, 81}}},
        {"without the word implementation everything counts from the first line",
         "procedure A;\nfunction B(X: Integer): Boolean;\n",
         {{"A", 1, 0, 0}, {"B", 2, 1, 14}}},
        {"brace comment, also across lines, keeps the line count",
         "{ procedure Hidden;\n  still comment }\nprocedure Shown;\n",
         {{"Shown", 3, 0, 40}}},
        {"parenthesis-star comment across lines",
         "(* procedure Hidden;\n*) procedure Shown;\n",
         {{"Shown", 2, 0, 25}}},
        {"double slash ends at the line break, which still counts",
         "x := 1; // procedure Hidden;\nprocedure Shown;\n",
         {{"Shown", 2, 0, 30}}},
        {"compiler directives in braces are comments", "{$IFDEF X}procedure A;{$ENDIF}\n", {{"A", 1, 0, 10}}},
        {"an underscore ends the name", "procedure Do_It;\n", {{"Do", 1, 0, 0}}},
        {"two spaces after the keyword give an empty name", "function  Twice: Integer;\n", {{"", 1, 1, 0}}},
        {"names with several points are kept whole", "procedure A.B.C;\n", {{"A.B.C", 1, 0, 0}}},
        {"the keyword is found at the end of a longer word", "myprocedure X;\n", {{"X", 1, 0, 2}}},
        {"letter case counts for the keywords", "Procedure A;\nPROCEDURE B;\n", {}},
        {"a brace inside a string opens a comment",
         "s := '{';\nprocedure Lost;\n}procedure Found;\n",
         {{"Found", 3, 0, 29}}},
        {"the name ends at the line break, which is counted",
         "procedure A\nprocedure B\n",
         {{"A", 1, 0, 0}, {"B", 2, 0, 13}}},
        {"comments are not recognised before implementation",
         "{ implementation }\nprocedure A;\n",
         {{"A", 2, 0, 20}}},
        {"an unclosed comment hides the rest", "(* open\nprocedure A;\n", {}},
        {"a name at the very end of the text", "function F", {{"F", 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        // Names the failing case in every assertion report of this iteration.
        SCOPED_TRACE(c.what);
        const QList<TScannedProc> found = ScanSource(crlf(c.source));
        EXPECT_EQ(found.size(), c.expected.size());
        // Compares only the common prefix, so a count mismatch still shows which entries differ,
        // without indexing past either list.
        for (qsizetype i = 0; i < qMin(found.size(), c.expected.size()); ++i)
            EXPECT_EQ(found[i], c.expected[i]);
    }
}

TEST(SourceScanner, PositionsPointAtTheKeywordWithLineBreaksCountingTwo) {
    const QString text =
        crlf("unit U;\n\nimplementation\n\n  procedure TForm1.FormCreate(Sender: TObject);\n");
    const QList<TScannedProc> found = ScanSource(text);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Name, QStringLiteral("TForm1.FormCreate"));
    EXPECT_EQ(found[0].Line, 5);
    EXPECT_EQ(text.mid(found[0].Position, 10), QStringLiteral("procedure "));
}
