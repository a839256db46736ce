// The script engine: compiles a script in our Pascal dialect into bytecode and runs it on a
// virtual machine. Plain C++20 without Qt; all texts are UTF-16 (std::u16string).
//
// Typical use by a host:
//
//     vx::pascal::Engine engine;
//     auto& cls = engine.DeclareClass(u"TAbstractScriptEditor");
//     cls.Method(u"Procedure RegisterMenu( const ParentMenuName, NewMenuName, NewMenuTitle : String)",
//                [&](vx::pascal::CallContext& c) { editor.RegisterMenu(c.Str(0), c.Str(1), c.Str(2)); });
//     cls.Property(u"property FileName : String", [&](vx::pascal::CallContext& c) { c.Result(name); });
//     engine.DeclareObject(u"Editor", u"TAbstractScriptEditor", &editor);
//     if (engine.Compile(source)) {
//         vx::pascal::RunResult r = engine.RunMain();   // r.ok, r.Text()
//         ...
//         engine.Call(u"InsertDate");                     // later, any number of times
//     }
//     for (const auto& m : engine.Messages()) show(m.Text());
//
// Declarations (classes, routines, objects) come before Compile and stay for every later compile.
// Host callables report failures by throwing HostException (or any std::exception): the script sees
// an exception of the named class that it may catch; uncaught, it ends the run with its message.
// An engine belongs to one thread; only Interrupt() may be called from another. Values handed to
// the host (ObjectRef) must not outlive the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pascal {

union Slot;
struct ObjRep;
struct ClassInfo;
struct NativeRoutine;
struct Param;
class EngineImpl;

enum class MessageKind { Error, Warning, Hint };

// One compiler message. Line and column are 1-based; columns count UTF-16 code units.
struct Message {
    MessageKind kind = MessageKind::Error;
    int line = 0;
    int column = 0;
    std::u16string text;
    // One line for the user, e.g. "Fehler in Zeile 3, Spalte 7: Unbekannter Bezeichner 'x'".
    std::u16string Text() const;
};

// The message of a run that was stopped (Interrupt): the host shows it for stops of its own too.
inline constexpr std::u16string_view kAbortedMessage = u"Skript abgebrochen.";

// The outcome of running the main block or a procedure.
struct RunResult {
    bool ok = true;
    std::u16string message;        // the error's own text (an exception's Message)
    std::u16string exceptionClass; // e.g. "EDivByZero", "EMenuNotFound"; empty when ok
    int line = 0;                  // where the error happened in the script (0: not in the script)
    int column = 0;
    bool aborted = false; // ended by Interrupt() or the instruction limit
    // "Laufzeitfehler in Zeile 12, Spalte 5: Division durch Null"; empty when ok.
    std::u16string Text() const;
};

// A call in the compiled script, kept when the host asked for it (Engine::RecordCalls): what a script
// will ask of its host can be checked before it runs.
struct CallRecord {
    std::u16string callee;  // a host method as "Class.Method", a host routine or a script routine by name
    int calleeRoutine = -1; // a script routine: its number; -1: the host's
    int caller = -1;        // the number of the script routine whose body makes the call; -1: the main block
    int line = 0;
    int column = 0;
    // One per parameter. A constant carries its text when it is a String or a Char.
    struct Arg {
        bool constant = false;
        std::u16string text;
        int line = 0;
        int column = 0;
    };
    std::vector<Arg> args;
};

// Thrown by host callables. The script sees an exception object of class `className` (a class
// declared with DeclareClass deriving from Exception, or Exception itself).
class HostException : public std::runtime_error {
public:
    explicit HostException(std::u16string message, std::u16string className = u"Exception");
    const std::u16string& Message() const { return message_; }
    const std::u16string& ClassName() const { return className_; }

private:
    std::u16string message_;
    std::u16string className_;
};

// A counted reference to a script object; keeps it alive while held.
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(ObjRep* rep); // takes a new reference
    ObjectRef(const ObjectRef& other);
    ObjectRef(ObjectRef&& other) noexcept;
    ObjectRef& operator=(ObjectRef other) noexcept;
    ~ObjectRef();

    bool IsNil() const { return rep_ == nullptr; }
    void* Native() const;             // the host's object (nullptr for nil or freed objects)
    std::u16string ClassName() const; // empty for nil
    bool InheritsFrom(std::u16string_view className) const;
    ObjRep* Rep() const { return rep_; }

private:
    ObjRep* rep_ = nullptr;
};

// One element of an `array of const` argument.
struct ConstValue {
    enum class Kind { Integer, Int64, Float, Currency, String, Char, Boolean, Object, Nil };
    Kind kind = Kind::Nil;
    int64_t integer = 0; // Integer, Int64, Char (code), Boolean (0/1)
    double real = 0;     // Float, Currency
    std::u16string text; // String
    ObjectRef object;    // Object
};

// What a host callable sees: its arguments (index 0 = first declared parameter, without Self), the
// object it was called on, and where its result and var parameters go. Valid during the call only.
// Reading or writing an argument as a type it is not declared with throws std::invalid_argument
// (a fault of the binding, reported to the script as an exception).
class CallContext {
public:
    CallContext(EngineImpl& engine, const NativeRoutine& routine, Slot* frame);

    int ArgCount() const;
    int64_t Int(int i) const; // any ordinal: integers, Char, Boolean, enumerations
    double Float(int i) const;
    bool Bool(int i) const { return Int(i) != 0; }
    char16_t Char(int i) const { return static_cast<char16_t>(Int(i)); }
    std::u16string_view StrView(int i) const;
    std::u16string Str(int i) const { return std::u16string(StrView(i)); }
    ObjectRef Object(int i) const;
    std::vector<ConstValue> Consts(int i) const; // an `array of const` argument
    bool InSet(int i, int element) const;        // a set argument

    // Writing var/out parameters.
    void SetInt(int i, int64_t value);
    void SetFloat(int i, double value);
    void SetStr(int i, std::u16string_view value);

    // The result of a function or property reader.
    void Result(int64_t value);
    void Result(int value) { Result(static_cast<int64_t>(value)); }
    void Result(bool value) { Result(static_cast<int64_t>(value ? 1 : 0)); }
    void Result(char16_t value) { Result(static_cast<int64_t>(value)); }
    void Result(double value);
    void Result(std::u16string_view value);
    void Result(const char16_t* value) { Result(std::u16string_view(value)); }
    // A string result written in place: `fill` gets room for `capacity` characters, writes no more and
    // answers how many it wrote. A host's long text then exists once in the script, not once more as a copy.
    void ResultString(int64_t capacity, const std::function<int64_t(char16_t* chars)>& fill);
    void Result(const ObjectRef& value);

    // Methods and properties: the object the script called it on (never nil here).
    void* Self() const;
    template <class T> T* SelfAs() const { return static_cast<T*>(Self()); }
    ObjectRef SelfRef() const;

    // Constructors: make the new object of the class the script named (TFoo.Create) and return it.
    // The engine owns `native` from then on and frees it with `deleter` when the script frees the object
    // or the last reference goes.
    void Construct(void* native, void (*deleter)(void*));
    std::u16string_view ConstructedClass() const;

    EngineImpl& Engine() const { return engine_; }
    Slot* RawArg(int i) const; // engine-internal access for the built-in routines
    Slot* RawResult() const;

private:
    Slot* Arg(int i) const;
    const Param& ParamAt(int i) const;
    EngineImpl& engine_;
    const NativeRoutine& routine_;
    Slot* frame_;
    mutable std::u16string scratch_;
};

using HostFunction = std::function<void(CallContext&)>;

// A class that the host declares to scripts. Declaration texts use the script language itself:
//   Method(u"Function InputDlg( const Message : String; var Value : String) : Boolean", fn)
//   Constructor(u"constructor Create(const Msg: String)", fn)
//   Property(u"property SelText : String", getter, setter)        // no setter: read-only
//   Property(u"property Strings[Index: Integer]: String; default", getter, setter)
// Property getters receive the index arguments and set the result; setters receive the index
// arguments and then the new value. A bad declaration text throws std::invalid_argument.
class HostClass {
public:
    HostClass& Method(std::u16string_view declaration, HostFunction fn);
    HostClass& Constructor(std::u16string_view declaration, HostFunction fn);
    HostClass& Property(std::u16string_view declaration, HostFunction getter, HostFunction setter = {});
    const std::u16string& Name() const;
    // The declaration texts of its methods and properties, in the order they were declared.
    const std::vector<std::u16string>& Declarations() const;

private:
    friend class EngineImpl;
    HostClass(EngineImpl& engine, ClassInfo& cls) : engine_(engine), cls_(cls) {}
    EngineImpl& engine_;
    ClassInfo& cls_;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- declarations (before Compile) ---
    // A class deriving from `parent` (TObject, Exception or a class declared before).
    HostClass& DeclareClass(std::u16string_view name, std::u16string_view parent = u"TObject");
    // A class declared before; nullptr when there is none of that name.
    const HostClass* DeclaredClass(std::u16string_view name) const;
    // A global procedure or function; declaring a name again adds an overload.
    void DeclareRoutine(std::u16string_view declaration, HostFunction fn);
    // Constants and types in script syntax, e.g. u"const fmOpenRead = 0; type TMode = (mA, mB);".
    void DeclareTypes(std::u16string_view declarations);
    // A global variable of a host class that refers to a host object (not copied, not owned).
    void DeclareObject(std::u16string_view name, std::u16string_view className, void* instance);
    void SetObject(std::u16string_view name, void* instance);

    // --- compiling ---
    // Compiles a script; true when there is no error. Replaces a previously compiled script.
    bool Compile(std::u16string_view source);
    // Errors, warnings and hints of the last Compile: warnings and hints in source order, the error
    // (at most one: compiling stops there) last.
    const std::vector<Message>& Messages() const;
    bool HasProcedure(std::u16string_view name) const;
    // Keeps the calls of the following compiles; off at first.
    void RecordCalls(bool on);
    // The calls of the last Compile: within each routine in the order they are made (the calls in
    // an argument before the call that takes it). Empty unless recorded.
    const std::vector<CallRecord>& CallRecords() const;

    // --- running ---
    RunResult RunMain();
    // Calls a parameterless procedure (or function, whose result is dropped) of the compiled script.
    // Global variables keep their values from call to call. May be called from a host callable.
    RunResult Call(std::u16string_view name);

    // Asks a running script to stop (safe from any thread, also from a signal handler): the run ends
    // with the error "Skript abgebrochen." (RunResult::aborted) at the next loop turn or call, which
    // the script cannot catch. Without a running script it does nothing.
    void Interrupt();
    // Ends runs after about this many loop turns and calls (0: no limit); for untrusted scripts.
    void SetStepLimit(uint64_t steps);
    void SetMaxCallDepth(int depth);
    // While a script runs, the engine calls `handler` on its own thread about every `intervalMs`
    // milliseconds of run time (at loop turns and calls; a clock thread sees to it that a few long
    // loop turns do not delay it). A host keeps its window alive there and may call Interrupt(). The
    // handler must not throw; no script runs while it runs (RunMain and Call answer an error). An
    // empty handler switches it off.
    void SetPollHandler(std::function<void()> handler, int intervalMs = 5);
    // Script data (strings and dynamic arrays, of every engine of the process together) that a run may
    // hold, in bytes: an allocation beyond raises EOutOfMemory at once. 0: no limit.
    static constexpr uint64_t kDefaultMemoryLimit = uint64_t(1) << 30;
    void SetMemoryLimit(uint64_t bytes);
    // Script data of the process now, in bytes.
    static uint64_t ScriptDataBytes();

    EngineImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<EngineImpl> impl_;
};

} // namespace vx::pascal
