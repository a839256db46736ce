#include "support/VxTest.h"
#include "ui/SynEdit.h"
#include "view/BracketHighlight.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"

#include <QApplication>
#include <QSet>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

// Passes everything on to a real highlighter and counts the lines it was given.
class TCountingHighlighter : public TSynCustomHighlighter {
public:
    explicit TCountingHighlighter(const TSynCustomHighlighter& Inner)
        : TSynCustomHighlighter(QStringLiteral("Counting"), Inner.LanguageName()), FInner(Inner) {
        for (int i = 0; i < Inner.AttributeCount(); ++i)
            ListAttribute(Inner.Attribute(i));
    }
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override {
        ++Lines;
        return FInner.Tokenize(Line, From, To, State, Tokens);
    }
    mutable int Lines = 0;

private:
    const TSynCustomHighlighter& FInner;
};

class LexerAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        counting = std::make_unique<TCountingHighlighter>(*set.SynPas);
        editor = std::make_unique<TSynEdit>();
        editor->resize(500, 300);
        editor->show();
        lexer = new TSynLexerAdapter(editor.get());
        lexer->SetHighlighter(counting.get());
        lexer->SetBaseLook(editor->font(), editor->color(), editor->paper());
        editor->setLexer(lexer);
    }
    void load(int Lines) {
        QString text;
        for (int i = 0; i < Lines; ++i)
            text += QStringLiteral("  Value%1 := Value%1 + 1; // step\r\n").arg(i);
        editor->Document().LoadText(text);
    }
    long length() const { return editor->SendScintilla(Sci::SCI_GETLENGTH); }
    long lineStart(int Line) const { return editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line); }
    int styleAt(long Position) const { return int(editor->SendScintilla(Sci::SCI_GETSTYLEAT, Position)); }
    int styleOf(const TSynHighlighterAttributes* Attribute) const {
        for (int i = 0; i < counting->AttributeCount(); ++i)
            if (counting->Attribute(i) == Attribute) return TSynLexerAdapter::StyleOfAttribute(i);
        return -1;
    }
    void styleAll() { lexer->StyleTo(length()); }

    THighlighterSet set;
    std::unique_ptr<TCountingHighlighter> counting;
    std::unique_ptr<TSynEdit> editor;
    TSynLexerAdapter* lexer = nullptr;
};
} // namespace

TEST_F(LexerAdapterTest, StylesOnlyWhatTheControlShows) {
    load(5000);
    editor->viewport()->grab();
    QApplication::processEvents();
    EXPECT_GT(counting->Lines, 0);
    EXPECT_LT(counting->Lines, 300);
    EXPECT_LT(editor->SendScintilla(Sci::SCI_GETENDSTYLED), length() / 2);
    // The first line: identifier, symbols, number, comment.
    EXPECT_EQ(styleAt(2), styleOf(set.SynPas->IdentifierAttri));
    EXPECT_EQ(styleAt(lineStart(0) + int(QByteArray("  Value0 := Value0 + ").size())),
              styleOf(set.SynPas->NumberAttri));
}

TEST_F(LexerAdapterTest, AfterAnEditStylingStopsWhereTheStatesAgreeAgain) {
    load(5000);
    styleAll();
    EXPECT_GE(counting->Lines, 5000);
    auto lastLine = [&] { return lineStart(4999) + 2; };
    EXPECT_EQ(styleAt(lastLine()), styleOf(set.SynPas->IdentifierAttri));

    // A change inside one line leaves the states below as they were.
    counting->Lines = 0;
    editor->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart(100) + 4), "x");
    styleAll();
    EXPECT_LE(counting->Lines, 3);

    // Opening a comment changes every line below ...
    counting->Lines = 0;
    editor->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart(100)), "{");
    styleAll();
    EXPECT_GE(counting->Lines, 4900);
    EXPECT_EQ(styleAt(lastLine()), styleOf(set.SynPas->CommentAttri));
    TSynRange state = 0;
    ASSERT_TRUE(lexer->LineStartState(4999, state));
    EXPECT_NE(state, 0u);

    // ... and closing it again brings them back.
    counting->Lines = 0;
    editor->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart(100) + 1), "}");
    styleAll();
    EXPECT_GE(counting->Lines, 4900);
    EXPECT_EQ(styleAt(lastLine()), styleOf(set.SynPas->IdentifierAttri));
    ASSERT_TRUE(lexer->LineStartState(4999, state));
    EXPECT_EQ(state, 0u);

    // Deleting lines keeps one state per line.
    counting->Lines = 0;
    editor->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(lineStart(10)),
                          lineStart(20) - lineStart(10));
    styleAll();
    EXPECT_LE(counting->Lines, 3);
    EXPECT_EQ(styleAt(lineStart(4989) + 2), styleOf(set.SynPas->IdentifierAttri));
}

// A line too long to tokenize at every key is shown plain, in short pieces; the lines around it keep
// their colours, and the state passes it unchanged (its "{" opens no comment). Long lines that are
// tokenized get their runs cut too.
TEST_F(LexerAdapterTest, ALineTooLongForColoursIsShownPlainAndLongLinesInShortPieces) {
    int plainLines = 0;
    QObject::connect(lexer, &TSynLexerAdapter::PlainLineStyled, [&] { ++plainLines; });
    QByteArray huge = "  { ";
    while (huge.size() <= TSynLexerAdapter::PlainLineBytes)
        huge += "Wert := Wert + 1; ";
    QByteArray tokenized;
    while (tokenized.size() <= LongLineBytes)
        tokenized += "Wert := Wert + 1; ";
    editor->Document().LoadUtf8("  a := 1;\r\n" + huge + "\r\n  b := 2;\r\n" + tokenized);
    styleAll();
    EXPECT_EQ(counting->Lines, 3) << "the plain line is not tokenized";
    EXPECT_EQ(plainLines, 1);
    EXPECT_EQ(styleAt(lineStart(0) + 2), styleOf(set.SynPas->IdentifierAttri));
    EXPECT_EQ(styleAt(lineStart(2) + 2), styleOf(set.SynPas->IdentifierAttri)) << "no comment";
    TSynTokens tokens;
    EXPECT_FALSE(lexer->LineTokens(1, tokens)) << "no tokens for a plain line";
    const auto longestRun = [&](int Line, QSet<int>& Styles) {
        int longest = 0, run = 0, previous = -1;
        for (long p = lineStart(Line); p < editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, Line); ++p) {
            const int style = styleAt(p);
            Styles << style % TwinStyle;
            run = style == previous ? run + 1 : 1;
            previous = style;
            longest = std::max(longest, run);
        }
        return longest;
    };
    QSet<int> plainStyles, tokenStyles;
    EXPECT_LE(longestRun(1, plainStyles), MaxStyleRun + 3);
    EXPECT_EQ(plainStyles, QSet<int>{0});
    EXPECT_LE(longestRun(3, tokenStyles), MaxStyleRun + 3);
    EXPECT_TRUE(tokenStyles.contains(styleOf(set.SynPas->IdentifierAttri)));

    // Typing at the end of the plain line tokenizes at most the line below, to see the states agree.
    counting->Lines = 0;
    editor->SendScintilla(Sci::SCI_INSERTTEXT,
                          static_cast<unsigned long>(editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 1)),
                          "x");
    styleAll();
    EXPECT_LE(counting->Lines, 1);
    EXPECT_EQ(styleAt(lineStart(2) + 2), styleOf(set.SynPas->IdentifierAttri));
}

TEST_F(LexerAdapterTest, ChangesMadeInOneGoRestyleEveryChangedLine) {
    load(200);
    styleAll();
    // Same number of lines, the second one now a string: the first changed line ends in its old
    // state, yet the line below it must not keep its old colours.
    editor->Document().BeginBulkChange();
    editor->Document().ReplaceBytes(lineStart(10), lineStart(12), "  a := 1;\r\n  'quoted';\r\n");
    editor->Document().EndBulkChange();
    styleAll();
    EXPECT_EQ(styleAt(lineStart(11) + 2), styleOf(set.SynPas->StringAttri));
    EXPECT_EQ(styleAt(lineStart(12) + 2), styleOf(set.SynPas->IdentifierAttri));
}

TEST_F(LexerAdapterTest, LargeRequestsAreFinishedFromTheEventLoop) {
    load(100000);
    lexer->SliceMilliseconds = 1;
    lexer->IdleSliceMilliseconds = 1;
    editor->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    EXPECT_TRUE(lexer->StylingPending());
    EXPECT_LT(editor->SendScintilla(Sci::SCI_GETENDSTYLED), length());
    for (int i = 0; i < 100000 && lexer->StylingPending(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(lexer->StylingPending());
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETENDSTYLED), length());
    EXPECT_EQ(styleAt(lineStart(99999) + 2), styleOf(set.SynPas->IdentifierAttri));
}

TEST_F(LexerAdapterTest, BracketAndPartnerAreMarkedOnlyOutsideStringsAndSelections) {
    TBracketHighlighter brackets(editor.get(), lexer);
    editor->Document().LoadText(QStringLiteral("if (a = ')') then\r\n  b := [1, (2)];"));
    styleAll();
    auto caretTo = [&](int Position) {
        editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(Position));
        brackets.Update();
    };
    auto marked = [&](qint64 Position) {
        return editor->SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(Position)) != 0;
    };
    caretTo(4); // after "("
    EXPECT_EQ(brackets.BracketPosition(), 3);
    EXPECT_EQ(brackets.PartnerPosition(), 11); // the ")" in the string does not count
    EXPECT_TRUE(marked(3));
    EXPECT_TRUE(marked(11));
    EXPECT_FALSE(marked(9));
    caretTo(9); // inside the string, after its ")"
    EXPECT_EQ(brackets.BracketPosition(), -1);
    EXPECT_FALSE(marked(3));
    // A selection switches it off.
    editor->SendScintilla(Sci::SCI_SETSEL, 3UL, 5L);
    brackets.Update();
    EXPECT_EQ(brackets.BracketPosition(), -1);
    // Without a highlighter there are no tokens and so no brackets.
    caretTo(4);
    EXPECT_EQ(brackets.BracketPosition(), 3);
    editor->setLexer(nullptr);
    brackets.Update();
    EXPECT_EQ(brackets.BracketPosition(), -1);
}
