#include "common/std/StrUtils.h"
#include "common/std/TextConv.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(StrUtils, StringReplace) {
    struct Row {
        const char16_t* s;
        const char16_t* oldPattern;
        const char16_t* newPattern;
        unsigned flags;
        const char* expected;
    };
    const unsigned all = rfReplaceAll, allNoCase = rfReplaceAll | rfIgnoreCase;
    const Row rows[] = {
        {u"Hallo hallo HALLO", u"hallo", u"x", all, "Hallo x HALLO"}, // exact case only
        {u"Hallo hallo HALLO", u"hallo", u"x", allNoCase, "x x x"},
        {u"Hallo hallo", u"hallo", u"x", rfIgnoreCase, "x hallo"}, // without rfReplaceAll the first only
        {u"Äpfel und äpfel", u"ÄPFEL", u"Birnen", allNoCase, "Birnen und Birnen"},
        {u"ΑΒΓ αβγ", u"αβγ", u"-", allNoCase, "- -"},
        {u"aaa", u"aa", u"a", all, "aa"}, // replaced text is not read again
        {u"abc", u"b", u"bb", all, "abbc"},
        {u"abc", u"", u"x", all, "abc"}, // nothing to look for
        {u"abc", u"c", u"", all, "ab"},
        {u"straße STRASSE", u"strasse", u"x", allNoCase, "straße x"}, // ß has no one-letter upper case
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.s));
        EXPECT_EQ(U16ToUtf8(StringReplace(r.s, r.oldPattern, r.newPattern, r.flags)), r.expected);
    }
}

TEST(StrUtils, TrimRemovesControlCharactersAndBlanksOnly) {
    const std::u16string s = u"\t\r\n \x01x y\x1F \u00A0"; // no-break space is not a blank
    EXPECT_EQ(Trim(s), u"x y\x1F \u00A0");
    EXPECT_EQ(Trim(u" \t x y \r\n"), u"x y");
    EXPECT_EQ(TrimLeft(u" \t x y \r\n"), u"x y \r\n");
    EXPECT_EQ(TrimRight(u" \t x y \r\n"), u" \t x y");
    EXPECT_EQ(Trim(u" \t "), u"");
}

TEST(StrUtils, LetterCase) {
    EXPECT_EQ(UpperCase(u"abc äöü xyz"), u"ABC äöü XYZ");
    EXPECT_EQ(LowerCase(u"ABC ÄÖÜ XYZ"), u"abc ÄÖÜ xyz");
    // Pairs of lower and upper case alphabets: Latin-1, Latin Extended-A and -B, Greek, Cyrillic, Armenian,
    // Georgian, full-width Latin.
    const struct {
        const char16_t* lower;
        const char16_t* upper;
    } pairs[] = {
        {u"abcxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ", u"ABCXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸ"},
        {u"āăąćĉċčďđēĕėęěĝğġģĥħĩīĭįĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżž",
         u"ĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŹŻŽ"},
        {u"ƀƃƅƈƌƒƙơƣƥƨƭưƴƶƹƽǆǉǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǳǵȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȣȥȧȩȫȭȯȱȳ",
         u"ɃƂƄƇƋƑƘƠƢƤƧƬƯƳƵƸƼǄǇǊǍǏǑǓǕǗǙǛƎǞǠǢǤǦǨǪǬǮǱǴȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȢȤȦȨȪȬȮȰȲ"},
        {u"αβγδεζηθικλμνξοπρστυφχψωάέήίόύώϊϋ", u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΆΈΉΊΌΎΏΪΫ"},
        {u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓєѕіїјљњћќўџѣѳґ",
         u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЄЅІЇЈЉЊЋЌЎЏѢѲҐ"},
        {u"աբգդ", u"ԱԲԳԴ"},
        {u"ⴀⴁ", u"ႠႡ"},
        {u"ａｂｚ", u"ＡＢＺ"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(U16ToUtf8(p.lower));
        EXPECT_EQ(AnsiUpperCase(p.lower), p.upper);
        EXPECT_EQ(AnsiLowerCase(p.upper), p.lower);
    }
    // One-way mappings and characters without a one-letter partner keep the length.
    EXPECT_EQ(AnsiUpperCase(u"ßς ǅ µ ı ſ"), u"ßΣ Ǆ Μ I S");
    EXPECT_EQ(AnsiLowerCase(u"ǅ İ ẞ Ω K"), u"ǆ i ß ω k"); // Ohm and Kelvin signs
    EXPECT_EQ(AnsiUpperCase(u"1+2=3 €"), u"1+2=3 €");
    EXPECT_EQ(AnsiUpperCase(u"\U00010428"), u"\U00010428"); // outside the BMP: left alone
}

TEST(StrUtils, Compare) {
    EXPECT_LT(CompareStr(u"Abc", u"abc"), 0);
    EXPECT_GT(CompareStr(u"abcd", u"abc"), 0);
    EXPECT_EQ(CompareStr(u"abc", u"abc"), 0);
    EXPECT_LT(CompareStr(u"z", u"ä"), 0); // by character code
    EXPECT_EQ(CompareText(u"Hallo", u"hALLO"), 0);
    EXPECT_LT(CompareText(u"a", u"B"), 0);
    EXPECT_NE(CompareText(u"ä", u"Ä"), 0); // folds a to z only
    EXPECT_TRUE(SameText(u"Vellumix", u"VELLUMIX"));
    EXPECT_FALSE(SameText(u"Vellumix", u"Vellumi"));
}
