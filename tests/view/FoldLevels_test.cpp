// Fold levels per syntax: small sources with the level every line gets ("+" where a fold starts),
// read off the tokens of the styling pass.

#include "view/FoldLevels.h"
#include "view/highlighters/HighlighterSet.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
struct TFoldCase {
    const char* Syntax;
    const char* Source;   // lines separated by "\n"
    const char* Expected; // per line: its level, "+" when it starts a fold
};

// Levels of every line as the styling pass sees them: the highlighter's tokens line by line.
std::string foldsOf(const TSynCustomHighlighter& Highlighter, const char* Source) {
    const TFoldRules rules(Highlighter);
    std::string out;
    TSynRange state = 0;
    TFoldState fold = 0;
    TSynTokens tokens;
    for (const QByteArray& line : QByteArray(Source).split('\n')) {
        tokens.Clear();
        const TSynRange end = Highlighter.TokenizeLine(line.constData(), int(line.size()), state, tokens);
        const TFoldLine f = rules.Line(line.constData(), int(line.size()), tokens, state, end, fold);
        out += (out.empty() ? "" : " ") + std::to_string(f.Level) + (f.Header ? "+" : "");
        state = end;
        fold = f.End;
    }
    return out;
}

const TFoldCase foldCases[] = {
    {"SynJs", "function f() {\n  if (x) {\n    y();\n  } else {\n    z();\n  }\n}", "0+ 1+ 2 1+ 2 2 1"},
    // Braces in strings and line comments do not count; a block comment over lines folds.
    {"SynJs", "var a = \"{\";\n// }\n/* {\n   } */\nb();", "0 0 0+ 1 0"},
    {"SynCss", "a {\n  color: red;\n}\n@media print {\n  p { x: y; }\n}", "0+ 1 1 0+ 1 1"},
    // Elements fold, void and empty ones and those whose end tag may be left out do not; comments, script
    // blocks and their code fold too.
    {"SynHtmlMulti",
     "<html>\n<head><meta charset=\"utf-8\"><br></head>\n<body>\n<p>Text<br/>\n</p>\n<img src=\"a.png\"/>\n"
     "<!-- a\nb -->\n<script>\nfunction f() {\n}\n</script>\n</body>\n</html>",
     "0+ 1 1+ 2 2 2 2+ 3 2+ 3+ 4 3 2 1"},
    // End tags a page may leave out: such elements do not fold, so the levels below stay right.
    {"SynHtmlMulti",
     "<ul>\n  <li>eins\n  <li>zwei\n</ul>\n<table>\n  <tr><td>a\n  <TD>b</td></tr>\n</table>\n<div>\n</div>",
     "0+ 1 1 1 0+ 1 1 1 0+ 1"},
    {"SynHtmlMulti", "<?php\nif ($a) {\n}\n?>", "0+ 1+ 2 1"},
    {"SynXml",
     "<?xml version=\"1.0\"?>\n<root>\n  <item a=\"1\"/>\n  <item>x</item>\n  <list>\n  </list>\n</root>",
     "0 0+ 1 1 1+ 2 1"},
    {"SynPas",
     "unit A;\ninterface\ntype\n  TFoo = class(TBar)\n    procedure X;\n  end;\n  TFwd = class;\n"
     "  TRec = packed record\n    A: Integer;\n  end;\nimplementation\n{$region 'Hilfen'}\nprocedure X;\n"
     "begin\n  case A of\n    1: ;\n  end;\n  try\n  finally\n  end;\nend;\n{$endregion}\nend.",
     "0 0 0 0+ 1 1 0 0+ 1 1 0 0+ 1 1+ 2+ 3 3 2+ 3 3 2 1 0"},
    {"SynPas", "{ Kommentar\n  weiter }\nx := 1;", "0+ 1 0"},
    // A record's variant part ends with the record; a record type also folds where a variable is declared.
    {"SynPas",
     "type\n  TVar = record\n    A: Integer;\n    case Tag: Integer of\n      0: (X: Integer);\n"
     "      1: (Y: Double);\n  end;\nvar\n  R: record\n    B: Byte;\n  end;\nprocedure P;\nbegin\n"
     "  case R.B of\n    1: ;\n  end;\nend;",
     "0 0+ 1 1 1 1 1 0 0+ 1 1 0 0+ 1+ 2 2 1"},
    // "if" as a modifier has no "end"; "while ... do" has one.
    {"SynRuby",
     "class A\n  def f(x)\n    return 1 if x\n    [1].each do |i|\n      p i\n    end\n    while x do\n    "
     "end\n"
     "  end\nend",
     "0+ 1+ 2 2+ 3 3 2+ 3 2 1"},
    {"SynSh", "f() {\n  if [ -n \"$1\" ]; then\n    echo a\n  fi\n  for i in 1 2; do\n    echo $i\n  done\n}",
     "0+ 1+ 2 2 1+ 2 2 1"},
    {"SynIni", "; Kopf\n[Erster]\na=1\nb=2\n[Zweiter]\nc=3", "0 0+ 1 1 0+ 1"},
    {"SynJava", "class A {\n  /*\n   * doc\n   */\n  void f() {}\n}", "0+ 1+ 2 2 1 1"},
};

class FoldLevelsTest : public ::testing::TestWithParam<TFoldCase> {};

TEST_P(FoldLevelsTest, LevelsPerLine) {
    const THighlighterSet set;
    const TFoldCase& c = GetParam();
    const TSynCustomHighlighter* highlighter = set.ByName(QString::fromLatin1(c.Syntax));
    ASSERT_NE(highlighter, nullptr);
    EXPECT_EQ(foldsOf(*highlighter, c.Source), c.Expected) << c.Source;
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, FoldLevelsTest, ::testing::ValuesIn(foldCases));

TEST(FoldRules, SyntaxesWithoutStructureFoldOnlyComments) {
    const THighlighterSet set;
    // Batch files have nothing that spans lines: no levels at all.
    EXPECT_EQ(foldsOf(*set.SynBat, "@echo off\nif x (\n  echo a\n)"), "0 0 0 0");
}
} // namespace
