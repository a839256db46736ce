#include "support/VxTest.h"
#include "view/BracketMatch.h"
#include "view/highlighters/HighlighterSet.h"

#include <gtest/gtest.h>

namespace {
// Lines of a text with their start states, worked out from the top.
class TTextLines : public TBracketLines {
public:
    TTextLines(const TSynCustomHighlighter& H, const QByteArray& Text) : FLines(Text.split('\n')) {
        TSynRange state = 0;
        for (const QByteArray& line : FLines) {
            FStates.push_back(state);
            TSynTokens tokens;
            state = H.TokenizeLine(line.constData(), int(line.size()), state, tokens);
        }
    }
    int LineCount() const override { return int(FLines.size()); }
    QByteArray LineText(int Line) const override { return FLines[Line]; }
    bool StartState(int Line, TSynRange& State) const override {
        State = FStates[std::size_t(Line)];
        return true;
    }

private:
    QList<QByteArray> FLines;
    std::vector<TSynRange> FStates;
};

struct TCase {
    const char* Syntax;
    const char* Text;               // "|" marks the caret; it is removed before matching
    int Line, Column;               // the bracket found, -1 for none
    int PartnerLine, PartnerColumn; // its partner, -1 for none
};

const TCase cases[] = {
    // The partner search skips brackets in strings and comments.
    {"SynPas", "if (|a = ')') then", 0, 3, 0, 11},
    {"SynJs", "f(|a /* ) */, b)", 0, 1, 0, 14},
    {"SynJs", "f(a, \")\", b|)", 0, 11, 0, 1},
    // Nesting of the same pair across lines, forward and backward.
    {"SynJava", "|{\n  { x[0] = (1); }\n}", 0, 0, 2, 0},
    {"SynJava", "{\n  { x[0] = (1); }\n}|", 2, 0, 0, 0},
    {"SynCss", "a {\n  b: url(x) /* } */;\n|}", 2, 0, 0, 2},
    // Between a closing and an opening bracket, the one at the caret wins.
    {"SynJs", "f(a)|(b)", 0, 4, 0, 6},
    // Angle brackets of HTML tags.
    {"SynHtmlMulti", "<p class=\"x>\">|", 0, 13, 0, 0},
    {"SynHtmlMulti", "|<p>", 0, 0, 0, 2},
    // A bracket inside a string or comment is no bracket token.
    {"SynJs", "s = '(|';", -1, -1, -1, -1},
    {"SynPas", "{ (| }", -1, -1, -1, -1},
    // A bracket that is part of a longer token: Pascal's "(*" opens a comment.
    {"SynPas", "(|* c *)", -1, -1, -1, -1},
    // No bracket next to the caret; a bracket without partner.
    {"SynJs", "a |b", -1, -1, -1, -1},
    {"SynJs", "f(|a, b", 0, 1, -1, -1},
};

int caretColumn(QByteArray& Text, int& Line) {
    const int at = int(Text.indexOf('|'));
    Text.remove(at, 1);
    Line = int(Text.left(at).count('\n'));
    const int lineStart = at > 0 ? int(Text.lastIndexOf('\n', at - 1)) + 1 : 0;
    return at - lineStart;
}
} // namespace

TEST(BracketMatch, PartnersCountNestingAndSkipStringsAndComments) {
    const THighlighterSet set;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Syntax) + ": " + c.Text);
        QByteArray text = c.Text;
        int line = 0;
        const int column = caretColumn(text, line);
        const TSynCustomHighlighter* h = set.ByName(QString::fromLatin1(c.Syntax));
        const TTextLines lines(*h, text);
        const TBracketMatch m = MatchBracket(h, lines, line, column);
        EXPECT_EQ(m.Found, c.Line >= 0);
        if (!m.Found) continue;
        EXPECT_EQ(m.Line, c.Line);
        EXPECT_EQ(m.Column, c.Column);
        EXPECT_EQ(m.HasPartner, c.PartnerLine >= 0);
        EXPECT_EQ(m.PartnerLine, c.PartnerLine);
        EXPECT_EQ(m.PartnerColumn, c.PartnerColumn);
    }
}

TEST(BracketMatch, NoHighlighterMeansNoBrackets) {
    const THighlighterSet set;
    const TTextLines lines(*set.SynJs, "f(a)");
    EXPECT_FALSE(MatchBracket(nullptr, lines, 0, 2).Found);
}

TEST(BracketMatch, SearchGivesUpAfterItsLimit) {
    const THighlighterSet set;
    QByteArray text = "f(";
    for (int i = 0; i < 1000; ++i)
        text += "\nx = 1;";
    text += "\n)";
    const TTextLines lines(*set.SynJs, text);
    EXPECT_TRUE(MatchBracket(set.SynJs, lines, 0, 2).HasPartner);
    const TBracketMatch limited = MatchBracket(set.SynJs, lines, 0, 2, 1000);
    EXPECT_TRUE(limited.Found);
    EXPECT_FALSE(limited.HasPartner);
}
