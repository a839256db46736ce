/*
 * Checks that CheckUtf8 decides exactly as TextCodec::IsValidUtf8 does. The inputs are handpicked
 * sequences at the edges of the valid ranges, such as overlong forms, surrogates, U+10FFFF and
 * cut-off sequences. Each is tried alone and padded with 20 'x' on both sides. The two checks are
 * then compared again on 2000 random concatenations of valid and invalid pieces.
 */
#include "io/TextCodec.h"
#include "io/Utf8Check.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// The fast check decides as the codec does, also around the vectorised stretches.
TEST(Utf8Check, AgreesWithTheCodec) {
    const QByteArray cases[] = {
        "",
        "abc",
        "\xC3\xA4",
        "\xC3",
        "\xC0\x80",
        "\xC2\x80",
        "\xE0\x9F\xBF",
        "\xE0\xA0\x80",
        "\xED\x9F\xBF",
        "\xED\xA0\x80",
        "\xEF\xBF\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\x80",
        "\xE4rger",
        "\xEF\xBB\xBF"
        "abc",
        "a\xF0\x9F\x98\x80",
        "\xF0\x9F\x98",
    };
    for (const QByteArray& c : cases) {
        for (const QByteArray& around : {QByteArray(), QByteArray(20, 'x')}) {
            const QByteArray text = around + c + around;
            EXPECT_EQ(CheckUtf8(text), TextCodec::IsValidUtf8(text)) << text.toHex().constData();
        }
    }
    // A fixed seed makes the random texts the same on every run, so a failure repeats.
    QRandomGenerator random(7);
    const char* pieces[] = {
        "a",    "bcdefghijklmnopq", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFC",
        "\x80", "\xED\xA0\x80"};
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        for (int i = random.bounded(40); i > 0; --i)
            text += pieces[random.bounded(round % 2 ? 8 : 5)];
        EXPECT_EQ(CheckUtf8(text), TextCodec::IsValidUtf8(text)) << text.toHex().constData();
    }
}
