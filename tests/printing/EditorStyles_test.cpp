#include "printing/EditorStyles.h"
#include "ui/SynEdit.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"

#include <Qsci/qscilexercpp.h>
#include <gtest/gtest.h>

namespace {
// The text of every run of a line.
QStringList runTexts(const QString& Line, const std::vector<TPrintRun>& Runs) {
    QStringList texts;
    for (const TPrintRun& run : Runs)
        texts << Line.mid(run.Start, run.Length);
    return texts;
}
const TPrintRun* runOf(const QString& Line, const std::vector<TPrintRun>& Runs, const QString& Text) {
    for (const TPrintRun& run : Runs)
        if (Line.mid(run.Start, run.Length) == Text) return &run;
    return nullptr;
}
} // namespace

// The runs follow the styles the editor's lexer gives, in code units of the line (a character of
// four UTF-8 bytes counts two), with each style's colour and font; text in the plain style has none.
TEST(EditorStyles, RunsFollowTheEditorsStylesInCodeUnits) {
    TSynEdit editor;
    EXPECT_EQ(EditorStyleSource(&editor), nullptr); // no syntax shown: nothing to colour
    auto& lexer = *new QsciLexerCPP(&editor);
    editor.setLexer(&lexer);
    const QStringList lines{QStringLiteral("int x; // ä😀 Kommentar"), QStringLiteral("  return \"s\";")};
    editor.Document().LoadText(lines.join(QStringLiteral("\r\n")));
    auto source = EditorStyleSource(&editor);
    ASSERT_NE(source, nullptr);
    source->Reset();

    const auto first = source->NextLine(lines[0]);
    const TPrintRun* keyword = runOf(lines[0], first, QStringLiteral("int"));
    ASSERT_TRUE(keyword) << runTexts(lines[0], first).join(u'|').toStdString();
    EXPECT_TRUE(keyword->Bold);
    EXPECT_EQ(keyword->Foreground, lexer.color(QsciLexerCPP::Keyword));
    EXPECT_FALSE(keyword->Background.isValid()); // the screen's white is no fill on paper
    const TPrintRun* comment = runOf(lines[0], first, QStringLiteral("// ä😀 Kommentar"));
    ASSERT_TRUE(comment) << runTexts(lines[0], first).join(u'|').toStdString();
    EXPECT_EQ(comment->Foreground, lexer.color(QsciLexerCPP::CommentLine));
    // An identifier looks like plain text: no run touches it.
    for (const TPrintRun& run : first)
        EXPECT_TRUE(run.Start > 4 || run.Start + run.Length <= 4);

    const auto second = source->NextLine(lines[1]);
    EXPECT_TRUE(runOf(lines[1], second, QStringLiteral("return")));
    EXPECT_TRUE(runOf(lines[1], second, QStringLiteral("\"s\"")));
    EXPECT_TRUE(source->NextLine(QString()).empty()); // past the last line

    source->Reset(); // from the first line again
    EXPECT_TRUE(runOf(lines[0], source->NextLine(lines[0]), QStringLiteral("int")));
}

// The view's highlighters colour a large file in slices from the event loop; the printout must not
// wait for them, nor leave the text below the first slices plain.
TEST(EditorStyles, ALargeFileIsColouredToItsEnd) {
    THighlighterSet set;
    TSynEdit editor;
    auto* lexer = new TSynLexerAdapter(&editor);
    lexer->SetHighlighter(set.SynPas);
    lexer->SetBaseLook(editor.font(), editor.color(), editor.paper());
    editor.setLexer(lexer);
    QString text;
    for (int i = 0; i < 60000; ++i) // some 2 MB
        text += QStringLiteral("  Value%1 := Value%1 + 1;\r\n").arg(i);
    text += QStringLiteral("end. // Schluss");
    editor.Document().LoadText(text);
    auto source = EditorStyleSource(&editor);
    ASSERT_NE(source, nullptr);
    source->Reset();
    std::vector<TPrintRun> runs;
    for (int i = 0; i < editor.Document().LinesCount(); ++i)
        runs = source->NextLine(editor.Document().Lines(i));
    const QString last = editor.Document().Lines(editor.Document().LinesCount() - 1);
    const TPrintRun* comment = runOf(last, runs, QStringLiteral("// Schluss"));
    ASSERT_TRUE(comment) << runTexts(last, runs).join(u'|').toStdString();
    EXPECT_EQ(comment->Foreground, QColor(0, 128, 0));
    EXPECT_TRUE(comment->Italic);
    const TPrintRun* keyword = runOf(last, runs, QStringLiteral("end"));
    ASSERT_TRUE(keyword);
    EXPECT_TRUE(keyword->Bold);
}
