// The character map's tables: HTML entities, Unicode blocks, character names and reference texts.

#include "html/uUnicodeTables.h"
#include "support/VxTest.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

// Exactly 252 rows, each with a distinct code point and a distinct entity text. Entities are
// wrapped in & and ;, and every description is longer than two bytes.
TEST(HtmlNames, TheEntitiesOfHtml401OncePerCodePoint) {
    ASSERT_EQ(HtmlNameCount, 252);
    QSet<int> codes;
    QSet<QString> entities;
    const QSet<QString> qtDiffers = {QStringLiteral("&and;"), QStringLiteral("&or;"),
                                     QStringLiteral("&ensp;"), QStringLiteral("&emsp;"),
                                     QStringLiteral("&thinsp;")};
    // Rows are visited in table order. The skip for qtDiffers comes after the sets are filled, so
    // skipped rows still count toward the uniqueness checks.
    for (const RHtmlName& row : HtmlNames) {
        const QString entity = QString::fromLatin1(row.Entity);
        SCOPED_TRACE(entity.toStdString());
        codes.insert(row.Code);
        entities.insert(entity);
        EXPECT_TRUE(entity.startsWith(QLatin1Char('&')) && entity.endsWith(QLatin1Char(';')));
        EXPECT_GT(std::strlen(row.Description), 2u);
        // Qt's HTML reader decodes the reference to the same character (except where its own table
        // differs from HTML 4.01 or it turns the typographic spaces into plain ones).
        if (qtDiffers.contains(entity)) continue;
        QTextDocument document;
        // The x on each side keeps the decoded character from standing at either end of the
        // document text.
        document.setHtml(QStringLiteral("x") + entity + QStringLiteral("x"));
        EXPECT_EQ(document.toRawText(), QStringLiteral("x") + QChar(row.Code) + QStringLiteral("x"));
    }
    EXPECT_EQ(codes.size(), 252);
    EXPECT_EQ(entities.size(), 252);
    // The standard's order: the markup characters, Latin-1, symbols and Greek, the special characters.
    const char* start[] = {"&quot;", "&amp;", "&lt;", "&gt;", "&nbsp;"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(HtmlNames[i].Entity, start[i]);
    // Rows 4 to 99 run through codes 160 to 255 with no gap, for example row 4 is &nbsp; at 160
    // and row 99 is 255. This overlaps the last of the five markup rows checked above.
    for (int i = 4; i < 100; ++i)
        EXPECT_EQ(HtmlNames[i].Code, 160 + (i - 4)) << "Latin-1 in code order";
    EXPECT_STREQ(HtmlNames[100].Entity, "&fnof;");
    EXPECT_STREQ(HtmlNames[223].Entity, "&diams;");
    EXPECT_STREQ(HtmlNames[224].Entity, "&OElig;");
    EXPECT_STREQ(HtmlNames[251].Entity, "&euro;");
}

// HtmlReference uses the named entity where one exists and falls back to the decimal form
// otherwise, as for 'A' and 10. Hex references use upper-case digits and at least two of them, so
// 10 becomes &#x0A;. Code points above U+FFFF are written whole, not as surrogates.
TEST(HtmlNames, ReferenceTexts) {
    const struct {
        char32_t Code;
        const char* Html;
        const char* Decimal;
        const char* Hex;
    } cases[] = {
        {0xE9, "&eacute;", "&#233;", "&#xE9;"}, {'A', "&#65;", "&#65;", "&#x41;"},
        {10, "&#10;", "&#10;", "&#x0A;"},       {0x20AC, "&euro;", "&#8364;", "&#x20AC;"},
        {'&', "&amp;", "&#38;", "&#x26;"},      {0x1D11E, "&#119070;", "&#119070;", "&#x1D11E;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlReference(c.Code), QString::fromLatin1(c.Html));
        EXPECT_EQ(DecimalReference(c.Code), QString::fromLatin1(c.Decimal));
        EXPECT_EQ(HexReference(c.Code), QString::fromLatin1(c.Hex));
    }
}

// Row 0 is the no-filter entry covering the whole BMP. Every other row must carry its own index in
// Filter and start on a multiple of 16. Its first and last code point must lie in the same ICU
// block, and its caption must name that block.
TEST(UnicodeBlocks, NinetySevenRowsMappedToTheirBlocks) {
    ASSERT_EQ(FilterCount, 97);
    EXPECT_STREQ(Filters[0].Caption, "(keine)");
    EXPECT_EQ(FilterRange(0).First, 0u);
    EXPECT_EQ(FilterRange(0).Last, 0xFFFFu);
    // Captions that are not ICU's block names, with the block they stand for.
    const QHash<QString, QString> renamed = {
        {QStringLiteral("Basic Latin (ASCII-Codetabelle)"), QStringLiteral("basiclatin")},
        {QStringLiteral("Latin-1 (Codetabelle von ISO 8859-1)"), QStringLiteral("latin1supplement")},
        {QStringLiteral("Greek"), QStringLiteral("greekandcoptic")},
        {QStringLiteral("Unfied Canadian Aboriginal Syllabics"),
         QStringLiteral("unifiedcanadianaboriginalsyllabics")},
        {QStringLiteral("Private Use High Surrogates"), QStringLiteral("highprivateusesurrogates")},
    };
    // Caption and ICU name are compared after lower-casing and removing spaces, underscores and
    // hyphens. For example, "Latin Extended-A" and ICU's "Latin_Extended_A" both become
    // "latinextendeda".
    auto squeeze = [](QString Name) {
        return Name.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('_')).remove(QLatin1Char('-'));
    };
    QList<RCodeRange> ranges;
    for (int i = 1; i < FilterCount; ++i) {
        const QString caption = QString::fromUtf8(Filters[i].Caption);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(Filters[i].Filter, i);
        const RCodeRange range = FilterRange(i);
        ASSERT_LE(range.First, range.Last);
        EXPECT_EQ(range.First % 16, 0u);
        ranges << range;
        const int block = ublock_getCode(UChar32(range.First));
        EXPECT_EQ(block, ublock_getCode(UChar32(range.Last)));
        const QString icuName =
            QString::fromLatin1(u_getPropertyValueName(UCHAR_BLOCK, block, U_LONG_PROPERTY_NAME));
        // Captions in the renamed table are checked against their listed block name; every other
        // caption is checked against its own squeezed form.
        EXPECT_EQ(renamed.value(caption, squeeze(caption)), squeeze(icuName));
    }
    // Sorted by start, each range must begin after the previous one ends, so no code point falls
    // under two filters, whatever their order in the table.
    std::sort(ranges.begin(), ranges.end(), [](RCodeRange A, RCodeRange B) { return A.First < B.First; });
    for (int i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges[i].First, ranges[i - 1].Last) << "no two rows share a code point";
    EXPECT_EQ(FilterRange(8).First, 0x370u);
    EXPECT_EQ(FilterRange(96).First, 0xE0000u);
    EXPECT_EQ(FilterRange(96).Last, 0xE007Fu);
}

// Names come from ICU. Algorithmic names such as Hangul syllables are included, and control
// characters, which have no name, get ICU's "<control-XXXX>" label.
TEST(UnicodeNames, NamesFromIcu) {
    EXPECT_EQ(UnicodeCharName(0xE9), QStringLiteral("LATIN SMALL LETTER E WITH ACUTE"));
    EXPECT_EQ(UnicodeCharName(0x1D11E), QStringLiteral("MUSICAL SYMBOL G CLEF"));
    EXPECT_EQ(UnicodeCharName(0xAC00), QStringLiteral("HANGUL SYLLABLE GA"));
    EXPECT_EQ(UnicodeCharName(0x0A), QStringLiteral("<control-000A>"));
}
