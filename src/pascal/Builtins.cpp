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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace vx::pascal {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(std::u16string_view name) {
    return fs::path(ToUtf8(name));
}

// Object Pascal file names keep their delimiter in the path part and the dot in the extension.
size_t LastDelimiter(std::u16string_view name) {
    return name.find_last_of(u'/');
}

std::u16string ExtractFilePath(std::u16string_view name) {
    size_t d = LastDelimiter(name);
    return d == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(0, d + 1));
}

std::u16string ExtractFileName(std::u16string_view name) {
    size_t d = LastDelimiter(name);
    return std::u16string(d == std::u16string_view::npos ? name : name.substr(d + 1));
}

size_t ExtensionStart(std::u16string_view name) {
    size_t dot = name.find_last_of(u'.');
    size_t d = LastDelimiter(name);
    if (dot == std::u16string_view::npos || (d != std::u16string_view::npos && dot < d)) return name.size();
    return dot;
}

std::u16string ExtractFileExt(std::u16string_view name) {
    return std::u16string(name.substr(ExtensionStart(name)));
}

std::u16string ChangeFileExt(std::u16string_view name, std::u16string_view ext) {
    return std::u16string(name.substr(0, ExtensionStart(name))) + std::u16string(ext);
}

std::u16string IncludeTrailingPathDelimiter(std::u16string_view path) {
    std::u16string s(path);
    if (s.empty() || s.back() != u'/') s += u'/';
    return s;
}

std::u16string ExcludeTrailingPathDelimiter(std::u16string_view path) {
    std::u16string s(path);
    while (s.size() > 1 && s.back() == u'/')
        s.pop_back();
    return s;
}

[[noreturn]] void InvalidOp() {
    throw HostException(u"Ungültige Gleitkommaoperation", u"EInvalidOp");
}

int64_t RoundChecked(double x, double (*how)(double)) {
    double r = how(x);
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) InvalidOp();
    return static_cast<int64_t>(r);
}

std::mt19937_64& Generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}

// The elements of an array of const as the shared Format takes them.
std::vector<vx::TVarRec> FormatArgs(const std::vector<ConstValue>& values) {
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

void DeclareStrings(EngineImpl& e) {
    e.DeclareRoutine(u"procedure Delete(var S: String; Index, Count: Integer)", [](CallContext& c) {
        std::u16string_view s = c.StrView(0);
        int64_t index = c.Int(1), count = c.Int(2);
        int64_t len = static_cast<int64_t>(s.size());
        if (index < 1 || index > len || count <= 0) return;
        count = std::min(count, len - index + 1);
        std::u16string r(s.substr(0, static_cast<size_t>(index - 1)));
        r += s.substr(static_cast<size_t>(index - 1 + count));
        c.SetStr(0, r);
    });
    e.DeclareRoutine(u"procedure Insert(const Source: String; var S: String; Index: Integer)",
                     [](CallContext& c) {
                         std::u16string s = c.Str(1);
                         int64_t index = std::clamp<int64_t>(c.Int(2), 1, static_cast<int64_t>(s.size()) + 1);
                         s.insert(static_cast<size_t>(index - 1), c.StrView(0));
                         c.SetStr(1, s);
                     });
    e.DeclareRoutine(u"function StringOfChar(C: Char; Count: Integer): String", [](CallContext& c) {
        int64_t n = c.Int(1);
        if (n > kMaxStringLength) ThrowOutOfMemory();
        c.Result(std::u16string(static_cast<size_t>(std::max<int64_t>(n, 0)), c.Char(0)));
    });
    using Fn1 = std::u16string (*)(std::u16string_view);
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
    e.DeclareTypes(u"type TReplaceFlag = (rfReplaceAll, rfIgnoreCase); TReplaceFlags = set of TReplaceFlag;");
    e.DeclareRoutine(
        u"function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String",
        [](CallContext& c) {
            unsigned flags =
                (c.InSet(3, 0) ? vx::rfReplaceAll : 0u) | (c.InSet(3, 1) ? vx::rfIgnoreCase : 0u);
            c.Result(vx::StringReplace(c.StrView(0), c.StrView(1), c.StrView(2), flags));
        });
    e.DeclareRoutine(u"function PosEx(const SubStr, S: String; Offset: Integer = 1): Integer",
                     [](CallContext& c) {
                         std::u16string_view sub = c.StrView(0), s = c.StrView(1);
                         int64_t from = c.Int(2);
                         if (sub.empty() || from < 1 || from > static_cast<int64_t>(s.size())) {
                             c.Result(0);
                             return;
                         }
                         size_t p = s.find(sub, static_cast<size_t>(from - 1));
                         c.Result(p == std::u16string_view::npos ? 0 : static_cast<int64_t>(p) + 1);
                     });
}

void DeclareNumbers(EngineImpl& e) {
    e.DeclareRoutine(u"function IntToStr(Value: Int64): String",
                     [](CallContext& c) { c.Result(vx::IntToStr(c.Int(0))); });
    e.DeclareRoutine(u"function StrToInt(const S: String): Integer",
                     [](CallContext& c) { c.Result(static_cast<int64_t>(vx::StrToInt(c.StrView(0)))); });
    e.DeclareRoutine(u"function StrToIntDef(const S: String; Default: Integer): Integer", [](CallContext& c) {
        c.Result(static_cast<int64_t>(vx::StrToIntDef(c.StrView(0), static_cast<int32_t>(c.Int(1)))));
    });
    e.DeclareRoutine(u"function StrToInt64(const S: String): Int64",
                     [](CallContext& c) { c.Result(vx::StrToInt64(c.StrView(0))); });
    e.DeclareRoutine(u"function StrToInt64Def(const S: String; Default: Int64): Int64",
                     [](CallContext& c) { c.Result(vx::StrToInt64Def(c.StrView(0), c.Int(1))); });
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
                         std::vector<vx::TVarRec> args = FormatArgs(c.Consts(1));
                         c.Result(vx::Format(c.StrView(0), std::span<const vx::TVarRec>(args)));
                     });

    // Integer overloads keep integer results; Int64 ones are chosen for Int64 arguments.
    e.DeclareRoutine(u"function Abs(X: Integer): Integer", [](CallContext& c) {
        c.Result(static_cast<int64_t>(static_cast<int32_t>(std::abs(c.Int(0)))));
    });
    e.DeclareRoutine(u"function Abs(X: Int64): Int64", [](CallContext& c) {
        c.Result(static_cast<int64_t>(0 - static_cast<uint64_t>(c.Int(0) < 0 ? c.Int(0) : -c.Int(0))));
    });
    e.DeclareRoutine(u"function Abs(X: Extended): Extended",
                     [](CallContext& c) { c.Result(std::fabs(c.Float(0))); });
    e.DeclareRoutine(u"function Sqr(X: Integer): Integer", [](CallContext& c) {
        c.Result(static_cast<int64_t>(
            static_cast<int32_t>(static_cast<uint32_t>(c.Int(0)) * static_cast<uint32_t>(c.Int(0)))));
    });
    e.DeclareRoutine(u"function Sqr(X: Int64): Int64", [](CallContext& c) {
        c.Result(static_cast<int64_t>(static_cast<uint64_t>(c.Int(0)) * static_cast<uint64_t>(c.Int(0))));
    });
    e.DeclareRoutine(u"function Sqr(X: Extended): Extended",
                     [](CallContext& c) { c.Result(c.Float(0) * c.Float(0)); });
    e.DeclareRoutine(u"function Sqrt(X: Extended): Extended", [](CallContext& c) {
        if (c.Float(0) < 0) InvalidOp();
        c.Result(std::sqrt(c.Float(0)));
    });
    // Round goes to the even neighbour on a tie, as Object Pascal does.
    e.DeclareRoutine(u"function Round(X: Extended): Int64", [](CallContext& c) {
        c.Result(RoundChecked(c.Float(0), [](double x) { return std::nearbyint(x); }));
    });
    e.DeclareRoutine(u"function Trunc(X: Extended): Int64", [](CallContext& c) {
        c.Result(RoundChecked(c.Float(0), [](double x) { return std::trunc(x); }));
    });
    e.DeclareRoutine(u"function Int(X: Extended): Extended",
                     [](CallContext& c) { c.Result(std::trunc(c.Float(0))); });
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
    e.DeclareRoutine(u"function Random(Range: Integer): Integer", [](CallContext& c) {
        int64_t range = c.Int(0);
        if (range <= 0) {
            c.Result(0);
            return;
        }
        c.Result(static_cast<int64_t>(Generator()() % static_cast<uint64_t>(range)));
    });
    e.DeclareRoutine(u"function Random: Extended",
                     [](CallContext& c) { c.Result(std::generate_canonical<double, 53>(Generator())); });
    e.DeclareRoutine(u"procedure Randomize", [](CallContext&) { Generator().seed(std::random_device{}()); });
}

void DeclareDates(EngineImpl& e) {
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
        std::error_code ec;
        c.Result(fs::is_regular_file(PathOf(c.StrView(0)), ec));
    });
    e.DeclareRoutine(u"function DirectoryExists(const Directory: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        c.Result(fs::is_directory(PathOf(c.StrView(0)), ec));
    });
    e.DeclareRoutine(u"function ForceDirectories(const Dir: String): Boolean", [](CallContext& c) {
        if (c.StrView(0).empty()) {
            c.Result(false);
            return;
        }
        std::error_code ec;
        fs::path p = PathOf(c.StrView(0));
        fs::create_directories(p, ec);
        c.Result(fs::is_directory(p, ec));
    });
    e.DeclareRoutine(u"function DeleteFile(const FileName: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        fs::path p = PathOf(c.StrView(0));
        c.Result(!fs::is_directory(p, ec) && fs::remove(p, ec));
    });
    e.DeclareRoutine(u"function RenameFile(const OldName, NewName: String): Boolean", [](CallContext& c) {
        std::error_code ec;
        fs::path to = PathOf(c.StrView(1));
        if (fs::exists(to, ec)) { // never replaces a file silently
            c.Result(false);
            return;
        }
        fs::rename(PathOf(c.StrView(0)), to, ec);
        c.Result(!ec);
    });
    e.DeclareRoutine(u"function GetEnvironmentVariable(const Name: String): String", [](CallContext& c) {
        const char* v = std::getenv(ToUtf8(c.StrView(0)).c_str());
        c.Result(v ? FromUtf8(v) : std::u16string());
    });
}

} // namespace

void DeclareBuiltins(EngineImpl& eng) {
    DeclareStrings(eng);
    DeclareNumbers(eng);
    DeclareDates(eng);
    DeclareFiles(eng);
    eng.DeclareRoutine(u"procedure RaiseException(const Msg: String)",
                       [](CallContext& c) { throw HostException(c.Str(0), u"Exception"); });
}

} // namespace vx::pascal
