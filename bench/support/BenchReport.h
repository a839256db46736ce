#pragma once
// Benchmark output in German, like the program: numbers with the decimal comma, and for every figure
// that has a goal one line with the goal and its verdict, "erreicht" or "verfehlt". Plain C++ (no Qt),
// so every benchmark program can use it, the script engine's too.
//
//   #include "support/BenchReport.h"      (bench/ is on every benchmark's include path)
//   using namespace vxbench;
//
//   Print("Öffnen %.3f s, %d Läufe\n", seconds, runs);  // std::printf, floating point with comma:
//                                                      // "Öffnen 1,234 s, 3 Läufe"
//   Format(...)                                        // the same into a std::string
//   Number(2.5, 1)                                     // "2,5"
//   GoalAtMost("Ausgabefeld gegen Pipe", ratio, 2, 1, "x");
//       //    "  Ziel: Ausgabefeld gegen Pipe höchstens 2,0x, gemessen 25,3x: verfehlt"
//   GoalAtLeast("Durchsatz", mbPerSecond, 100, 0, " MB/s");
//   Goal("Ausgabe gleich der von vim", same);       // "  Ziel: Ausgabe gleich der von vim: erreicht"
//
// A figure without a goal is printed with Print alone and gets no verdict. The goal functions return
// whether the goal was met; benchmarks report, they do not fail on a missed goal.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace vxbench {

namespace detail {
template <typename T> std::string formatOne(const std::string& Spec, T Value) {
    const int size = std::snprintf(nullptr, 0, Spec.c_str(), Value);
    if (size <= 0) return {};
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), Spec.c_str(), Value);
    out.resize(std::size_t(size));
    return out;
}

inline std::string decimalComma(std::string Text) {
    for (char& c : Text)
        if (c == '.') c = ',';
    return Text;
}
} // namespace detail

// printf's conversions, with every floating-point number written with a decimal comma. Text and
// integers stay as they are.
inline std::string VFormat(const char* Fmt, va_list Args) {
    std::string out;
    const char* p = Fmt;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string spec = "%";
        while (*p && std::strchr("-+ #0", *p))
            spec += *p++;
        // Width and precision, either of which may come from the arguments ("*").
        for (bool precision = false;; precision = true) {
            if (*p == '*') {
                spec += std::to_string(va_arg(Args, int));
                ++p;
            }
            while (*p >= '0' && *p <= '9')
                spec += *p++;
            if (precision || *p != '.') break;
            spec += *p++;
        }
        std::string length;
        while (*p && std::strchr("hljztL", *p))
            length += *p++;
        const char conversion = *p ? *p++ : '\0';
        spec += length;
        spec += conversion;
        switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'c':
            if (length == "l")
                out += detail::formatOne(spec, va_arg(Args, long));
            else if (length == "ll")
                out += detail::formatOne(spec, va_arg(Args, long long));
            else if (length == "j")
                out += detail::formatOne(spec, va_arg(Args, std::intmax_t));
            else if (length == "z")
                out += detail::formatOne(spec, va_arg(Args, std::size_t));
            else if (length == "t")
                out += detail::formatOne(spec, va_arg(Args, std::ptrdiff_t));
            else
                out += detail::formatOne(spec, va_arg(Args, int));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            out += detail::decimalComma(length == "L" ? detail::formatOne(spec, va_arg(Args, long double))
                                                      : detail::formatOne(spec, va_arg(Args, double)));
            break;
        case 's':
            out += detail::formatOne(spec, va_arg(Args, const char*));
            break;
        case 'p':
            out += detail::formatOne(spec, va_arg(Args, void*));
            break;
        default: // not a conversion this knows: shown as written
            out += spec;
        }
    }
    return out;
}

__attribute__((format(printf, 1, 2))) inline std::string Format(const char* Fmt, ...) {
    va_list args;
    va_start(args, Fmt);
    std::string out = VFormat(Fmt, args);
    va_end(args);
    return out;
}

__attribute__((format(printf, 1, 2))) inline void Print(const char* Fmt, ...) {
    va_list args;
    va_start(args, Fmt);
    const std::string out = VFormat(Fmt, args);
    va_end(args);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout); // long benchmarks show each figure as soon as it is measured
}

// Value with Decimals places after the comma: Number(1234.5, 2) is "1234,50".
inline std::string Number(double Value, int Decimals) {
    return Format("%.*f", Decimals, Value);
}

// One line with the goal and its verdict; true when the goal was met.
inline bool Goal(const std::string& What, bool Met) {
    Print("  Ziel: %s: %s\n", What.c_str(), Met ? "erreicht" : "verfehlt");
    return Met;
}

// Goal "Value ≤ Limit": the line names the limit and the measured value, both with Unit appended
// (" ms", "x", ...) and Decimals places.
inline bool GoalAtMost(const std::string& What, double Value, double Limit, int Decimals,
                       const std::string& Unit) {
    return Goal(What + " höchstens " + Number(Limit, Decimals) + Unit + ", gemessen " +
                    Number(Value, Decimals) + Unit,
                Value <= Limit);
}

// Goal "Value ≥ Limit", written like GoalAtMost.
inline bool GoalAtLeast(const std::string& What, double Value, double Limit, int Decimals,
                        const std::string& Unit) {
    return Goal(What + " mindestens " + Number(Limit, Decimals) + Unit + ", gemessen " +
                    Number(Value, Decimals) + Unit,
                Value >= Limit);
}

} // namespace vxbench
