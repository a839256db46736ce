// The standard routines that are not compiled inline: strings, numbers, dates, files. Number and date
// texts use the program's German settings (the shared routines of common/std serve the engine, the
// tools object and the directory listing alike).
#include "common/std/DateTimeText.h"
#include "common/std/Format.h"
#include "common/std/NumberText.h"
#include "common/std/StrUtils.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace vx::pascal {
namespace {

namespace fs = std::filesystem;

// Script strings are UTF-16; the path is built from their UTF-8 form, so a name such as
// "Übung.txt" reaches the file system as UTF-8 bytes.
fs::path PathOf(std::u16string_view name) {
    return fs::path(ToUtf8(name));
}

// Object Pascal file names keep their delimiter in the path part and the dot in the extension.
size_t LastDelimiter(std::u16string_view name) {
    // Only '/' counts as a delimiter, and a backslash is an ordinary character of the name; npos
    // means the name has no directory part.
    return name.find_last_of(u'/');
}

// Keeps the trailing '/': "/home/a/b.txt" gives "/home/a/", and a name without any '/' gives an
// empty path.
std::u16string ExtractFilePath(std::u16string_view name) {
    size_t d = LastDelimiter(name);
    return d == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(0, d + 1));
}

// Returns the part after the last '/': "/home/a/b.txt" gives "b.txt", "dir/" gives an empty name,
// and a name without '/' is returned whole.
std::u16string ExtractFileName(std::u16string_view name) {
    size_t d = LastDelimiter(name);
    return std::u16string(d == std::u16string_view::npos ? name : name.substr(d + 1));
}

// Returns the index where the extension begins, or the length when there is none, so callers can
// cut at it without a special case. "dir/file.txt" yields 8, pointing at ".txt", while "a.d/f"
// yields 5 because its dot belongs to a directory.
size_t ExtensionStart(std::u16string_view name) {
    size_t dot = name.find_last_of(u'.');
    size_t d = LastDelimiter(name);
    // dot < d is enough here, because one position cannot hold both '.' and '/'.
    if (dot == std::u16string_view::npos || (d != std::u16string_view::npos && dot < d)) return name.size();
    return dot;
}

// The dot is included: "b.tar.gz" gives ".gz", and "Makefile" gives an empty string.
std::u16string ExtractFileExt(std::u16string_view name) {
    return std::u16string(name.substr(ExtensionStart(name)));
}

// The old extension, dot included, is replaced by ext exactly as given: ("a/b.txt", ".bak") gives
// "a/b.bak", and a name without an extension simply gets ext appended.
std::u16string ChangeFileExt(std::u16string_view name, std::u16string_view ext) {
    return std::u16string(name.substr(0, ExtensionStart(name))) + std::u16string(ext);
}

// Appends '/' unless the path already ends with one; an empty path becomes "/".
std::u16string IncludeTrailingPathDelimiter(std::u16string_view path) {
    std::u16string s(path);
    if (s.empty() || s.back() != u'/') s += u'/';
    return s;
}

std::u16string ExcludeTrailingPathDelimiter(std::u16string_view path) {
    std::u16string s(path);
    // Strips every trailing '/' but never the last character, so "/" stays the root, "//" becomes
    // "/" and "a//" becomes "a".
    while (s.size() > 1 && s.back() == u'/')
        s.pop_back();
    return s;
}

// Marked noreturn, so a caller can end a value-returning branch with it.
[[noreturn]] void InvalidOp() {
    ThrowFault(FaultKind::InvalidOp, std::u16string(msg::kInvalidOp));
}

// A result of the math routines: not-a-number is an invalid operation, an infinity a division by
// zero at a pole (Ln(0), Power(0, -1)) or else an overflow.
double MathResult(double r, bool pole = false) {
    // NaN is tested first; ArcSin(2), for example, produces NaN and ends here.
    if (std::isnan(r)) InvalidOp();
    // The infinite value is passed on together with the pole flag; a finite r is returned
    // untouched.
    if (std::isinf(r)) ThrowFloatFault(r, pole);
    return r;
}

// The elements of an open array argument.
std::vector<std::u16string_view> StrElements(CallContext& c, int i) {
    // The views point into the strings held by the argument array, so they must not be kept beyond
    // the call that supplied them.
    const ArrRep* a = c.RawArg(i)->a;
    std::vector<std::u16string_view> out;
    for (int64_t k = 0; k < ArrLength(a); ++k)
        out.push_back(StrView(a->data()[k].s));
    return out;
}

// Floating types read the double member of each slot and every other T the integer member; because
// is_floating_point_v is a constant, the choice is fixed per instantiation.
template <class T> std::vector<T> NumElements(CallContext& c, int i) {
    const ArrRep* a = c.RawArg(i)->a;
    std::vector<T> out;
    for (int64_t k = 0; k < ArrLength(a); ++k)
        out.push_back(std::is_floating_point_v<T> ? static_cast<T>(a->data()[k].d)
                                                  : static_cast<T>(a->data()[k].i));
    return out;
}

// Case-sensitive prefix test; an empty sub always matches.
bool StartsWith(std::u16string_view s, std::u16string_view sub) {
    return s.size() >= sub.size() && s.substr(0, sub.size()) == sub;
}

// Case-sensitive suffix test; the size check keeps substr from starting before the text.
bool EndsWith(std::u16string_view s, std::u16string_view sub) {
    return s.size() >= sub.size() && s.substr(s.size() - sub.size()) == sub;
}

// Text comparisons that ignore case compare the letters' upper case.
std::u16string Upper(std::u16string_view s) {
    // Each side of a case-free test goes through this same upper-casing before an exact
    // comparison.
    return vx::AnsiUpperCase(s);
}

// A count of zero or less and an empty text give ''. The limit is checked by division, so count *
// size is never formed when it could overflow: with a 4-unit text the largest allowed count is
// kMaxStringLength / 4.
std::u16string Repeated(std::u16string_view text, int64_t count) {
    if (count <= 0 || text.empty()) return {};
    if (count > kMaxStringLength / static_cast<int64_t>(text.size())) ThrowOutOfMemory();
    std::u16string r;
    // One allocation covers the whole result; "ab" repeated 3 times reserves 6 units.
    r.reserve(static_cast<size_t>(count) * text.size());
    for (int64_t k = 0; k < count; ++k)
        r += text;
    return r;
}

// This is a 1-based substring. A start below 1 is moved to 1 without shortening count, a start
// past the end or a non-positive count gives '', and count is cut to what remains. ("Hallo", 4,
// 10) takes count = min(10, 5 - 4 + 1) = 2 and yields "lo".
std::u16string Substring(std::u16string_view s, int64_t start, int64_t count) {
    int64_t len = static_cast<int64_t>(s.size());
    if (start < 1) start = 1;
    if (start > len || count <= 0) return {};
    count = std::min(count, len - start + 1);
    return std::u16string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

// Accepts True and False in any case, then any number the shared float parser reads; a number is
// true when nonzero, so "0.0" is false and "-3" true. value stays unchanged when the text is none
// of these.
bool ParseBool(std::u16string_view s, bool& value) {
    if (vx::SameText(s, u"True")) {
        value = true;
        return true;
    }
    if (vx::SameText(s, u"False")) {
        value = false;
        return true;
    }
    double d = 0;
    if (vx::TryStrToFloat(s, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

// TryStrToInt and its kin: the out parameter is set only when the text is a value.
template <class T, bool (*Parse)(std::u16string_view, T&)> void TryParse(CallContext& c) {
    T v{};
    bool ok = Parse(c.StrView(0), v);
    if (ok) c.SetInt(1, static_cast<int64_t>(v));
    c.Result(ok);
}

// MaxIntValue and its kin: the largest or smallest element; an empty array has none.
template <class T> void Extreme(CallContext& c, bool largest) {
    // All elements are copied out first. max_element or min_element on an empty vector would
    // return end, which must not be dereferenced, so the empty case throws before that.
    std::vector<T> v = NumElements<T>(c, 0);
    if (v.empty()) ThrowRange(0, 0, -1);
    c.Result(largest ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end()));
}

// Accepts only ASCII letters and underscore; digits are allowed by the caller for the positions
// after the first.
bool IsIdentStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// how rounds first, and the result must then lie in [-2^63, 2^63); 2^63 itself is excluded because
// it does not fit in int64. Writing the test as a negated range also catches NaN, whose
// comparisons are all false, as well as both infinities.
int64_t RoundChecked(double x, double (*how)(double)) {
    double r = how(x);
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) InvalidOp();
    return static_cast<int64_t>(r);
}

// One generator serves the whole process. It is created on first use with the fixed seed 5489, the
// Mersenne Twister's default, so without Randomize every run draws the same sequence.
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}

// The elements of an array of const as the shared Format takes them.
std::vector<vx::TVarRec> FormatArgs(const std::vector<ConstValue>& values) {
    // Maps each array-of-const element to the shared Format's record: an Integer is narrowed to 32
    // bits, Float and Currency both go as double, a Char as one UTF-16 unit, a Boolean as nonzero,
    // an object as the address of its Rep and nil as a null pointer.
    std::vector<vx::TVarRec> out;
    out.reserve(values.size());
    for (const ConstValue& v : values) {
        switch (v.kind) {
        case ConstValue::Kind::Integer:
            out.emplace_back(static_cast<int32_t>(v.integer));
            break;
        case ConstValue::Kind::Int64:
            out.emplace_back(v.integer);
            break;
        case ConstValue::Kind::Float:
        case ConstValue::Kind::Currency:
            out.emplace_back(v.real);
            break;
        case ConstValue::Kind::String:
            out.emplace_back(v.text);
            break;
        case ConstValue::Kind::Char:
            out.emplace_back(static_cast<char16_t>(v.integer));
            break;
        case ConstValue::Kind::Boolean:
            out.emplace_back(v.integer != 0);
            break;
        case ConstValue::Kind::Object:
            out.push_back(vx::TVarRec::Pointer(reinterpret_cast<uintptr_t>(v.object.Rep())));
            break;
        case ConstValue::Kind::Nil:
            out.push_back(vx::TVarRec::Pointer(0));
            break;
        }
    }
    return out;
}

// Declared ahead because DeclareNumbers calls it last, after declaring TValueSign and
// TRoundToRange, which the math headings use.
void DeclareMath(EngineImpl& e);

// Each routine is registered as a Pascal heading plus a callback. Argument numbers in a callback
// follow the parameter order of its heading, and var parameters are written back with SetStr or
// SetInt.
void DeclareStrings(EngineImpl& e) {
    e.DeclareRoutine(u"procedure Delete(var S: String; Index, Count: Integer)", [](CallContext& c) {
        std::u16string_view s = c.StrView(0);
        int64_t index = c.Int(1), count = c.Int(2);
        int64_t len = static_cast<int64_t>(s.size());
        // An index outside 1..Length or a non-positive count returns without SetStr, leaving S as
        // it was. ("Hallo", 2, 10) cuts count to min(10, 4) = 4 and leaves "H".
        if (index < 1 || index > len || count <= 0) return;
        count = std::min(count, len - index + 1);
        std::u16string r(s.substr(0, static_cast<size_t>(index - 1)));
        r += s.substr(static_cast<size_t>(index - 1 + count));
        c.SetStr(0, r);
    });
    e.DeclareRoutine(u"procedure Insert(const Source: String; var S: String; Index: Integer)",
                     [](CallContext& c) {
                         // S is a var parameter, so a copy is changed and then written back. The
                         // index is clamped to 1..Length + 1, so inserting "x" into "ab" at 0
                         // gives "xab" and at 99 gives "abx".
                         std::u16string s = c.Str(1);
                         int64_t index = std::clamp<int64_t>(c.Int(2), 1, static_cast<int64_t>(s.size()) + 1);
                         s.insert(static_cast<size_t>(index - 1), c.StrView(0));
                         c.SetStr(1, s);
                     });
    e.DeclareRoutine(u"function StringOfChar(C: Char; Count: Integer): String", [](CallContext& c) {
        int64_t n = c.Int(1);
        // The limit is checked before the size_t conversion; a negative count becomes 0 and yields
        // ''.
        if (n > kMaxStringLength) ThrowOutOfMemory();
        c.Result(std::u16string(static_cast<size_t>(std::max<int64_t>(n, 0)), c.Char(0)));
    });
    using Fn1 = std::u16string (*)(std::u16string_view);
    // Lambdas without captures convert to Fn1, so plain functions and lambdas share one table of
    // heading and function pairs.
    const std::pair<const char16_t*, Fn1> unary[] = {
        {u"function UpperCase(const S: String): String", &vx::UpperCase},
        {u"function LowerCase(const S: String): String", &vx::LowerCase},
        {u"function AnsiUpperCase(const S: String): String", &vx::AnsiUpperCase},
        {u"function AnsiLowerCase(const S: String): String", &vx::AnsiLowerCase},
        {u"function Trim(const S: String): String", &vx::Trim},
        {u"function TrimLeft(const S: String): String", &vx::TrimLeft},
        {u"function TrimRight(const S: String): String", &vx::TrimRight},
        {u"function ExtractFileName(const FileName: String): String", &ExtractFileName},
        {u"function ExtractFilePath(const FileName: String): String", &ExtractFilePath},
        {u"function ExtractFileDir(const FileName: String): String",
         [](std::u16string_view n) { return ExcludeTrailingPathDelimiter(ExtractFilePath(n)); }},
        {u"function ExtractFileExt(const FileName: String): String", &ExtractFileExt},
        {u"function IncludeTrailingPathDelimiter(const Path: String): String", &IncludeTrailingPathDelimiter},
        {u"function ExcludeTrailingPathDelimiter(const Path: String): String", &ExcludeTrailingPathDelimiter},
        {u"function QuotedStr(const S: String): String",
         [](std::u16string_view s) {
             std::u16string r = u"'";
             for (char16_t ch : s) {
                 r += ch;
                 if (ch == u'\'') r += ch;
             }
             return r + u"'";
         }},
    };
    // Each entry becomes a callback that captures its function pointer by value, so the table may
    // go out of scope once registration is done.
    for (const auto& entry : unary) {
        Fn1 fn = entry.second;
        e.DeclareRoutine(entry.first, [fn](CallContext& c) { c.Result(fn(c.StrView(0))); });
    }
    e.DeclareRoutine(u"function CompareStr(const S1, S2: String): Integer",
                     [](CallContext& c) { c.Result(vx::CompareStr(c.StrView(0), c.StrView(1))); });
    e.DeclareRoutine(u"function CompareText(const S1, S2: String): Integer",
                     [](CallContext& c) { c.Result(vx::CompareText(c.StrView(0), c.StrView(1))); });
    e.DeclareRoutine(u"function SameText(const S1, S2: String): Boolean",
                     [](CallContext& c) { c.Result(vx::SameText(c.StrView(0), c.StrView(1))); });
    e.DeclareRoutine(u"function ChangeFileExt(const FileName, Extension: String): String",
                     [](CallContext& c) { c.Result(ChangeFileExt(c.StrView(0), c.StrView(1))); });
    // The types must be declared before the StringReplace heading that names them. rfReplaceAll
    // has ordinal 0 and rfIgnoreCase ordinal 1, and those are the bits the callback tests.
    e.DeclareTypes(u"type TReplaceFlag = (rfReplaceAll, rfIgnoreCase); TReplaceFlags = set of TReplaceFlag;");
    e.DeclareRoutine(
        u"function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String",
        [](CallContext& c) {
            // Set membership is tested by ordinal and translated into the shared routine's own
            // flag bits.
            unsigned flags =
                (c.InSet(3, 0) ? vx::rfReplaceAll : 0u) | (c.InSet(3, 1) ? vx::rfIgnoreCase : 0u);
            c.Result(vx::StringReplace(c.StrView(0), c.StrView(1), c.StrView(2), flags));
        });
    e.DeclareRoutine(u"function UpCase(C: Char): Char", [](CallContext& c) {
        // ASCII only: 'a'..'z' move down by 32 to 'A'..'Z', and every other unit, 'ä' included,
        // comes back unchanged.
        char16_t ch = c.Char(0);
        c.Result(ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch);
    });
    // StartsText and the others: (SubText, Text) for Starts/Ends, (Text, SubText) for Contains
    using Test = bool (*)(std::u16string_view, std::u16string_view);
    // Each lambda takes its arguments in the order of the heading chosen for its name, so the
    // Starts and Ends lambdas receive the substring first.
    const std::pair<const char16_t*, Test> tests[] = {
        {u"StartsStr", [](std::u16string_view sub, std::u16string_view t) { return StartsWith(t, sub); }},
        {u"EndsStr", [](std::u16string_view sub, std::u16string_view t) { return EndsWith(t, sub); }},
        {u"ContainsStr", [](std::u16string_view t,
                            std::u16string_view sub) { return t.find(sub) != std::u16string_view::npos; }},
        {u"StartsText",
         [](std::u16string_view sub, std::u16string_view t) { return StartsWith(Upper(t), Upper(sub)); }},
        {u"EndsText",
         [](std::u16string_view sub, std::u16string_view t) { return EndsWith(Upper(t), Upper(sub)); }},
        {u"ContainsText",
         [](std::u16string_view t, std::u16string_view sub) {
             return Upper(t).find(Upper(sub)) != std::u16string::npos;
         }},
    };
    // Names starting with Contains get (AText, ASubText) and the others (ASubText, AText). Every
    // test is registered twice, plain and with the Ansi prefix, so the six entries give twelve
    // routines.
    for (const auto& [name, fn] : tests) {
        std::u16string params = std::u16string(name).starts_with(u"Contains")
                                    ? u"(const AText, ASubText: String)"
                                    : u"(const ASubText, AText: String)";
        for (const char16_t* prefix : {u"", u"Ansi"}) {
            Test f = fn;
            e.DeclareRoutine(u"function " + std::u16string(prefix) + name + params + u": Boolean",
                             [f](CallContext& c) { c.Result(f(c.StrView(0), c.StrView(1))); });
        }
    }
    // These are declared before SplitString and CharInSet, whose headings use them. The array type
    // is then looked up by its lower-case name so that results can be allocated with that exact
    // type.
    e.DeclareTypes(u"type TStringDynArray = array of String; TSysCharSet = set of Char;");
    const Type* stringArray = e.sysScope.Find(u"tstringdynarray")->type;
    e.DeclareRoutine(u"function SplitString(const S, Delimiters: String): TStringDynArray",
                     [stringArray](CallContext& c) {
                         // Every delimiter ends a part, and the extra pass with k == size emits
                         // the final part. "a,,b" split at "," gives "a", "", "b", and "a," gives
                         // "a" and "". An empty S gives an empty array.
                         std::u16string_view s = c.StrView(0), delims = c.StrView(1);
                         std::vector<std::u16string_view> parts;
                         if (!s.empty()) {
                             size_t from = 0;
                             for (size_t k = 0; k <= s.size(); ++k)
                                 if (k == s.size() || delims.find(s[k]) != std::u16string_view::npos) {
                                     parts.push_back(s.substr(from, k - from));
                                     from = k + 1;
                                 }
                         }
                         // The array is allocated from TStringDynArray's descriptor. An empty part
                         // is stored as a null string pointer, which is how '' is stored here.
                         ArrRep* a = ArrAlloc(*stringArray->arrDesc, static_cast<int64_t>(parts.size()));
                         for (size_t k = 0; k < parts.size(); ++k)
                             a->data()[k].s = parts[k].empty() ? nullptr : StrFrom(parts[k]);
                         // The array is put into the result slot directly; whatever the slot held
                         // is released first, so it is not lost when overwritten.
                         Slot* r = c.RawResult();
                         Release(r->m);
                         r->a = a;
                     });
    e.DeclareRoutine(u"function DupeString(const AText: String; ACount: Integer): String",
                     [](CallContext& c) { c.Result(Repeated(c.StrView(0), c.Int(1))); });
    // Reversing code units turns a surrogate pair from high-low into low-high, so the loop swaps
    // each such pair back and skips past it. "a" followed by U+1F600 is a, D83D, DE00; reversed it
    // becomes DE00, D83D, a, and the swap restores D83D, DE00, a.
    e.DeclareRoutine(u"function ReverseString(const AText: String): String", [](CallContext& c) {
        std::u16string r(c.StrView(0));
        std::reverse(r.begin(), r.end());
        // a surrogate pair keeps its order
        for (size_t k = 0; k + 1 < r.size(); ++k)
            if (r[k] >= 0xDC00 && r[k] <= 0xDFFF && r[k + 1] >= 0xD800 && r[k + 1] <= 0xDBFF) {
                std::swap(r[k], r[k + 1]);
                ++k;
            }
        c.Result(r);
    });
    // LeftStr is a substring from position 1, so a negative count gives '' and a count past the
    // end gives the whole text.
    e.DeclareRoutine(u"function LeftStr(const AText: String; ACount: Integer): String",
                     [](CallContext& c) { c.Result(Substring(c.StrView(0), 1, c.Int(1))); });
    e.DeclareRoutine(u"function RightStr(const AText: String; ACount: Integer): String", [](CallContext& c) {
        // n is clamped to 0..Length, so the start never drops below 1: ("Hallo", 2) starts at 4
        // and gives "lo", and ("Hallo", 0) starts at 6 and gives ''.
        int64_t len = static_cast<int64_t>(c.StrView(0).size()), n = std::clamp<int64_t>(c.Int(1), 0, len);
        c.Result(Substring(c.StrView(0), len - n + 1, n));
    });
    e.DeclareRoutine(u"function MidStr(const AText: String; AStart, ACount: Integer): String",
                     [](CallContext& c) { c.Result(Substring(c.StrView(0), c.Int(1), c.Int(2))); });
    // Every routine in this loop exists with and without the Ansi prefix, and both names of a pair
    // share one callback.
    for (const char16_t* prefix : {u"", u"Ansi"}) {
        std::u16string p(prefix);
        e.DeclareRoutine(
            u"function " + p + u"ReplaceStr(const AText, AFromText, AToText: String): String",
            [](CallContext& c) {
                c.Result(vx::StringReplace(c.StrView(0), c.StrView(1), c.StrView(2), vx::rfReplaceAll));
            });
        e.DeclareRoutine(u"function " + p + u"ReplaceText(const AText, AFromText, AToText: String): String",
                         [](CallContext& c) {
                             c.Result(vx::StringReplace(c.StrView(0), c.StrView(1), c.StrView(2),
                                                        vx::rfReplaceAll | vx::rfIgnoreCase));
                         });
        for (bool text : {false, true}) {
            // Returns the 0-based position of the first element equal to AText, or -1 when there
            // is none. With text set, both sides are upper-cased, so IndexText('B', ['a', 'b'])
            // gives 1.
            auto index = [text](CallContext& c) -> int64_t {
                std::vector<std::u16string_view> values = StrElements(c, 1);
                std::u16string_view t = c.StrView(0);
                for (size_t k = 0; k < values.size(); ++k)
                    if (text ? Upper(values[k]) == Upper(t) : values[k] == t) return static_cast<int64_t>(k);
                return -1;
            };
            std::u16string kind = text ? u"Text" : u"Str";
            e.DeclareRoutine(u"function " + p + u"Index" + kind +
                                 u"(const AText: String; const AValues: array of String): Integer",
                             [index](CallContext& c) { c.Result(index(c)); });
            // Match is Index reduced to found or not found.
            e.DeclareRoutine(u"function " + p + u"Match" + kind +
                                 u"(const AText: String; const AValues: array of String): Boolean",
                             [index](CallContext& c) { c.Result(index(c) >= 0); });
        }
    }
    e.DeclareRoutine(u"function AnsiPos(const Substr, S: String): Integer", [](CallContext& c) {
        std::u16string_view sub = c.StrView(0), s = c.StrView(1);
        // The position is 1-based like Pos, and an empty Substr gives 0 instead of matching at the
        // start.
        size_t p = sub.empty() ? std::u16string_view::npos : s.find(sub);
        c.Result(p == std::u16string_view::npos ? 0 : static_cast<int64_t>(p) + 1);
    });
    e.DeclareRoutine(u"function LastDelimiter(const Delimiters, S: String): Integer", [](CallContext& c) {
        // Gives the 1-based index of the last unit of S that occurs in Delimiters, or 0 if none:
        // ('/.', 'a/b.c') gives 4.
        size_t p = c.StrView(1).find_last_of(c.StrView(0));
        c.Result(p == std::u16string_view::npos ? 0 : static_cast<int64_t>(p) + 1);
    });
    e.DeclareRoutine(
        u"function IsDelimiter(const Delimiters, S: String; Index: Integer): Boolean", [](CallContext& c) {
            std::u16string_view s = c.StrView(1);
            int64_t i = c.Int(2);
            // An index outside 1..Length gives False, and the && keeps s from being read at that
            // index.
            c.Result(i >= 1 && i <= static_cast<int64_t>(s.size()) &&
                     c.StrView(0).find(s[static_cast<size_t>(i - 1)]) != std::u16string_view::npos);
        });
    e.DeclareRoutine(u"function AnsiCompareStr(const S1, S2: String): Integer",
                     [](CallContext& c) { c.Result(vx::CompareStr(c.StrView(0), c.StrView(1))); });
    e.DeclareRoutine(u"function AnsiCompareText(const S1, S2: String): Integer", [](CallContext& c) {
        // Case is ignored by upper-casing both strings and then comparing them exactly with
        // CompareStr.
        c.Result(vx::CompareStr(Upper(c.StrView(0)), Upper(c.StrView(1))));
    });
    e.DeclareRoutine(u"function AnsiSameStr(const S1, S2: String): Boolean",
                     [](CallContext& c) { c.Result(c.StrView(0) == c.StrView(1)); });
    e.DeclareRoutine(u"function AnsiSameText(const S1, S2: String): Boolean",
                     [](CallContext& c) { c.Result(Upper(c.StrView(0)) == Upper(c.StrView(1))); });
    // Every quote inside is doubled and the whole text is wrapped in quotes: "it's" with ' gives
    // "'it''s'".
    e.DeclareRoutine(u"function AnsiQuotedStr(const S: String; Quote: Char): String", [](CallContext& c) {
        char16_t q = c.Char(1);
        std::u16string r(1, q);
        for (char16_t ch : c.StrView(0)) {
            r += ch;
            if (ch == q) r += ch;
        }
        c.Result(r + q);
    });
    // Undoes AnsiQuotedStr, so "'it''s'" gives "it's". A text shorter than 2 or not starting with
    // the quote comes back unchanged, and anything after the closing quote is dropped, so "'a'b"
    // gives "a".
    e.DeclareRoutine(u"function AnsiDequotedStr(const S: String; AQuote: Char): String", [](CallContext& c) {
        std::u16string_view s = c.StrView(0);
        char16_t q = c.Char(1);
        if (s.size() < 2 || s.front() != q) {
            c.Result(s);
            return;
        }
        std::u16string r;
        // The scan starts after the opening quote; a doubled quote adds one quote and skips the
        // second.
        size_t k = 1;
        for (; k < s.size(); ++k) {
            if (s[k] == q) {
                if (k + 1 < s.size() && s[k + 1] == q) {
                    r += q;
                    ++k;
                    continue;
                }
                break;
            }
            r += s[k];
        }
        // without its closing quote the text stays as it was
        if (k >= s.size()) {
            c.Result(s);
            return;
        }
        c.Result(r);
    });
    e.DeclareRoutine(u"function IsValidIdent(const Ident: String): Boolean", [](CallContext& c) {
        std::u16string_view s = c.StrView(0);
        // A valid name is non-empty, starts with an ASCII letter or '_', and may use digits after
        // that. The loop re-checks the first unit, which changes nothing. "_x1" is valid, while
        // "1x" and '' are not.
        bool ok = !s.empty() && IsIdentStart(s[0]);
        for (char16_t ch : s)
            ok = ok && (IsIdentStart(ch) || (ch >= u'0' && ch <= u'9'));
        c.Result(ok);
    });
    e.DeclareRoutine(u"function CharInSet(C: Char; const CharSet: TSysCharSet): Boolean",
                     [](CallContext& c) { c.Result(c.InSet(1, c.Char(0))); });
    e.DeclareRoutine(u"function PosEx(const SubStr, S: String; Offset: Integer = 1): Integer",
                     [](CallContext& c) {
                         std::u16string_view sub = c.StrView(0), s = c.StrView(1);
                         int64_t from = c.Int(2);
                         // A 1-based Offset below 1 or past the end, or an empty SubStr, gives 0.
                         // Otherwise the search starts at Offset - 1 and the match is returned
                         // 1-based: ('a', 'banana', 3) gives 4.
                         if (sub.empty() || from < 1 || from > static_cast<int64_t>(s.size())) {
                             c.Result(0);
                             return;
                         }
                         size_t p = s.find(sub, static_cast<size_t>(from - 1));
                         c.Result(p == std::u16string_view::npos ? 0 : static_cast<int64_t>(p) + 1);
                     });
}

void DeclareNumbers(EngineImpl& e) {
    // the digits go straight into the script's string: IntToStr is called in many loops
    e.DeclareRoutine(u"function IntToStr(Value: Int64): String", [](CallContext& c) {
        // 24 chars hold any Int64, since the longest, -9223372036854775808, has 20. The ASCII
        // digits are widened one by one into the script's UTF-16 string, with no intermediate
        // std::u16string.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, c.Int(0)).ptr;
        int64_t n = end - digits;
        StrRep* text = StrAlloc(n, n);
        std::copy(digits, end, text->chars());
        // The new string goes into the result slot by hand, and the slot's previous content is
        // released first.
        Slot* r = c.RawResult();
        Release(r->m);
        r->s = text;
    });
    e.DeclareRoutine(u"function StrToInt(const S: String): Integer",
                     [](CallContext& c) { c.Result(static_cast<int64_t>(vx::StrToInt(c.StrView(0)))); });
    e.DeclareRoutine(u"function StrToIntDef(const S: String; Default: Integer): Integer", [](CallContext& c) {
        // Default is narrowed to 32 bits to match the Integer type of this overload.
        c.Result(static_cast<int64_t>(vx::StrToIntDef(c.StrView(0), static_cast<int32_t>(c.Int(1)))));
    });
    e.DeclareRoutine(u"function StrToInt64(const S: String): Int64",
                     [](CallContext& c) { c.Result(vx::StrToInt64(c.StrView(0))); });
    e.DeclareRoutine(u"function StrToInt64Def(const S: String; Default: Int64): Int64",
                     [](CallContext& c) { c.Result(vx::StrToInt64Def(c.StrView(0), c.Int(1))); });
    // The Integer overload narrows to 32 bits before formatting, while the Int64 overload below
    // passes the full value; which one runs depends on the argument's type.
    e.DeclareRoutine(u"function IntToHex(Value: Integer; Digits: Integer): String", [](CallContext& c) {
        c.Result(vx::IntToHex(static_cast<int32_t>(c.Int(0)), static_cast<int>(c.Int(1))));
    });
    e.DeclareRoutine(u"function IntToHex(Value: Int64; Digits: Integer): String",
                     [](CallContext& c) { c.Result(vx::IntToHex(c.Int(0), static_cast<int>(c.Int(1)))); });
    e.DeclareRoutine(u"function FloatToStr(Value: Extended): String",
                     [](CallContext& c) { c.Result(vx::FloatToStr(c.Float(0))); });
    e.DeclareRoutine(u"function StrToFloat(const S: String): Extended",
                     [](CallContext& c) { c.Result(vx::StrToFloat(c.StrView(0))); });
    e.DeclareRoutine(u"function StrToFloatDef(const S: String; Default: Extended): Extended",
                     [](CallContext& c) { c.Result(vx::StrToFloatDef(c.StrView(0), c.Float(1))); });
    e.DeclareRoutine(u"function FormatFloat(const Format: String; Value: Extended): String",
                     [](CallContext& c) { c.Result(vx::FormatFloat(c.StrView(0), c.Float(1))); });
    e.DeclareRoutine(u"function Format(const Format: String; const Args: array of const): String",
                     [](CallContext& c) {
                         // The Args are turned into TVarRec records, and they must stay alive
                         // while Format reads them through the span.
                         std::vector<vx::TVarRec> args = FormatArgs(c.Consts(1));
                         c.Result(vx::Format(c.StrView(0), std::span<const vx::TVarRec>(args)));
                     });

    // Integer overloads keep integer results; Int64 ones are chosen for Int64 arguments.
    e.DeclareRoutine(u"function Abs(X: Integer): Integer", [](CallContext& c) {
        // std::abs works on the 64-bit value, and the result is wrapped back into 32 bits, so
        // Abs(-2147483648) gives -2147483648, as 32-bit arithmetic would.
        c.Result(static_cast<int64_t>(static_cast<int32_t>(std::abs(c.Int(0)))));
    });
    e.DeclareRoutine(u"function Abs(X: Int64): Int64", [](CallContext& c) {
        // The magnitude is computed without signed overflow: a positive x is negated first, and 0
        // minus its unsigned value gives |x|. For 5, -5 as uint64 is 2^64 - 5, and 0 minus that is
        // 5. For the smallest Int64 the result is 2^63, which reads back as that same negative
        // value.
        c.Result(static_cast<int64_t>(0 - static_cast<uint64_t>(c.Int(0) < 0 ? c.Int(0) : -c.Int(0))));
    });
    e.DeclareRoutine(u"function Abs(X: Extended): Extended",
                     [](CallContext& c) { c.Result(std::fabs(c.Float(0))); });
    e.DeclareRoutine(u"function Sqr(X: Integer): Integer", [](CallContext& c) {
        // The square is taken in unsigned 32-bit arithmetic, so it wraps instead of overflowing:
        // Sqr(65536) gives 0.
        c.Result(static_cast<int64_t>(
            static_cast<int32_t>(static_cast<uint32_t>(c.Int(0)) * static_cast<uint32_t>(c.Int(0)))));
    });
    e.DeclareRoutine(u"function Sqr(X: Int64): Int64", [](CallContext& c) {
        // The Int64 square wraps the same way, in 64 bits.
        c.Result(static_cast<int64_t>(static_cast<uint64_t>(c.Int(0)) * static_cast<uint64_t>(c.Int(0))));
    });
    e.DeclareRoutine(u"function Sqr(X: Extended): Extended",
                     [](CallContext& c) { c.Result(c.Float(0) * c.Float(0)); });
    e.DeclareRoutine(u"function Sqrt(X: Extended): Extended", [](CallContext& c) {
        // A negative argument is an invalid operation rather than a NaN result; -0.0 passes, since
        // -0 < 0 is false.
        if (c.Float(0) < 0) InvalidOp();
        c.Result(std::sqrt(c.Float(0)));
    });
    // Round goes to the even neighbour on a tie, as Object Pascal does.
    e.DeclareRoutine(u"function Round(X: Extended): Int64", [](CallContext& c) {
        // nearbyint uses the current rounding mode, which is round-to-nearest-even by default: 2.5
        // gives 2, 3.5 gives 4 and -2.5 gives -2. NaN and values outside Int64 are invalid
        // operations.
        c.Result(RoundChecked(c.Float(0), [](double x) { return std::nearbyint(x); }));
    });
    e.DeclareRoutine(u"function Trunc(X: Extended): Int64", [](CallContext& c) {
        // Trunc cuts toward zero, so -2.7 gives -2.
        c.Result(RoundChecked(c.Float(0), [](double x) { return std::trunc(x); }));
    });
    e.DeclareRoutine(u"function Int(X: Extended): Extended",
                     [](CallContext& c) { c.Result(std::trunc(c.Float(0))); });
    // The fraction keeps the sign of X, so -2.75 gives -0.75.
    e.DeclareRoutine(u"function Frac(X: Extended): Extended",
                     [](CallContext& c) { c.Result(c.Float(0) - std::trunc(c.Float(0))); });
    e.DeclareRoutine(u"function Min(A, B: Integer): Integer",
                     [](CallContext& c) { c.Result(std::min(c.Int(0), c.Int(1))); });
    e.DeclareRoutine(u"function Min(A, B: Int64): Int64",
                     [](CallContext& c) { c.Result(std::min(c.Int(0), c.Int(1))); });
    e.DeclareRoutine(u"function Min(A, B: Extended): Extended",
                     [](CallContext& c) { c.Result(std::min(c.Float(0), c.Float(1))); });
    e.DeclareRoutine(u"function Max(A, B: Integer): Integer",
                     [](CallContext& c) { c.Result(std::max(c.Int(0), c.Int(1))); });
    e.DeclareRoutine(u"function Max(A, B: Int64): Int64",
                     [](CallContext& c) { c.Result(std::max(c.Int(0), c.Int(1))); });
    e.DeclareRoutine(u"function Max(A, B: Extended): Extended",
                     [](CallContext& c) { c.Result(std::max(c.Float(0), c.Float(1))); });
    e.DeclareRoutine(u"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String",
                     [](CallContext& c) {
                         // Without UseBoolStrs the numeric texts '-1' and '0' are used.
                         c.Result(c.Bool(1) ? (c.Bool(0) ? u"True" : u"False") : (c.Bool(0) ? u"-1" : u"0"));
                     });
    e.DeclareRoutine(u"function StrToBool(const S: String): Boolean", [](CallContext& c) {
        bool v = false;
        // A text that is neither True/False nor a number raises EConvertError with a German
        // message that quotes the text.
        if (!ParseBool(c.StrView(0), v))
            throw HostException(u"'" + c.Str(0) + u"' ist kein gültiger boolescher Wert", u"EConvertError");
        c.Result(v);
    });
    e.DeclareRoutine(u"function StrToBoolDef(const S: String; Default: Boolean): Boolean",
                     [](CallContext& c) {
                         bool v = false;
                         // ParseBool leaves v untouched on failure, and Default is taken only in
                         // that case.
                         c.Result(ParseBool(c.StrView(0), v) ? v : c.Bool(1));
                     });
    e.DeclareRoutine(u"function TryStrToBool(const S: String; out Value: Boolean): Boolean",
                     TryParse<bool, ParseBool>);
    e.DeclareRoutine(u"function TryStrToInt(const S: String; out Value: Integer): Boolean",
                     TryParse<int32_t, vx::TryStrToInt>);
    e.DeclareRoutine(u"function TryStrToInt64(const S: String; out Value: Int64): Boolean",
                     TryParse<int64_t, vx::TryStrToInt64>);
    // There is one overload per float type. Each parses as double and then checks that the value
    // fits the target type.
    for (const char16_t* type : {u"Extended", u"Double", u"Single", u"Currency"}) {
        bool single = std::u16string_view(type) == u"Single",
             currency = std::u16string_view(type) == u"Currency";
        e.DeclareRoutine(u"function TryStrToFloat(const S: String; out Value: " + std::u16string(type) +
                             u"): Boolean",
                         [single, currency](CallContext& c) {
                             double v = 0;
                             bool ok = vx::TryStrToFloat(c.StrView(0), v);
                             // Single fails when the value overflows float, for example 1e39.
                             // Currency fails from about 9.22e14 upward and is rounded to four
                             // decimals, so 1.23456 is stored as 1.2346.
                             if (single) ok = ok && std::isfinite(static_cast<float>(v));
                             if (currency) ok = ok && std::fabs(v) < 922337203685477.5807;
                             if (ok)
                                 c.SetFloat(1, single     ? static_cast<double>(static_cast<float>(v))
                                               : currency ? std::round(v * 10000.0) / 10000.0
                                                          : v);
                             c.Result(ok);
                         });
    }
    e.DeclareRoutine(u"function CurrToStr(Value: Currency): String",
                     [](CallContext& c) { c.Result(vx::FloatToStr(c.Float(0))); });
    e.DeclareRoutine(u"function StrToCurr(const S: String): Currency", [](CallContext& c) {
        double v = vx::StrToFloat(c.StrView(0));
        // The test is negated so that NaN, for which the comparison is false, is refused as well.
        if (!(std::fabs(v) < 922337203685477.5807))
            throw HostException(u"'" + c.Str(0) + u"' ist kein gültiger Währungswert", u"EConvertError");
        // Rounded to the four decimals a Currency value keeps.
        c.Result(std::round(v * 10000.0) / 10000.0);
    });
    // TFloatFormat's declared order must match vx::TFloatFormat, because the ordinal is cast
    // straight to it. TValueSign and TRoundToRange are needed by DeclareMath.
    e.DeclareTypes(u"type TFloatFormat = (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency);"
                   u" TValueSign = -1..1; TRoundToRange = -37..37;");
    e.DeclareRoutine(
        u"function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): String",
        [](CallContext& c) {
            // Precision is clamped to 1..18 and Digits to 0..18 before the call.
            c.Result(vx::FloatToStrF(c.Float(0), static_cast<vx::TFloatFormat>(c.Int(1)),
                                     static_cast<int>(std::clamp<int64_t>(c.Int(2), 1, 18)),
                                     static_cast<int>(std::clamp<int64_t>(c.Int(3), 0, 18))));
        });
    e.DeclareRoutine(u"function Random(Range: Integer): Integer", [](CallContext& c) {
        int64_t range = c.Int(0);
        // A range of 0 or less gives 0 and draws nothing.
        if (range <= 0) {
            c.Result(0);
            return;
        }
        // The 64-bit draw is reduced modulo Range, so Random(6) yields 0..5.
        c.Result(static_cast<int64_t>(Generator()() % static_cast<uint64_t>(range)));
    });
    e.DeclareRoutine(u"function Random: Extended",
                     [](CallContext& c) { c.Result(std::generate_canonical<double, 53>(Generator())); });
    // Reseeds the shared generator from std::random_device, which ends the fixed sequence.
    e.DeclareRoutine(u"procedure Randomize", [](CallContext&) { Generator().seed(std::random_device{}()); });
    e.DeclareRoutine(u"function RandomRange(const AFrom, ATo: Integer): Integer", [](CallContext& c) {
        // The bounds may come in either order, and the upper one is excluded: (5, 2) gives 2, 3 or
        // 4, and equal bounds give that bound.
        int64_t lo = std::min(c.Int(0), c.Int(1)), hi = std::max(c.Int(0), c.Int(1));
        c.Result(hi == lo ? lo : lo + static_cast<int64_t>(Generator()() % static_cast<uint64_t>(hi - lo)));
    });
    // This call must come after the DeclareTypes above, because the math headings name TValueSign
    // and TRoundToRange.
    DeclareMath(e);
}

void DeclareMath(EngineImpl& e) {
    // Pi is declared as a constant through the same declaration text that the types use.
    e.DeclareTypes(u"const Pi = 3.141592653589793;");
    using Fn = double (*)(double);
    struct Unary {
        const char16_t* name;
        Fn fn;
        bool poleAtZero;
    };
    // poleAtZero marks the logarithms, the only entries for which an infinite result at X = 0 is a
    // division by zero.
    const Unary unary[] = {
        {u"Ln", [](double x) { return std::log(x); }, true},
        {u"Log10", [](double x) { return std::log10(x); }, true},
        {u"Log2", [](double x) { return std::log2(x); }, true},
        {u"Exp", [](double x) { return std::exp(x); }, false},
        {u"Sin", [](double x) { return std::sin(x); }, false},
        {u"Cos", [](double x) { return std::cos(x); }, false},
        {u"Tan", [](double x) { return std::tan(x); }, false},
        {u"ArcTan", [](double x) { return std::atan(x); }, false},
        {u"ArcSin", [](double x) { return std::asin(x); }, false},
        {u"ArcCos", [](double x) { return std::acos(x); }, false},
        {u"Sinh", [](double x) { return std::sinh(x); }, false},
        {u"Cosh", [](double x) { return std::cosh(x); }, false},
        {u"Tanh", [](double x) { return std::tanh(x); }, false},
        {u"DegToRad", [](double x) { return x * (3.141592653589793 / 180.0); }, false},
        {u"RadToDeg", [](double x) { return x * (180.0 / 3.141592653589793); }, false},
    };
    for (const Unary& u : unary) {
        Fn fn = u.fn;
        bool pole = u.poleAtZero;
        // The pole flag is passed only when X is exactly 0. Ln(0) is -inf and is reported as a
        // division by zero, Ln(-1) is NaN and an invalid operation, and Exp(1000) is +inf with no
        // pole.
        e.DeclareRoutine(
            u"function " + std::u16string(u.name) + u"(const X: Extended): Extended",
            [fn, pole](CallContext& c) { c.Result(MathResult(fn(c.Float(0)), pole && c.Float(0) == 0)); });
    }
    // IfThen of Math and StrUtils: both values are evaluated, as in any call
    e.DeclareRoutine(
        u"function IfThen(AValue: Boolean; const ATrue: Integer; const AFalse: Integer = 0): Integer",
        [](CallContext& c) { c.Result(c.Int(c.Bool(0) ? 1 : 2)); });
    e.DeclareRoutine(u"function IfThen(AValue: Boolean; const ATrue: Int64; const AFalse: Int64 = 0): Int64",
                     [](CallContext& c) { c.Result(c.Int(c.Bool(0) ? 1 : 2)); });
    e.DeclareRoutine(
        u"function IfThen(AValue: Boolean; const ATrue: Double; const AFalse: Double = 0): Double",
        [](CallContext& c) { c.Result(c.Float(c.Bool(0) ? 1 : 2)); });
    e.DeclareRoutine(
        u"function IfThen(AValue: Boolean; const ATrue: String; const AFalse: String = ''): String",
        [](CallContext& c) { c.Result(c.StrView(c.Bool(0) ? 1 : 2)); });
    e.DeclareRoutine(u"function LogN(const Base, X: Extended): Extended", [](CallContext& c) {
        double b = c.Float(0), x = c.Float(1);
        // A base of 0 or less, a base of exactly 1 and a negative X are invalid. X = 0 is allowed:
        // log gives -inf, which is reported at a pole. LogN(2, 8) is log 8 / log 2 = 3.
        if (b <= 0 || b == 1 || x < 0) InvalidOp();
        c.Result(MathResult(std::log(x) / std::log(b), x == 0));
    });
    e.DeclareRoutine(u"function ArcTan2(const Y, X: Extended): Extended",
                     [](CallContext& c) { c.Result(MathResult(std::atan2(c.Float(0), c.Float(1)))); });
    e.DeclareRoutine(u"function Hypot(const X, Y: Extended): Extended",
                     [](CallContext& c) { c.Result(MathResult(std::hypot(c.Float(0), c.Float(1)))); });
    e.DeclareRoutine(u"function Power(const Base, Exponent: Extended): Extended", [](CallContext& c) {
        double b = c.Float(0), x = c.Float(1);
        // Power(0, -1) gives +inf and is reported at a pole, while Power(-8, 1/3) gives NaN and is
        // an invalid operation.
        c.Result(MathResult(std::pow(b, x), b == 0 && x < 0));
    });
    e.DeclareRoutine(u"function IntPower(const Base: Extended; const Exponent: Integer): Extended",
                     [](CallContext& c) {
                         double b = c.Float(0);
                         int64_t x = c.Int(1);
                         // The integer exponent is converted to double and goes through the same
                         // checks as Power.
                         c.Result(MathResult(std::pow(b, static_cast<double>(x)), b == 0 && x < 0));
                     });
    // Ceil and Floor give an Integer, Ceil64 and Floor64 an Int64; a value beyond is an invalid operation
    for (bool up : {true, false}) {
        // up selects std::ceil or std::floor, and that choice serves both the Integer and the
        // Int64 variant.
        Fn how = up ? [](double x) { return std::ceil(x); } : [](double x) { return std::floor(x); };
        std::u16string name = up ? u"Ceil" : u"Floor";
        e.DeclareRoutine(u"function " + name + u"(const X: Extended): Integer", [how](CallContext& c) {
            // RoundChecked rejects values outside Int64, and FitsInt32 rejects the rest beyond
            // Integer: Ceil(2.1) is 3, Ceil(3e9) is an invalid operation, and Ceil64(3e9) is
            // 3000000000.
            int64_t v = RoundChecked(c.Float(0), how);
            if (!FitsInt32(v)) InvalidOp();
            c.Result(v);
        });
        e.DeclareRoutine(u"function " + name + u"64(const X: Extended): Int64",
                         [how](CallContext& c) { c.Result(RoundChecked(c.Float(0), how)); });
    }
    e.DeclareRoutine(u"function Sign(const AValue: Integer): TValueSign",
                     [](CallContext& c) { c.Result((c.Int(0) > 0) - (c.Int(0) < 0)); });
    e.DeclareRoutine(u"function Sign(const AValue: Int64): TValueSign",
                     [](CallContext& c) { c.Result((c.Int(0) > 0) - (c.Int(0) < 0)); });
    e.DeclareRoutine(u"function Sign(const AValue: Extended): TValueSign", [](CallContext& c) {
        // NaN is neither above nor below 0, so its sign comes out as 0.
        c.Result(static_cast<int64_t>((c.Float(0) > 0) - (c.Float(0) < 0)));
    });
    for (const char16_t* type : {u"Integer", u"Int64", u"Extended"}) {
        std::u16string t(type);
        // There is one callback per type, and isFloat picks the Float or Int reader for all three
        // arguments.
        bool isFloat = t == u"Extended";
        e.DeclareRoutine(u"function InRange(const AValue, AMin, AMax: " + t + u"): Boolean",
                         [isFloat](CallContext& c) {
                             // Both bounds are inclusive.
                             c.Result(isFloat ? c.Float(0) >= c.Float(1) && c.Float(0) <= c.Float(2)
                                              : c.Int(0) >= c.Int(1) && c.Int(0) <= c.Int(2));
                         });
        e.DeclareRoutine(u"function EnsureRange(const AValue, AMin, AMax: " + t + u"): " + t,
                         [isFloat](CallContext& c) {
                             // AMax is applied first and AMin last, so when AMin exceeds AMax the
                             // result is AMin: (5, 8, 3) gives 8.
                             if (isFloat)
                                 c.Result(std::max(std::min(c.Float(0), c.Float(2)), c.Float(1)));
                             else
                                 c.Result(std::max(std::min(c.Int(0), c.Int(2)), c.Int(1)));
                         });
    }
    e.DeclareRoutine(u"function SameValue(const A, B: Extended; Epsilon: Extended = 0): Boolean",
                     [](CallContext& c) {
                         double a = c.Float(0), b = c.Float(1), eps = c.Float(2);
                         // With Epsilon 0 a relative tolerance is used: 1e-12 times the smaller
                         // magnitude, but at least 1e-12. For 1000 and 1000.0000000005 that is
                         // 1e-9, so the difference of 5e-10 counts as equal.
                         if (eps == 0) eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
                         // The difference is taken as larger minus smaller, so it is never
                         // negative.
                         c.Result(a > b ? a - b <= eps : b - a <= eps);
                     });
    e.DeclareRoutine(u"function IsZero(const A: Extended; Epsilon: Extended = 0): Boolean",
                     [](CallContext& c) {
                         // Epsilon 0 stands for the fixed tolerance 1e-12.
                         double eps = c.Float(1) == 0 ? 1e-12 : c.Float(1);
                         c.Result(std::fabs(c.Float(0)) <= eps);
                     });
    e.DeclareRoutine(u"function IsNan(const AValue: Extended): Boolean",
                     [](CallContext& c) { c.Result(static_cast<bool>(std::isnan(c.Float(0)))); });
    e.DeclareRoutine(u"function IsInfinite(const AValue: Extended): Boolean",
                     [](CallContext& c) { c.Result(static_cast<bool>(std::isinf(c.Float(0)))); });
    e.DeclareRoutine(u"procedure DivMod(Dividend: Integer; Divisor: Word; var Result, Remainder: Word)",
                     [](CallContext& c) {
                         int64_t d = c.Int(1);
                         // A zero divisor raises the division fault before any var parameter is
                         // written.
                         if (d == 0) ThrowFault(FaultKind::DivByZero, std::u16string(msg::kDivByZero));
                         // C++ division truncates toward zero, and the remainder takes the
                         // dividend's sign: -7 and 2 give -3 and -1.
                         c.SetInt(2, c.Int(0) / d);
                         c.SetInt(3, c.Int(0) % d);
                     });
    // RoundTo rounds a tie to the even neighbour, SimpleRoundTo away from zero
    e.DeclareRoutine(u"function RoundTo(const AValue: Extended; const ADigit: TRoundToRange): Extended",
                     [](CallContext& c) {
                         // ADigit is the power of ten to round at. (1234.567, -2) divides by 0.01,
                         // rounds 123456.7 to 123457 and gives 1234.57; (1250, 2) rounds 12.5 to
                         // 12 and gives 1200.
                         double factor = std::pow(10.0, static_cast<double>(c.Int(1)));
                         c.Result(MathResult(std::nearbyint(c.Float(0) / factor) * factor));
                     });
    e.DeclareRoutine(
        u"function SimpleRoundTo(const AValue: Extended; const ADigit: TRoundToRange = -2): Extended",
        [](CallContext& c) {
            double factor = std::pow(10.0, static_cast<double>(c.Int(1))), v = c.Float(0) / factor;
            // Adding or subtracting 0.5 before truncating moves a tie away from zero: 2.5 at digit
            // 0 gives 3, and -2.5 gives -3.
            c.Result(MathResult(std::trunc(v < 0 ? v - 0.5 : v + 0.5) * factor));
        });
    // Integer elements are read as int64, so comparing them cannot overflow.
    e.DeclareRoutine(u"function MaxIntValue(const Data: array of Integer): Integer",
                     [](CallContext& c) { Extreme<int64_t>(c, true); });
    e.DeclareRoutine(u"function MinIntValue(const Data: array of Integer): Integer",
                     [](CallContext& c) { Extreme<int64_t>(c, false); });
    e.DeclareRoutine(u"function MaxValue(const Data: array of Double): Double",
                     [](CallContext& c) { Extreme<double>(c, true); });
    e.DeclareRoutine(u"function MinValue(const Data: array of Double): Double",
                     [](CallContext& c) { Extreme<double>(c, false); });
    e.DeclareRoutine(u"function SumInt(const Data: array of Integer): Integer", [](CallContext& c) {
        // The sum is kept unsigned so it wraps without signed overflow, and its low 32 bits are
        // read back as an Integer: 2147483647 + 1 gives -2147483648.
        uint64_t sum = 0;
        for (int64_t v : NumElements<int64_t>(c, 0))
            sum += static_cast<uint64_t>(v);
        c.Result(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(sum))));
    });
    e.DeclareRoutine(u"function Sum(const Data: array of Double): Extended", [](CallContext& c) {
        double sum = 0;
        for (double v : NumElements<double>(c, 0))
            sum = MathResult(sum + v);
        c.Result(sum);
    });
    e.DeclareRoutine(u"function Mean(const Data: array of Double): Extended", [](CallContext& c) {
        auto v = NumElements<double>(c, 0);
        if (v.empty()) InvalidOp(); // 0 / 0
        double sum = 0;
        for (double x : v)
            sum = MathResult(sum + x);
        // The count is at least 1 here, since the empty case has already been refused.
        c.Result(sum / static_cast<double>(v.size()));
    });
}

void DeclareDates(EngineImpl& e) {
    // TDateTime values travel as doubles: they are read with Float and returned from the shared
    // date routines.
    e.DeclareRoutine(u"function Now: TDateTime", [](CallContext& c) { c.Result(vx::Now()); });
    e.DeclareRoutine(u"function Date: TDateTime", [](CallContext& c) { c.Result(vx::Date()); });
    e.DeclareRoutine(u"function Time: TDateTime", [](CallContext& c) { c.Result(vx::Time()); });
    e.DeclareRoutine(u"function EncodeDate(Year, Month, Day: Word): TDateTime", [](CallContext& c) {
        c.Result(vx::EncodeDate(static_cast<int>(c.Int(0)), static_cast<int>(c.Int(1)),
                                static_cast<int>(c.Int(2))));
    });
    e.DeclareRoutine(u"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](CallContext& c) {
        c.Result(vx::EncodeTime(static_cast<int>(c.Int(0)), static_cast<int>(c.Int(1)),
                                static_cast<int>(c.Int(2)), static_cast<int>(c.Int(3))));
    });
    e.DeclareRoutine(u"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)",
                     [](CallContext& c) {
                         int y, m, d;
                         // The parts come back through the var parameters, written with SetInt in
                         // the heading's order.
                         vx::DecodeDate(c.Float(0), y, m, d);
                         c.SetInt(1, y);
                         c.SetInt(2, m);
                         c.SetInt(3, d);
                     });
    e.DeclareRoutine(u"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
                     [](CallContext& c) {
                         int h, m, s, ms;
                         vx::DecodeTime(c.Float(0), h, m, s, ms);
                         c.SetInt(1, h);
                         c.SetInt(2, m);
                         c.SetInt(3, s);
                         c.SetInt(4, ms);
                     });
    e.DeclareRoutine(u"function DayOfWeek(const DateTime: TDateTime): Integer",
                     [](CallContext& c) { c.Result(vx::DayOfWeek(c.Float(0))); });
    e.DeclareRoutine(u"function IsLeapYear(Year: Word): Boolean",
                     [](CallContext& c) { c.Result(vx::IsLeapYear(static_cast<int>(c.Int(0)))); });
    e.DeclareRoutine(u"function DateToStr(const DateTime: TDateTime): String",
                     [](CallContext& c) { c.Result(vx::DateToStr(c.Float(0))); });
    e.DeclareRoutine(u"function TimeToStr(const DateTime: TDateTime): String",
                     [](CallContext& c) { c.Result(vx::TimeToStr(c.Float(0))); });
    e.DeclareRoutine(u"function DateTimeToStr(const DateTime: TDateTime): String",
                     [](CallContext& c) { c.Result(vx::DateTimeToStr(c.Float(0))); });
    e.DeclareRoutine(u"function FormatDateTime(const Format: String; DateTime: TDateTime): String",
                     [](CallContext& c) { c.Result(vx::FormatDateTime(c.StrView(0), c.Float(1))); });
}

void DeclareFiles(EngineImpl& e) {
    e.DeclareRoutine(u"function FileExists(const FileName: String): Boolean", [](CallContext& c) {
        // The error_code overloads keep file-system errors from throwing, so a failed check reads
        // as false. Only regular files count, so a directory of that name gives False.
        std::error_code ec;
        c.Result(fs::is_regular_file(PathOf(c.StrView(0)), ec));
    });
    e.DeclareRoutine(u"function DirectoryExists(const Directory: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        c.Result(fs::is_directory(PathOf(c.StrView(0)), ec));
    });
    e.DeclareRoutine(u"function ForceDirectories(const Dir: String): Boolean", [](CallContext& c) {
        // An empty name fails at once instead of reaching create_directories.
        if (c.StrView(0).empty()) {
            c.Result(false);
            return;
        }
        std::error_code ec;
        fs::path p = PathOf(c.StrView(0));
        // The result of the create call is ignored. Success is judged by the directory existing
        // afterwards, so a directory that was already there gives True.
        fs::create_directories(p, ec);
        c.Result(fs::is_directory(p, ec));
    });
    e.DeclareRoutine(u"function DeleteFile(const FileName: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        fs::path p = PathOf(c.StrView(0));
        // Directories are never removed here, because remove is called only when the name is not a
        // directory.
        c.Result(!fs::is_directory(p, ec) && fs::remove(p, ec));
    });
    e.DeclareRoutine(u"function RenameFile(const OldName, NewName: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        fs::path to = PathOf(c.StrView(1));
        if (fs::exists(to, ec)) { // never replaces a file silently
            c.Result(false);
            return;
        }
        // The existence check and the rename are separate steps, and any error from rename makes
        // the result False.
        fs::rename(PathOf(c.StrView(0)), to, ec);
        c.Result(!ec);
    });
    e.DeclareRoutine(u"function GetEnvironmentVariable(const Name: String): String", [](CallContext& c) {
        // The name is converted to UTF-8 for getenv and the value back to UTF-16; an unset
        // variable gives ''.
        const char* v = std::getenv(ToUtf8(c.StrView(0)).c_str());
        c.Result(v ? FromUtf8(v) : std::u16string());
    });
}

} // namespace

// Order matters here, because declared types must exist before the headings that name them:
// DeclareStrings declares the types its own routines use, and DeclareNumbers declares its types
// before calling DeclareMath.
void DeclareBuiltins(EngineImpl& eng) {
    DeclareStrings(eng);
    DeclareNumbers(eng);
    DeclareDates(eng);
    DeclareFiles(eng);
    // The script's message becomes the exception text, and the class name given is Exception.
    eng.DeclareRoutine(u"procedure RaiseException(const Msg: String)",
                       [](CallContext& c) { throw HostException(c.Str(0), u"Exception"); });
    // Exception.CreateFmt(Msg, Args): the message made by Format
    ClassInfo* exc = eng.clsException;
    // CreateFmt reuses the parameters of the first registered Create overload, so Exception must
    // already have one, and Args is appended as a const array of const.
    Signature sig = exc->methods[u"create"].front()->sig;
    Param args;
    args.name = u"Args";
    args.type = eng.t.ConstArray;
    args.mode = ParamMode::Const;
    sig.params.push_back(args);
    // CreateFmt is stored under its lower-case key, the same form in which "create" is looked up.
    exc->methods[u"createfmt"].push_back(eng.AddNativeSig(
        u"CreateFmt", sig,
        [](CallContext& c) {
            // The formatted text goes to Construct in a new ExceptionData whose two other fields
            // are 0, together with a deleter that frees it.
            std::vector<vx::TVarRec> values = FormatArgs(c.Consts(1));
            std::u16string text = vx::Format(c.StrView(0), std::span<const vx::TVarRec>(values));
            c.Construct(new ExceptionData{std::move(text), 0, 0},
                        [](void* p) { delete static_cast<ExceptionData*>(p); });
        },
        exc, false, true));
}

} // namespace vx::pascal
