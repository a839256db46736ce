/*
 * Expands Object Pascal format templates into UTF-16 text. Format builds one TFormatter per call.
 * Run copies the literal text between percent signs and hands each directive to Directive, which
 * reads index, alignment, width and precision, takes one argument and pads the text that Convert
 * made. FPos and FNextArg are shared by all directives of one template, so an indexed directive
 * moves where the following unindexed ones read. Integer arguments go to the decimal and hex
 * helpers of the number layer, floating ones to FloatToStrF and FixedText.
 */
#include "common/std/Format.h"

#include "common/std/ConvertError.h"
#include "common/std/FormatSettings.h"
#include "common/std/NumberText.h"

#include <algorithm>

namespace vx {

TVarRec TVarRec::Pointer(uint64_t Address) {
    TVarRec r;
    r.Kind = vtPointer;
    r.VPointer = Address;
    return r;
}

TVarRec TVarRec::IntegerOrText(int64_t V) {
    TVarRec r;
    r.Kind = vtIntegerOrText;
    r.VInteger = V;
    return r;
}

namespace {

// Widths and precisions beyond this are refused rather than filled: a mistyped template must not ask
// for gigabytes of blanks.
constexpr long kMaxWidth = 1 << 20;

class TFormatter {
public:
    TFormatter(std::u16string_view fmt, std::span<const TVarRec> args) : FFmt(fmt), FArgs(args) {}

    std::u16string Run() {
        std::u16string out;
        out.reserve(FFmt.size());
        while (FPos < FFmt.size()) {
            const size_t percent = FFmt.find(u'%', FPos);
            if (percent == std::u16string_view::npos) {
                out.append(FFmt.substr(FPos));
                break;
            }
            out.append(FFmt.substr(FPos, percent - FPos));
            FPos = percent + 1;
            // A lone "%" at the very end reaches Directive with FPos at the end and is refused
            // there as having no type.
            if (FPos < FFmt.size() && FFmt[FPos] == u'%') {
                out += u'%';
                ++FPos;
                continue;
            }
            Directive(out);
        }
        return out;
    }

private:
    std::u16string_view FFmt;
    std::span<const TVarRec> FArgs;
    size_t FPos = 0;
    size_t FNextArg = 0;

    [[noreturn]] void InvalidFormat() const {
        throw EConvertError(u"Format '" + std::u16string(FFmt) +
                            u"' ungültig oder nicht kompatibel mit Argument");
    }
    [[noreturn]] void ArgumentMissing() const {
        throw EConvertError(u"Kein Argument für Format '" + std::u16string(FFmt) + u"'");
    }

    bool At(char16_t c) const { return FPos < FFmt.size() && FFmt[FPos] == c; }

    const TVarRec& NextArg() {
        if (FNextArg >= FArgs.size()) ArgumentMissing();
        return FArgs[FNextArg++];
    }

    static bool IsInteger(const TVarRec& a) {
        return a.Kind == TVarRec::vtInteger || a.Kind == TVarRec::vtInt64 ||
               a.Kind == TVarRec::vtIntegerOrText;
    }

    // A number written in the directive, or "*" for the next argument; -1 when there is none.
    long Number() {
        if (At(u'*')) {
            ++FPos;
            const TVarRec& a = NextArg();
            if (!IsInteger(a)) InvalidFormat();
            // Only the upper limit is checked here. Any negative value passes and is reported as
            // -2.
            if (a.VInteger > kMaxWidth) InvalidFormat();
            return a.VInteger < 0 ? -2 : long(a.VInteger); // -2: given, but negative
        }
        long n = -1;
        while (FPos < FFmt.size() && FFmt[FPos] >= u'0' && FFmt[FPos] <= u'9') {
            // max(n, 0) turns the "none" value -1 into 0 before the first digit, so "12" reads
            // 0*10+1 = 1, then 1*10+2 = 12.
            n = std::max(n, 0L) * 10 + (FFmt[FPos++] - u'0');
            if (n > kMaxWidth) InvalidFormat();
        }
        return n;
    }

    void Directive(std::u16string& out) {
        long number = Number();
        if (At(u':')) {
            ++FPos;
            // A ":" with nothing before it, as in "%:d", is refused. A negative "*" index names no
            // argument.
            if (number == -1) InvalidFormat();
            if (number < 0) ArgumentMissing();
            // For example, "%1:s %s" with "a", "b", "c" gives "b c": the index sets FNextArg, and
            // the next directive reads on from there.
            FNextArg = size_t(number);
            number = -1;
        }
        bool left = false;
        // "-" is read only when no width has come before it. In "%1:-5d" the index resets number
        // to -1 first, so the "-" still counts.
        if (number == -1 && At(u'-')) {
            left = true;
            ++FPos;
        }
        if (number == -1) number = Number();
        const long width = number;
        long precision = -1;
        if (At(u'.')) {
            ++FPos;
            // max turns a negative "*" precision (-2) into -1, "not given", so the type's default
            // applies.
            precision = std::max(Number(), -1L);
            // The character before FPos tells "%.d" (a point read, no digits) from "%.*d" with a
            // negative argument, whose last character read is "*".
            if (precision == -1 && FPos > 0 && FFmt[FPos - 1] == u'.')
                precision = 0; // "%.d": a point without digits is precision 0
        }
        if (FPos >= FFmt.size()) InvalidFormat();
        const char16_t type = FFmt[FPos++];
        const TVarRec& arg = NextArg();
        std::u16string text = Convert(type, arg, precision);
        // A width of -1 (none) or -2 (negative "*") pads nothing. Text longer than the width is
        // never cut.
        if (width > 0 && size_t(width) > text.size())
            text.insert(left ? text.size() : 0, size_t(width) - text.size(), u' ');
        out += text;
    }

    std::u16string Convert(char16_t type, const TVarRec& arg, long precision) const {
        using enum TVarRec::TKind;
        const bool wide = arg.Kind == vtInt64 || arg.Kind == vtIntegerOrText;
        // Lower-case letters map to upper case by subtracting 32, so "%x" and "%X" both give
        // upper-case hex.
        switch (type >= u'a' && type <= u'z' ? char16_t(type - 32) : type) {
        case u'D':
            if (!IsInteger(arg)) InvalidFormat();
            return detail::PaddedDecimal(arg.VInteger, int(std::max(precision, 0L)));
        case u'U':
        case u'X': {
            if (!IsInteger(arg)) InvalidFormat();
            // Only the 64-bit kinds keep all their bits. A vtInteger -1 is cut to 32 bits and
            // gives "FFFFFFFF" with "%x"; as a vtInt64 it gives sixteen "F".
            const uint64_t bits = wide ? uint64_t(arg.VInteger) : uint64_t(uint32_t(arg.VInteger));
            return detail::PaddedUnsigned(bits, int(std::max(precision, 0L)),
                                          type == u'U' || type == u'u' ? 10 : 16);
        }
        case u'E':
            // For example, 1234.5 with "%e" gives "1,23450000000000E+003": 15 digits, an exponent
            // of at least three digits, always signed.
            return FloatToStrF(Float(arg), TFloatFormat::ffExponent, precision < 0 ? 15 : int(precision), 3);
        case u'F':
            // Threshold 18 keeps up to 18 integer digits in fixed form. Larger values switch to
            // general notation.
            return detail::FixedText(Float(arg), TFloatFormat::ffFixed, 15, 18,
                                     precision < 0 ? 2 : int(precision));
        case u'G':
            return FloatToStrF(Float(arg), TFloatFormat::ffGeneral, precision < 0 ? 15 : int(precision), 3);
        case u'N':
            return detail::FixedText(Float(arg), TFloatFormat::ffNumber, 15, 18,
                                     precision < 0 ? 2 : int(precision));
        case u'M':
            return detail::FixedText(Float(arg), TFloatFormat::ffCurrency, 15, 18,
                                     precision < 0 ? FormatSettings::CurrencyDecimals : int(precision));
        case u'P':
            if (arg.Kind != vtPointer) InvalidFormat();
            // Always 8 or more upper-case hex digits: address 0x1F gives "0000001F".
            return detail::PaddedUnsigned(arg.VPointer, 8, 16);
        case u'S': {
            std::u16string text;
            // vtBoolean, and every numeric kind but vtIntegerOrText, is refused by "%s".
            if (arg.Kind == vtString)
                text = arg.VString;
            else if (arg.Kind == vtChar)
                text.assign(1, arg.VChar);
            else if (arg.Kind == vtIntegerOrText)
                text = IntToStr(arg.VInteger);
            else
                InvalidFormat();
            // For example, "%.3s" of "Beispiel" gives "Bei".
            if (precision >= 0 && size_t(precision) < text.size()) text.resize(size_t(precision));
            return text;
        }
        default:
            InvalidFormat();
        }
    }

    double Float(const TVarRec& arg) const {
        // Integer arguments are not widened, so "%f" with 5 is refused.
        if (arg.Kind != TVarRec::vtExtended) InvalidFormat();
        return arg.VExtended;
    }
};

} // namespace

std::u16string Format(std::u16string_view Fmt, std::span<const TVarRec> Args) {
    return TFormatter(Fmt, Args).Run();
}

} // namespace vx
