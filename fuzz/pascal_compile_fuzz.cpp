// The script compiler on any bytes (read as UTF-8): it either compiles or reports an error with a
// position inside the text; it never crashes, hangs or leaks.

#include "pascal/Engine.h"
#include "pascal/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::u16string source =
        vx::pascal::FromUtf8(std::string_view(reinterpret_cast<const char*>(Data), Size));
    vx::pascal::Engine engine;
    const bool ok = engine.Compile(source);
    const auto& messages = engine.Messages();
    if (!ok && (messages.empty() || messages.back().kind != vx::pascal::MessageKind::Error)) {
        std::fprintf(stderr, "verletzt: Fehlschlag ohne Fehlermeldung\n");
        std::abort();
    }
    for (const auto& m : messages)
        if (m.line < 1 || m.column < 1 || m.text.empty()) {
            std::fprintf(stderr, "verletzt: Meldung ohne Position oder Text\n");
            std::abort();
        }
    return 0;
}
