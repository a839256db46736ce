/*
 * Encodes, decodes and formats TDateTime values, which are doubles: the whole part counts days
 * from 30 December 1899 and the fraction is the time of day. Calendar dates go to and from day
 * numbers through daysFromCivil and civilFromDays. stampOf checks a value and splits it into day
 * and milliseconds, and partsOf decodes every field a pattern can need. FormatDateTime hands those
 * parts to TDateFormatter, which walks the pattern and reads names, separators and nested patterns
 * from FormatSettings. Invalid input raises EConvertError.
 */
#include "common/std/DateTimeText.h"

#include "common/std/ConvertError.h"
#include "common/std/FormatSettings.h"
#include "common/std/NumberText.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace vx {

namespace FS = FormatSettings;

namespace {

constexpr long long kMSecsPerDay = 86'400'000;
// Day numbers (days since 30 December 1899) of 1 January 0001 and 31 December 9999.
constexpr long kMinDay = -693593;
// stampOf rejects day numbers outside kMinDay to kMaxDay, which keeps every decoded year between 1
// and 9999.
constexpr long kMaxDay = 2958465;

// Days since 30 December 1899 of a date of the proleptic Gregorian calendar (the civil-from-days
// algorithm run backwards; March-based years put the leap day last).
long daysFromCivil(int y, int m, int d) {
    // January and February count as the last months of the previous year. Worked example for 1
    // January 1970: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so the result is
    // 584388 + 135080 - 719468 + 25569 = 25569.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569; // 25569: 1 January 1970 as a day number
}

void civilFromDays(long days, int& y, int& m, int& d) {
    // Shifts the day number so that it counts from 1 March of year 0; the 400-year era of 146097
    // days then starts on a leap-day-free boundary.
    const long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

[[noreturn]] void invalidDate() {
    throw EConvertError(u"Ungültiger Datumswert");
}

// A TDateTime split into its day number and the milliseconds of its time of day.
struct TStamp {
    long Day;
    long MSec;
};

TStamp stampOf(TDateTime dt) {
    // The coarse bound is one day wider on each side. It rejects NaN, infinities and huge values
    // before the conversion to long; the exact day test follows after rounding.
    if (!std::isfinite(dt) || dt < kMinDay - 1 || dt > kMaxDay + 1) invalidDate();
    double whole = 0;
    const double frac = std::modf(dt, &whole);
    // The time is the magnitude of the fraction, so -1.25 gives day -1 at 06:00 rather than a time
    // counted backwards.
    TStamp s{long(whole), long(std::llround(std::fabs(frac) * double(kMSecsPerDay)))};
    // Rounding to the millisecond can reach a full day, as with 0.9999999999 (86399999.99 ms
    // rounds to 86400000); the extra day carries into the day number.
    if (s.MSec >= kMSecsPerDay) {
        s.MSec -= kMSecsPerDay;
        ++s.Day;
    }
    if (s.Day < kMinDay || s.Day > kMaxDay) invalidDate();
    return s;
}

// Everything a pattern may ask for, decoded once.
struct TParts {
    int Year, Month, Day, DayOfWeek, Hour, Min, Sec, MSec;
};

TParts partsOf(TDateTime dt) {
    const TStamp s = stampOf(dt);
    TParts p{};
    civilFromDays(s.Day, p.Year, p.Month, p.Day);
    // Day 0 gives (0 + 13) % 7 + 1 = 7 and day 1 gives 1, so Sunday is 1 and Saturday is 7. Adding
    // 7 keeps the remainder non-negative for days before 1899.
    p.DayOfWeek = int(((s.Day % 7) + 7 + 6) % 7) + 1; // day 0 was a Saturday
    p.Hour = int(s.MSec / 3'600'000);
    p.Min = int(s.MSec / 60'000 % 60);
    p.Sec = int(s.MSec / 1000 % 60);
    p.MSec = int(s.MSec % 1000);
    return p;
}

// Only the letters of s are upper-cased, so word must be given in upper case. The callers never
// pass an at beyond s.size(), so the unsigned subtraction cannot wrap.
bool startsWithNoCase(std::u16string_view s, size_t at, std::u16string_view word) {
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char16_t c = s[at + i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != word[i]) return false;
    }
    return true;
}

class TDateFormatter {
public:
    explicit TDateFormatter(const TParts& parts) : P(parts) {}
    std::u16string Out;

    // Each nested pattern is written with level + 1, and anything past level 2 is dropped. This
    // stops FormatSettings patterns that name each other from recursing without end.
    void Append(std::u16string_view f, int level = 0) {
        // Patterns reached through c, ddddd, dddddd, t and tt are read one level deep at most.
        if (level > 2) return;
        char16_t lastToken = u' ';
        size_t i = 0;
        while (i < f.size()) {
            const char16_t starter = f[i++];
            // Letters match in either case. An M that follows an H, with only non-letters between
            // them, is read as minutes: "hh:mm" gives hour, separator, minutes, while "dd/mm"
            // gives the month.
            char16_t token = starter >= u'a' && starter <= u'z' ? char16_t(starter - 32) : starter;
            if (token >= u'A' && token <= u'Z') {
                if (token == u'M' && lastToken == u'H') token = u'N';
                lastToken = token;
            }
            // How often the starter repeats (same letter, same case).
            auto count = [&] {
                int n = 1;
                while (i < f.size() && f[i] == starter)
                    ++i, ++n;
                return n;
            };
            switch (token) {
            case u'Y': {
                const int n = count();
                // One or two Ys give the year modulo 100, so 2024 is written "24"; three or more
                // give the full year with four digits.
                Number(n <= 2 ? P.Year % 100 : P.Year, n <= 2 ? 2 : 4);
                break;
            }
            case u'E': // years of an era: without eras, the year itself
                Number(P.Year, count() <= 1 ? 1 : 2);
                break;
            case u'G': // era name: none in the Gregorian calendar as the program writes it
                count();
                break;
            case u'M': {
                const int n = count();
                // One or two Ms give the month number; three give the short month name and four or
                // more the long one. The name arrays start at 0, hence Month - 1.
                if (n <= 2)
                    Number(P.Month, n);
                else
                    Out += (n == 3 ? FS::ShortMonthNames : FS::LongMonthNames)[size_t(P.Month - 1)];
                break;
            }
            case u'D': {
                const int n = count();
                // Five or more Ds switch to a whole nested pattern: five give the short date
                // format and six or more the long one.
                if (n <= 2)
                    Number(P.Day, n);
                else if (n == 3)
                    Out += FS::ShortDayNames[size_t(P.DayOfWeek - 1)];
                else if (n == 4)
                    Out += FS::LongDayNames[size_t(P.DayOfWeek - 1)];
                else
                    Append(n == 5 ? FS::ShortDateFormat : FS::LongDateFormat, level + 1);
                break;
            }
            case u'H': {
                const int n = count();
                // A later am/pm, a/p or ampm before the next hour asks for the 12-hour clock.
                char16_t quote = 0;
                // The scan skips quoted text and stops at the first a/A or h/H. Once FUse12Hour is
                // set, it stays set for the rest of this formatter, nested patterns included.
                for (size_t k = i; k < f.size(); ++k) {
                    const char16_t c = f[k];
                    if (quote) {
                        quote = c == quote ? 0 : quote;
                    } else if (c == u'\'' || c == u'"') {
                        quote = c;
                    } else if (c == u'a' || c == u'A') {
                        FUse12Hour = FUse12Hour || startsWithNoCase(f, k, u"AM/PM") ||
                                     startsWithNoCase(f, k, u"A/P") || startsWithNoCase(f, k, u"AMPM");
                        break;
                    } else if (c == u'h' || c == u'H') {
                        break;
                    }
                }
                int h = P.Hour;
                // On the 12-hour clock, hour 0 is written as 12 and hours 13 to 23 become 1 to 11;
                // hour 12 stays 12.
                if (FUse12Hour) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
                Number(h, n > 2 ? 2 : n);
                break;
            }
            case u'N': {
                const int n = count();
                Number(P.Min, n > 2 ? 2 : n);
                break;
            }
            case u'S': {
                const int n = count();
                Number(P.Sec, n > 2 ? 2 : n);
                break;
            }
            case u'Z':
                // One or two zs pass a digit count of 1 and three or more a count of 3.
                Number(P.MSec, count() <= 2 ? 1 : 3);
                break;
            case u'T':
                Append(count() == 1 ? FS::ShortTimeFormat : FS::LongTimeFormat, level + 1);
                break;
            case u'C':
                count();
                Append(FS::ShortDateFormat, level + 1);
                // The time part of c is added only when the value is not exactly midnight.
                if (P.Hour || P.Min || P.Sec || P.MSec) {
                    Out += u' ';
                    Append(FS::LongTimeFormat, level + 1);
                }
                break;
            case u'A': {
                const size_t at = i - 1;
                const bool pm = P.Hour >= 12;
                if (startsWithNoCase(f, at, u"AM/PM")) {
                    // The pattern's own letters are copied, so "am/pm" writes "am" or "pm" in the
                    // case the pattern uses.
                    Out += f.substr(pm ? at + 3 : at, 2);
                    i = at + 5;
                    FUse12Hour = true;
                } else if (startsWithNoCase(f, at, u"A/P")) {
                    Out += f[pm ? at + 2 : at];
                    i = at + 3;
                    FUse12Hour = true;
                } else if (startsWithNoCase(f, at, u"AMPM")) {
                    Out += pm ? FS::TimePMString : FS::TimeAMString;
                    i = at + 4;
                    FUse12Hour = true;
                } else if (startsWithNoCase(f, at, u"AAAA")) {
                    Out += FS::LongDayNames[size_t(P.DayOfWeek - 1)];
                    i = at + 4;
                } else if (startsWithNoCase(f, at, u"AAA")) {
                    Out += FS::ShortDayNames[size_t(P.DayOfWeek - 1)];
                    i = at + 3;
                } else {
                    Out += starter;
                }
                break;
            }
            case u'/':
                Out += FS::DateSeparator;
                break;
            case u':':
                Out += FS::TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                // Text between matching quotes is copied unchanged; an unclosed quote copies the
                // rest of the pattern.
                const size_t close = f.find(starter, i);
                const size_t end = close == std::u16string_view::npos ? f.size() : close;
                Out += f.substr(i, end - i);
                i = end < f.size() ? end + 1 : end;
                break;
            }
            default:
                Out += starter;
            }
        }
    }

private:
    // P is a reference, so the formatter must not outlive the TParts it was given; FormatDateTime
    // keeps them as a local for the whole call.
    const TParts& P;
    bool FUse12Hour = false;

    void Number(int value, int digits) { Out += detail::PaddedDecimal(value, digits); }
};

} // namespace

bool IsLeapYear(int Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month) {
    // Month must lie in 1 to 12, because it indexes the table directly.
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
    // Because of the short-circuit, DaysInMonth runs only after the month test passes, so its
    // table index stays in range.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
        return false;
    Date = double(daysFromCivil(Year, Month, Day));
    return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    // For 12:30:00.000 this is 45000000 / 86400000 = 0.5208333.
    Time = double(((Hour * 60LL + Min) * 60 + Sec) * 1000 + MSec) / double(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime d = 0;
    if (!TryEncodeDate(Year, Month, Day, d))
        throw EConvertError(u"Ungültiges Argument zum Codieren des Datums");
    return d;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime t = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, t))
        throw EConvertError(u"Ungültiges Argument zum Codieren der Zeit");
    return t;
}

void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day) {
    civilFromDays(stampOf(DateTime).Day, Year, Month, Day);
}

void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec) {
    const TParts p = partsOf(DateTime);
    Hour = p.Hour, Min = p.Min, Sec = p.Sec, MSec = p.MSec;
}

int DayOfWeek(TDateTime DateTime) {
    return partsOf(DateTime).DayOfWeek;
}

TDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The milliseconds come from the clock itself, and a negative remainder before the epoch is
    // shifted into the range 0 to 999.
    const long ms = long(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // A leap second (tm_sec of 60) is clamped to 59, because EncodeTime accepts only 0 to 59.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ms < 0 ? ms + 1000 : ms));
}

TDateTime Date() {
    return std::floor(Now());
}

TDateTime Time() {
    const TDateTime now = Now();
    return now - std::floor(now);
}

std::u16string FormatDateTime(std::u16string_view Format, TDateTime DateTime) {
    const TParts parts = partsOf(DateTime);
    TDateFormatter f(parts);
    // An empty pattern is treated as c: the short date, plus the long time when the time is not
    // midnight.
    f.Append(Format.empty() ? std::u16string_view(u"c") : Format);
    return std::move(f.Out);
}

std::u16string DateToStr(TDateTime DateTime) {
    return FormatDateTime(FS::ShortDateFormat, DateTime);
}
std::u16string TimeToStr(TDateTime DateTime) {
    return FormatDateTime(FS::LongTimeFormat, DateTime);
}
std::u16string DateTimeToStr(TDateTime DateTime) {
    return FormatDateTime(u"c", DateTime);
}

} // namespace vx
