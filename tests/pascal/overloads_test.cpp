// Overloads across the host and the script: the host's own variants, a script's variants of a host
// routine, and calls by name, which go to the parameterless variant.
#include "TestHost.h"

#include <gtest/gtest.h>

namespace vx::pascal::test {
namespace {

TEST(pascalOverloads, HostAndScriptVariantsAreChosenByTheArgumentTypes) {
    TestHost host;
    host.engine.DeclareRoutine(u"function Describe(X: Integer): String", [](CallContext& c) { c.Result(u"Host Integer"); });
    host.engine.DeclareRoutine(u"function Describe(const S: String): String",
                               [](CallContext& c) { c.Result(u"Host String " + c.Str(0)); });
    ASSERT_TRUE(host.engine.Compile(uR"(
      function Describe(X: Double): String; overload; begin Result := 'Script Double'; end;
      function Describe(A, B: Integer): String; overload; begin Result := 'Script Integer, Integer'; end;
      var b: Byte; d: Double; c: Char;
      begin
        b := 1; d := 2; c := 'x';
        WriteLn(Describe(b));
        WriteLn(Describe(d));
        WriteLn(Describe(c));
        WriteLn(Describe(1, 2));
        WriteLn(Describe('Text'));
      end.)"))
        << host.MessageText();
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    EXPECT_EQ(host.output, u"Host Integer\nScript Double\nHost String x\nScript Integer, Integer\nHost String Text\n");
}

// Each variant needs exactly one Integer-to-Double conversion for Put(1, 2), so neither fits
// better and compilation fails. Column 6 is the opening parenthesis of "  Put(1, 2);", which is
// where the call is placed.
TEST(pascalOverloads, AmbiguousHostVariantsAreAnErrorAtTheCall) {
    TestHost host;
    host.engine.DeclareRoutine(u"procedure Put(X: Integer; Y: Double)", [](CallContext&) {});
    host.engine.DeclareRoutine(u"procedure Put(X: Double; Y: Integer)", [](CallContext&) {});
    EXPECT_FALSE(host.engine.Compile(u"begin\n  Put(1, 2);\nend."));
    EXPECT_EQ(host.MessageText(), "Fehler in Zeile 2, Spalte 6: Mehrdeutiger Aufruf von 'Put': 'Put(Integer; Double)' "
                                  "und 'Put(Double; Integer)' passen gleich gut\n");
}

// The script makes "Run" a routine with two variants, one with no parameters. "Only" has two
// variants, and both take a parameter.
TEST(pascalOverloads, CallsByNameGoToTheParameterlessVariant) {
    TestHost host;
    ASSERT_TRUE(host.engine.Compile(uR"(
      procedure Run(N: Integer); overload; begin WriteLn('mit ' + IntToStr(N)); end;
      procedure Run; overload; begin WriteLn('ohne'); Run(2); end;
      procedure Only(N: Integer); overload; begin end;
      procedure Only(const S: String); overload; begin end;
      begin end.)"))
        << host.MessageText();
    // HasProcedure finds a name only when it has a parameterless variant, so "Only" is reported as
    // absent.
    EXPECT_TRUE(host.engine.HasProcedure(u"Run"));
    EXPECT_FALSE(host.engine.HasProcedure(u"Only"));
    // The lowercase "run" still reaches Run, so lookup by name ignores case. That variant prints
    // "ohne" and then calls Run(2), which resolves by its Integer argument to the other variant.
    EXPECT_TRUE(host.engine.Call(u"run").ok);
    EXPECT_EQ(host.output, u"ohne\nmit 2\n");
    // Calling "Only" by name fails because it has no parameterless variant.
    EXPECT_FALSE(host.engine.Call(u"Only").ok);
}

} // namespace
} // namespace vx::pascal::test
