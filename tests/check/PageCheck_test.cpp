/*
 * Checks a page for faulty markup and code. CheckMarkup turns libtidy's findings for HTML, or a
 * well-formedness check for XML, into messages. CheckCode, guided by a highlighter, reports
 * unbalanced brackets and unclosed strings and comments. CheckPage picks the checks by syntax
 * name. Every message becomes a "name:line:column: kind: text" line through PageMessageLine, and
 * the tools menu entry writes these lines to the output panel.
 */
#include "check/PageCheck.h"
#include "shell/frmMain.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"
#include "ui/OutputView.h"
#include "ui/Prompts.h"
#include "view/highlighters/HighlighterSet.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A fixed file name lets expected lines be written out in full.
QStringList linesOf(const std::vector<TPageMessage>& Messages) {
    QStringList lines;
    for (const TPageMessage& m : Messages)
        lines << PageMessageLine(QStringLiteral("a/seite.html"), m);
    return lines;
}
} // namespace

// The texts are libtidy's, German when the installed library has them.
TEST(PageCheck, MarkupMessagesNameTheirLines) {
    const QByteArray page =
        "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<head><title>T</title></head>\r\n<body>\r\n"
        "<p>Text <b>fett</p>\r\n<img src=\"a.png\">\r\n</body>\r\n</html>\r\n";
    const QStringList lines = linesOf(CheckMarkup(page, false));
    // The unclosed <b> on line 5 and the <img> without alt on line 6, each where it stands.
    ASSERT_FALSE(lines.isEmpty());
    // Only the line is fixed here; the column and the kind are left open, since libtidy decides
    // where and how strongly it reports the unclosed tag.
    EXPECT_TRUE(lines.filter(QRegularExpression("^a/seite.html:5:\\d+: (Fehler|Warnung): .*</?b>")).size() >=
                1)
        << lines.join('\n').toStdString();
    // The missing alt must be reported exactly once, at the tag's first column.
    EXPECT_EQ(lines.filter(QRegularExpression("^a/seite.html:6:1: Warnung: .*<img>.*alt")).size(), 1)
        << lines.join('\n').toStdString();
    // A sound page has nothing to say.
    EXPECT_TRUE(CheckMarkup("<!DOCTYPE html>\n<html lang=\"de\"><head><title>T</title></head>"
                            "<body><p>gut</p></body></html>\n",
                            false)
                    .empty());
    // XML is held to being well-formed.
    EXPECT_FALSE(CheckMarkup("<a><b></a>\n", true).empty());
    // A self-closed element needs no end tag, so this one passes.
    EXPECT_TRUE(CheckMarkup("<a><b/></a>\n", true).empty());
}

// Brackets are counted only outside strings and comments. A closing bracket is compared with the
// last one still open.
TEST(PageCheck, BracketsStringsAndCommentsOfCode) {
    THighlighterSet set;
    struct Case {
        const char* name;
        const TSynCustomHighlighter* highlighter;
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"balanced, brackets in strings and comments do not count",
         set.SynJs,
         "function f(a) { return [a, \"(\"]; } // )\n/* { */",
         {}},
        {"a closing bracket too many, and one of the wrong kind",
         set.SynJs,
         "f(a));\nvar x = [1, 2);\n",
         {"a/seite.html:1:5: Fehler: \")\" ohne öffnende Klammer",
          "a/seite.html:2:14: Fehler: \")\" schließt \"[\" aus Zeile 2, Spalte 9"}},
        {"open at the end",
         set.SynCss,
         "body {\n  color: red;\n",
         {"a/seite.html:1:6: Fehler: \"{\" wird nicht geschlossen"}},
        {"a string left open",
         set.SynJs,
         "var s = \"abc;\nvar t = 'x';\n",
         {"a/seite.html:1:9: Fehler: Zeichenkette nicht abgeschlossen"}},
        {"a comment left open, columns in characters",
         set.SynCss,
         "p { }\näö /* offen\nnoch\n",
         {"a/seite.html:2:4: Fehler: Kommentar nicht abgeschlossen"}},
        {"the script of a page",
         set.SynHtmlMulti,
         "<p>(Text</p>\n<script>\nif (a {\n}\n</script>\n",
         {"a/seite.html:3:4: Fehler: \"(\" wird nicht geschlossen"}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since the cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(CheckCode(c.highlighter, c.text)), c.lines);
    }
}

TEST(PageCheck, ThePageChoosesItsChecks) {
    THighlighterSet set;
    const QByteArray page = "<html><body><p>x</body></html>\n<script>f(;</script>\n";
    // This page holds both a markup fault (the <p> left open) and a script fault, so CheckPage
    // must have run both checks.
    const std::vector<TPageMessage> messages = CheckPage("SynHtmlMulti", set.SynHtmlMulti, "x.html", page);
    // Markup messages and the script's, in the order of the text.
    ASSERT_GE(messages.size(), 2u);
    // The messages must come ordered by line, then by column, rather than grouped by the check
    // that found them.
    EXPECT_TRUE(
        std::is_sorted(messages.begin(), messages.end(), [](const TPageMessage& A, const TPageMessage& B) {
            return A.Line < B.Line || (A.Line == B.Line && A.Column < B.Column);
        }));
    // A script file gets only the code check, which reports the "(" at column 2 of "f(;".
    EXPECT_EQ(linesOf(CheckPage("SynJs", set.SynJs, "x.js", "f(;\n")),
              QStringList{"a/seite.html:1:2: Fehler: \"(\" wird nicht geschlossen"});
    // Plain text has nothing to check.
    EXPECT_TRUE(CheckPage("SynNon", nullptr, "x.txt", "(").empty());
}

TEST(PageCheck, TheToolsEntryWritesLinesToTheOutputPanel) {
    QTemporaryDir dir;
    const QString name = dir.filePath("seite.html");
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(name),
                             "<html><body>\r\n<script>\r\nf(;\r\n</script></body></html>\r\n"));
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TMainForm form(share);
    form.IO()->OpenFile(name);
    form.MenuItem("CheckPageMenu")->trigger();
    const QString output = form.OutputMemo->toPlainText();
    EXPECT_TRUE(form.MenuItem("OutputMenu")->isChecked());
    EXPECT_TRUE(output.contains(name + ":3:2: Fehler: \"(\" wird nicht geschlossen\n"))
        << output.toStdString();
    // The output ends with a summary line counting errors and warnings.
    EXPECT_TRUE(QRegularExpression("Seite prüfen: \\d+ Fehler, \\d+ Warnungen\n$").match(output).hasMatch())
        << output.toStdString();
    // The check reads the text but must not mark the document as changed.
    EXPECT_FALSE(form.SynEdit->Document().Modified());
}
