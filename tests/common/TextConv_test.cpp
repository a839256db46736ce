/*
 * Checks the vx conversions between UTF-8 and UTF-16 both ways, with a character beyond the basic
 * plane, and how broken input in either encoding is replaced.
 */
#include "common/std/TextConv.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(TextConv, Utf8AndUtf16) {
    const std::u16string text = u"Grüße € \U0001F600 x";
    EXPECT_EQ(U16ToUtf8(text), "Grüße € \xF0\x9F\x98\x80 x");
    EXPECT_EQ(Utf8ToU16(U16ToUtf8(text)), text);
    // Broken input gives replacement characters, one per broken sequence, and loses nothing else.
    EXPECT_EQ(Utf8ToU16("a\xFF"
                        "b\xC3"
                        "c\xE2\x82"
                        "d\xC0\xAF"
                        "e\xED\xA0\x80"
                        "f"),
              u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFDf");
    // A lone high and a lone low surrogate cannot be encoded, so each becomes one replacement
    // character.
    EXPECT_EQ(U16ToUtf8(u"a\xD800"
                        "b\xDC00"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}
