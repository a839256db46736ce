// Host binding with the editor's and the tools' real declaration texts: every declaration parses and
// binds, scripts reach the bound callables, host exceptions end a run, procedures are called by name.
#include "TestHost.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vx::pascal::test {
namespace {

// The editor's method declarations in the host's own spelling, with capitalised keywords and a
// space before each parameter list. NameOf takes the routine name from each text, and Logger logs
// the calls under that name.
const char16_t* const kEditorMethods[] = {
    u"Procedure RegisterMenu( const ParentMenuName, NewMenuName, NewMenuTitle : String)",
    u"Procedure RegisterScript( const ParentMenuName, ScriptTitle, ShortCut, ProcName : String)",
    u"Procedure RegisterActiveCharScript( const c : Char; const SyntaxName, ProcName : String)",
    u"Procedure SetSyntaxConditionalShortcut( const SyntaxName, MenuName : String)",
    u"Procedure SetGlobalVellumixHotKey( const Shortcut : String)",
    u"Function Save : Boolean",
    u"Procedure RunConsoleApp( const Command : String)",
    u"Procedure RunConsoleBatchTool( const Command : String)",
};

// A property declaration and whether it gets a setter. A property bound without a setter is
// read-only, so a script that assigns it must fail to compile.
struct PropertyDecl {
    const char16_t* declaration;
    bool writable;
};

// Five of the nine properties are read-only. Col is used below to check the exact message for
// assigning one of them.
const PropertyDecl kEditorProperties[] = {
    {u"property FileName : String", false}, {u"property Col : Integer", false},
    {u"property Row : Integer", false},     {u"property SelText : String", true},
    {u"property SelStart : Integer", true}, {u"property SelLength : Integer", true},
    {u"property Text : String", true},      {u"property CurLine : String", false},
    {u"property CurWord : String", false},
};

// These declarations cover var parameters (InputDlg, GetImageDimensions), an array of const
// (Format), Boolean, Double and LongWord values, and a parameter without const (CreateLink).
const char16_t* const kToolsMethods[] = {
    u"Procedure ShowMessage( const Message : String)",
    u"Procedure ShowErrorMessage( const Message : String)",
    u"Function InputDlg( const Message : String; var Value : String) : Boolean",
    u"Function YesNoDlg( const Message : String) : Boolean",
    u"Function OpenFileDialog( const Caption : String) : String",
    u"Function OpenPictureDialog( const Caption : String) : String",
    u"Function RadioDialog( const Items : String) : Integer",
    u"Function StringReplace( const S, OldPattern, NewPattern : String; const IgnoreCase : Boolean) : String",
    u"Function Format( const Format : string; const Args : array of const) : string",
    u"Function FormatDateTime( const Format : string; DateTime : Double) : string",
    u"Function Now : Double",
    u"Function Trim( const s : String) : String",
    u"Function TrimLeft( const s : String) : String",
    u"Function TrimRight( const s : String) : String",
    u"Procedure GetImageDimensions( const FileName : String; var width, height : Integer)",
    u"Function CreateLink( const NewFileName : String; BaseFileName : String) : String",
    u"Function ExtractFilePath( const FileName : String) : String",
    u"Function ExtractFileName( const FileName : String) : String",
    u"Function ExtractFileExt( const FileName : String) : String",
    u"Function ExtractFileBase( const FileName : String) : String",
    u"Function ChangeFileExt( const FileName, NewExt : String) : String",
    u"Procedure RunApp( const Command : String)",
    u"Function FindApp( const AFileName, ACaption : String) : LongWord",
    u"Procedure BringAppToFront( const Handle : LongWord)",
    u"Procedure InvokeKeystroke( const Handle : LongWord; const Shortcut : String)",
    u"Procedure ShellExecute( const Verb, FileName : String)",
};

// What a mock editor and tools object record and answer.
struct MockEditor {
    // Starts as "Hallo Welt", so the script's Text := Text + '!' can be checked in the mock
    // afterwards.
    std::u16string text = u"Hallo Welt";
    int64_t selStart = 0;
    // Each successful RegisterMenu adds its new menu name, and each RegisterScript adds the
    // procedure name plus "ScriptMenu". A non-empty parent must already be listed here.
    std::vector<std::u16string> menus; // registered menu names
};

// The name runs from just after the first space to the first '(', space or ':' behind it.
// "Procedure RegisterMenu( const ..." gives "RegisterMenu", and "Function Save : Boolean" gives
// "Save". If none of these follows, the rest of the text is taken, since npos minus start exceeds
// what remains.
std::u16string NameOf(const char16_t* declaration) {
    std::u16string d = declaration;
    size_t start = d.find(u' ') + 1;
    size_t end = d.find_first_of(u"( :", start);
    return d.substr(start, end - start);
}

// A host with both classes declared from their declaration texts. Every callable logs its name and
// arguments; the interesting ones answer like the real objects would.
class Host : public TestHost {
public:
    // Both classes are declared before the two objects, because DeclareObject throws for an
    // unknown class name. EMenuNotFound derives from Exception, so scripts can catch it by its own
    // class or as Exception.
    Host() {
        auto& ed = engine.DeclareClass(u"TAbstractScriptEditor");
        for (const char16_t* decl : kEditorMethods)
            ed.Method(decl, Logger(NameOf(decl)));
        // Getters log as "Get" plus the property name and setters as "Set" plus the name.
        // Read-only properties receive an empty HostFunction as their setter.
        for (const auto& p : kEditorProperties)
            ed.Property(p.declaration, Logger(u"Get" + NameOf(p.declaration)),
                        p.writable ? Logger(u"Set" + NameOf(p.declaration)) : HostFunction{});
        engine.DeclareClass(u"EMenuNotFound", u"Exception");
        auto& tools = engine.DeclareClass(u"TScriptTools");
        for (const char16_t* decl : kToolsMethods)
            tools.Method(decl, Logger(NameOf(decl)));
        // Editor and Tools become global script names bound to the addresses of the mock editor
        // and of tools_. tools_ is an int that serves only to provide an address.
        engine.DeclareObject(u"Editor", u"TAbstractScriptEditor", &editor);
        engine.DeclareObject(u"Tools", u"TScriptTools", &tools_);
    }

    // Logs "Name(arg, arg, ...)" and answers for the routines the tests look at.
    HostFunction Logger(std::u16string name) {
        // The call is logged before Answer runs, so a call that throws still appears in the log,
        // as RegisterScript does in the exception tests.
        return [this, name](CallContext& c) {
            std::u16string line = name + u"(";
            for (int i = 0; i < c.ArgCount(); ++i) {
                if (i) line += u", ";
                line += ArgText(c, i);
            }
            log.push_back(line + u")");
            Answer(name, c);
        };
    }

    // Strings as they are, numbers in decimal, arrays of const as [a;b;].
    static std::u16string ArgText(CallContext& c, int i) {
        try {
            return std::u16string(c.StrView(i));
        } catch (const std::invalid_argument&) {
        }
        try {
            std::u16string s = u"[";
            // Items of an array of const print strings as they are and everything else through the
            // integer field, each followed by ';'. Format('%d %s', [42, 'x']) therefore logs
            // [42;x;].
            for (const auto& v : c.Consts(i))
                s += (v.kind == ConstValue::Kind::String ? v.text : IntText(v.integer)) + u";";
            return s + u"]";
        } catch (const std::invalid_argument&) {
        }
        try {
            return IntText(c.Int(i));
        } catch (const std::invalid_argument&) {
        }
        return FloatText(c.Float(i));
    }

    // Mock behaviour is chosen by the callable's name. Names not listed here only log and set no
    // result, which the script reads as 0 or as an empty string.
    void Answer(const std::u16string& name, CallContext& c) {
        if (name == u"RegisterMenu" || name == u"RegisterScript") {
            std::u16string parent = c.Str(0);
            // An empty parent registers at the top level; otherwise the parent must have been
            // registered before. The message is unquoted for RegisterMenu and in double quotes for
            // RegisterScript, and the tests compare both forms exactly.
            if (!parent.empty() &&
                std::find(editor.menus.begin(), editor.menus.end(), parent) == editor.menus.end())
                throw HostException(name == u"RegisterMenu" ? u"Menü " + parent + u" nicht gefunden."
                                                            : u"Menü \"" + parent + u"\" nicht gefunden.",
                                    u"EMenuNotFound");
            // Argument 1 is NewMenuName for RegisterMenu, and argument 3 is ProcName for
            // RegisterScript.
            editor.menus.push_back(name == u"RegisterMenu" ? c.Str(1) : c.Str(3) + u"ScriptMenu");
        } else if (name == u"Save") {
            c.Result(true);
        } else if (name == u"GetText") {
            c.Result(editor.text);
        } else if (name == u"SetText") {
            editor.text = c.Str(0);
        } else if (name == u"GetSelStart") {
            c.Result(editor.selStart);
        } else if (name == u"SetSelStart") {
            // The script passes Editor.SelStart + 5, that is 0 + 5, so the mock ends at 5.
            editor.selStart = c.Int(0);
        } else if (name == u"GetFileName") {
            c.Result(u"/tmp/datei.html");
        } else if (name == u"InputDlg") {
            // Argument 1 is a var parameter, so writing it changes the script's variable: "Wert"
            // comes back as "Wert geändert", and the true result makes the script print it.
            c.SetStr(1, c.Str(1) + u" geändert");
            c.Result(true);
        } else if (name == u"GetImageDimensions") {
            // Indexes 1 and 2 are the var parameters width and height, which the script then
            // prints as 640x480.
            c.SetInt(1, 640);
            c.SetInt(2, 480);
        } else if (name == u"FindApp") {
            // 4000000000 lies above the Integer range but within LongWord. The script prints it
            // and passes it to BringAppToFront and InvokeKeystroke, where the log shows it
            // unchanged.
            c.Result(static_cast<int64_t>(4000000000LL));
        } else if (name == u"Now") {
            c.Result(45000.25);
        } else if (name == u"Trim") {
            c.Result(u"getrimmt");
        } else if (name == u"Format") {
            c.Result(u"formatiert");
        } else if (name == u"RunConsoleBatchTool" && c.Str(0) == u"recompile") {
            if (engine.Compile(u"begin end.")) throw HostException(u"neu übersetzt");
            throw HostException(engine.Messages().back().text);
        } else if (name == u"RunConsoleApp" && c.Str(0).rfind(u"call:", 0) == 0) {
            // a host callable that calls back into the script
            RunResult r = engine.Call(c.Str(0).substr(5));
            if (!r.ok) throw HostException(r.message);
        }
    }

    std::u16string Log() const {
        std::u16string all;
        for (const auto& l : log)
            all += l + u"\n";
        return all;
    }

    MockEditor editor;
    int tools_ = 0;
    // One line per host call, in call order, as built by Logger.
    std::vector<std::u16string> log;
};

TEST(pascalHost, EveryEditorAndToolsDeclarationIsCallableFromAScript) {
    Host host;
    ASSERT_TRUE(host.engine.Compile(uR"(
      var v: String; w, h: Integer; handle: LongWord; ok: Boolean;
      begin
        Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
        Editor.RegisterScript('ScriptsMenu', 'Datum', 'Strg+Umsch+D', 'InsertDate');
        Editor.RegisterActiveCharScript('<', 'SynHTML', 'OpenTag');
        Editor.SetSyntaxConditionalShortcut('SynHTML', 'HtmlMenu');
        Editor.SetGlobalVellumixHotKey('Strg+Alt+H');
        ok := Editor.Save;
        Editor.RunConsoleApp('ls');
        Editor.RunConsoleBatchTool('make');
        WriteLn(Editor.FileName + IntToStr(Editor.Col + Editor.Row + Editor.SelLength));
        Editor.SelText := 'neu';
        Editor.SelStart := Editor.SelStart + 5;
        Editor.SelLength := 2;
        Editor.Text := Editor.Text + '!';
        WriteLn(Editor.CurLine + Editor.CurWord);
        Tools.ShowMessage('Info');
        Tools.ShowErrorMessage('Warnung');
        v := 'Wert';
        if Tools.InputDlg('Frage', v) then WriteLn(v);
        if Tools.YesNoDlg('Ja?') then ;
        Tools.OpenFileDialog('Öffnen');
        Tools.OpenPictureDialog('Bild');
        WriteLn(IntToStr(Tools.RadioDialog('a'#10'b')));
        Tools.StringReplace('abc', 'b', 'x', True);
        WriteLn(Tools.Format('%d %s', [42, 'x']));
        Tools.FormatDateTime('dd.mm.yyyy', Tools.Now);
        WriteLn(Tools.Trim('  x  ') + Tools.TrimLeft(' x') + Tools.TrimRight('x '));
        Tools.GetImageDimensions('bild.png', w, h);
        WriteLn(IntToStr(w) + 'x' + IntToStr(h));
        Tools.CreateLink('/a/b.html', '/a/c.html');
        Tools.ExtractFilePath('/a/b.txt'); Tools.ExtractFileName('/a/b.txt');
        Tools.ExtractFileExt('/a/b.txt'); Tools.ExtractFileBase('/a/b.txt');
        Tools.ChangeFileExt('a.txt', 'html');
        Tools.RunApp('xterm');
        handle := Tools.FindApp('notepad.exe', '');
        WriteLn(IntToStr(handle));
        Tools.BringAppToFront(handle);
        Tools.InvokeKeystroke(handle, 'Strg+S');
        Tools.ShellExecute('open', 'a.pdf');
      end.)"))
        << host.MessageText();
    RunResult r = host.engine.RunMain();
    ASSERT_TRUE(r.ok) << ToUtf8(r.Text());
    // The expected lines are: FileName followed by Col + Row + SelLength = 0; an empty line from
    // the unanswered CurLine and CurWord; the changed InputDlg value; RadioDialog's unanswered 0;
    // Format's answer; Trim's answer followed by the empty TrimLeft and TrimRight; the image size;
    // and the handle.
    EXPECT_EQ(host.output,
              u"/tmp/datei.html0\n\nWert geändert\n0\nformatiert\ngetrimmt\n640x480\n4000000000\n");
    // The log shows evaluation order. A getter runs before the setter of the same assignment
    // (GetSelStart, then SetSelStart(5)), and Now runs before FormatDateTime receives its value.
    // The #10 in RadioDialog's argument splits that entry over two lines.
    EXPECT_EQ(host.Log(), uR"(RegisterMenu(, ScriptsMenu, Skripte)
RegisterScript(ScriptsMenu, Datum, Strg+Umsch+D, InsertDate)
RegisterActiveCharScript(<, SynHTML, OpenTag)
SetSyntaxConditionalShortcut(SynHTML, HtmlMenu)
SetGlobalVellumixHotKey(Strg+Alt+H)
Save()
RunConsoleApp(ls)
RunConsoleBatchTool(make)
GetFileName()
GetCol()
GetRow()
GetSelLength()
SetSelText(neu)
GetSelStart()
SetSelStart(5)
SetSelLength(2)
GetText()
SetText(Hallo Welt!)
GetCurLine()
GetCurWord()
ShowMessage(Info)
ShowErrorMessage(Warnung)
InputDlg(Frage, Wert)
YesNoDlg(Ja?)
OpenFileDialog(Öffnen)
OpenPictureDialog(Bild)
RadioDialog(a
b)
StringReplace(abc, b, x, 1)
Format(%d %s, [42;x;])
Now()
FormatDateTime(dd.mm.yyyy, 45000.25)
Trim(  x  )
TrimLeft( x)
TrimRight(x )
GetImageDimensions(bild.png, 0, 0)
CreateLink(/a/b.html, /a/c.html)
ExtractFilePath(/a/b.txt)
ExtractFileName(/a/b.txt)
ExtractFileExt(/a/b.txt)
ExtractFileBase(/a/b.txt)
ChangeFileExt(a.txt, html)
RunApp(xterm)
FindApp(notepad.exe, )
BringAppToFront(4000000000)
InvokeKeystroke(4000000000, Strg+S)
ShellExecute(open, a.pdf)
)");
    // The setters reached the mock state, not only the log.
    EXPECT_EQ(host.editor.text, u"Hallo Welt!");
    EXPECT_EQ(host.editor.selStart, 5);
}

// Each source must fail to compile: assigning a property that has no setter, assigning a host
// object or a method, and creating an instance of a host class that declares no constructor.
TEST(pascalHost, ReadOnlyPropertiesAndHostObjectsCannotBeAssignedOrMade) {
    for (const char16_t* src :
         {u"begin Editor.FileName := 'x'; end.", u"begin Editor.CurWord := 'x'; end.",
          u"begin Editor := nil; end.", u"begin Tools.Trim := 'x'; end.",
          u"var e: TAbstractScriptEditor; begin e := TAbstractScriptEditor.Create; end."}) {
        Host host;
        EXPECT_FALSE(host.engine.Compile(src)) << ToUtf8(src);
    }
    Host host;
    // Column 10 is the C of Col, after two spaces, "Editor" and the dot. The failed compile leaves
    // exactly this one message.
    ASSERT_FALSE(host.engine.Compile(u"begin\n  Editor.Col := 3;\nend."));
    EXPECT_EQ(host.MessageText(),
              "Fehler in Zeile 2, Spalte 10: Die Eigenschaft 'Col' kann nur gelesen werden\n");
}

// The second call throws, so the run stops there. The third registration never happens, and only
// ScriptsMenu stays in the mock.
TEST(pascalHost, HostExceptionEndsTheRunWithItsMessageAndKeepsWhatWasRegistered) {
    Host host;
    ASSERT_TRUE(host.engine.Compile(u"begin\n"
                                    u"  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\n"
                                    u"  Editor.RegisterScript('KeinMenu', 'Datum', '', 'InsertDate');\n"
                                    u"  Editor.RegisterMenu('', 'NieMenu', 'Nie');\n"
                                    u"end."));
    RunResult r = host.engine.RunMain();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.exceptionClass, u"EMenuNotFound");
    EXPECT_EQ(r.message, u"Menü \"KeinMenu\" nicht gefunden.");
    EXPECT_EQ(ToUtf8(r.Text()), "Laufzeitfehler in Zeile 3, Spalte 24: Menü \"KeinMenu\" nicht gefunden.");
    EXPECT_EQ(host.editor.menus, std::vector<std::u16string>{u"ScriptsMenu"});
}

// The except handler sees the host exception as an instance of the host-declared class, with its
// message in RegisterMenu's unquoted form.
TEST(pascalHost, ScriptsCanCatchHostExceptionsByClass) {
    Host host;
    ASSERT_TRUE(host.engine.Compile(uR"(
      begin
        try
          Editor.RegisterMenu('Fehlt', 'X', 'Y');
        except
          on E: EMenuNotFound do WriteLn(E.ClassName + ': ' + E.Message);
        end;
      end.)"));
    EXPECT_TRUE(host.engine.RunMain().ok);
    EXPECT_EQ(host.output, u"EMenuNotFound: Menü Fehlt nicht gefunden.\n");
}

// RunMain sets Count to 10, and each call of InsertDate adds one and appends the new value to
// Trail, so two calls give "11" and then "1112". The lower-case name reaches the same procedure,
// and the function Answer writes nothing to the log.
TEST(pascalHost, ProceduresCalledByNameKeepTheGlobals) {
    Host host;
    ASSERT_TRUE(host.engine.Compile(uR"(
      var Count: Integer; Trail: String;
      procedure InsertDate;
      begin
        Inc(Count);
        Trail := Trail + IntToStr(Count);
        Editor.SelText := Trail;
      end;
      function Answer: Integer; begin Result := 42; end;
      procedure WithArg(x: Integer); begin end;
      begin
        Count := 10;
        Editor.RegisterScript('', 'Datum', 'Strg+D', 'InsertDate');
      end.)"))
        << host.MessageText();
    ASSERT_TRUE(host.engine.RunMain().ok);
    EXPECT_TRUE(host.engine.Call(u"InsertDate").ok);
    EXPECT_TRUE(host.engine.Call(u"insertdate").ok);
    EXPECT_TRUE(host.engine.Call(u"Answer").ok); // a function: its result is dropped
    EXPECT_EQ(host.log.back(), u"SetSelText(1112)");
    // A procedure that needs an argument does not count, so WithArg is not reported even though it
    // is declared.
    EXPECT_TRUE(host.engine.HasProcedure(u"InsertDate"));
    EXPECT_FALSE(host.engine.HasProcedure(u"WithArg"));
    RunResult missing = host.engine.Call(u"Fehlt");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, u"Prozedur 'Fehlt' nicht gefunden");
    RunResult withArg = host.engine.Call(u"WithArg");
    EXPECT_FALSE(withArg.ok);
    EXPECT_EQ(withArg.message, u"'WithArg' kann nicht ohne Argumente aufgerufen werden");
}

// Inner calls itself through the host until Depth is 3. Broken's exception crosses the host call
// as a failed RunResult and comes back into the script as a HostException. Recompile shows that
// compiling is refused during a run.
TEST(pascalHost, HostCallablesMayCallBackIntoTheScript) {
    Host host;
    ASSERT_TRUE(host.engine.Compile(uR"(
      var Depth: Integer;
      procedure Inner;
      begin
        Inc(Depth);
        if Depth < 3 then Editor.RunConsoleApp('call:Inner');
      end;
      procedure Broken;
      begin
        raise Exception.Create('innen kaputt');
      end;
      procedure Recompile;
      begin
        Editor.RunConsoleBatchTool('recompile');
      end;
      begin
        Editor.RunConsoleApp('call:Inner');
        WriteLn(IntToStr(Depth));
        try
          Editor.RunConsoleApp('call:Broken');
        except
          on E: Exception do WriteLn(E.Message);
        end;
        try
          Recompile;
        except
          on E: Exception do WriteLn(E.Message);
        end;
      end.)"));
    RunResult r = host.engine.RunMain();
    EXPECT_TRUE(r.ok) << ToUtf8(r.Text());
    EXPECT_EQ(host.output,
              u"3\ninnen kaputt\nWährend ein Script läuft, kann kein anderes übersetzt werden\n");
}

TEST(pascalHost, InterruptFromAnotherThreadEndsAnEndlessLoop) {
    // The script says that it runs; only then does the other thread interrupt it (a run clears an
    // earlier request when it starts).
    std::atomic<bool> running = false;
    Host host;
    host.engine.DeclareRoutine(u"procedure Running", [&](CallContext&) { running = true; });
    ASSERT_TRUE(
        host.engine.Compile(u"var i: Integer;\nbegin\n  Running;\n  while True do\n    Inc(i);\nend."));
    std::thread stopper([&] {
        // A run that never says so still ends: the interrupt comes after a minute at the latest.
        const auto latest = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!running && std::chrono::steady_clock::now() < latest)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host.engine.Interrupt();
    });
    RunResult r = host.engine.RunMain();
    // The thread is joined before the checks, so it no longer touches host or running when they
    // are read or destroyed.
    stopper.join();
    EXPECT_TRUE(running);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.message, u"Skript abgebrochen.");
    EXPECT_EQ(r.line, 4);
    // the engine runs the next call normally
    ASSERT_TRUE(host.engine.Compile(u"procedure P; begin WriteLn('danach'); end; begin end."));
    EXPECT_TRUE(host.engine.Call(u"P").ok);
    EXPECT_EQ(host.output, u"danach\n");
}

TEST(pascalHost, PollHandlerRunsDuringLongRunsAndMayStopThem) {
    // A loop of many cheap turns and one of a few expensive ones (each turn copies a large string):
    // both hear from the engine every few milliseconds, and the handler's Interrupt ends them.
    struct TCase {
        const char16_t* name;
        const char16_t* source;
    };
    // The second case copies a 20,000,000-character string on every turn, so each turn takes far
    // longer than a step of the first loop.
    const TCase cases[] = {
        {u"cheap turns", u"var i: Integer;\nbegin\n  while True do\n    Inc(i);\nend."},
        {u"long turns", u"var s, t: String;\nbegin\n  s := StringOfChar('x', 20000000);\n"
                        u"  while True do\n    t := Copy(s, 1, Length(s) - 1) + 'y';\nend."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        TestHost host;
        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> calls;
        const Clock::time_point start = Clock::now();
        host.engine.SetPollHandler(
            [&] {
                calls.push_back(Clock::now());
                // a script called from inside the handler is refused, not run over the running one
                const RunResult nested = host.engine.Call(u"Nothing");
                EXPECT_FALSE(nested.ok);
                // The script keeps running until 300 ms have passed; the first handler call after
                // that ends it.
                if (Clock::now() - start > std::chrono::milliseconds(300)) host.engine.Interrupt();
            },
            5);
        ASSERT_TRUE(host.engine.Compile(c.source));
        const RunResult r = host.engine.RunMain();
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(r.message, u"Skript abgebrochen.");
        // At least two calls are needed for there to be a gap between calls.
        ASSERT_GE(calls.size(), 2u);
        // no gap between two calls (nor before the first) is anywhere near the time of a frozen window
        Clock::duration widest = calls.front() - start;
        for (size_t i = 1; i < calls.size(); ++i)
            widest = std::max(widest, calls[i] - calls[i - 1]);
        // 250 ms must bound every gap, including the wait for the first call, in both cases.
        EXPECT_LT(widest, std::chrono::milliseconds(250));
    }
}

// 64u << 20 is 67,108,864 bytes. ScriptDataBytes is a static count, not one of this engine, so it
// is read before compiling and used as the baseline below.
TEST(pascalHost, MemoryLimitEndsARunawayStringAtOnceAndGivesEverythingBack) {
    TestHost host;
    host.engine.SetMemoryLimit(64u << 20);
    const uint64_t before = Engine::ScriptDataBytes();
    ASSERT_TRUE(host.engine.Compile(uR"(
      var s: String; n: Integer; a: array of Integer;
      procedure Double; begin s := 'x'; while True do begin s := s + s; Inc(n); end; end;
      procedure Grow; begin SetLength(a, 100000000); end;
      procedure Caught;
      begin
        try
          s := StringOfChar('y', 40000000);
        except
          on E: EOutOfMemory do WriteLn('gefangen: ' + E.Message);
        end;
      end;
      begin end.)"));
    // Double doubles s until the next string would exceed the limit; the EOutOfMemory is not
    // caught and ends the call.
    const RunResult doubled = host.engine.Call(u"Double");
    EXPECT_FALSE(doubled.ok);
    EXPECT_EQ(doubled.exceptionClass, u"EOutOfMemory");
    // 100,000,000 elements would exceed 67,108,864 bytes even at one byte each.
    const RunResult grown = host.engine.Call(u"Grow");
    EXPECT_EQ(grown.exceptionClass, u"EOutOfMemory");
    // the script may catch it and go on
    EXPECT_TRUE(host.engine.Call(u"Caught").ok);
    EXPECT_EQ(host.output, u"gefangen: Zu wenig Arbeitsspeicher\n");
    // what the doubled string holds (within the limit) stays in its global until the script ends
    EXPECT_LE(Engine::ScriptDataBytes(), before + (64u << 20));
    // Compiling a new script releases the old script's globals, so the count must return exactly
    // to the baseline.
    ASSERT_TRUE(host.engine.Compile(u"begin end."));
    EXPECT_EQ(Engine::ScriptDataBytes(), before);
    // without a limit the same allocation succeeds
    host.engine.SetMemoryLimit(0);
    ASSERT_TRUE(host.engine.Compile(u"var s: String; begin s := StringOfChar('y', 40000000); end."));
    EXPECT_TRUE(host.engine.RunMain().ok);
}

// With a step limit of 100000, the endless loop in Loop is aborted without its except branch
// running, as the empty output confirms.
TEST(pascalHost, StepLimitEndsRunawayRecursionAndLoopsWithoutCatching) {
    Host host;
    host.engine.SetStepLimit(100000);
    ASSERT_TRUE(host.engine.Compile(uR"(
      procedure Loop; begin try while True do ; except WriteLn('gefangen'); end; end;
      procedure Forever(n: Integer); begin if n >= 0 then Forever(n mod 1000 + 1); end;
      begin end.)"));
    RunResult a = host.engine.Call(u"Loop");
    EXPECT_TRUE(a.aborted);
    RunResult b = host.engine.Call(u"Forever");
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(host.output, u"");
}

// Each refused text throws std::invalid_argument at declaration time: a parameter without a name,
// an unknown parameter type, a property without a type, an unknown parent class, an object of an
// unknown class, and an unterminated enumeration.
TEST(pascalHost, BadDeclarationTextsAreRefused) {
    Engine engine;
    auto& cls = engine.DeclareClass(u"TFoo");
    EXPECT_THROW(cls.Method(u"Procedure Broken( const : String)", {}), std::invalid_argument);
    EXPECT_THROW(cls.Method(u"Function NoType( a : TUnknown) : Integer", {}), std::invalid_argument);
    EXPECT_THROW(cls.Property(u"property X", {}), std::invalid_argument);
    EXPECT_THROW(engine.DeclareClass(u"TBar", u"TUnknownParent"), std::invalid_argument);
    EXPECT_THROW(engine.DeclareObject(u"Foo", u"TUnknown", nullptr), std::invalid_argument);
    EXPECT_THROW(engine.DeclareTypes(u"type T = (a, b"), std::invalid_argument);
    // Constants and types declared by the host are visible to later host declarations and to
    // scripts, as Flags' parameter type and the script's use of kOffset show.
    engine.DeclareTypes(u"const kOffset = $FF00; type TPart = (ptHead, ptBody);"
                        u" TParts = set of TPart;");
    // InSet(0, k) tests whether the set argument contains ordinal k. For [ptBody], ptHead (0) is
    // missing and ptBody (1) is present, giving 0 + 2 * 1 = 2. Then $FF00 + 2 = 65280 + 2 = 65282.
    engine.DeclareRoutine(u"function Flags(F: TParts): Integer", [](CallContext& c) {
        c.Result(static_cast<int>(c.InSet(0, 0)) + 2 * static_cast<int>(c.InSet(0, 1)));
    });
    // Two host routines share the name Twice and differ by parameter type. Each call in the script
    // picks one by its argument, giving 8 for 4 and abab for 'ab'.
    engine.DeclareRoutine(u"function Twice(X: Integer): Integer",
                          [](CallContext& c) { c.Result(c.Int(0) * 2); });
    engine.DeclareRoutine(u"function Twice(const S: String): String",
                          [](CallContext& c) { c.Result(c.Str(0) + c.Str(0)); });
    std::u16string out;
    engine.DeclareRoutine(u"procedure Out(const S: String)", [&](CallContext& c) { out += c.Str(0) + u";"; });
    ASSERT_TRUE(engine.Compile(u"begin Out(IntToStr(Flags([ptBody]) + kOffset)); Out(IntToStr(Twice(4)));"
                               u" Out(Twice('ab')); end."));
    EXPECT_TRUE(engine.RunMain().ok);
    EXPECT_EQ(out, u"65282;8;abab;");
}

} // namespace
} // namespace vx::pascal::test

namespace vx::pascal::test {
namespace {
// A string result written in place: as long as the host says, empty when it wrote nothing.
TEST(pascalHost, StringResultsWrittenInPlaceHaveTheLengthTheHostWrote) {
    TestHost host;
    // Gefuellt offers a buffer of Platz characters and writes Anzahl letters a, b, c and so on,
    // wrapping after z; the string's length is the count the writer returns.
    host.engine.DeclareRoutine(u"function Gefuellt(Platz, Anzahl: Integer): String", [](CallContext& C) {
        const int64_t count = C.Int(1);
        // The script keeps Anzahl at or below Platz in every call here, since the writer puts
        // Anzahl characters into the buffer.
        C.ResultString(C.Int(0), [count](char16_t* Chars) {
            for (int64_t i = 0; i < count; ++i)
                Chars[i] = char16_t(u'a' + i % 26);
            // The returned count sets the length. Gefuellt(10, 3) gives "abc" although 10 places
            // were offered, and a count of 0 gives an empty string, also when no place was offered
            // at all.
            return count;
        });
    });
    ASSERT_TRUE(
        host.engine.Compile(u"begin\n"
                            u"  WriteLn(Gefuellt(10, 3) + '|' + IntToStr(Length(Gefuellt(100, 26))));\n"
                            u"  WriteLn('[' + Gefuellt(5, 0) + '][' + Gefuellt(0, 0) + ']');\n"
                            u"end."));
    EXPECT_TRUE(host.engine.RunMain().ok);
    EXPECT_EQ(host.output, u"abc|26\n[][]\n");
}
} // namespace
} // namespace vx::pascal::test
