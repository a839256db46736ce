#pragma once
// Dates and times as Object Pascal keeps them: a TDateTime counts days since 30 December 1899, its
// fraction is the time of day (for dates before that day too: -1.25 is 29 December 1899, 6:00).

#include <string>
#include <string_view>

namespace vx {

using TDateTime = double;

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);

// Years 1 to 9999. The Encode routines raise EConvertError on a date or time that does not exist.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);

// The time is rounded to the millisecond (23:59:59.9996 is the next day's 0:00). A value outside the
// years 1 to 9999 (or not a number) raises EConvertError.
void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec);
// 1 is Sunday, 7 Saturday.
int DayOfWeek(TDateTime DateTime);

// The local date and time of this moment, to the millisecond; Date has no time, Time no date.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The whole pattern language, with German names and separators:
//   c  short date, and the long time unless it is exactly midnight     d dd  day      ddd dddd  day name
//   ddddd  short date "dd.mm.yyyy"   dddddd  long date "dddd, d. mmmm yyyy"   aaa aaaa  day name
//   e ee  year (no eras here)   g gg  era name (empty here)   m mm  month   mmm mmmm  month name
//   yy yyyy  year   h hh  hour   n nn  minute (m mm right after h or hh too)   s ss  second
//   z zzz  millisecond   t tt  short "hh:nn" and long "hh:nn:ss" time   am/pm a/p  12-hour clock with
//   these letters as written   ampm  12-hour clock (German writes no mark)   /  date separator "."
//   :  time separator   'text' "text"  literal; anything else is copied.
// An empty pattern is "c".
std::u16string FormatDateTime(std::u16string_view Format, TDateTime DateTime);
std::u16string DateToStr(TDateTime DateTime);     // short date
std::u16string TimeToStr(TDateTime DateTime);     // long time
std::u16string DateTimeToStr(TDateTime DateTime); // "c"

} // namespace vx
