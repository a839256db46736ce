// Free Pascal as an oracle for the dialect's common subset: every program in oracle/ is compiled by
// fpc ({$mode delphiunicode}) and run, then run in the engine; both must write the same lines.
// Without fpc (package fp-compiler) these tests are skipped with a note.
#include "TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace vx::pascal::test {
namespace {

namespace fs = std::filesystem;

bool HaveFpc() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / "fpc").c_str(), X_OK) == 0) return true;
    return false;
}

// The standard output of a shell command, and whether it ended with status 0.
bool RunCommand(const std::string& command, std::string& output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    return pclose(p) == 0;
}

class FreePascalOracle : public ::testing::TestWithParam<std::string> {};

TEST_P(FreePascalOracle, EngineWritesWhatFreePascalWrites) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc fehlt (Paket fp-compiler): der Vergleich mit Free Pascal entfällt";
    const fs::path source = fs::path(VX_TEST_DATA_DIR) / "pascal" / "oracle" / (GetParam() + ".pas");
    TempFolder folder;
    const fs::path dir = folder.Path();
    fs::copy_file(source, dir / source.filename());
    const std::string quoted = "'" + dir.string() + "'";
    std::string log;
    ASSERT_TRUE(
        RunCommand("cd " + quoted + " && fpc -O- -FE. -FU. " + source.filename().string() + " 2>&1", log))
        << log;
    std::string expected;
    ASSERT_TRUE(RunCommand("timeout 60 " + quoted + "/" + GetParam(), expected)) << expected;

    TestHost host;
    ASSERT_TRUE(host.engine.Compile(FromUtf8(ReadFile(source)))) << host.MessageText();
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    EXPECT_EQ(ToUtf8(host.output), expected);
}

INSTANTIATE_TEST_SUITE_P(pascal, FreePascalOracle, ::testing::ValuesIn(ProgramNames("oracle")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace vx::pascal::test
