#pragma once
// Numbers to text and back with the Object Pascal routines' meaning and the German settings
// (decimal comma, thousands point, "1.234,50 €").

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// A rounded decimal form of a number: value = 0.Digits * 10^Exponent. Digits has no trailing zeros and
// is empty for zero (then Exponent is 0).
struct TFloatRec {
    int Exponent = 0;
    bool Negative = false;
    bool IsNan = false;
    bool IsInf = false;
    std::string Digits;
};

// Rounds half away from zero to at most Precision significant digits (1 to 18) and at most Decimals
// digits after the decimal point. Up to 15 digits the value is first rounded to the 15 digits that a
// double holds, so that 2.675 with two decimals gives 2,68 as written, not the 2,67 of its binary form.
TFloatRec FloatToDecimal(double Value, int Precision, int Decimals);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: shortest of fixed and scientific with Precision significant digits, scientific when the
//   value has more than Precision integer digits or is below 0,0001; Digits is the least number of
//   exponent digits, which carries no plus sign ("1E20", "1,5E-7").
// ffExponent: "d,dddE+ddd" with Precision digits in all and at least Digits exponent digits.
// ffFixed, ffNumber (with thousands points), ffCurrency ("1.234,50 €"): Digits decimals; a value with
//   more than Precision integer digits is written as ffGeneral.
// Not-a-number and infinities give "NAN", "INF" and "-INF".
std::u16string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);

// ffGeneral with 15 digits: 0,1  1234,5  1E15  1E-5.
std::u16string FloatToStr(double Value);

// The picture language of FormatFloat: 0 and # digit places, the first "." for the decimal comma, any
// "," for thousands points, E+ E- e+ e- with up to four 0 for the exponent, 'quoted' and "quoted"
// text, and up to three sections "positive;negative;zero" (an empty or missing section falls back to
// the first, which writes a leading minus for negative values). An empty picture is FloatToStr.
std::u16string FormatFloat(std::u16string_view Format, double Value);

// Reads a number with the decimal comma: blanks around it, a sign, digits, an optional exponent.
// Raises EConvertError "'S' ist kein gültiger Gleitkommawert" on anything else.
double StrToFloat(std::u16string_view S);
double StrToFloatDef(std::u16string_view S, double Default);
bool TryStrToFloat(std::u16string_view S, double& Value);

std::u16string IntToStr(int64_t Value);
// Upper-case hex with at least Digits digits; negative values in two's complement of their width.
std::u16string IntToHex(int32_t Value, int Digits);
std::u16string IntToHex(int64_t Value, int Digits);

// Leading blanks, a sign, decimal digits or hex after "$", "0x" or "x" ("$FFFFFFFF" is -1 for a 32-bit
// value). Raises EConvertError "'S' ist kein gültiger Integerwert" on anything else or out of range.
int32_t StrToInt(std::u16string_view S);
int64_t StrToInt64(std::u16string_view S);
int32_t StrToIntDef(std::u16string_view S, int32_t Default);
int64_t StrToInt64Def(std::u16string_view S, int64_t Default);
bool TryStrToInt(std::u16string_view S, int32_t& Value);
bool TryStrToInt64(std::u16string_view S, int64_t& Value);

namespace detail {
// ffFixed, ffNumber or ffCurrency rounded to Precision significant digits that switches to ffGeneral
// only above Threshold integer digits (Format's f, n and m keep 15 digits but write 1E15 in full).
std::u16string FixedText(double Value, TFloatFormat Format, int Precision, int Threshold, int Digits);
// Decimal digits of Value, at least MinDigits of them, and a minus sign in front when negative.
std::u16string PaddedDecimal(int64_t Value, int MinDigits);
std::u16string PaddedUnsigned(uint64_t Value, int MinDigits, unsigned Base);
} // namespace detail

} // namespace vx
