// Run-time errors end the run with a message naming line and column; the host never crashes.
#include "TestHost.h"

#include <gtest/gtest.h>

namespace vx::pascal::test {
namespace {

struct RunErrorCase {
    const char* name;
    const char* source;
    int line;
    int column;
    const char* exceptionClass;
    const char* text;
};

const RunErrorCase kCases[] = {
    {"DivisionByZero", "var i, z: Integer;\nbegin\n  z := 0;\n  i := 5 div z;\nend.", 4, 10, "EDivByZero",
     "Division durch Null"},
    {"FloatDivisionByZero", "var d: Double;\nbegin\n  d := 0;\n  d := 1 / d;\nend.", 4, 10, "EDivByZero",
     "Division durch Null"},
    {"StringIndex", "var s: String; c: Char;\nbegin\n  s := 'abc';\n  c := s[4];\nend.", 4, 9, "ERangeError",
     "Index 4 außerhalb des gültigen Bereichs 1..3"},
    {"StringIndexWrite", "var s: String;\nbegin\n  s[1] := 'x';\nend.", 3, 4, "ERangeError", "(leer)"},
    {"DynamicArrayIndex", "var a: array of Integer;\nbegin\n  SetLength(a, 3);\n  a[3] := 1;\nend.", 4, 4,
     "ERangeError", "Index 3 außerhalb des gültigen Bereichs 0..2"},
    {"StaticArrayIndex", "var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 0;\n  a[i] := 1;\nend.", 4, 4,
     "ERangeError", "1..3"},
    {"NilObject", "var l: TTestList;\nbegin\n  l.Add('x');\nend.", 3, 8, "EAccessViolation", "(nil)"},
    {"FreedObject", "var l: TTestList;\nbegin\n  l := TTestList.Create;\n  l.Free;\n  l.Add('x');\nend.", 5, 8,
     "EAccessViolation", "freigegebenes Objekt"},
    {"InvalidCast", "var o: TObject;\nbegin\n  o := TObject.Create;\n  WriteLn((o as TTestList).Items[0]);\nend.",
     4, 14, "EInvalidCast", "'TObject' nach 'TTestList'"},
    {"InvalidHardCast", "var o: TObject;\nbegin\n  o := TObject.Create;\n  TTestList(o).Clear;\nend.", 4, 12,
     "EInvalidCast", "'TObject' nach 'TTestList'"},
    {"StackOverflow", "function R(n: Integer): Integer;\nbegin\n  Result := R(n + 1) + 1;\nend;\nbegin\n  R(0);\nend.",
     3, 14, "EStackOverflow", "Rekursion"},
    {"OutOfMemoryArray", "var a: array of Integer;\nbegin\n  SetLength(a, 2000000000);\nend.", 3, 12, "EOutOfMemory",
     "Arbeitsspeicher"},
    {"OutOfMemoryString", "var s: String;\nbegin\n  SetLength(s, 2000000000);\nend.", 3, 12, "EOutOfMemory",
     "Arbeitsspeicher"},
    {"UncaughtException", "procedure P(s: String);\nbegin\n  raise Exception.Create('in P: ' + s);\nend;\n"
                          "begin\n  P('x');\nend.",
     3, 3, "Exception", "in P: x"},
    {"NilProcedureVariable", "type TP = procedure;\nvar p: TP;\nbegin\n  p;\nend.", 4, 3, "EAccessViolation",
     "Prozedurvariablen"},
    {"HostException", "var l: TTestList;\nbegin\n  l := TTestList.Create;\n  WriteLn(l[2]);\nend.", 4, 12,
     "ERangeError", "Listenindex"},
    {"ReraisedKeepsFirstPosition", "begin\n  try\n    raise Exception.Create('zuerst');\n  except\n"
                                   "    raise;\n  end;\nend.",
     3, 5, "Exception", "zuerst"},
};

void PrintTo(const RunErrorCase& c, std::ostream* os) { *os << c.name; }

class RunError : public ::testing::TestWithParam<RunErrorCase> {};

TEST_P(RunError, EndsTheRunWithMessageAndPosition) {
    const RunErrorCase& c = GetParam();
    TestHost host;
    ASSERT_TRUE(host.engine.Compile(FromUtf8(c.source))) << host.MessageText();
    RunResult r = host.engine.RunMain();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line) << ToUtf8(r.Text());
    EXPECT_EQ(r.column, c.column) << ToUtf8(r.Text());
    EXPECT_EQ(ToUtf8(r.exceptionClass), c.exceptionClass);
    EXPECT_NE(ToUtf8(r.message).find(c.text), std::string::npos) << ToUtf8(r.message);
    EXPECT_EQ(ToUtf8(r.Text()), "Laufzeitfehler in Zeile " + std::to_string(c.line) + ", Spalte " +
                                    std::to_string(c.column) + ": " + ToUtf8(r.message));
    // the engine stays usable after the error
    ASSERT_TRUE(host.engine.Compile(u"begin WriteLn('weiter'); end."));
    EXPECT_TRUE(host.engine.RunMain().ok);
    EXPECT_EQ(host.output.substr(host.output.size() - 7), u"weiter\n");
}

INSTANTIATE_TEST_SUITE_P(pascal, RunError, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(pascalRun, ErrorsInsideRoutinesAreCaughtByTheCallerAndReleaseTheirValues) {
    // strings, arrays and objects held by the frames that an exception unwinds are released
    TestHost host;
    TestHost::created = 0;
    TestList::alive = 0;
    ASSERT_TRUE(host.engine.Compile(uR"(
      function Deep(n: Integer; s: String; a: array of Integer): Integer;
      var l: TTestList; t: String;
      begin
        l := TTestList.Create;
        t := s + IntToStr(n);
        if n = 0 then Result := Length(a) div n
        else Result := Deep(n - 1, t, a);
      end;
      var i, caught: Integer;
      begin
        for i := 1 to 200 do
          try
            Deep(20, 'x', [1, 2, 3]);
          except
            on E: EDivByZero do Inc(caught);
          end;
        WriteLn(IntToStr(caught));
      end.)"));
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    EXPECT_EQ(host.output, u"200\n");
    EXPECT_EQ(TestHost::created, 200 * 21);
    EXPECT_EQ(TestList::alive, 0); // every list of every unwound frame went with its last reference
}

} // namespace
} // namespace vx::pascal::test
