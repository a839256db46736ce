#pragma once
// The number and date settings of the program: German, whatever the machine's locale says, so that
// scripts and the directory listing give the same text everywhere.

#include <array>
#include <string_view>

namespace vx::FormatSettings {

inline constexpr char16_t DecimalSeparator = u',';
inline constexpr char16_t ThousandSeparator = u'.';
inline constexpr std::u16string_view CurrencyString = u"€";
inline constexpr int CurrencyDecimals = 2;

inline constexpr char16_t DateSeparator = u'.';
inline constexpr char16_t TimeSeparator = u':';
inline constexpr std::u16string_view ShortDateFormat = u"dd.mm.yyyy";
inline constexpr std::u16string_view LongDateFormat = u"dddd, d. mmmm yyyy";
inline constexpr std::u16string_view ShortTimeFormat = u"hh:nn";
inline constexpr std::u16string_view LongTimeFormat = u"hh:nn:ss";
// German has no morning and afternoon marks; "ampm" writes nothing.
inline constexpr std::u16string_view TimeAMString = u"";
inline constexpr std::u16string_view TimePMString = u"";

// Index 0 is January and Sunday.
inline constexpr std::array<std::u16string_view, 12> ShortMonthNames{
    u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
inline constexpr std::array<std::u16string_view, 12> LongMonthNames{
    u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
    u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
inline constexpr std::array<std::u16string_view, 7> ShortDayNames{u"So", u"Mo", u"Di", u"Mi",
                                                                  u"Do", u"Fr", u"Sa"};
inline constexpr std::array<std::u16string_view, 7> LongDayNames{
    u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"};

} // namespace vx::FormatSettings
