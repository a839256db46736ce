// Colour conversions and the two colour tables.

#include "html/uColor.h"
#include "support/VxTest.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cstring>
#include <gtest/gtest.h>

namespace {
struct RgbCase {
    quint8 R, G, B, H, S, V;
};
} // namespace

// The table must hold exactly 140 names. Each must be lower case and sort strictly after the one
// before it under strcmp, which also rules out repeated names. Each value must equal Qt's own
// value for the same keyword.
TEST(ColorTables, W3cNamesAreTheExtendedKeywordsWithoutTheGreySpellings) {
    ASSERT_EQ(W3cColorCount, 140);
    for (int i = 0; i < W3cColorCount; ++i) {
        const QString name = QString::fromUtf8(W3cColors[i].Name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(name, name.toLower());
        if (i > 0) {
            EXPECT_LT(std::strcmp(W3cColors[i - 1].Name, W3cColors[i].Name), 0) << "alphabetical, no doubles";
        }
        // Qt knows the same keywords with their standard values.
        const QColor reference = QColor::fromString(name);
        ASSERT_TRUE(reference.isValid());
        // QRgb is 0xAARRGGBB, so masking to 24 bits drops alpha and leaves red in the high byte.
        // The table's Value therefore uses the reverse byte order of MakeColor's packing, where
        // red is the low byte.
        EXPECT_EQ(W3cColors[i].Value, reference.rgb() & 0xFFFFFF);
    }
    // Qt accepts these grey/gray spellings, but NameToColor must report NoColorName for them. The
    // count of 140 excludes them.
    for (const char* dropped :
         {"darkgrey", "darkslategrey", "dimgrey", "grey", "lightgray", "lightslategrey", "slategrey"})
        EXPECT_EQ(NameToColor(QString::fromLatin1(dropped)), NoColorName) << dropped;
    // Only this one grey spelling stays: lightgrey is found while lightgray is dropped.
    EXPECT_NE(NameToColor(QStringLiteral("lightgrey")), NoColorName);
}

TEST(ColorTables, VgaColorsInDisplayOrder) {
    // The sixteen values in the order the table lists them, compared by index.
    const quint32 expected[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < VgaColorCount; ++i)
        EXPECT_EQ(VgaColors[i].Value, expected[i]) << VgaColors[i].Name;
    // EXPECT_STREQ compares bytes, so the table's German names must be stored as UTF-8 to match
    // these literals.
    EXPECT_STREQ(VgaColors[2].Name, "Dunkelgrün");
    EXPECT_STREQ(VgaColors[15].Name, "Weiß");
}

TEST(ColorConversion, PackingAndText) {
    // MakeColor puts red in the low byte and blue in the third byte: 0x12, 0xAB, 0x3C packs to
    // 0x3CAB12.
    const TColor c = MakeColor(0x12, 0xAB, 0x3C);
    EXPECT_EQ(c, 0x3CAB12u);
    quint8 r, g, b;
    SplitColor(c, r, g, b);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0xAB);
    EXPECT_EQ(b, 0x3C);
    // ColorToHtml writes the components in red, green, blue order as six upper-case hex digits,
    // the reverse of the packed byte order.
    EXPECT_EQ(ColorToHtml(c), QStringLiteral("12AB3C"));
    // SwapRB exchanges the low byte and the third byte and keeps the top byte: 0x11223344 becomes
    // 0x11443322.
    EXPECT_EQ(SwapRB(0x11223344u), 0x11443322u);
}

// clWindow is not a literal RGB value. SplitColor and ColorToHtml both resolve it to the active
// palette's Base colour, so the expected values follow whatever palette the test application has.
TEST(ColorConversion, SystemColoursAreResolvedThroughThePalette) {
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    quint8 r, g, b;
    SplitColor(clWindow, r, g, b);
    EXPECT_EQ(QColor(r, g, b), base);
    // QColor::name() gives "#rrggbb" in lower case, so the '#' is cut off and the rest upper-cased
    // to match ColorToHtml's form.
    EXPECT_EQ(ColorToHtml(clWindow), base.name().mid(1).toUpper());
}

// A leading '#' is optional, hex digits may be either case, and exactly six valid digits must lead
// the text. Too few digits, a bad digit, a space, or empty input all yield 0.
TEST(ColorConversion, HtmlToColorReadsSixDigitsAndGivesBlackOnErrors) {
    const struct {
        const char* Text;
        TColor Expected;
    } cases[] = {
        {"#1a2B3c", MakeColor(0x1A, 0x2B, 0x3C)},
        {"1A2B3C", MakeColor(0x1A, 0x2B, 0x3C)},
        {"#1A2B3C99", MakeColor(0x1A, 0x2B, 0x3C)}, // what follows the six digits is ignored
        {"#FFF", 0},                                // no short form
        {"#12345", 0},
        {"#12345g", 0},
        {"zz0000", 0},
        {"# 12345", 0},
        {"", 0},
        {"#", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToColor(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
}

// Lookup is case-sensitive and does not trim, so "Teal" and "teal " fail. Where two names share a
// value, the reverse lookup returns the alphabetically earlier row: aqua rather than cyan, fuchsia
// rather than magenta.
TEST(ColorConversion, NamesAreExactAndTheEarlierRowWins) {
    EXPECT_EQ(NameToColor(QStringLiteral("teal")), MakeColor(0, 0x80, 0x80));
    EXPECT_EQ(NameToColor(QStringLiteral("Teal")), NoColorName);
    EXPECT_EQ(NameToColor(QStringLiteral("teal ")), NoColorName);
    EXPECT_EQ(NameToColor(QStringLiteral("cyan")), NameToColor(QStringLiteral("aqua")));
    EXPECT_EQ(ColorToName(MakeColor(0, 255, 255)), QStringLiteral("aqua"));
    EXPECT_EQ(ColorToName(MakeColor(255, 0, 255)), QStringLiteral("fuchsia"));
    // A value with no name gives a null QString, not NoColorName.
    EXPECT_EQ(ColorToName(MakeColor(1, 2, 3)), QString());
}

// Pure red and pure blue count as dark and get white; pure green and yellow count as light and get
// black. The grey pair brackets the switch point, as the worked products beside them show.
TEST(ColorConversion, ContrastColorSwitchesAtHalfBrightness) {
    EXPECT_EQ(ContrastColor(MakeColor(0, 0, 0)), 0xFFFFFFu);
    EXPECT_EQ(ContrastColor(MakeColor(255, 0, 0)), 0xFFFFFFu);
    EXPECT_EQ(ContrastColor(MakeColor(0, 0, 255)), 0xFFFFFFu);
    EXPECT_EQ(ContrastColor(MakeColor(0, 255, 0)), 0u);
    EXPECT_EQ(ContrastColor(MakeColor(255, 255, 0)), 0u);
    EXPECT_EQ(ContrastColor(MakeColor(127, 127, 127)), 0xFFFFFFu); // 256 * 127 = 32512
    EXPECT_EQ(ContrastColor(MakeColor(128, 128, 128)), 0u);        // 256 * 128 = 32768
}

// Each row gives R, G, B in and the expected H, S, V, all on a 0 to 255 scale. Greys have hue and
// saturation 0, and V is the largest component, for example 204 for 51, 102, 204.
TEST(ColorConversion, RgbToHsvSampleColours) {
    const RgbCase cases[] = {
        {0, 0, 0, 0, 0, 0},           {255, 255, 255, 0, 0, 255},
        {128, 128, 128, 0, 0, 128},   {255, 0, 0, 0, 255, 255},
        {0, 255, 0, 85, 255, 255},    {0, 0, 255, 171, 255, 255},
        {255, 255, 0, 43, 255, 255},  {0, 255, 255, 128, 255, 255},
        {255, 0, 255, 212, 255, 255}, {51, 102, 204, 156, 191, 204},
    };
    for (const RgbCase& c : cases) {
        quint8 h, s, v;
        RGBToHSV(c.R, c.G, c.B, h, s, v);
        EXPECT_EQ(h, c.H) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_EQ(s, c.S) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_EQ(v, c.V) << int(c.R) << "," << int(c.G) << "," << int(c.B);
    }
}

// Each sample goes to HSV and back. One-byte HSV loses precision, so every component may drift by
// up to 4, but the returned value must still equal the largest component produced.
TEST(ColorConversion, HsvRoundTripsStayClose) {
    const quint8 samples[][3] = {{255, 0, 0},     {0, 128, 0},   {18, 52, 86},    {200, 100, 50},
                                 {240, 248, 255}, {139, 0, 139}, {250, 128, 114}, {46, 139, 87}};
    for (const auto& c : samples) {
        quint8 h, s, v, r, g, b;
        RGBToHSV(c[0], c[1], c[2], h, s, v);
        HSVToRGB(h, s, v, r, g, b);
        SCOPED_TRACE(testing::Message() << int(c[0]) << "," << int(c[1]) << "," << int(c[2]));
        EXPECT_NEAR(r, c[0], 4);
        EXPECT_NEAR(g, c[1], 4);
        EXPECT_NEAR(b, c[2], 4);
        EXPECT_EQ(std::max({r, g, b}), v) << "the value is the largest component";
    }
    // Grey: no saturation gives the value in all three components.
    quint8 r, g, b;
    // With saturation 0 the hue of 77 has no effect.
    HSVToRGB(77, 0, 99, r, g, b);
    EXPECT_EQ(MakeColor(r, g, b), MakeColor(99, 99, 99));
}
