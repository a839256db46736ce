/*
 * Tests the date and time routines on day-count values, where 0 is midnight of 30.12.1899 and the
 * fraction is the time of day. It covers FormatDateTime patterns with German day and month names,
 * round trips through EncodeDate and DecodeDate, and the German EConvertError messages for values
 * out of range. It also checks Now, Date and Time against the C library's clock.
 */
#include "ConvertErrorOf.h"
#include "common/std/DateTimeText.h"
#include "common/std/TextConv.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <vector>

using namespace vx;

TEST(DateTimeText, FormatDateTimePatternsWithGermanNames) {
    // Tuesday, 5 March 2024, 14:07:09.045
    const TDateTime afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    // 0:05 on a Sunday covers the zero hour, the 12 of an am/pm clock and the December and Sunday
    // names.
    const TDateTime morning = EncodeDate(1999, 12, 26) + EncodeTime(0, 5, 0, 0); // a Sunday
    struct Row {
        const char16_t* pattern;
        TDateTime value;
        const char* expected;
    };
    // Five or six d give the short and long date, and e or ee give the year while g and gg give
    // empty text. Any am/pm marker turns 14 into 2 and keeps the case it is written in. Text in ''
    // or "" is copied, an unclosed quote runs to the end, and unknown letters such as xqw stand as
    // they are.
    const Row rows[] = {
        {u"c", afternoon, "05.03.2024 14:07:09"},
        {u"", afternoon, "05.03.2024 14:07:09"},
        {u"c", EncodeDate(2000, 1, 1), "01.01.2000"}, // midnight: no time
        {u"d dd ddd dddd", afternoon, "5 05 Di Dienstag"},
        {u"ddddd|dddddd", afternoon, "05.03.2024|Dienstag, 5. März 2024"},
        {u"m mm mmm mmmm", afternoon, "3 03 Mrz März"},
        {u"mmm mmmm", morning, "Dez Dezember"},
        {u"dddd aaa aaaa", morning, "Sonntag So Sonntag"},
        {u"yy yyyy y yyy", EncodeDate(2007, 1, 1), "07 2007 07 2007"},
        {u"e ee g gg|", afternoon, "2024 2024  |"},
        {u"h hh n nn s ss z zzz", morning, "0 00 5 05 0 00 0 000"},
        {u"hh:nn:ss.zzz", afternoon, "14:07:09.045"},
        {u"t|tt", afternoon, "14:07|14:07:09"},
        {u"hh:mm|h m|hh d mm|mm", afternoon, "14:07|14 7|14 5 03|03"}, // m right after h is minutes
        {u"h:nn am/pm|h:nn AM/PM|h:nn a/p|h:nn A/P", afternoon, "2:07 pm|2:07 PM|2:07 p|2:07 P"},
        {u"h:nn am/pm|hh:nn ampm", morning, "12:05 am|12:05 "},
        {u"hh 'Uhr' am/pm", afternoon, "02 Uhr pm"},
        {u"hh:nn", afternoon, "14:07"},
        {u"dd/mm/yyyy hh:nn", afternoon, "05.03.2024 14:07"},
        {u"'dd' \"mm\" dd 'offen", afternoon, "dd mm 05 offen"},
        {u"\"Heute ist\" dddd!", afternoon, "Heute ist Dienstag!"},
        {u"xqw", afternoon, "xqw"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.pattern));
        EXPECT_EQ(U16ToUtf8(FormatDateTime(r.pattern, r.value)), r.expected);
    }
    // These give the same texts as the ddddd, tt and c patterns.
    EXPECT_EQ(U16ToUtf8(DateToStr(afternoon)), "05.03.2024");
    EXPECT_EQ(U16ToUtf8(TimeToStr(afternoon)), "14:07:09");
    EXPECT_EQ(U16ToUtf8(DateTimeToStr(afternoon)), "05.03.2024 14:07:09");
}

TEST(DateTimeText, DayNumbersAndTheirDates) {
    struct Row {
        TDateTime value;
        const char* expected;
    };
    // -693593 and 2958465 are 01.01.0001 and 31.12.9999; the bad values below lie outside that
    // span.
    const Row rows[] = {
        {0, "Samstag 30.12.1899 00:00:00.000"},
        {1.5, "Sonntag 31.12.1899 12:00:00.000"},
        {-1.25, "Freitag 29.12.1899 06:00:00.000"}, // the fraction is the time also before day 0
        {36526, "Samstag 01.01.2000 00:00:00.000"},
        {0.99999999999, "Sonntag 31.12.1899 00:00:00.000"}, // rounds to the next day's midnight
        {-693593, "Montag 01.01.0001 00:00:00.000"},
        {2958465.5, "Freitag 31.12.9999 12:00:00.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(U16ToUtf8(FormatDateTime(u"dddd dd.mm.yyyy hh:nn:ss.zzz", r.value)), r.expected);
    }
    // Values before year 1 or after year 9999, NaN and infinity cannot be formatted and raise
    // EConvertError.
    for (const TDateTime bad : {-693595.0, 2958467.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(FormatDateTime(u"c", bad), EConvertError);
    }
}

TEST(DateTimeText, EncodeAndDecode) {
    // 1600 and 2000 are leap years while 1900 and 2100 are not, so the last day of each month from
    // DaysInMonth tests both rules.
    for (int year : {1, 1600, 1899, 1900, 2000, 2024, 2100, 9999})
        for (int month = 1; month <= 12; ++month)
            for (int day : {1, 28, DaysInMonth(year, month)}) {
                int y = 0, m = 0, d = 0;
                DecodeDate(EncodeDate(year, month, day), y, m, d);
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
            }
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    // Day values count whole days, so 29 February 2000 lies between these two and the difference
    // is 2.
    EXPECT_EQ(EncodeDate(2000, 3, 1) - EncodeDate(2000, 2, 28), 2);
    // Counting from Sunday as 1 makes Tuesday 3.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // Tuesday

    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({23, 59, 59, 999}));
    DecodeTime(EncodeTime(12, 0, 0, 0), h, n, s, ms);
    EXPECT_EQ(h, 12);

    const struct {
        int y, m, d;
    } badDates[] = {{0, 1, 1}, {10000, 1, 1}, {2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
    for (const auto& b : badDates)
        EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError) << b.y << "-" << b.m << "-" << b.d;
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Ungültiges Argument zum Codieren der Zeit");
    EXPECT_EQ(ConvertErrorOf([] { EncodeDate(2023, 2, 29); }), "Ungültiges Argument zum Codieren des Datums");
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
}

TEST(DateTimeText, NowIsTheLocalTimeAsADayCount) {
    // The C library's view of this moment: seconds since 1970 shifted by the local zone offset.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // 25569 is the day number of 1.1.1970: 36526 for 1.1.2000 less the 10957 days of the thirty
    // years between. tm_gmtoff adds the local offset, so the expectation is local wall-clock time.
    const double expected = 25569.0 + double(t + local.tm_gmtoff) / 86400.0;
    EXPECT_NEAR(Now(), expected, 5.0 / 86400);
    // Date is Now without its fraction and Time is the fraction alone, hence at least 0 and below
    // 1.
    EXPECT_EQ(Date(), std::floor(Now()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
}
