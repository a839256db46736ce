// The benchmarks' German figures: printf's conversions with a decimal comma for floating point only,
// and the goal lines with their verdicts.

#include "../../bench/support/BenchReport.h"

#include <gtest/gtest.h>

namespace {

using namespace vxbench;

// Each case pairs what Format or Number returned with what printf would write, with the decimal
// point turned into a comma; %s, %d, %x, %c and %% stay as they are, so "bench.pas 1.0" keeps its
// point.
TEST(BenchReport, FloatingPointGetsTheDecimalCommaEverythingElseStaysAsPrintfWritesIt) {
    // Ties round as printf rounds them: -0.25 and 2.25L to one place give -0,2 and 2,2, and width
    // and padding count the comma like the point it replaces.
    const struct {
        std::string Got, Expected;
    } cases[] = {
        {Format("%.2f ms", 1234.5678), "1234,57 ms"},
        {Format("%7.3f s", 1.5), "  1,500 s"},
        {Format("%-8.1f|", -0.25), "-0,2    |"},
        {Format("%.*f", 2, 3.14159), "3,14"},
        {Format("%*d|%-*s|", 5, 42, 4, "ab"), "   42|ab  |"},
        {Format("%e", 12345.678), "1,234568e+04"},
        {Format("%g und %G", 0.5, 1e-10), "0,5 und 1E-10"},
        {Format("%.0f Bytes, %5.1f %%", 99.6, 12.34), "100 Bytes,  12,3 %"},
        {Format("%s: %d Läufe", "bench.pas 1.0", 3), "bench.pas 1.0: 3 Läufe"},
        {Format("%lld %ld %zu %u %x %c", 1LL << 40, -7L, std::size_t(9), 10u, 255, 'A'),
         "1099511627776 -7 9 10 ff A"},
        {Format("%.1Lf", 2.25L), "2,2"},
        {Number(2.5, 1), "2,5"},
        {Number(-1234.0, 0), "-1234"},
    };
    // EXPECT_EQ does not stop the loop, so every failing case is reported.
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected);
}

// Decimals formats both limit and measured value, so the limit 2 with one place reads "2,0x". Unit
// is appended unchanged, which is why " ms" carries its own space and "x" has none.
TEST(BenchReport, GoalLineNamesLimitAndMeasuredValueWithItsVerdict) {
    const struct {
        bool AtMost;
        double Value, Limit;
        int Decimals;
        const char* Unit;
        bool Met;
        const char* Line;
    } cases[] = {
        {true, 25.34, 2, 1, "x", false, "  Ziel: Lauf höchstens 2,0x, gemessen 25,3x: verfehlt\n"},
        {true, 1.5, 2, 1, "x", true, "  Ziel: Lauf höchstens 2,0x, gemessen 1,5x: erreicht\n"},
        {true, 30, 30, 0, " ms", true, "  Ziel: Lauf höchstens 30 ms, gemessen 30 ms: erreicht\n"},
        {false, 120, 100, 0, " MB/s", true,
         "  Ziel: Lauf mindestens 100 MB/s, gemessen 120 MB/s: erreicht\n"},
        {false, 99.5, 100, 1, " MB/s", false,
         "  Ziel: Lauf mindestens 100,0 MB/s, gemessen 99,5 MB/s: verfehlt\n"},
    };
    // Stdout is captured afresh for each case, so each comparison sees exactly the one line that
    // goal printed.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // GoalAtMost is met up to and including the limit (30 against 30 is erreicht); GoalAtLeast
        // is met above it (120 against 100) and missed below it (99.5).
        const bool met = c.AtMost ? GoalAtMost("Lauf", c.Value, c.Limit, c.Decimals, c.Unit)
                                  : GoalAtLeast("Lauf", c.Value, c.Limit, c.Decimals, c.Unit);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.Line);
        EXPECT_EQ(met, c.Met) << c.Line;
    }
    ::testing::internal::CaptureStdout();
    // Goal takes a verdict already decided, prints the goal with it and no figures, and returns
    // that verdict.
    EXPECT_FALSE(Goal("Ausgabe gleich der von vim", false));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "  Ziel: Ausgabe gleich der von vim: verfehlt\n");
}

} // namespace
