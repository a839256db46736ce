#include "search/SearchEscape.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(SearchEscape, PlainTextShowsAsSequencesAndComesBack) {
    struct Row {
        const char* plain;
        const char* shown;
    };
    const Row rows[] = {
        {"C:\\daten\r\n\tende", "C:\\bdaten\\r\\n\\tende"},
        {"\\r is no line break", "\\br is no line break"},
        {"a\\\\b", "a\\b\\bb"},
        {"\r\r\n\n", "\\r\\r\\n\\n"},
        {"\\", "\\b"},
        {"", ""},
    };
    for (const Row& r : rows) {
        const QString plain = QString::fromUtf8(r.plain);
        EXPECT_EQ(EscapeText(plain), QString::fromUtf8(r.shown)) << r.plain;
        // Each shown form must read back to exactly the original text.
        EXPECT_EQ(UnescapeText(EscapeText(plain)), plain) << r.plain;
    }
}

TEST(SearchEscape, TypedSequencesReadBack) {
    struct Row {
        const char* typed;
        const char* plain;
    };
    const Row rows[] = {
        {"\\\\", "\\"}, // a typed double backslash is one backslash
        {"\\b", "\\"},
        {"\\q", "\\q"},   // unknown sequences stay as typed
        {"\\\\n", "\\n"}, // backslash, then the letter n
        {"a\\tb\\r\\n", "a\tb\r\n"},
        {"\\", "\\"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(UnescapeText(QString::fromUtf8(r.typed)), QString::fromUtf8(r.plain)) << r.typed;
}
