#include "search/ReplaceTemplate.h"
#include "search/SearchPattern.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

namespace {
using TRanges = QList<QPair<qint64, qint64>>;

TPatternSpec regex(const char* Pattern, bool CaseSensitive = true, bool WholeWords = false) {
    return {QString::fromUtf8(Pattern), CaseSensitive, WholeWords, true};
}

// Every occurrence as replacing all of them visits them, as (byte start, byte end).
TRanges forward(const QByteArray& Text, const TSearchPattern& Pattern) {
    TRanges out;
    Pattern.ForEachMatch(Text, 0, Text.size(), [&](const TSearchPattern::TMatch& M) {
        out.append({M.Start(), M.End()});
        return true;
    });
    return out;
}

// Find previous from the end, again and again, as the search manager steps back: from an empty
// occurrence it goes on before it, from any other before its start.
TRanges backward(const QByteArray& Text, const TSearchPattern& Pattern) {
    TRanges out;
    TSearchPattern::TMatch m;
    bool notEmpty = false;
    for (qint64 to = Text.size(); to >= 0 && Pattern.FindLast(Text, 0, to, m, notEmpty);) {
        out.prepend({m.Start(), m.End()});
        notEmpty = m.Start() == m.End();
        to = m.Start();
    }
    return out;
}

// Replaces every occurrence, as a replace-all run does.
QByteArray replaceAll(const QByteArray& Text, const TSearchPattern& Pattern, const QString& Replacement) {
    const TReplaceTemplate replacement(Replacement, Pattern);
    QByteArray out;
    qint64 done = 0;
    Pattern.ForEachMatch(Text, 0, Text.size(), [&](const TSearchPattern::TMatch& M) {
        out += QByteArrayView(Text).sliced(done, M.Start() - done);
        replacement.Append(Text, M, out);
        done = M.End();
        return true;
    });
    return out + Text.mid(done);
}

QString errorOf(const std::function<void()>& Run) {
    try {
        Run();
    } catch (const ERegexError& E) {
        return E.Message();
    }
    return QStringLiteral("<kein Fehler>");
}
} // namespace

TEST(SearchPattern, RegularExpressionsFindWhatPerlWouldPerLine) {
    struct TRow {
        const char* Text;
        TPatternSpec Spec;
        TRanges Expected;
    };
    const TRow rows[] = {
        // "^" and "$" at every line, whichever break ends it; never between CR and LF
        {"a\r\nb", regex("^\\w"), {{0, 1}, {3, 4}}},
        {"a\nb", regex("^\\w"), {{0, 1}, {2, 3}}},
        {"a\rb", regex("^\\w"), {{0, 1}, {2, 3}}},
        {"a\r\nb", regex("$"), {{1, 1}, {4, 4}}},
        {"a\nb\rc", regex("$"), {{1, 1}, {3, 3}, {5, 5}}},
        {"\r\n\r\n", regex("^$"), {{0, 0}, {2, 2}, {4, 4}}},
        {"x\n\ny\r\rz", regex("^$"), {{2, 2}, {5, 5}}},
        // "." stops at line breaks unless (?s) says otherwise; \R takes any break
        {"a\nb a-b a\r\nb", regex("a.b"), {{4, 7}}},
        {"a\nb a\r\nb", regex("(?s)a.+?b"), {{0, 3}, {4, 8}}},
        {"a\nb a\rb a\r\nb", regex("a\\Rb"), {{0, 3}, {4, 7}, {8, 12}}},
        // empty occurrences never repeat at one place
        {"axb", regex("x*"), {{0, 0}, {1, 2}, {2, 2}, {3, 3}}},
        {"ab", regex("\\b"), {{0, 0}, {2, 2}}},
        {"", regex("^"), {{0, 0}}},
        // case: the option, overruled inside the pattern; Unicode letters fold
        {"Ärger ärger", regex("ärger", false), {{0, 6}, {7, 13}}},
        {"Ärger ärger", regex("ärger"), {{7, 13}}},
        {"Ärger ärger", regex("(?i)ärger"), {{0, 6}, {7, 13}}},
        {"ABC abc", regex("(?-i)abc", false), {{4, 7}}},
        // \w knows umlauts; characters are never split
        {"Größe 😀!", regex("\\w+"), {{0, 7}}},
        {"😀😀", regex("."), {{0, 4}, {4, 8}}},
        // whole words: delimited by anything but ASCII letters and digits, as in the plain search, and
        // an alternative that makes a whole word is taken where the first does not
        {"foobar foo_x xfoo", regex("foo|foobar", true, true), {{0, 6}, {7, 10}}},
        {"Foo FOO food", regex("foo", false, true), {{0, 3}, {4, 7}}},
        {"Straße", regex("Stra", true, true), {{0, 4}}},
        {"a1 1a 1", regex("\\d", true, true), {{6, 7}}},
        // a pattern the delimiters cannot be wrapped around is checked match by match
        {"ab b", regex("(*CRLF)b", true, true), {{3, 4}}},
        {"ab b", regex("(?x) b # a comment", true, true), {{3, 4}}},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(std::string(r.Text) + " / " + r.Spec.Text.toStdString());
        const TSearchPattern pattern(r.Spec);
        EXPECT_EQ(forward(r.Text, pattern), r.Expected);
    }
}

TEST(SearchPattern, BackwardFindsTheSameOccurrencesAsForward) {
    const struct {
        const char* Text;
        TPatternSpec Spec;
    } rows[] = {
        {"foo bar baz", regex("\\w+")},
        {"a\r\nb\nc\rd", regex("^\\w$")},
        {"x = 10; y = 200;", regex("[0-9]+")},
        {"Foo FOO food", regex("foo", false, true)},
        {"ab 12 cd", {QStringLiteral("cd"), true, false, false}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Text);
        const TSearchPattern pattern(r.Spec);
        EXPECT_EQ(backward(r.Text, pattern), forward(r.Text, pattern));
    }
    // Overlapping occurrences: the one that ends last, as the plain search finds it.
    TSearchPattern::TMatch m;
    ASSERT_TRUE(TSearchPattern(regex("aa")).FindLast("aaa", 0, 3, m));
    EXPECT_EQ(m.Start(), 1);
    ASSERT_TRUE(TSearchPattern({QStringLiteral("aa"), true, false, false}).FindLast("aaa", 0, 3, m));
    EXPECT_EQ(m.Start(), 1);
    // A word longer than the first look back is still found whole.
    const QByteArray longWord = "x " + QByteArray(5000, 'w');
    ASSERT_TRUE(TSearchPattern(regex("\\w+")).FindLast(longWord, 0, longWord.size(), m));
    EXPECT_EQ(m.Start(), 2);
    EXPECT_EQ(m.End(), longWord.size());
    // From an empty occurrence backward: the one before it.
    ASSERT_TRUE(TSearchPattern(regex("x*")).FindLast("axb", 0, 3, m, true));
    EXPECT_EQ(QPair(m.Start(), m.End()), QPair(qint64(1), qint64(2)));
}

TEST(SearchPattern, APartOfTheTextSeesWhatLiesAroundIt) {
    const QByteArray text = "ab\r\ncd ef";
    TSearchPattern::TMatch m;
    // "^" at the part's start only where a line starts; "$" at its end only where a line ends
    EXPECT_FALSE(TSearchPattern(regex("^b")).FindFirst(text, 1, 9, m));
    EXPECT_TRUE(TSearchPattern(regex("^c")).FindFirst(text, 4, 9, m));
    EXPECT_FALSE(TSearchPattern(regex("c$")).FindFirst(text, 0, 5, m));
    EXPECT_TRUE(TSearchPattern(regex("b$")).FindFirst(text, 0, 2, m));
    // whole words look one character beyond the part, in both directions
    EXPECT_FALSE(TSearchPattern(regex("d", true, true)).FindFirst(text, 5, 9, m));
    EXPECT_FALSE(TSearchPattern(regex("e", true, true)).FindLast(text, 0, 8, m));
    EXPECT_TRUE(TSearchPattern(regex("ef", true, true)).FindLast(text, 0, 9, m));
    // an occurrence must end within the part
    EXPECT_FALSE(TSearchPattern(regex("cd")).FindFirst(text, 0, 5, m));
    // find next from an empty occurrence moves on
    ASSERT_TRUE(TSearchPattern(regex("$")).FindFirst(text, 2, 9, m, true));
    EXPECT_EQ(m.Start(), 9);
}

TEST(SearchPattern, ReplacementsTakeGroupsEscapesAndCaseConversion) {
    struct TRow {
        const char* Text;
        const char* Pattern;
        const char* Replacement;
        const char* Expected;
    };
    const TRow rows[] = {
        {"Hans Meier", "(\\w+) (\\w+)", "$2, $1", "Meier, Hans"},
        {"Hans Meier", "(?<vor>\\w+) (?<nach>\\w+)", "${nach}, ${vor}", "Meier, Hans"},
        {"abc", "b", "[$0|$&]", "a[b|b]c"},
        {"abc", "(a)(b)(c)(d)?(e)?(f)?(g)?(h)?(i)?(j)?(k)?", "$11$10$1", "a"},
        {"ab", "(a)", "$10", "a0b"},
        {"ab", "(a)", "${1}0", "a0b"},
        {"a,b", ",", "\\r\\n\\t\\b\\\\$$", "a\r\n\t\\\\$b"},
        {"a,b", ",", "\\q\\", "a\\q\\b"},
        {"ab", "(x)?a", "[$1]", "[]b"},
        {"hallo welt", "(\\w+) (\\w+)", "\\u$1 \\U$2\\E!", "Hallo WELT!"},
        {"GROSSE Straße", "(\\w+) (\\w+)", "\\L$1\\E \\U$2", "grosse STRASSE"},
        {"mAX", "(\\w+)", "\\u\\L$1", "Max"},
        {"x", "x", "\\uäb", "Äb"},
        {"x", "x", "\\l\\UABC\\Ed", "aBCd"},
        {"😀x", "(.)x", "\\U$1x", "😀X"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(std::string(r.Text) + " / " + r.Pattern + " / " + r.Replacement);
        const TSearchPattern pattern(regex(r.Pattern));
        EXPECT_EQ(replaceAll(r.Text, pattern, QString::fromUtf8(r.Replacement)), QByteArray(r.Expected));
    }
    // The plain search replaces with the text as it is.
    const TSearchPattern plain({QStringLiteral("b"), true, false, false});
    EXPECT_EQ(replaceAll("abc", plain, QStringLiteral("$0\\U")), QByteArray("a$0\\Uc"));
    EXPECT_TRUE(TReplaceTemplate(QStringLiteral("$1"), plain).IsConstant());
    EXPECT_FALSE(TReplaceTemplate(QStringLiteral("$1"), TSearchPattern(regex("(a)"))).IsConstant());
    EXPECT_TRUE(TReplaceTemplate(QStringLiteral("a$$b\\n"), TSearchPattern(regex("(a)"))).IsConstant());
}

TEST(SearchPattern, BadPatternsAndReplacementsSayWhereAndWhy) {
    struct TRow {
        const char* Pattern;
        const char* Replacement; // nullptr: the pattern is at fault
        const char* Message;
    };
    const TRow rows[] = {
        {"(abc", nullptr, "Fehler im regulären Ausdruck an Stelle 5: die schließende Klammer fehlt"},
        {"abc)", nullptr, "Fehler im regulären Ausdruck an Stelle 4: schließende Klammer ohne öffnende"},
        {"ä[b", nullptr,
         "Fehler im regulären Ausdruck an Stelle 4: die schließende ] der Zeichenklasse fehlt"},
        {"*a", nullptr,
         "Fehler im regulären Ausdruck an Stelle 1: Wiederholung ohne etwas davor, das sich "
         "wiederholen lässt"},
        {"a{3,1}", nullptr, "Fehler im regulären Ausdruck an Stelle 6: Zahlen in {} in falscher Reihenfolge"},
        {"[z-a]", nullptr,
         "Fehler im regulären Ausdruck an Stelle 4: Bereich der Zeichenklasse in falscher "
         "Reihenfolge"},
        {"😀\\", nullptr, "Fehler im regulären Ausdruck an Stelle 4: \\ am Ende des Ausdrucks"},
        {"(?<=a+)b", nullptr, "Fehler im regulären Ausdruck an Stelle 1: Rückschau ohne feste Länge"},
        {"\\1(a)x\\2", nullptr,
         "Fehler im regulären Ausdruck an Stelle 8: Verweis auf eine Gruppe, die es nicht "
         "gibt"},
        {"(a)", "x$2",
         "Fehler im Ersetzungstext an Stelle 2: die Gruppe 2 gibt es im regulären Ausdruck nicht"},
        {"(?<a>x)", "${b}",
         "Fehler im Ersetzungstext an Stelle 1: die Gruppe \"b\" gibt es im regulären Ausdruck "
         "nicht"},
        {"(a)", "${1", "Fehler im Ersetzungstext an Stelle 1: die schließende } fehlt"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Pattern);
        EXPECT_EQ(errorOf([&] {
                      const TSearchPattern pattern(regex(r.Pattern, false, true));
                      if (r.Replacement) TReplaceTemplate(QString::fromUtf8(r.Replacement), pattern);
                  }),
                  QString::fromUtf8(r.Message));
    }
}

TEST(SearchPattern, KnowsWhenLineBreaksMayBeTakenIn) {
    const struct {
        const char* Pattern;
        bool May;
    } rows[] = {
        {"foo", false},     {"^a.*b$", false},     {"[a-z]+\\d\\w\\S\\h", false},
        {"[ -~]", false},   {"\\Qa.b\\E", false},  {"(?i)x(?<name>y)", false},
        {"a\\nb", true},    {"a\\s", true},        {"\\R", true},
        {"[^a]", true},     {"\\W", true},         {"[\\x00-z]", true},
        {"[\\t-z]", true},  {"(?s)a.b", true},     {"(?is:.)", true},
        {"(*ANY)a$", true}, {"[[:space:]]", true}, {"\\p{Cc}", true},
        {"(a)\\1", true},   {"\\Qa\nb\\E", true},  {"[\x01-\x7f]", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PatternMayMatchLineBreak(r.Pattern), r.May) << r.Pattern;
    EXPECT_TRUE(TSearchPattern({QStringLiteral("a\r\nb"), false, false, false}).MayMatchLineBreak());
    EXPECT_TRUE(TSearchPattern({QStringLiteral("ab"), false, false, false}).FindsAsciiOnly());
    EXPECT_FALSE(TSearchPattern({QStringLiteral("äb"), false, false, false}).FindsAsciiOnly());
    EXPECT_FALSE(TSearchPattern({QStringLiteral("a\nb"), false, false, false}).FindsAsciiOnly());
}

TEST(SearchPattern, KnowsWhenAPatternFindsTheSameInCodePage1252Bytes) {
    const struct {
        const char* Pattern;
        bool Ascii;
    } rows[] = {
        {"Fehl[a-z]+ung", true},
        {"^\\d{4}-\\d\\d$", true},
        {"(?i)foo|b(?:a|r)\\.x{2,}", true},
        {"(?<![A-Z])x(?=y)", true},
        {"\\Qa.b\\E", true},
        {"(?<n>a)\\k<n>", true},
        {"a.b", false},
        {"\\w+", false},
        {"\\bfoo", false},
        {"[^a]", false},
        {"[[:alpha:]]", false},
        {"ä", false},
        {"\\x41", false},
        {"\\p{L}", false},
        {"(*UCP)a", false},
        {"\\Qä\\E", false},
        {"[\\w]", false},
        {"(?R)", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PatternFindsAsciiOnly(r.Pattern), r.Ascii) << r.Pattern;
}
