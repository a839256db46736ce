/*
 * Tests Format, which fills directives in a template from a list of TVarRec values. It covers each
 * type letter with width, precision, argument index and '*', and the German decimal and thousands
 * separators. It also covers the German EConvertError messages for directives that do not match
 * their arguments. A local helper turns results into UTF-8 for comparison with plain strings.
 */
#include "ConvertErrorOf.h"
#include "common/std/Format.h"
#include "common/std/TextConv.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vx;

namespace {

std::string formatted(std::u16string_view fmt, std::initializer_list<TVarRec> args) {
    return U16ToUtf8(Format(fmt, args));
}

} // namespace

TEST(Format, EveryTypeLetterWithWidthPrecisionAndIndex) {
    // In "%1:s %s %0:s %s" with a, b, c, the index 1 gives b and the next plain %s reads c; %0:s
    // goes back to a and the last %s reads b.
    struct Row {
        const char16_t* fmt;
        std::vector<TVarRec> args;
        const char* expected;
    };
    // With '-' the value goes to the left of its width. %u and %x read an int as 32-bit unsigned,
    // so -1 gives 4294967295 or FFFFFFFF, while an int64 -1 gives the 64-bit form. %f rounds
    // halves away from zero, so 2.5 gives 3 and -1.0005 gives -1,001. %n groups thousands with
    // '.', and %m appends " €".
    const Row rows[] = {
        // integers: precision is the least number of digits, the sign comes in front of them
        {u"%d|%5d|%-5d|%.3d|%.3d|%5.3d", {42, 42, 42, 7, -7, 7}, "42|   42|42   |007|-007|  007"},
        {u"%d|%d", {int64_t(-9000000000), INT32_MIN}, "-9000000000|-2147483648"},
        {u"%u|%u|%u", {42, -1, int64_t(-1)}, "42|4294967295|18446744073709551615"},
        {u"%x|%X|%.4x|%x|%x", {255, 255, 255, -1, int64_t(-2)}, "FF|FF|00FF|FFFFFFFF|FFFFFFFFFFFFFFFE"},
        {u"%D %U %X", {1, 2, 26}, "1 2 1A"},
        // floating point with the German settings and the default precisions
        {u"%e|%.3e|%E",
         {1234.5, 1234.5, -0.000125},
         "1,23450000000000E+003|1,23E+003|-1,25000000000000E-004"},
        {u"%f|%.0f|%.1f|%.3f|%f", {1234.5, 2.5, 0.05, -1.0005, -0.001}, "1234,50|3|0,1|-1,001|0,00"},
        {u"%.2f|%f", {2.675, 1e15}, "2,68|1000000000000000,00"},
        {u"%g|%g|%g|%g|%.3g",
         {1234.5, 1.0 / 3, 0.0001, 1e20, 2.675},
         "1234,5|0,333333333333333|0,0001|1E020|2,68"},
        {u"%n|%.0n|%n", {1234567.891, 999.5, -1234.0}, "1.234.567,89|1.000|-1.234,00"},
        {u"%m|%m|%.0m|%m", {1234.5, -1234.5, 0.4, 0.0}, "1.234,50 €|-1.234,50 €|0 €|0,00 €"},
        {u"%10.2f|%-10.1n|", {3.14159, 1234.5}, "      3,14|1.234,5   |"},
        // text: precision cuts, width pads
        {u"%s|%5s|%-5s|%.2s|%s|%s",
         {u"abc", u"ab", u"ab", u"abcdef", char16_t(u'ü'), u""},
         "abc|   ab|ab   |ab|ü|"},
        {u"%p|%p", {TVarRec::Pointer(0xABCD), TVarRec::Pointer(0x123456789A)}, "0000ABCD|123456789A"},
        // an index sets the position for the directives after it too
        {u"%1:s %s %0:s %s", {u"a", u"b", u"c"}, "b c a b"},
        {u"%1:-4s|%0:4s|%2:.1s", {u"a", u"b", u"cd"}, "b   |   a|c"},
        {u"%0:.3d %1:s %0:d", {1, u"a.png"}, "001 a.png 1"},
        // "*" takes width, precision or index from the next argument
        {u"%*d|%-*d|%.*f|%*.*f|%*:s",
         {5, 1, 5, 1, 3, 3.14159, 8, 2, 3.14159, 10, u"x"},
         "    1|1    |3,142|    3,14|x"},
        {u"%*d|%.*d", {-4, 7, -1, 7}, "7|7"},
        {u"100%% %d%%", {5}, "100% 5%"},
        {u"kein Platzhalter", {}, "kein Platzhalter"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.fmt));
        EXPECT_EQ(U16ToUtf8(Format(r.fmt, r.args)), r.expected);
    }
    int x = 0;
    // A real pointer under %p matches upper-case hex of its address padded to eight digits, and
    // longer addresses are written in full.
    EXPECT_EQ(formatted(u"%p", {&x}), formatted(u"%.8x", {int64_t(reinterpret_cast<uintptr_t>(&x))}));
}

TEST(Format, DirectivesThatDoNotFitRaiseTheGermanMessagesWithTheWholeFormat) {
    struct Row {
        const char16_t* fmt;
        std::vector<TVarRec> args;
        const char* expected;
    };
    // A wrong argument type, an unknown letter, a lone or unfinished '%', a non-integer for '*'
    // and an oversized width give the "ungültig" message. A missing argument, including one needed
    // by '*' or an index past the list, gives "Kein Argument".
    const Row rows[] = {
        {u"Wert: %d", {1.5}, "Format 'Wert: %d' ungültig oder nicht kompatibel mit Argument"},
        {u"%f", {1}, "Format '%f' ungültig oder nicht kompatibel mit Argument"},
        {u"%s", {42}, "Format '%s' ungültig oder nicht kompatibel mit Argument"},
        {u"%s", {true}, "Format '%s' ungültig oder nicht kompatibel mit Argument"},
        {u"%d", {u"12"}, "Format '%d' ungültig oder nicht kompatibel mit Argument"},
        {u"%p", {7}, "Format '%p' ungültig oder nicht kompatibel mit Argument"},
        {u"%y", {1}, "Format '%y' ungültig oder nicht kompatibel mit Argument"},
        {u"50%", {}, "Format '50%' ungültig oder nicht kompatibel mit Argument"},
        {u"%-", {1}, "Format '%-' ungültig oder nicht kompatibel mit Argument"},
        {u"%*d", {1.5, 2}, "Format '%*d' ungültig oder nicht kompatibel mit Argument"},
        {u"%999999999d", {1}, "Format '%999999999d' ungültig oder nicht kompatibel mit Argument"},
        {u"%d und %d", {1}, "Kein Argument für Format '%d und %d'"},
        {u"%6:d", {0, 1, 2, 3, 4, 5}, "Kein Argument für Format '%6:d'"},
        {u"%d", {}, "Kein Argument für Format '%d'"},
        {u"%*d", {5}, "Kein Argument für Format '%*d'"},
        {u"%.*f", {}, "Kein Argument für Format '%.*f'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.fmt));
        EXPECT_EQ(ConvertErrorOf([&] { Format(r.fmt, r.args); }), r.expected);
    }
    try {
        Format(u"%d", {});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Kein Argument für Format '%d'"); // the same text for C++ handlers
    }
    // A template over several lines is quoted whole.
    EXPECT_EQ(ConvertErrorOf([] { Format(u"%0:d\r\n%9:s", {1}); }),
              "Kein Argument für Format '%0:d\r\n%9:s'");
}

TEST(Format, IntegerOrTextServesBothDAndS) {
    // The directory listing passes picture sizes so that both "%4:d" and "%4:s" work.
    const TVarRec w = TVarRec::IntegerOrText(640);
    // The marked value 640 serves %d, %s, width, precision and %x, which writes hex 280; the plain
    // integer below still fails under %s.
    EXPECT_EQ(formatted(u"%0:d %0:s %0:5s %0:.4d %0:x", {w}), "640 640   640 0640 280");
    EXPECT_EQ(ConvertErrorOf([] { Format(u"%s", {640}); }),
              "Format '%s' ungültig oder nicht kompatibel mit Argument");
}
