#pragma once
// Format with the Object Pascal directive grammar and German number settings:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// index, width and precision may be "*" (taken from the next argument, which must be an integer);
// types (either case): d u x (integers; precision = least digits, x upper-case hex), e f g n m
// (floating; precision defaults 15, 2, 15, 2, 2), p (pointer, at least 8 hex digits), s (text or
// character; precision = most characters); "%%" is one percent sign. A directive without index takes
// the argument after the one used last, also after an indexed one. Width pads with blanks on the left,
// after "-" on the right.
// A directive that does not fit its argument raises EConvertError
// "Format '<format>' ungültig oder nicht kompatibel mit Argument", a missing argument
// "Kein Argument für Format '<format>'".

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vx {

// One argument, as an "array of const" carries it.
struct TVarRec {
    enum TKind { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtBoolean, vtPointer, vtIntegerOrText };
    TKind Kind = vtInteger;
    int64_t VInteger = 0; // vtInteger (32-bit range), vtInt64, vtIntegerOrText, vtBoolean (0 or 1)
    double VExtended = 0;
    std::u16string VString;
    char16_t VChar = 0;
    uint64_t VPointer = 0;

    TVarRec() = default;
    template <std::signed_integral T>
    TVarRec(T V) : Kind(sizeof(T) <= 4 ? vtInteger : vtInt64), VInteger(V) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char16_t>) TVarRec(T V)
        : Kind(sizeof(T) < 4 ? vtInteger : vtInt64), VInteger(int64_t(V)) {}
    TVarRec(bool V) : Kind(vtBoolean), VInteger(V) {}
    TVarRec(double V) : Kind(vtExtended), VExtended(V) {}
    TVarRec(char16_t V) : Kind(vtChar), VChar(V) {}
    TVarRec(std::u16string V) : Kind(vtString), VString(std::move(V)) {}
    TVarRec(std::u16string_view V) : Kind(vtString), VString(V) {}
    TVarRec(const char16_t* V) : Kind(vtString), VString(V) {}
    TVarRec(const void* V) : Kind(vtPointer), VPointer(reinterpret_cast<uintptr_t>(V)) {}

    static TVarRec Pointer(uint64_t Address);
    // An integer that "%s" also accepts, written in decimal: for values that templates may want either
    // way (the directory listing's picture sizes).
    static TVarRec IntegerOrText(int64_t V);
};

std::u16string Format(std::u16string_view Fmt, std::span<const TVarRec> Args);
inline std::u16string Format(std::u16string_view Fmt, std::initializer_list<TVarRec> Args) {
    return Format(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()));
}

} // namespace vx
