/*
 * Turns doubles and integers into German text and reads such text back. FloatToDecimal rounds a
 * double to a digit string with a decimal exponent, read as 0.d × 10^Exponent. FloatToStrF,
 * FixedText and the picture writer lay that TFloatRec out with the separators of FormatSettings.
 * FormatFloat reads each picture section once into a TPicture and fills it in with fillPicture.
 * The readers accept only a decimal comma, and only plain or hex integer text. The integer writers
 * share PaddedUnsigned, which writes upper-case letter digits.
 */
#include "common/std/NumberText.h"

#include "common/std/ConvertError.h"
#include "common/std/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vx {

namespace FS = FormatSettings;

namespace {

// Every precision and decimal count is clamped to at most this many digits.
constexpr int kMaxPrecision = 18;
constexpr int kDoubleDigits = 15; // what a double holds; more digits show binary noise

// The scientific digits of a (> 0): Digits gets the digits, the result is the decimal exponent of the
// first digit. Count digits are rounded by the library; see FloatToDecimal for why that is enough.
int scientificDigits(double a, int count, std::string& digits) {
    // With 779 decimals, to_chars writes one leading digit, the point, 779 digits and an exponent
    // of at most five characters, such as "e-324".
    char buf[800]; // 780 digits, point and exponent
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
    const std::string_view text(buf, size_t(res.ptr - buf));
    const size_t e = text.find('e');
    digits.assign(1, text[0]);
    // "e > 2" skips the point when count is 1, since to_chars then writes none, as in "5e+00". For
    // example, 1234.5 with count 3 reads "1.23e+03", giving digits "123" and result 3.
    if (e > 2) digits.append(text.substr(2, e - 2));
    int exp10 = 0;
    const char* p = text.data() + e + 1;
    if (*p == '+') ++p;
    // The '+' is skipped before this call because from_chars takes no plus sign; a '-' it reads
    // itself.
    std::from_chars(p, text.data() + text.size(), exp10);
    return exp10;
}

// How many significant digits stay when rounding to `precision` digits and `decimals` decimals.
long keepOf(int precision, int exponent, int decimals) {
    // The exponent counts integer digits (0.d form), so exponent + decimals is the number of
    // digits up to the last decimal. For example, 123,456 has exponent 3 and, with 2 decimals,
    // keeps 5 digits: "12346".
    return std::min<long>(precision, long(exponent) + long(decimals));
}

// Rounds the digits of 0.d * 10^exponent half away from zero to `keep` digits (none left: zero, whose
// exponent is 0) and drops trailing zeros.
void roundDigits(std::string& d, int& exponent, long keep) {
    // keep < 0 means the first digit lies two or more places below the last one kept, so even
    // rounding up cannot reach it. For example, 0,006 with one decimal is zero.
    if (keep < 0) {
        d.clear();
    } else if (size_t(keep) < d.size()) {
        // keep == 0 occurs when the first digit lies just below the last kept place. For example,
        // 0,6 with no decimals has digits "6" and exponent 0, so "6" rounds up to "1" with
        // exponent 1, which is the number 1.
        const bool up = d[size_t(keep)] >= '5';
        d.resize(size_t(keep));
        if (up) {
            size_t i = d.size();
            // Carry: digits "9995" kept to 3 become "000", then "1000" with the exponent raised by
            // one, then are trimmed to "1". So 9,995 with exponent 1 becomes 10.
            while (i > 0 && d[i - 1] == '9')
                d[--i] = '0';
            if (i == 0) {
                d.insert(d.begin(), '1');
                ++exponent;
            } else {
                ++d[i - 1];
            }
        }
    }
    const size_t last = d.find_last_not_of('0');
    d.resize(last == std::string::npos ? 0 : last + 1);
    // Zero has no digits and exponent 0, whatever exponent came in, so callers test only
    // Digits.empty().
    if (d.empty()) exponent = 0;
}

std::u16string nonFiniteText(const TFloatRec& r) {
    // NaN carries no sign, since FloatToDecimal clears Negative for it.
    if (r.IsNan) return u"NAN";
    return r.Negative ? u"-INF" : u"INF";
}

void appendDigits(std::u16string& out, std::string_view digits) {
    out.append(digits.begin(), digits.end());
}

std::string padRight(std::string s, size_t n) {
    if (s.size() < n) s.append(n - s.size(), '0');
    return s;
}

std::u16string exponentText(int exp, int minDigits, bool plus) {
    std::u16string out(1, u'E');
    if (exp < 0)
        out += u'-';
    else if (plus)
        out += u'+';
    // For example, exponentText(-5, 3, true) gives "E-005" and exponentText(3, 0, false) gives
    // "E3".
    out += detail::PaddedDecimal(std::abs(exp), minDigits);
    return out;
}

std::u16string generalText(const TFloatRec& r, int precision, int expDigits) {
    // A value that rounded to zero prints "0" with no sign, -0 included.
    if (r.Digits.empty()) return u"0";
    std::u16string out = r.Negative ? u"-" : u"";
    const std::string& d = r.Digits;
    // Uses the E form when there are more integer digits than the precision, or more than three
    // zeros after the comma. 0,0001 (digits "1", exponent -3) stays "0,0001"; 0,00001 (exponent
    // -4) becomes "1E-5" in FloatToStr.
    if (r.Exponent > precision || r.Exponent < -3) {
        out += char16_t(d[0]);
        if (d.size() > 1) {
            out += FS::DecimalSeparator;
            appendDigits(out, std::string_view(d).substr(1));
        }
        out += exponentText(r.Exponent - 1, expDigits, false);
    } else if (r.Exponent <= 0) {
        out += u'0';
        out += FS::DecimalSeparator;
        out.append(size_t(-r.Exponent), u'0');
        appendDigits(out, d);
    } else {
        const size_t e = size_t(r.Exponent);
        // Integer places beyond the significant digits are zeros: digits "12" with exponent 4 give
        // "1200".
        appendDigits(out, padRight(d.substr(0, std::min(e, d.size())), e));
        if (d.size() > e) {
            out += FS::DecimalSeparator;
            appendDigits(out, std::string_view(d).substr(e));
        }
    }
    return out;
}

// Integer and fraction digits of a rounded value; the fraction has exactly `decimals` digits.
void fixedParts(const TFloatRec& r, int decimals, std::string& intPart, std::string& fracPart) {
    const std::string& d = r.Digits;
    std::string rest;
    if (r.Exponent > 0) {
        const size_t e = size_t(r.Exponent);
        // For example, digits "12345" with exponent 3 and two decimals give intPart "123" and rest
        // "45".
        intPart = padRight(d.substr(0, std::min(e, d.size())), e);
        rest = d.size() > e ? d.substr(e) : std::string();
    } else {
        intPart.clear();
        // A value below 1 gets an empty integer part and the zeros between the point and its first
        // digit. Digits "5" with exponent -1 (0,05) give rest "05".
        rest = std::string(size_t(-r.Exponent), '0') + d;
    }
    // Padding fills the decimal places that the rounded digits do not reach: 1,5 with three
    // decimals gives "500".
    fracPart = padRight(rest, size_t(decimals)).substr(0, size_t(decimals));
}

void appendGrouped(std::u16string& out, std::string_view intPart) {
    for (size_t i = 0; i < intPart.size(); ++i) {
        out += char16_t(intPart[i]);
        const size_t left = intPart.size() - 1 - i;
        // A separator follows each digit that has a multiple of three digits to its right:
        // "1234567" gives "1.234.567".
        if (left > 0 && left % 3 == 0) out += FS::ThousandSeparator;
    }
}

} // namespace

TFloatRec FloatToDecimal(double Value, int Precision, int Decimals) {
    TFloatRec r;
    // signbit keeps the minus of -0 and of values that round away. The writers print it only when
    // digits remain.
    r.Negative = std::signbit(Value);
    if (std::isnan(Value)) {
        r.IsNan = true;
        r.Negative = false;
        return r;
    }
    if (std::isinf(Value)) {
        r.IsInf = true;
        return r;
    }
    const double a = std::fabs(Value);
    if (a == 0) return r;
    // With both clamps, every rounding index stays at most 18, inside the 40 digits read next.
    Precision = std::clamp(Precision, 1, kMaxPrecision);
    // 40 library-rounded digits decide the rounding at digit 18 or before, except when the digits from
    // the rounding place on read 5000...: then they may come from 4999..., and the exact expansion
    // (no double has more than 767 significant digits) decides.
    std::string d;
    // "+1" turns the exponent of the first digit into the 0.d form: 1234,5 reads 3 and stores 4.
    int exponent = scientificDigits(a, 40, d) + 1;
    // Up to 15 digits, first the 15 digits that a double holds, then the digits asked for: 2.675
    // (stored as 2.67499999999999982...) reads 2,68 with two decimals, as it was written.
    const long first = Precision <= kDoubleDigits ? kDoubleDigits : keepOf(Precision, exponent, Decimals);
    // Tests whether the digit at the rounding place is 5 with only zeros after it among the 40. Up
    // to 15 digits of precision, that place is always digit 15 (counted from 0), whatever Decimals
    // is.
    if (first >= 0 && d[size_t(first)] == '5' &&
        d.find_first_not_of('0', size_t(first) + 1) == std::string::npos)
        exponent = scientificDigits(a, 780, d) + 1;
    roundDigits(d, exponent, first);
    // keepOf gets the exponent after the first rounding, because a carry there, such as "999…9"
    // into "1", raises it by one.
    roundDigits(d, exponent, keepOf(Precision, exponent, Decimals));
    r.Exponent = exponent;
    r.Digits = std::move(d);
    return r;
}

std::u16string detail::FixedText(double Value, TFloatFormat Format, int Precision, int Threshold,
                                 int Digits) {
    // Digits above 18 are clamped, so "%.30f" shows 18 decimals.
    Digits = std::clamp(Digits, 0, kMaxPrecision);
    const TFloatRec r = FloatToDecimal(Value, Precision, Digits);
    if (r.IsNan || r.IsInf) return nonFiniteText(r);
    // Values with more integer digits than Threshold leave fixed notation for general notation
    // with no exponent padding. FloatToStrF(1E16, ffFixed, 15, 2) gives "1E16", since its exponent
    // 17 exceeds 15.
    if (r.Exponent > Threshold) return generalText(FloatToDecimal(Value, Precision, 9999), Precision, 0);
    std::string intPart, fracPart;
    fixedParts(r, Digits, intPart, fracPart);
    // Below 1, a single "0" stands before the comma.
    if (intPart.empty()) intPart.assign(1, '0');
    // For example, -0,001 with two decimals rounds to no digits and prints "0,00" without a minus.
    std::u16string out = r.Negative && !r.Digits.empty() ? u"-" : u"";
    if (Format == TFloatFormat::ffFixed)
        appendDigits(out, intPart);
    else
        appendGrouped(out, intPart);
    if (Digits > 0) {
        out += FS::DecimalSeparator;
        appendDigits(out, fracPart);
    }
    if (Format == TFloatFormat::ffCurrency) {
        // For example, 1234,5 as currency gives "1.234,50 €".
        out += u' ';
        out += FS::CurrencyString;
    }
    return out;
}

std::u16string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
    Precision = std::clamp(Precision, 1, kMaxPrecision);
    // Digits is the least exponent digit count for ffGeneral and ffExponent, and the decimal count
    // for the other formats.
    const int expDigits = std::clamp(Digits, 0, 4);
    switch (Format) {
    case TFloatFormat::ffGeneral: {
        // Decimals of 9999 make keepOf return Precision, so only significant digits are counted.
        const TFloatRec r = FloatToDecimal(Value, Precision, 9999);
        return r.IsNan || r.IsInf ? nonFiniteText(r) : generalText(r, Precision, expDigits);
    }
    case TFloatFormat::ffExponent: {
        const TFloatRec r = FloatToDecimal(Value, Precision, 9999);
        if (r.IsNan || r.IsInf) return nonFiniteText(r);
        // ffExponent always shows Precision digits. For example, 1234,5 with precision 3 and
        // Digits 2 gives "1,23E+03", and zero gives "0,00E+00".
        const std::string d = padRight(r.Digits, size_t(Precision));
        std::u16string out = r.Negative && !r.Digits.empty() ? u"-" : u"";
        out += char16_t(d[0]);
        if (Precision > 1) {
            out += FS::DecimalSeparator;
            appendDigits(out, std::string_view(d).substr(1));
        }
        return out + exponentText(r.Digits.empty() ? 0 : r.Exponent - 1, expDigits, true);
    }
    default:
        return detail::FixedText(Value, Format, Precision, Precision, Digits);
    }
}

std::u16string FloatToStr(double Value) {
    // 15 digits hide binary noise: 0.1 + 0.2 prints "0,3".
    return FloatToStrF(Value, TFloatFormat::ffGeneral, kDoubleDigits, 0);
}

namespace {

// One section of a FormatFloat picture, read once.
struct TPicture {
    std::u16string_view Text;
    int IntPlaces = 0;  // 0 and # before the decimal point
    int FracPlaces = 0; // after it
    int MinInt = 0;     // integer places from the first 0 on
    int MinFrac = 0;    // fraction places up to the last 0
    // Set by a "," anywhere before the exponent, whatever its position.
    bool Thousands = false;
    bool Scientific = false;
    size_t ExpAt = 0; // where E+ starts, and how long it is with its zeros
    size_t ExpLength = 0;
    // The number of "0" after E+ or E-, at most four. It is the exponent's least digit count.
    int ExpDigits = 0;
    // "E+" writes "+" for exponents of zero or more; "E-" writes only a minus.
    bool ExpPlus = false;
};

// Skips a quoted run starting at i; returns the index after its closing quote (or the end).
size_t skipQuoted(std::u16string_view s, size_t i) {
    // A run ends at the same quote character that opened it. An unclosed quote runs to the end.
    const size_t close = s.find(s[i], i + 1);
    return close == std::u16string_view::npos ? s.size() : close + 1;
}

bool isExponentAt(std::u16string_view s, size_t i) {
    // An "E" without a sign after it is plain text.
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

TPicture readPicture(std::u16string_view s) {
    TPicture p;
    p.Text = s;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        if (c == u'"' || c == u'\'') {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.FracPlaces;
                if (c == u'0') p.MinFrac = p.FracPlaces;
            } else {
                // For example, "#,##0.00" has IntPlaces 4 with its first 0 at place 3, so MinInt
                // is 1. "0.0#" has MinFrac 1 of FracPlaces 2.
                if (c == u'0' && firstZero < 0) firstZero = p.IntPlaces;
                ++p.IntPlaces;
            }
        } else if (c == u'.') {
            // A second "." changes nothing.
            afterPoint = true;
        } else if (c == u',') {
            p.Thousands = true;
        } else if (isExponentAt(s, i)) {
            p.Scientific = true;
            p.ExpAt = i;
            p.ExpPlus = s[i + 1] == u'+';
            size_t j = i + 2;
            // Only up to four zeros belong to the exponent. A fifth is copied as text.
            while (j < s.size() && s[j] == u'0' && p.ExpDigits < 4)
                ++j, ++p.ExpDigits;
            p.ExpLength = j - i;
            break; // what follows the exponent is plain text
        }
        ++i;
    }
    p.MinInt = firstZero < 0 ? 0 : p.IntPlaces - firstZero;
    return p;
}

// Writes the picture with the digits filled in. intDigits are the integer digits (already padded to
// MinInt), fracDigits the fraction digits to show.
std::u16string fillPicture(const TPicture& p, std::string_view intDigits, std::string_view fracDigits,
                           bool minus, int exponent) {
    const std::u16string_view s = p.Text;
    std::u16string out = minus ? u"-" : u"";
    size_t nextInt = 0; // integer digits written so far
    auto writeIntDigitsUpTo = [&](size_t end) {
        for (; nextInt < end; ++nextInt) {
            out += char16_t(intDigits[nextInt]);
            const size_t left = intDigits.size() - 1 - nextInt;
            if (p.Thousands && left > 0 && left % 3 == 0) out += FS::ThousandSeparator;
        }
    };
    // Integer place k (from the left) shows the digit that stands as far from the point as the place
    // does; the first place also takes the digits that have no place of their own.
    const long extra = long(intDigits.size()) - p.IntPlaces;
    int intPlace = 0;
    size_t fracPlace = 0;
    bool afterPoint = false;
    bool textOnly = false; // after the exponent
    for (size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        if (c == u'"' || c == u'\'') {
            const size_t next = skipQuoted(s, i);
            // Only a closed quote has its closing character dropped. An unclosed one copies
            // everything after it.
            const bool closed = next > i + 1 && s[next - 1] == c;
            out.append(s.substr(i + 1, next - i - 1 - (closed ? 1 : 0)));
            i = next;
            continue;
        }
        if (textOnly) {
            out += c;
        } else if (p.Scientific && i == p.ExpAt) {
            // Integer digits not yet written land just before the "E".
            writeIntDigitsUpTo(intDigits.size());
            out += c; // E or e as written
            if (exponent < 0)
                out += u'-';
            else if (p.ExpPlus)
                out += u'+';
            out += detail::PaddedDecimal(std::abs(exponent), p.ExpDigits);
            i += p.ExpLength;
            textOnly = true;
            continue;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // For example, intDigits "12345" in "#0" give extra 3: place 0 writes "1234" and place
            // 1 writes "5". With "##0", "7" gives extra -2, so only the last place writes "7".
            writeIntDigitsUpTo(size_t(std::max<long>(0, extra + intPlace + 1)));
            ++intPlace;
        } else if (c == u'0' || c == u'#') {
            if (fracPlace < fracDigits.size()) out += char16_t(fracDigits[fracPlace]);
            ++fracPlace;
        } else if (c == u'.') {
            if (!afterPoint) {
                // Digits left over, as in a picture with no 0 or # before the point, come out
                // here. The comma appears only when fraction digits remain, so "0.##" writes 3 as
                // "3".
                writeIntDigitsUpTo(intDigits.size());
                if (!fracDigits.empty()) out += FS::DecimalSeparator;
                afterPoint = true;
            }
        } else if (c != u',') {
            out += c;
        }
        ++i;
    }
    return out;
}

std::string trimmedFraction(std::string frac, int minFrac) {
    // Trailing zeros go only down to MinFrac: "0.0#" shows 1,5 as "1,5" and 1 as "1,0".
    while (long(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();
    return frac;
}

std::string paddedInt(std::string intDigits, int minInt) {
    // For example, "000" with 7 gives "007".
    if (long(intDigits.size()) < minInt) intDigits.insert(0, size_t(minInt) - intDigits.size(), '0');
    return intDigits;
}

// Formats with one section; false when the value rounds to zero (the caller may want the zero section).
bool formatSection(std::u16string_view section, double value, bool writeMinus, std::u16string& out) {
    const TPicture p = readPicture(section);
    if (p.Scientific) {
        // All placeholders hold significant digits, and at least one is an integer digit, even in
        // ".00E+00". For example, "0.00E+00" with 1234,5 rounds to "123" with exponent 4, giving
        // intDigits "1", fraction "23" and written exponent 4 - 1 = 3: "1,23E+03".
        const int places = std::max(1, p.IntPlaces + p.FracPlaces);
        const TFloatRec r = FloatToDecimal(value, std::min(places, kMaxPrecision), 9999);
        const int intPlaces = std::max(1, p.IntPlaces);
        std::string d = padRight(r.Digits, size_t(places));
        std::string intDigits = r.Digits.empty() ? std::string() : d.substr(0, size_t(intPlaces));
        std::string frac = d.substr(std::min(d.size(), size_t(intPlaces)));
        // Zero fills every fraction place with zeros before trimming, and writes exponent 0.
        if (r.Digits.empty()) frac = std::string(size_t(p.FracPlaces), '0');
        out = fillPicture(p, paddedInt(intDigits, p.MinInt), trimmedFraction(frac, p.MinFrac),
                          writeMinus && !r.Digits.empty(), r.Digits.empty() ? 0 : r.Exponent - intPlaces);
        return !r.Digits.empty();
    }
    // 15 significant digits are rounded to the picture's fraction places.
    const TFloatRec r = FloatToDecimal(value, kDoubleDigits, p.FracPlaces);
    // More than 18 integer digits drop the picture for FloatToStr, whose text carries its own
    // sign. For example, 1E20 with "#,##0" gives "1E20".
    if (r.Exponent > kMaxPrecision) {
        out = FloatToStr(value);
        return true;
    }
    std::string intDigits, frac;
    fixedParts(r, p.FracPlaces, intDigits, frac);
    out = fillPicture(p, paddedInt(intDigits, p.MinInt), trimmedFraction(frac, p.MinFrac),
                      writeMinus && !r.Digits.empty(), 0);
    return !r.Digits.empty();
}

} // namespace

std::u16string FormatFloat(std::u16string_view Format, double Value) {
    if (Format.empty()) return FloatToStr(Value);
    if (std::isnan(Value) || std::isinf(Value)) return FloatToStr(Value);
    std::u16string_view sections[3];
    int count = 0;
    size_t start = 0;
    // Splits at ";" outside quotes into at most three sections. Text after a third ";" is not
    // read.
    for (size_t i = 0; i <= Format.size() && count < 3;) {
        if (i == Format.size() || Format[i] == u';') {
            sections[count++] = Format.substr(start, i - start);
            start = ++i;
        } else if (Format[i] == u'"' || Format[i] == u'\'') {
            i = skipQuoted(Format, i);
        } else {
            ++i;
        }
    }
    // An empty section counts as not given. "0;;Null" formats negatives with the first section and
    // a minus.
    const auto given = [&](int k) { return k < count && !sections[k].empty(); };
    std::u16string out;
    const bool useNegative = Value < 0 && given(1);
    // A negative section is written without the minus, so "0;(0)" gives -5 as "(5)".
    const bool nonZero = formatSection(sections[useNegative ? 1 : 0], Value, Value < 0 && !useNegative, out);
    // The zero section replaces the text when the chosen section rounded to zero.
    // "#,##0.00;(#,##0.00);Null" gives -0,001 as "Null".
    if ((!nonZero || Value == 0) && given(2)) formatSection(sections[2], Value, false, out);
    return out;
}

bool TryStrToFloat(std::u16string_view S, double& Value) {
    size_t i = 0, n = S.size();
    // Only blanks (U+0020) are trimmed; a tab makes the text invalid.
    while (i < n && S[i] == u' ')
        ++i;
    while (n > i && S[n - 1] == u' ')
        --n;
    std::string ascii;
    if (i < n && (S[i] == u'+' || S[i] == u'-')) ascii += char(S[i++]);
    // The decimal order of the first significant digit tells overflow from underflow below.
    long order = 0;
    bool significant = false, seenPoint = false, anyDigit = false;
    for (; i < n; ++i) {
        const char16_t c = S[i];
        if (c >= u'0' && c <= u'9') {
            ascii += char(c);
            anyDigit = true;
            significant = significant || c != u'0';
            // For example, "123,4" gets order 3 and "0,00123" order -2: zeros after the comma
            // count down until the first significant digit.
            if (!seenPoint && significant)
                ++order;
            else if (seenPoint && !significant)
                --order;
        } else if (c == FS::DecimalSeparator && !seenPoint) {
            ascii += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (S[i] == u'E' || S[i] == u'e')) {
        ascii += 'e';
        ++i;
        bool negative = false;
        if (i < n && (S[i] == u'+' || S[i] == u'-')) {
            negative = S[i] == u'-';
            ascii += char(S[i++]);
        }
        const size_t digitsFrom = i;
        long exponent = 0;
        for (; i < n && S[i] >= u'0' && S[i] <= u'9'; ++i) {
            ascii += char(S[i]);
            // Capped at 100000 so a long run of exponent digits cannot overflow the long. Any
            // value that large already lies outside a double's range.
            exponent = std::min(exponent * 10 + (S[i] - u'0'), 100000L);
        }
        // "1E" and "1E+" without digits are refused.
        if (i == digitsFrom) return false;
        order += negative ? -exponent : exponent;
    }
    if (i != n) return false;
    // A leading '+' is skipped because from_chars does not accept it.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    double v = 0;
    const auto res = std::from_chars(first, ascii.data() + ascii.size(), v);
    // For example, "1E400" has order 401 and is too large to read. "1E-400" has order -399 and
    // reads as 0, keeping the text's sign.
    if (res.ec == std::errc::result_out_of_range) {
        if (order > 0) return false; // too large for a double
        v = ascii[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
        return false;
    }
    Value = v;
    return true;
}

double StrToFloat(std::u16string_view S) {
    double v = 0;
    if (!TryStrToFloat(S, v))
        throw EConvertError(u"'" + std::u16string(S) + u"' ist kein gültiger Gleitkommawert");
    return v;
}

double StrToFloatDef(std::u16string_view S, double Default) {
    double v = 0;
    return TryStrToFloat(S, v) ? v : Default;
}

std::u16string detail::PaddedUnsigned(uint64_t Value, int MinDigits, unsigned Base) {
    char buf[72];
    // The 72 chars hold the 64 digits of a base-2 value. Letters are raised to upper case below.
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, int(Base));
    std::u16string out;
    const long len = res.ptr - buf;
    // For example, 255 in base 16 with MinDigits 4 gives "00FF".
    if (MinDigits > len) out.assign(size_t(MinDigits - len), u'0');
    for (const char* p = buf; p < res.ptr; ++p)
        out += char16_t(*p >= 'a' ? *p - 'a' + 'A' : *p);
    return out;
}

std::u16string detail::PaddedDecimal(int64_t Value, int MinDigits) {
    // Negating in unsigned arithmetic also covers the smallest int64, whose magnitude 2^63 has no
    // signed form.
    const uint64_t magnitude = Value < 0 ? 0 - uint64_t(Value) : uint64_t(Value);
    // The sign comes before the padding: -5 with 3 digits gives "-005".
    return (Value < 0 ? u"-" : u"") + PaddedUnsigned(magnitude, MinDigits, 10);
}

std::u16string IntToStr(int64_t Value) {
    return detail::PaddedDecimal(Value, 1);
}

std::u16string IntToHex(int32_t Value, int Digits) {
    // A negative value shows its 32-bit two's complement: -1 gives "FFFFFFFF".
    return detail::PaddedUnsigned(uint32_t(Value), Digits, 16);
}

std::u16string IntToHex(int64_t Value, int Digits) {
    return detail::PaddedUnsigned(uint64_t(Value), Digits, 16);
}

namespace {

// Reads the integer text; `bits` is 32 or 64. Hex texts may fill all bits (and so read as negative).
bool readInteger(std::u16string_view s, int bits, int64_t& value) {
    size_t i = 0;
    // Only leading blanks are skipped; a trailing blank is a bad digit.
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    unsigned base = 10;
    // "$1F", "x1F" and "0x1F" all read as hex. A sign may come before the prefix, so "-$10" is
    // -16.
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16, i += 2;
    }
    // "", "-" and "$" alone have no digits.
    if (i == s.size()) return false;
    // Decimal limits allow one more for a minus, so 2147483648 reads only as "-2147483648". Hex
    // may fill all 32 or 64 bits.
    const uint64_t limit = base == 16 ? (bits == 32 ? 0xFFFFFFFFull : ~0ull)
                                      : (bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull) + negative;
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Checks magnitude * base + digit ≤ limit without overflowing. With limit 2147483647,
        // magnitude 214748364 and digit 8 fail, because (2147483647 - 8) / 10 is 214748363.
        if (magnitude > (limit - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    // For example, hex "$FFFFFFFF" reads magnitude 4294967295, which becomes -1 in 32 bits.
    if (bits == 32)
        value = int64_t(int32_t(uint32_t(magnitude)));
    else
        value = int64_t(magnitude);
    // Negating in unsigned arithmetic avoids signed overflow for the smallest int64.
    if (negative) value = int64_t(0 - uint64_t(value));
    // For example, "-2147483648" has magnitude 2^31, which becomes -2147483648; negation in 64
    // bits gives +2147483648, and this cast wraps it back to -2147483648.
    if (bits == 32) value = int32_t(value);
    return true;
}

[[noreturn]] void invalidInteger(std::u16string_view s) {
    throw EConvertError(u"'" + std::u16string(s) + u"' ist kein gültiger Integerwert");
}

} // namespace

bool TryStrToInt(std::u16string_view S, int32_t& Value) {
    int64_t v = 0;
    if (!readInteger(S, 32, v)) return false;
    Value = int32_t(v);
    return true;
}

bool TryStrToInt64(std::u16string_view S, int64_t& Value) {
    return readInteger(S, 64, Value);
}

int32_t StrToInt(std::u16string_view S) {
    int32_t v = 0;
    if (!TryStrToInt(S, v)) invalidInteger(S);
    return v;
}

int64_t StrToInt64(std::u16string_view S) {
    int64_t v = 0;
    if (!TryStrToInt64(S, v)) invalidInteger(S);
    return v;
}

int32_t StrToIntDef(std::u16string_view S, int32_t Default) {
    int32_t v = 0;
    return TryStrToInt(S, v) ? v : Default;
}

int64_t StrToInt64Def(std::u16string_view S, int64_t Default) {
    int64_t v = 0;
    return TryStrToInt64(S, v) ? v : Default;
}

} // namespace vx
