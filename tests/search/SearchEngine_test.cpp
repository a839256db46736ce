#include "search/SearchEngine.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

namespace {
// Every occurrence, first to last and last to first, as (byte start, byte length).
struct TFound {
    QList<QPair<qint64, qint64>> Forward, Backward;
};

TFound findAll(const QByteArray& Text, const QString& Pattern, bool CaseSensitive, bool WholeWords) {
    const TTextMatcher m(Pattern, CaseSensitive, WholeWords);
    TFound out;
    for (qint64 from = 0; from <= Text.size();) {
        const TTextMatcher::TSpan span{Text.constData() + from, Text.size() - from,
                                       from > 0 ? int(uchar(Text[from - 1])) : -1, -1};
        const TTextMatcher::TMatch hit = m.FindFirst(span);
        if (!hit.Found()) break;
        out.Forward.append({from + hit.Start, hit.Length});
        from += hit.Start + hit.Length;
    }
    for (qint64 limit = Text.size(); limit >= 0;) {
        const TTextMatcher::TSpan span{Text.constData(), limit, -1,
                                       limit < Text.size() ? int(uchar(Text[limit])) : -1};
        const TTextMatcher::TMatch hit = m.FindLast(span);
        if (!hit.Found()) break;
        out.Backward.prepend({hit.Start, hit.Length});
        limit = hit.Start;
    }
    return out;
}
} // namespace

TEST(SearchEngine, FindsEveryOccurrenceInBothDirections) {
    struct Row {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        bool wholeWords;
        QList<QPair<qint64, qint64>> expected;
    };
    const Row rows[] = {
        {"ärger ÄRGER Ärger", "ÄRGER", false, false, {{0, 6}, {7, 6}, {14, 6}}},
        {"ärger ÄRGER Ärger", "ÄRGER", true, false, {{7, 6}}},
        // the dotless i turns into I in upper case, so it matches i; its two bytes are one character
        {"Xıx", "xix", false, false, {{0, 4}}},
        {"xıx", "xix", true, false, {}},
        // word characters are ASCII letters and digits only: _, ß, line breaks delimit
        {"foo_bar foobar foo", "foo", false, true, {{0, 3}, {15, 3}}},
        {"Straße Strasse", "Stra", true, true, {{0, 4}}},
        {"a\r\nb\r\na", "\r\n", true, false, {{1, 2}, {4, 2}}},
        {"1a 2a a3", "a", false, true, {}},
        // characters beyond the basic plane and a broken byte
        {"😀x\xff😀", "😀", true, false, {{0, 4}, {6, 4}}},
        {"a\xff!", "a!", false, false, {}},
        {"xxxx", "xx", true, false, {{0, 2}, {2, 2}}},
        {"abc", "", false, false, {}},
    };
    for (const Row& r : rows) {
        const TFound found =
            findAll(QByteArray(r.text), QString::fromUtf8(r.pattern), r.caseSensitive, r.wholeWords);
        EXPECT_EQ(found.Forward, r.expected) << r.text << " / " << r.pattern;
        EXPECT_EQ(found.Backward, r.expected) << r.text << " / " << r.pattern;
    }
}

TEST(SearchEngine, WholeWordsLookPastTheSpan) {
    const QByteArray text("ab");
    const TTextMatcher m(QStringLiteral("b"), false, true);
    // "b" at the start of a span that continues a word is no whole word.
    EXPECT_FALSE(m.FindFirst({text.constData() + 1, 1, 'a', -1}).Found());
    EXPECT_TRUE(m.FindFirst({text.constData() + 1, 1, ' ', -1}).Found());
    EXPECT_FALSE(m.FindLast({text.constData(), 1, -1, 'b'}).Found());
}

TEST(SearchEngine, LongTextsAgreeWithCharacterByCharacterComparison) {
    // Long enough for the vectorised scan, with characters of every length around the hits.
    const QStringList pieces{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("X"),
                             QStringLiteral("i"), QStringLiteral("I"), QStringLiteral("ı"),
                             QStringLiteral("İ"), QStringLiteral("ä"), QStringLiteral("€"),
                             QStringLiteral("😀"), QStringLiteral(" ")};
    QString text;
    quint32 seed = 7;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245 + 12345;
        text += pieces[(seed >> 16) % pieces.size()];
    }
    const QByteArray utf8 = text.toUtf8();
    for (const QString& pattern :
         {QStringLiteral("x"), QStringLiteral("i"), QStringLiteral("İ"), QStringLiteral("ä")}) {
        QList<QPair<qint64, qint64>> expected;
        qint64 byte = 0;
        for (char32_t c : text.toUcs4()) {
            const qint64 length = QString::fromUcs4(&c, 1).toUtf8().size();
            if (QChar::toUpper(c) == QChar::toUpper(pattern.toUcs4()[0])) expected.append({byte, length});
            byte += length;
        }
        ASSERT_FALSE(expected.isEmpty());
        const TFound found = findAll(utf8, pattern, false, false);
        EXPECT_EQ(found.Forward, expected) << pattern.toStdString();
        EXPECT_EQ(found.Backward, expected) << pattern.toStdString();
    }
}

TEST(SearchEngine, ExactCaseFindsBytesAsIndexOfDoes) {
    // Long enough for the vectorised scan, with many places where first and last byte fit.
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "abcab"[i * 7 % 5];
    for (const QByteArray& pattern : {QByteArray("ab"), QByteArray("abca"), QByteArray("cabab"),
                                      QByteArray("b"), text.right(40), QByteArray("abx")}) {
        const TTextMatcher m(QString::fromLatin1(pattern), true, false);
        for (qint64 from : {0, 1, 17, 2990}) {
            const TTextMatcher::TMatch hit =
                m.FindFirst({text.constData() + from, text.size() - from, -1, -1});
            EXPECT_EQ(hit.Found() ? from + hit.Start : -1, text.indexOf(pattern, from))
                << pattern.constData() << " from " << from;
        }
    }
}
