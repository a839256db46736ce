// The script engine beside Lua 5.4: the same programs (programs/*.pas and programs/*.lua) run in
// both, each timed, with the ratio engine/Lua (below 1: the engine is faster). Lua runs as the
// `lua5.4` interpreter in a child process; its start-up (about a millisecond) counts against it.
// Then the time to compile a generated script of 20,000 lines. Times are processor seconds (user and
// system) of this process or of the child, so that other work on the machine does not count.
#include "pascal/Engine.h"
#include "pascal/Text.h"
#include "support/BenchReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using vx::pascal::CallContext;
using vx::pascal::Engine;
using namespace vxbench;

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Runs the Lua program; false when there is no lua5.4.
bool RunLua(const fs::path& program, double& seconds, std::string& output) {
    std::string cmd = "lua5.4 '" + program.string() + "' 2>&1";
    double start = CpuSeconds(RUSAGE_CHILDREN);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    int status = pclose(p);
    seconds = CpuSeconds(RUSAGE_CHILDREN) - start;
    output = Trimmed(output);
    return status == 0;
}

// Compiles and runs a program; its output is what it passes to Check.
bool RunPascal(const std::string& source, double& compileSeconds, double& runSeconds, std::string& output) {
    Engine engine;
    engine.DeclareRoutine(u"procedure Check(const S: String)",
                          [&](CallContext& c) { output += vx::pascal::ToUtf8(c.Str(0)); });
    std::u16string text = vx::pascal::FromUtf8(source);
    double start = CpuSeconds(RUSAGE_SELF);
    bool ok = engine.Compile(text);
    compileSeconds = CpuSeconds(RUSAGE_SELF) - start;
    if (!ok) {
        for (const auto& m : engine.Messages())
            output += vx::pascal::ToUtf8(m.Text()) + "\n";
        return false;
    }
    start = CpuSeconds(RUSAGE_SELF);
    vx::pascal::RunResult r = engine.RunMain();
    runSeconds = CpuSeconds(RUSAGE_SELF) - start;
    if (!r.ok) output += vx::pascal::ToUtf8(r.Text());
    return r.ok;
}

// A script of `lines` lines: many routines with the statements a real script has.
std::string LargeScript(int lines) {
    std::string s = "var Total: Integer;\n    Names: String;\n";
    int n = 0;
    int written = 2;
    while (written + 16 < lines) {
        std::string id = std::to_string(n++);
        s += "function Step" + id +
             "(A, B: Integer; const S: String): Integer;\n"
             "var I, K: Integer;\n    T: String;\n"
             "begin\n"
             "  Result := 0;\n"
             "  for I := A to B do begin\n"
             "    K := I * 3 + (A div 2) - B mod 7;\n"
             "    if (K > 10) and (S <> '') then\n"
             "      Result := Result + K\n"
             "    else if K < 0 then Result := Result - 1;\n"
             "  end;\n"
             "  T := Copy(S, 1, 3) + IntToStr(Result);\n"
             "  case Result mod 3 of 0: Inc(Result); 1: Dec(Result); else Result := Length(T); end;\n"
             "  while Result > 1000 do Result := Result div 2;\n"
             "  Names := Names + T;\n"
             "end;\n";
        written += 16;
    }
    s += "begin\n  Total := 0;\n";
    written += 2;
    for (int i = 0; written < lines - 1; ++i, ++written)
        s += "  Total := Total + Step" + std::to_string(i % n) + "(1, 10, 'abc');\n";
    s += "end.\n";
    return s;
}

} // namespace

int main() {
    const fs::path dir = fs::path(VX_BENCH_DIR) / "pascal" / "programs";
    const char* names[] = {"fib", "sieve", "strings", "sort", "float", "records", "methods", "concat"};
    Print("%-10s %10s %10s %8s\n", "Programm", "Engine s", "Lua s", "Faktor");
    for (const char* name : names) {
        double compile = 0, run = 0, lua = 0;
        std::string pasOut, luaOut;
        bool pasOk = RunPascal(ReadFile(dir / (std::string(name) + ".pas")), compile, run, pasOut);
        bool luaOk = RunLua(dir / (std::string(name) + ".lua"), lua, luaOut);
        if (!pasOk) {
            Print("%-10s Fehler: %s\n", name, pasOut.c_str());
            continue;
        }
        if (!luaOk) {
            Print("%-10s %10.3f %10s\n", name, run, "(kein lua5.4)");
            continue;
        }
        Print("%-10s %10.3f %10.3f %8.2f%s\n", name, run, lua, run / lua,
                    pasOut == luaOut ? "" : "  (Ausgaben verschieden!)");
        GoalAtMost((std::string(name) + ": Engine gegen Lua").c_str(), run / lua, 0.8, 2, "x");
    }

    const std::string large = LargeScript(20000);
    Engine engine;
    engine.DeclareRoutine(u"procedure Check(const S: String)", [](CallContext&) {});
    std::u16string text = vx::pascal::FromUtf8(large);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        double start = CpuSeconds(RUSAGE_SELF);
        bool ok = engine.Compile(text);
        best = std::min(best, CpuSeconds(RUSAGE_SELF) - start);
        if (!ok) {
            Print("20000 Zeilen: %s\n", vx::pascal::ToUtf8(engine.Messages().back().Text()).c_str());
            return 1;
        }
    }
    Print("Übersetzen von 20000 Zeilen: %.1f ms (bestes von 5)\n", best * 1000);
    GoalAtMost("Übersetzen von 20000 Zeilen", best * 1000, 50, 1, " ms");
    return 0;
}
