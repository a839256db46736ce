// The corpus: one program per feature group in corpus/*.pas, each with its expected output in the
// .out file beside it (collected by the test host's WriteLn). TempDir gives each program a folder of
// its own for the files it writes.
#include "TestHost.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vx::pascal::test {
namespace {

namespace fs = std::filesystem;

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, ProducesExpectedOutput) {
    fs::path dir = fs::path(VX_TEST_DATA_DIR) / "pascal" / "corpus";
    std::string source = ReadFile(dir / (GetParam() + ".pas"));
    std::string expected = ReadFile(dir / (GetParam() + ".out"));
    TestHost host;
    TempFolder folder; // for the programs that write files
    const fs::path tmp = folder.Path();
    host.engine.DeclareRoutine(u"function TempDir: String",
                               [&tmp](CallContext& c) { c.Result(FromUtf8(tmp.string())); });
    ASSERT_TRUE(host.engine.Compile(FromUtf8(source))) << host.MessageText();
    for (const auto& m : host.engine.Messages())
        EXPECT_NE(m.kind, MessageKind::Warning) << ToUtf8(m.Text());
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    EXPECT_EQ(ToUtf8(host.output), expected);
}

INSTANTIATE_TEST_SUITE_P(pascal, Corpus, ::testing::ValuesIn(ProgramNames("corpus")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace vx::pascal::test
