/*
 * Tests number-to-text and text-to-number routines with German settings: a decimal comma, '.'
 * between thousands and " €" for currency. It covers FloatToStr, FloatToStrF, FormatFloat
 * pictures, and StrToFloat, StrToInt and StrToInt64 with their Def variants. On bad input the
 * plain variants raise EConvertError with a German message and the Def variants return the
 * default.
 */
#include "ConvertErrorOf.h"
#include "common/std/NumberText.h"
#include "common/std/TextConv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vx;

TEST(NumberText, FloatToStrWritesFifteenDigitsWithDecimalComma) {
    struct Row {
        double value;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fifteen significant digits hide binary noise, so 0.1+0.2 gives 0,3 and 9.999999999999998
    // gives 10. Plain notation holds from 0.0001 to 1e14, and outside that an exponent without '+'
    // or padding is used. Negative zero shows as 0.
    const Row rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {1234.5, "1234,5"},
        {-2.5, "-2,5"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {0.0001, "0,0001"},
        {1e-5, "1E-5"},
        {-1.5e-7, "-1,5E-7"},
        {9.999999999999998, "10"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {5e-324, "4,94065645841247E-324"},
        {inf, "INF"},
        {-inf, "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(U16ToUtf8(FloatToStr(r.value)), r.expected);
    }
}

TEST(NumberText, FloatToStrFFormats) {
    // Four significant digits, and an exponent with its sign and at least two digits.
    EXPECT_EQ(U16ToUtf8(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2)), "1,235E+03");
    EXPECT_EQ(U16ToUtf8(FloatToStrF(1234.5, TFloatFormat::ffGeneral, 3, 0)), "1,23E3");
    EXPECT_EQ(U16ToUtf8(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 3)), "1234,500");
    EXPECT_EQ(U16ToUtf8(FloatToStrF(1234.5, TFloatFormat::ffFixed, 3, 3)),
              "1,23E3"); // too many integer digits
    EXPECT_EQ(U16ToUtf8(FloatToStrF(-1234567.5, TFloatFormat::ffNumber, 15, 1)), "-1.234.567,5");
    EXPECT_EQ(U16ToUtf8(FloatToStrF(0.125, TFloatFormat::ffCurrency, 15, 2)), "0,13 €");
}

TEST(NumberText, FormatFloatPictures) {
    struct Row {
        const char16_t* picture;
        double value;
        const char* expected;
    };
    // '0' forces a digit and '#' shows one only when needed, so 0 under "#" is empty, and a ','
    // before the point turns on grouping. E+ always writes the sign, E- only a minus, and the
    // exponent's zeros give its least width. Sections split by ';' serve positive, negative and
    // zero values, and a value that rounds to zero takes the zero section.
    const Row rows[] = {
        {u"0.00", 1234.567, "1234,57"},
        {u"0.00", 2.675, "2,68"},
        {u"0.00", -0.125, "-0,13"},
        {u"#,##0.00", 1234567.891, "1.234.567,89"},
        {u"#,##0", 999.5, "1.000"},
        {u"#,##0", 12, "12"},
        {u"0000", 12, "0012"},
        {u"#", 0, ""},
        {u"#.##", 0.5, ",5"},
        {u"0.##", 1, "1"},
        {u"0.0#", 1.25, "1,25"},
        {u"0.0#", 1.2, "1,2"},
        {u".00", 12.5, "12,50"},
        {u"0-00", 123, "1-23"},
        {u"0", -0.4, "0"}, // rounds to zero: no minus sign
        {u"0.00E+00", 1234.5, "1,23E+03"},
        {u"0.00E+00", -0.00012345, "-1,23E-04"},
        {u"00.0e-0", 0.00012345, "12,3e-5"},
        {u"0.0E-000", 1234.5, "1,2E003"},
        {u"0.0E+0", 0, "0,0E+0"},
        {u"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)"},
        {u"#,##0.00;(#,##0.00);'null'", 0, "null"},
        {u"#,##0.00;;\"null\"", -0.001, "null"},
        {u"0.0;;", -2.25, "-2,3"}, // empty negative section: the first one with a minus sign
        {u"'Preis:' 0.00 €", 5, "Preis: 5,00 €"},
        {u"0 \"Stück;\"", 3, "3 Stück;"},
        {u"", 2.5, "2,5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.picture));
        EXPECT_EQ(U16ToUtf8(FormatFloat(r.picture, r.value)), r.expected);
    }
}

TEST(NumberText, TextToNumbers) {
    struct FloatRow {
        const char16_t* text;
        double value;
    };
    // A comma is the decimal point and blanks around the number are allowed. 1E-400 underflows to
    // 0, while 1e400, a '.' point, a leading tab and trailing text fail.
    const FloatRow floats[] = {{u"1,5", 1.5}, {u" -1,5e3 ", -1500}, {u"+,5", 0.5},    {u"7", 7},
                               {u"1,", 1},    {u"1E-400", 0},       {u"2,5E+2", 250}, {u"0,1", 0.1}};
    for (const FloatRow& r : floats) {
        SCOPED_TRACE(U16ToUtf8(r.text));
        EXPECT_EQ(StrToFloat(r.text), r.value);
    }
    for (const char16_t* bad :
         {u"1.5", u"", u" ", u"abc", u"1,5x", u"1e", u"1e400", u",", u"1,2,3", u"\t1"}) {
        SCOPED_TRACE(U16ToUtf8(bad));
        EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(bad); }),
                  "'" + U16ToUtf8(bad) + "' ist kein gültiger Gleitkommawert");
        EXPECT_EQ(StrToFloatDef(bad, -1), -1);
    }

    struct IntRow {
        const char16_t* text;
        int32_t value;
    };
    // '$', '0x' and 'x' mark hex, and up to eight hex digits wrap into the 32-bit signed range, so
    // $FFFFFFFF is -1. Decimal beyond INT32, nine hex digits and a trailing blank fail.
    const IntRow ints[] = {{u"42", 42},
                           {u"  -42", -42},
                           {u"+7", 7},
                           {u"$FF", 255},
                           {u"0x1a", 26},
                           {u"x10", 16},
                           {u"$FFFFFFFF", -1},
                           {u"-$10", -16},
                           {u"2147483647", INT32_MAX},
                           {u"-2147483648", INT32_MIN}};
    for (const IntRow& r : ints) {
        SCOPED_TRACE(U16ToUtf8(r.text));
        EXPECT_EQ(StrToInt(r.text), r.value);
    }
    for (const char16_t* bad : {u"", u"x", u"12 ", u"1,5", u"2147483648", u"$100000000", u"-", u"$"}) {
        SCOPED_TRACE(U16ToUtf8(bad));
        EXPECT_EQ(ConvertErrorOf([&] { StrToInt(bad); }),
                  "'" + U16ToUtf8(bad) + "' ist kein gültiger Integerwert");
        EXPECT_EQ(StrToIntDef(bad, -7), -7);
    }
    EXPECT_EQ(StrToInt64(u"9000000000"), 9000000000);
    // Sixteen hex digits wrap the same way in 64 bits, while 2^63 in decimal overflows to the
    // default.
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64Def(u"9223372036854775808", 3), 3);
}

TEST(NumberText, IntegersToText) {
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    // The digit count is a least width; an int is written as 32 bits and an int64 as 64 bits, so
    // -1 gives eight or sixteen Fs.
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0xABC, 0), u"ABC");
}
