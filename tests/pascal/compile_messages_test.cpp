// Compiler messages: a table of broken scripts with the kind, line and column of the message that
// must come last, and a word of its text; then the order of warnings, hints and the error.
#include "TestHost.h"

#include <gtest/gtest.h>

namespace vx::pascal::test {
namespace {

const ScriptCase kCases[] = {
    {"UnknownIdentifier", "begin x := 1; end.", "Fehler", 1, 7, "Unbekannter Bezeichner 'x'"},
    {"TypeMismatchNamesBoth", "var s: String;\nbegin\n  s := 1;\nend.", "Fehler", 3, 8,
     "Inkompatible Typen: 'Integer' und 'String'"},
    {"OperatorOnMixedTypes", "var i: Integer;\nbegin\n  i := 'a' + 1;\nend.", "Fehler", 3, 12,
     "'String' und 'Integer'"},
    {"MissingSemicolon", "begin\n  WriteLn('a')\n  WriteLn('b');\nend.", "Fehler", 3, 3,
     "';' erwartet, aber 'WriteLn' gefunden"},
    {"MissingThen", "var i: Integer;\nbegin\n  if i = 1\n    WriteLn('a');\nend.", "Fehler", 4, 5,
     "'then' erwartet"},
    {"MissingEnd", "begin\n  WriteLn('a');\n", "Fehler", 3, 1, "'end' erwartet, aber Dateiende gefunden"},
    {"MissingDo", "var i: Integer;\nbegin\n  for i := 1 to 2 WriteLn('a');\nend.", "Fehler", 3, 19,
     "'do' erwartet"},
    {"TooFewArguments", "procedure P(a, b: Integer); begin end;\nbegin\n  P(1);\nend.", "Fehler", 3, 4,
     "Zu wenige Argumente für 'P'"},
    {"TooManyArguments", "procedure P(a: Integer); begin end;\nbegin\n  P(1, 2);\nend.", "Fehler", 3, 4,
     "Zu viele Argumente für 'P'"},
    {"AssignToConstant", "const C = 5;\nbegin\n  C := 6;\nend.", "Fehler", 3, 3, "Konstanten"},
    {"AssignToReadOnlyProperty", "var l: TTestList;\nbegin\n  l := TTestList.Create;\n  l.Count := 5;\nend.",
     "Fehler", 4, 5, "'Count' kann nur gelesen werden"},
    {"VarArgumentNotVariable", "procedure P(var x: Integer); begin end;\nbegin\n  P(5);\nend.", "Fehler", 3,
     5, "var-Parameter 'x'"},
    {"VarArgumentOtherType", "procedure P(var x: Integer); begin end;\nvar b: Byte;\nbegin\n  P(b);\nend.",
     "Fehler", 4, 5, "genau den Typ 'Integer'"},
    {"DuplicateIdentifier", "var a: Integer;\n    a: String;\nbegin end.", "Fehler", 2, 5,
     "'a' ist bereits deklariert"},
    {"SemicolonBeforeElse", "var i: Integer;\nbegin\n  if i = 1 then i := 2; else i := 3;\nend.", "Fehler", 3,
     23, "Vor 'else'"},
    {"UnterminatedString", "begin\n  WriteLn('abc);\nend.", "Fehler", 2, 11, "nicht abgeschlossen"},
    {"UnterminatedComment", "begin\n  { open\nend.", "Fehler", 2, 3, "Kommentar"},
    {"InvalidCharacter", "begin\n  x := 1 ? 2;\nend.", "Fehler", 2, 10, "Ungültiges Zeichen '?'"},
    {"AssignToLoopVariable", "var i: Integer;\nbegin\n  for i := 1 to 10 do i := 5;\nend.", "Fehler", 3, 23,
     "Laufvariablen 'i'"},
    {"BreakOutsideLoop", "begin\n  Break;\nend.", "Fehler", 2, 3, "Schleife"},
    {"UnresolvedForward", "function F: Integer; forward;\nbegin end.", "Fehler", 1, 10, "forward"},
    {"ConstantDivisionByZero", "var i: Integer;\nbegin\n  i := 10 div 0;\nend.", "Fehler", 3, 11,
     "Division durch Null"},
    {"ClassDeclaration", "type T = class end;\nbegin end.", "Fehler", 1, 10, "nicht unterstützt"},
    {"ExpressionAsStatement", "var i: Integer;\nbegin\n  i;\nend.", "Fehler", 3, 3,
     "Ausdruck vom Typ 'Integer'"},
    {"SetOfLargeRange", "var s: set of Integer;\nbegin end.", "Fehler", 1, 15, "0 bis 255"},
    {"DuplicateCaseLabel", "var i: Integer;\nbegin\n  case i of 1..3: ; 2: ; end;\nend.", "Fehler", 3, 21,
     "Doppelte case-Marke"},
    {"ConstantOutOfRange", "var b: Byte;\nbegin\n  b := 300;\nend.", "Fehler", 3, 8, "300"},
    {"RaiseNonObject", "begin\n  raise 5;\nend.", "Fehler", 2, 9, "raise"},
    {"ReraiseOutsideExcept", "begin\n  raise;\nend.", "Fehler", 2, 3, "except"},
    {"UnknownMember", "var p: TTestList;\nbegin\n  p.Foo;\nend.", "Fehler", 3, 5, "kein Element 'Foo'"},
    {"ConditionNotBoolean", "var i: Integer;\nbegin\n  while i do ;\nend.", "Fehler", 3, 9,
     "Boolescher Ausdruck"},
    {"AssignToConstParameter", "procedure P(const s: String); begin s := 'x'; end;\nbegin end.", "Fehler", 1,
     37, "konstanten Parameter 's'"},
    {"ForwardMismatch", "procedure P(a: Integer); forward;\nprocedure P(a: String); begin end;\nbegin end.",
     "Fehler", 2, 11, "unterscheidet sich"},
    {"NestedRoutine", "procedure P;\n  procedure Q; begin end;\nbegin end;\nbegin end.", "Fehler", 2, 3,
     "verschachtelte Routine"},
    {"EqualsForAssignment", "var i: Integer;\nbegin\n  i = 1;\nend.", "Fehler", 3, 5, "':='"},
    {"ResultUndefined", "function F(x: Integer): Integer; begin end;\nbegin WriteLn(IntToStr(F(1))); end.",
     "Warnung", 1, 10, "Rückgabewert der Funktion 'F'"},
    {"UnusedVariable", "procedure P; var unused: Integer; begin end;\nbegin end.", "Hinweis", 1, 18,
     "'unused' ist deklariert, wird aber nie verwendet"},
    {"UninitialisedVariable", "procedure P; var u: Integer; begin WriteLn(IntToStr(u)); end;\nbegin end.",
     "Warnung", 1, 18, "'u' ist möglicherweise nicht initialisiert"},
    {"ValueNeverUsed", "procedure P; var v: Integer; begin v := 1; end;\nbegin end.", "Hinweis", 1, 18,
     "nie verwendet"},
    {"BuiltInAsProcedureValue",
     "type TF = function(X: Int64): String;\nvar f: TF;\nbegin\n  f := IntToStr;\nend.", "Fehler", 4, 8,
     "'IntToStr' kann nicht als Prozedurwert"},
    {"RecursiveType", "type TNode = record Next: array of TNode; end;\nbegin end.", "Fehler", 1, 36,
     "'TNode' kann sich nicht selbst enthalten"},
    {"DirectiveIgnored", "{$R+}\nbegin end.", "Hinweis", 1, 1, "Compilerdirektive '$R' wird ignoriert"},
    {"AmbiguousOverload",
     "procedure R(x: Integer; y: Double); overload; begin end;\n"
     "procedure R(x: Double; y: Integer); overload; begin end;\nbegin\n  R(1, 2);\nend.",
     "Fehler", 4, 4, "Mehrdeutiger Aufruf von 'R': 'R(Integer; Double)' und 'R(Double; Integer)'"},
    {"AmbiguousByDefault",
     "procedure D(x: Integer); overload; begin end;\n"
     "procedure D(x: Integer; y: Integer = 0); overload; begin end;\nbegin\n  D(1);\nend.",
     "Fehler", 4, 4, "Mehrdeutiger Aufruf von 'D'"},
    {"NoOverloadFits",
     "procedure A(x: Integer); overload; begin end;\nprocedure A(s: String); overload; begin end;\n"
     "begin\n  A(1.5);\nend.",
     "Fehler", 4, 4, "Keine Variante von 'A' passt"},
    {"OverloadWithoutDirective",
     "procedure A(x: Integer); overload; begin end;\nprocedure A(s: String); begin end;\nbegin end.",
     "Fehler", 2, 11, "jede Variante einer überladenen Routine braucht die Direktive 'overload'"},
    {"OverloadSameParameters",
     "procedure A(x: Integer); overload; begin end;\nprocedure A(const y: Integer); overload; begin "
     "end;\nbegin end.",
     "Fehler", 2, 11, "Eine Variante von 'A' mit denselben Parametern"},
    {"OverloadOfHostWithSameParameters",
     "function IntToStr(Value: Int64): String; overload; begin Result := ''; end;\nbegin end.", "Fehler", 1,
     10, "Eine Variante von 'IntToStr' mit denselben Parametern"},
    {"OverloadedRoutineAsValue",
     "procedure A(x: Integer); overload; begin end;\nprocedure A(s: String); overload; begin end;\n"
     "var p: procedure;\nbegin\n  p := A;\nend.",
     "Fehler", 5, 8, "Inkompatible Typen: 'A'"},
    {"SuccOfHighInteger", "var i: Integer;\nbegin\n  i := Succ(High(Integer));\nend.", "Fehler", 3, 12,
     "Konstanter Wert 2147483648 liegt außerhalb des Bereichs -2147483648..2147483647"},
    {"PredOfLowChar", "var c: Char;\nbegin\n  c := Pred(Low(Char));\nend.", "Fehler", 3, 12,
     "Konstanter Wert -1 liegt außerhalb"},
    {"SuccOfHighEnum", "type T = (a, b);\nvar x: T;\nbegin\n  x := Succ(b);\nend.", "Fehler", 4, 12,
     "Konstanter Wert 2 liegt außerhalb des Bereichs a..b"},
    {"ConstantArrayIndex", "var a: array[1..3] of Integer;\nbegin\n  a[4] := 1;\nend.", "Fehler", 3, 5,
     "Konstanter Wert 4 liegt außerhalb des Bereichs 1..3"},
    {"ConstantCharArrayIndex", "var a: array['a'..'c'] of Integer;\nbegin\n  a['d'] := 1;\nend.", "Fehler", 3,
     5, "Konstanter Wert 'd' liegt außerhalb des Bereichs 'a'..'c'"},
    {"CharSubrangeAssignment", "var c: 'a'..'z';\nbegin\n  c := 'A';\nend.", "Fehler", 3, 8,
     "Konstanter Wert 'A' liegt außerhalb des Bereichs 'a'..'z'"},
    {"EnumSubrangeAssignment",
     "type TDay = (Mo, Di, Mi); TWork = Mo..Di;\nvar w: TWork;\nbegin\n  w := Mi;\nend.", "Fehler", 4, 8,
     "Konstanter Wert Mi liegt außerhalb des Bereichs Mo..Di"},
    {"IntegerSubrangeAssignment", "var d: 1..31;\nbegin\n  d := 0;\nend.", "Fehler", 3, 8,
     "Konstanter Wert 0 liegt außerhalb des Bereichs 1..31"},
    {"ConstantSumBeyondInteger", "var i: Integer;\nbegin\n  i := MaxInt + 1;\nend.", "Fehler", 3, 15,
     "Konstanter Wert 2147483648"},
    {"ConstantOverflow", "const X = High(Int64) + 1;\nbegin end.", "Fehler", 1, 23,
     "Überlauf in einem konstanten Ausdruck"},
    {"FloatConstantOverflow", "var d: Double;\nbegin\n  d := 1e308 * 10;\nend.", "Fehler", 3, 14,
     "Gleitkommaüberlauf in einem konstanten Ausdruck"},
};

// Runs once per row of kCases; gtest shows a row by its name through PrintTo in TestHost.h.
class CompileMessage : public ::testing::TestWithParam<ScriptCase> {};

// Each row gets a fresh host, so the messages checked are only those of this row's script.
TEST_P(CompileMessage, LastMessageHasKindPositionAndText) {
    const ScriptCase& c = GetParam();
    TestHost host;
    // Compile takes UTF-16 text, so the UTF-8 literals of the table are converted first; the flag
    // it returns is compared with the row's kind below.
    bool ok = host.engine.Compile(FromUtf8(c.source));
    const auto& msgs = host.engine.Messages();
    // Every row must produce at least one message; this guard stops the test before msgs.back() is
    // called on an empty vector.
    ASSERT_FALSE(msgs.empty()) << c.source;
    // Rows ending in a warning or a hint must compile, and rows ending in an error must not.
    EXPECT_EQ(ok, std::string(c.kind) != "Fehler");
    // Only the last message is compared, so hints or warnings reported before an error do not
    // disturb a row.
    const Message& m = msgs.back();
    // Text() is the formatted line that starts with the kind, as in "Fehler in Zeile 1, Spalte 7:
    // ...". rfind from position 0 returns 0 exactly when that prefix is present, which makes this
    // a prefix test. On failure, every message is printed.
    EXPECT_EQ(ToUtf8(m.Text()).rfind(std::string(c.kind) + " in Zeile", 0), 0u) << host.MessageText();
    EXPECT_EQ(m.line, c.line) << host.MessageText();
    EXPECT_EQ(m.column, c.column) << host.MessageText();
    // The text field holds the bare message, without the kind and position prefix; the row's
    // fragment only has to occur somewhere in it.
    EXPECT_NE(ToUtf8(m.text).find(c.text), std::string::npos) << host.MessageText();
}

// Each instance is named after its row, so the names in kCases must be unique and valid as gtest
// test names.
INSTANTIATE_TEST_SUITE_P(pascal, CompileMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(pascalCompiler, WarningsAndHintsComeInSourceOrderBeforeTheError) {
    TestHost host;
    // The unknown identifier x inside C makes the compile fail after the routines above it have
    // produced their hints and warning.
    ASSERT_FALSE(host.engine.Compile(u"procedure A; var a1: Integer; begin end;\n"
                                     u"function B: Integer; begin end;\n"
                                     u"{$H+}\n"
                                     u"procedure C; begin x := 1; end;\n"
                                     u"begin end."));
    // MessageText joins the Text() of every message with newlines, so the whole list is compared
    // as one string, order included.
    std::string text = host.MessageText();
    EXPECT_EQ(text,
              "Hinweis in Zeile 1, Spalte 18: Die Variable 'a1' ist deklariert, wird aber nie verwendet\n"
              "Warnung in Zeile 2, Spalte 10: Der Rückgabewert der Funktion 'B' ist möglicherweise "
              "undefiniert\n"
              "Hinweis in Zeile 3, Spalte 1: Compilerdirektive '$H' wird ignoriert\n"
              "Fehler in Zeile 4, Spalte 20: Unbekannter Bezeichner 'x'\n");
}

TEST(pascalCompiler, BrokenInputNeverCrashesOrHangs) {
    // deep nesting, every prefix of a valid program, and byte soup must all end in a message
    std::u16string deep(5000, u'(');
    // 3000 nested begin blocks with no end at all, so the input runs out at the deepest level.
    std::u16string deepBegin;
    for (int i = 0; i < 3000; ++i)
        deepBegin += u"begin ";
    // A valid sum of 3001 terms; it may compile, and in that case no message is required of it.
    std::u16string chain = u"var i: Integer; begin i := 1";
    for (int i = 0; i < 3000; ++i)
        chain += u" + 1";
    chain += u"; end.";
    // The program touches records with array fields, sets, procedural types, an open array of
    // const, with, case with else, and try/except with a bare raise. Its prefixes therefore cut
    // the text inside each of these constructs.
    const std::u16string program =
        u"program P; type T = record a: array[1..2] of String; end;\n"
        u"var x: T; s: set of Char; f: function(a: Integer): Integer;\n"
        u"procedure Q(var r: T; const z: array of const); begin with r do a[1] := 'x' end;\n"
        u"begin try case 1 of 1..2: s := ['a'..'z']; else end; except on E: Exception do "
        u"raise; end; Q(x, [1, 'a', nil]); end.";
    // NUL, the lone surrogates 0xD800 and 0xDC00 and the non-character 0xFFFF appear next to the
    // characters that start a string, a character code, a hex number and a brace comment.
    const char16_t soup[] = {0, 0xFF, 0xFFFF, 0xD800, u'\'', u'#', u'$', 0xDC00, u'{'};
    // The empty text and a lone "end." are included, as well as the deep inputs built above.
    std::vector<std::u16string> inputs = {
        deep,    u"begin x := " + deep + u" end.",     deepBegin, chain, u"",
        u"end.", std::u16string(soup, std::size(soup))};
    // n runs from 0 to size() inclusive, adding size() + 1 prefixes, with both the empty text and
    // the complete program among them.
    for (size_t n = 0; n <= program.size(); ++n)
        inputs.push_back(program.substr(0, n));
    // Each input gets a fresh host. A successful compile is accepted as it is, while a failed one
    // must end in an Error message. A crash or an endless loop would stop the test run itself
    // rather than fail an expectation.
    for (const auto& in : inputs) {
        TestHost host;
        bool ok = host.engine.Compile(in);
        if (!ok) {
            ASSERT_FALSE(host.engine.Messages().empty());
            EXPECT_EQ(host.engine.Messages().back().kind, MessageKind::Error);
        }
    }
    // The complete program must compile, so the prefixes are truncations of valid code rather than
    // of text that was broken from the start.
    TestHost full;
    EXPECT_TRUE(full.engine.Compile(program)) << full.MessageText();
}

TEST(pascalCompiler, LongOperatorChainsAreNoNesting) {
    // 50,000 terms in a row compile and run; parentheses still count against the depth limit
    const int n = 50000;
    // Three chains of 50000 terms each: one-character strings; 0 followed by 49999 subtractions of
    // 1; and parenthesised comparisons joined by and. Each comparison is wrapped only once, so the
    // conditions never nest deeper than one level.
    std::u16string text, numbers, conditions;
    for (int i = 0; i < n; ++i) {
        text += i ? u" + 'a'" : u"'a'";
        numbers += i ? u" - 1" : u"0";
        conditions += i ? u" and (i < 0)" : u"(i < 0)";
    }
    TestHost host;
    // With i = 0 - 49999 = -49999, every (i < 0) is true, so the then branch runs and 'falsch'
    // must not appear.
    ASSERT_TRUE(host.engine.Compile(
        u"var s: String; i: Integer;\nbegin\n  s := " + text + u";\n  i := " + numbers + u";\n  if " +
        conditions + u" then WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(i)) else WriteLn('falsch');\nend."))
        << host.MessageText();
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    // Length(s) is 50000 and i is -49999, written with one space between them.
    EXPECT_EQ(host.output, u"50000 -49999\n");

    // 1000 nested parentheses around a single literal exceed the depth limit and must fail with
    // "Zu tief verschachtelt", while the flat chains above of 50000 terms did not count against
    // it.
    TestHost nested;
    EXPECT_FALSE(nested.engine.Compile(u"var i: Integer; begin i := " + std::u16string(1000, u'(') + u"1" +
                                       std::u16string(1000, u')') + u"; end."));
    EXPECT_NE(nested.MessageText().find("Zu tief verschachtelt"), std::string::npos) << nested.MessageText();
}

} // namespace
} // namespace vx::pascal::test
