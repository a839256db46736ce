// Run-time errors end the run with a message naming line and column; the host never crashes.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vx::pascal::test {
namespace {

// Each entry holds a test name, the script source, the expected exception class, the line and
// column, and a fragment that the message must contain. The column points at the operator for
// divisions: in "  i := 5 div z;" the "div" starts at column 10. For calls and indexing it points
// at the opening parenthesis or bracket: "Trunc(" puts "(" at column 13, and "s[" puts "[" at
// column 9.
const ScriptCase kCases[] = {
    {"DivisionByZero", "var i, z: Integer;\nbegin\n  z := 0;\n  i := 5 div z;\nend.", "EDivByZero", 4, 10,
     "Division durch Null"},
    {"FloatDivisionByZero", "var d: Double;\nbegin\n  d := 0;\n  d := 1 / d;\nend.", "EZeroDivide", 4, 10,
     "Gleitkommadivision durch Null"},
    {"FloatZeroByZero", "var d: Double;\nbegin\n  d := 0;\n  d := d / d;\nend.", "EInvalidOp", 4, 10,
     "Ungültige Gleitkommaoperation"},
    {"FloatOverflow", "var d: Double;\nbegin\n  d := 1e300;\n  d := d * d;\nend.", "EOverflow", 4, 10,
     "Gleitkommaüberlauf"},
    {"SingleOverflow", "var d: Double; s: Single;\nbegin\n  d := 1e300;\n  s := d;\nend.", "EOverflow", 4, 8,
     "Gleitkommaüberlauf"},
    {"LnOfZero", "var d: Double;\nbegin\n  d := 0;\n  d := Ln(d);\nend.", "EZeroDivide", 4, 10, "Gleitkomma"},
    {"ExpOverflow", "var d: Double;\nbegin\n  d := Exp(1000);\nend.", "EOverflow", 3, 11,
     "Gleitkommaüberlauf"},
    {"TruncBeyondInt64", "var i: Int64;\nbegin\n  i := Trunc(1e19);\nend.", "EInvalidOp", 3, 13,
     "Ungültige Gleitkommaoperation"},
    {"FileStreamOnFolder", "var f: TFileStream;\nbegin\n  f := TFileStream.Create('/', fmOpenRead);\nend.",
     "EFOpenError", 3, 26, "Datei '/' kann nicht geöffnet werden: das ist ein Ordner"},
    {"FileStreamCreatesFolder", "var f: TFileStream;\nbegin\n  f := TFileStream.Create('/', fmCreate);\nend.",
     "EFCreateError", 3, 26, "Datei '/' kann nicht erstellt werden: das ist ein Ordner"},
    {"FileStreamOnDevice",
     "var f: TFileStream;\nbegin\n  f := TFileStream.Create('/dev/zero', fmOpenRead);\nend.", "EFOpenError",
     3, 26, "das ist keine gewöhnliche Datei"},
    {"StringListFromFolder",
     "var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.LoadFromFile('/');\nend.", "EFOpenError", 4,
     17, "das ist ein Ordner"},
    {"BitsBeyondSize", "var b: TBits;\nbegin\n  b := TBits.Create;\n  b.Size := 2;\n  if b[2] then;\nend.",
     "EBitsError", 5, 7, "Bitindex außerhalb des gültigen Bereichs (2)"},
    {"ParserUnterminatedString",
     "var p: TParser;\nbegin\n  p := TParser.Create(TStringStream.Create('a ''b'));\n  p.NextToken;\nend.",
     "EParserError", 4, 5, "Nicht abgeschlossener String in Zeile 1"},
    {"StringIndex", "var s: String; c: Char;\nbegin\n  s := 'abc';\n  c := s[4];\nend.", "ERangeError", 4, 9,
     "Index 4 außerhalb des gültigen Bereichs 1..3"},
    {"StringIndexWrite", "var s: String;\nbegin\n  s[1] := 'x';\nend.", "ERangeError", 3, 4, "(leer)"},
    {"DynamicArrayIndex", "var a: array of Integer;\nbegin\n  SetLength(a, 3);\n  a[3] := 1;\nend.",
     "ERangeError", 4, 4, "Index 3 außerhalb des gültigen Bereichs 0..2"},
    {"StaticArrayIndex", "var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 0;\n  a[i] := 1;\nend.",
     "ERangeError", 4, 4, "1..3"},
    {"NilObject", "var l: TTestList;\nbegin\n  l.Add('x');\nend.", "EAccessViolation", 3, 8, "(nil)"},
    {"FreedObject", "var l: TTestList;\nbegin\n  l := TTestList.Create;\n  l.Free;\n  l.Add('x');\nend.",
     "EAccessViolation", 5, 8, "freigegebenes Objekt"},
    {"InvalidCast",
     "var o: TObject;\nbegin\n  o := TObject.Create;\n  WriteLn((o as TTestList).Items[0]);\nend.",
     "EInvalidCast", 4, 14, "'TObject' nach 'TTestList'"},
    {"InvalidHardCast", "var o: TObject;\nbegin\n  o := TObject.Create;\n  TTestList(o).Clear;\nend.",
     "EInvalidCast", 4, 12, "'TObject' nach 'TTestList'"},
    {"StackOverflow",
     "function R(n: Integer): Integer;\nbegin\n  Result := R(n + 1) + 1;\nend;\nbegin\n  R(0);\nend.",
     "EStackOverflow", 3, 14, "Rekursion"},
    {"OutOfMemoryArray", "var a: array of Integer;\nbegin\n  SetLength(a, 2000000000);\nend.", "EOutOfMemory",
     3, 12, "Arbeitsspeicher"},
    {"OutOfMemoryString", "var s: String;\nbegin\n  SetLength(s, 2000000000);\nend.", "EOutOfMemory", 3, 12,
     "Arbeitsspeicher"},
    {"UncaughtException",
     "procedure P(s: String);\nbegin\n  raise Exception.Create('in P: ' + s);\nend;\n"
     "begin\n  P('x');\nend.",
     "Exception", 3, 3, "in P: x"},
    {"NilProcedureVariable", "type TP = procedure;\nvar p: TP;\nbegin\n  p;\nend.", "EAccessViolation", 4, 3,
     "Prozedurvariablen"},
    {"HostException", "var l: TTestList;\nbegin\n  l := TTestList.Create;\n  WriteLn(l[2]);\nend.",
     "ERangeError", 4, 12, "Listenindex"},
    {"ReraisedKeepsFirstPosition",
     "begin\n  try\n    raise Exception.Create('zuerst');\n  except\n"
     "    raise;\n  end;\nend.",
     "Exception", 3, 5, "zuerst"},
    {"StrToIntOfText", "var i: Integer;\nbegin\n  i := StrToInt('x');\nend.", "EConvertError", 3, 16,
     "'x' ist kein gültiger Integerwert"},
    {"MissingFile",
     "var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.LoadFromFile('/gibt/es/nicht.txt');\nend.",
     "EFOpenError", 4, 17, "'/gibt/es/nicht.txt' kann nicht geöffnet werden"},
    {"StringListIndex", "var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Delete(0);\nend.",
     "EStringListError", 4, 11, "Listenindex"},
    {"SqrtOfNegative", "var d: Double;\nbegin\n  d := Sqrt(-1);\nend.", "EInvalidOp", 3, 12, "Gleitkomma"},
};

// The fixture has no members; each instance receives one kCases entry through GetParam.
class RunError : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(RunError, EndsTheRunWithMessageAndPosition) {
    const ScriptCase& c = GetParam();
    TestHost host;
    // The sources are plain UTF-8 strings and are widened here. A compile failure stops this
    // instance before it runs.
    ASSERT_TRUE(host.engine.Compile(FromUtf8(c.source))) << host.MessageText();
    RunResult r = host.engine.RunMain();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line) << ToUtf8(r.Text());
    EXPECT_EQ(r.column, c.column) << ToUtf8(r.Text());
    // The class must match exactly, but the message only has to contain the fragment.
    EXPECT_EQ(ToUtf8(r.exceptionClass), c.kind);
    EXPECT_NE(ToUtf8(r.message).find(c.text), std::string::npos) << ToUtf8(r.message);
    // Text() adds the "Laufzeitfehler in Zeile L, Spalte C: " prefix to the raw message, using the
    // same line and column checked above.
    EXPECT_EQ(ToUtf8(r.Text()), "Laufzeitfehler in Zeile " + std::to_string(c.line) + ", Spalte " +
                                    std::to_string(c.column) + ": " + ToUtf8(r.message));
    // the engine stays usable after the error
    ASSERT_TRUE(host.engine.Compile(u"begin WriteLn('weiter'); end."));
    EXPECT_TRUE(host.engine.RunMain().ok);
    // Output from the failed run may already be in host.output, so only its last 7 UTF-16 units
    // are compared. That is the length of "weiter\n".
    EXPECT_EQ(host.output.substr(host.output.size() - 7), u"weiter\n");
}

// The case name becomes the test name, so a failure is reported as, for example,
// pascal/RunError.DivisionByZero. GoogleTest accepts only letters, digits and underscores in such
// names.
INSTANTIATE_TEST_SUITE_P(pascal, RunError, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(pascalRun, ErrorsInsideRoutinesAreCaughtByTheCallerAndReleaseTheirValues) {
    // strings, arrays and objects held by the frames that an exception unwinds are released
    TestHost host;
    // Both counters are static and survive from earlier tests, so they are reset before this run.
    TestHost::created = 0;
    TestList::alive = 0;
    // Deep recurses from n = 20 down to 0, making 21 frames. Each frame creates a list and a
    // string. At n = 0 the expression Length(a) div 0 raises EDivByZero, which unwinds all 21
    // frames into the except block of the loop.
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
    // The count is 21 frames per call times 200 loop passes, which is 4200.
    EXPECT_EQ(TestHost::created, 200 * 21);
    EXPECT_EQ(TestList::alive, 0); // every list of every unwound frame went with its last reference
}

TEST(pascalRun, StreamsOnAPipeFailAtOnceInsteadOfWaiting) {
    // a FIFO without a writer would block a reader (and without a reader, a writer) for ever
    namespace fs = std::filesystem;
    TempFolder folder;
    const fs::path dir = folder.Path();
    const std::string fifo = (dir / "pipe").string();
    // Mode 0600 makes the pipe readable and writable by the owner only. A nonzero return ends the
    // test before the engine is involved.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // should the engine wait on the pipe after all, the test opens the other ends so that it fails instead
    std::atomic<bool> done{false};
    // The first loop polls done every 50 ms for up to 100 rounds, which is about 5 seconds. After
    // that the loop keeps opening both ends of the FIFO so that a blocked open in the engine can
    // complete.
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!done) {
            // Both opens use O_NONBLOCK so that the rescue thread never blocks itself. With
            // O_NONBLOCK, opening a FIFO for writing fails unless a reader exists, which is why
            // the read end is opened first.
            int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // Both ends stay open for 50 ms so that an engine open waiting on the pipe has time to
            // succeed before they are closed again.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (r >= 0) close(r);
            if (w >= 0) close(w);
        }
    });
    TestHost host;
    const std::u16string name = FromUtf8(fifo);
    // The script makes four attempts on the pipe: two through TStringList, one through
    // TMemoryStream and one through TFileStream. Each is wrapped in try/except, and Report prints
    // the class name and message, so all four errors appear in the output in order.
    ASSERT_TRUE(host.engine.Compile(
        u"var l: TStringList; m: TMemoryStream;\n"
        u"procedure Report(const E: Exception); begin WriteLn(E.ClassName + ': ' + E.Message); end;\n"
        u"begin\n  l := TStringList.Create;\n  m := TMemoryStream.Create;\n"
        u"  try l.LoadFromFile('" +
        name +
        u"'); except on E: Exception do Report(E); end;\n"
        u"  try l.SaveToFile('" +
        name +
        u"'); except on E: Exception do Report(E); end;\n"
        u"  try m.LoadFromFile('" +
        name +
        u"'); except on E: Exception do Report(E); end;\n"
        u"  try TFileStream.Create('" +
        name +
        u"', fmOpenReadWrite); except on E: Exception do Report(E); end;\n"
        u"end."))
        << host.MessageText();
    RunResult r = host.engine.RunMain();
    // done is set only after RunMain returns, so the rescue thread stops its loop. It is joined
    // before any result is checked.
    done = true;
    rescue.join();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    // Loading and opening for read/write raise EFOpenError. Only SaveToFile raises EFCreateError.
    // This gives the order open, create, open, open.
    const std::u16string open =
        u"EFOpenError: Datei '" + name + u"' kann nicht geöffnet werden: das ist keine gewöhnliche Datei\n";
    EXPECT_EQ(host.output, open + u"EFCreateError: Datei '" + name +
                               u"' kann nicht erstellt werden: das ist keine gewöhnliche Datei\n" + open +
                               open);
}

} // namespace
} // namespace vx::pascal::test
