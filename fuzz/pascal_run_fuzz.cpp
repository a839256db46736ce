// Fuzzed scripts that compile are run under a step budget, with a procedure called by name
// afterwards: whatever they do, the run ends (ok or with a run-time error) and frees all it made.

#include "pascal/Engine.h"
#include "pascal/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {
bool IsIdentChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::u16string source =
        vx::pascal::FromUtf8(std::string_view(reinterpret_cast<const char*>(Data), Size));
    vx::pascal::Engine engine;
    std::u16string output;
    engine.DeclareRoutine(u"procedure WriteLn(const S: String)", [&output](vx::pascal::CallContext& c) {
        if (output.size() < 100000) output += c.StrView(0);
    });
    engine.SetStepLimit(20000);
    engine.SetMaxCallDepth(200);
    if (!engine.Compile(source)) return 0;
    engine.RunMain();
    // the first procedure of the script, if any, called twice with the globals of the main block
    const size_t at = source.find(u"procedure ");
    if (at != std::u16string::npos) {
        size_t end = at + 10;
        while (end < source.size() && IsIdentChar(source[end]))
            ++end;
        const std::u16string name = source.substr(at + 10, end - at - 10);
        if (!name.empty() && engine.HasProcedure(name)) {
            engine.Call(name);
            engine.Call(name);
        }
    }
    return 0;
}
