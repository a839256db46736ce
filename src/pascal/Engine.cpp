/*
 * Implements the public engine interface on top of EngineImpl. It formats compiler messages and
 * run results, keeps counted references to script objects, and gives host callables typed access
 * to their frame through CallContext. In that frame, slot 0 holds the result, arguments sit at the
 * routine's argOffsets, and by-reference parameters hold a pointer to the caller's slot. Each
 * CallContext accessor checks the declared parameter or result type before touching a slot.
 * Declarations, compiling and running are forwarded to EngineImpl, and RunMain and Call refuse to
 * run until a compile has succeeded.
 */
#include "pascal/Engine.h"

#include "pascal/Compiler.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Parser.h"
#include "pascal/Text.h"

#include <limits>

namespace vx::pascal {

// ---------------------------------------------------------------- messages and results

std::u16string Message::Text() const {
    // Only Error and Warning have their own patterns; every other kind falls through to the hint
    // pattern, which is then filled with line, column and text.
    std::u16string_view pattern = kind == MessageKind::Error     ? msg::kLineError
                                  : kind == MessageKind::Warning ? msg::kLineWarning
                                                                 : msg::kLineHint;
    return Fmt(pattern, {IntText(line), IntText(column), text});
}

// A successful run yields an empty text. A line of 0 or below marks an error outside the script,
// so only the bare message is shown; otherwise the position is put in front of it.
std::u16string RunResult::Text() const {
    if (ok) return {};
    if (line <= 0) return message;
    return Fmt(msg::kRunErrorAt, {IntText(line), IntText(column), message});
}

// The UTF-16 message is kept as given, and a UTF-8 copy goes to std::runtime_error so that what()
// returns readable text.
HostException::HostException(std::u16string message, std::u16string className)
    : std::runtime_error(ToUtf8(message)), message_(std::move(message)), className_(std::move(className)) {}

// ---------------------------------------------------------------- object references

ObjectRef::ObjectRef(ObjRep* rep) : rep_(rep) {
    // Every construction from a raw pointer takes its own reference, so the holder of the pointer
    // keeps the reference it already had.
    Retain(rep_);
}
ObjectRef::ObjectRef(const ObjectRef& other) : rep_(other.rep_) {
    Retain(rep_);
}
ObjectRef::ObjectRef(ObjectRef&& other) noexcept : rep_(other.rep_) {
    // The source is emptied so that its destructor releases nothing and the count stays unchanged
    // across a move.
    other.rep_ = nullptr;
}
ObjectRef& ObjectRef::operator=(ObjectRef other) noexcept {
    // Copy-and-swap: the parameter already holds the copy or moved value, and the old rep is
    // released when `other` is destroyed, which also keeps the count right on self-assignment.
    std::swap(rep_, other.rep_);
    return *this;
}
ObjectRef::~ObjectRef() {
    Release(rep_);
}

void* ObjectRef::Native() const {
    // An object the script has freed may still be referenced; its rep stays alive but the native
    // pointer is no longer handed out.
    return rep_ && !rep_->freed ? rep_->native : nullptr;
}

std::u16string ObjectRef::ClassName() const {
    return rep_ ? rep_->cls->name : std::u16string();
}

bool ObjectRef::InheritsFrom(std::u16string_view className) const {
    if (!rep_) return false;
    // Walks from the object's own class up through its parents, so a TFoo derived from TObject
    // answers true for both "TFoo" and "TObject".
    for (const ClassInfo* c = rep_->cls; c; c = c->parent)
        if (SameIdent(c->name, className)) return true;
    return false;
}

// ---------------------------------------------------------------- call context

CallContext::CallContext(EngineImpl& engine, const NativeRoutine& routine, Slot* frame)
    : engine_(engine), routine_(routine), frame_(frame) {}

int CallContext::ArgCount() const {
    // Only declared parameters are counted; Self is reached through selfOffset instead.
    return static_cast<int>(routine_.sig.params.size());
}

Slot* CallContext::Arg(int i) const {
    const Param& p = ParamAt(i);
    Slot* s = frame_ + routine_.argOffsets[static_cast<size_t>(i)];
    // A var or const-ref parameter slot holds a pointer to the caller's slot, which is followed
    // here. An open array is used in its own slot even when passed by reference.
    if (p.ByRef() && p.type->kind != TK::OpenArray) return s->ref;
    return s;
}

Slot* CallContext::RawArg(int i) const {
    return Arg(i);
}

Slot* CallContext::RawResult() const {
    // The result always lives in slot 0 of the frame.
    return frame_;
}

namespace {
// Reading an argument as something it is not is a programming error of the host.
void Require(bool ok, const NativeRoutine& r, int i, const char* what) {
    // The message names the index and routine, e.g. "argument 2 of Foo is not a string".
    if (!ok)
        throw std::invalid_argument("CallContext: argument " + std::to_string(i) + " of " + ToUtf8(r.name) +
                                    " is not " + what);
}
} // namespace

const Param& CallContext::ParamAt(int i) const {
    // The index is checked before sig.params and argOffsets are touched. A bad index throws
    // out_of_range rather than invalid_argument.
    if (i < 0 || i >= ArgCount()) throw std::out_of_range("CallContext: argument index");
    return routine_.sig.params[static_cast<size_t>(i)];
}

int64_t CallContext::Int(int i) const {
    Require(IsOrdinal(ParamAt(i).type), routine_, i, "an ordinal");
    return Arg(i)->i;
}

double CallContext::Float(int i) const {
    const Param& p = ParamAt(i);
    Require(p.type->kind == TK::Float || IsOrdinal(p.type), routine_, i, "a number");
    // An ordinal argument is widened, so an Integer 3 reads as 3.0.
    return p.type->kind == TK::Float ? Arg(i)->d : static_cast<double>(Arg(i)->i);
}

std::u16string_view CallContext::StrView(int i) const {
    const Param& p = ParamAt(i);
    Require(p.type->kind == TK::String || p.type->kind == TK::Char, routine_, i, "a string");
    // The character is copied into scratch_, so the returned view stays valid only until the next
    // Char read through this context.
    if (p.type->kind == TK::Char) { // a single character kept for the call
        scratch_ = std::u16string(1, static_cast<char16_t>(Arg(i)->i));
        return scratch_;
    }
    return vx::pascal::StrView(Arg(i)->s);
}

ObjectRef CallContext::Object(int i) const {
    Require(ParamAt(i).type->kind == TK::Class, routine_, i, "an object");
    return ObjectRef(Arg(i)->o);
}

// Each element occupies two slots, a ConstTag and then the value, so element k starts at 2*k. For
// example, [1, 'a'] spans four slots.
std::vector<ConstValue> CallContext::Consts(int i) const {
    Require(ParamAt(i).type->kind == TK::ConstArray, routine_, i, "an array of const");
    std::vector<ConstValue> out;
    ArrRep* a = Arg(i)->a;
    int64_t n = ArrLength(a);
    for (int64_t k = 0; k < n; ++k) {
        const Slot* e = a->data() + 2 * k;
        ConstValue v;
        switch (static_cast<ConstTag>(e[0].i)) {
        case ConstTag::Integer:
            v.kind = ConstValue::Kind::Integer;
            v.integer = e[1].i;
            break;
        case ConstTag::Int64:
            v.kind = ConstValue::Kind::Int64;
            v.integer = e[1].i;
            break;
        case ConstTag::Float:
            v.kind = ConstValue::Kind::Float;
            v.real = e[1].d;
            break;
        case ConstTag::Currency:
            v.kind = ConstValue::Kind::Currency;
            v.real = e[1].d;
            break;
        case ConstTag::String:
            v.kind = ConstValue::Kind::String;
            v.text = std::u16string(vx::pascal::StrView(e[1].s));
            break;
        case ConstTag::Char:
            v.kind = ConstValue::Kind::Char;
            v.integer = e[1].i;
            break;
        case ConstTag::Boolean:
            v.kind = ConstValue::Kind::Boolean;
            v.integer = e[1].i;
            break;
        case ConstTag::Object:
            // An Object tag carrying a null pointer is reported as Nil.
            v.kind = e[1].o ? ConstValue::Kind::Object : ConstValue::Kind::Nil;
            v.object = ObjectRef(e[1].o);
            break;
        case ConstTag::Nil:
            v.kind = ConstValue::Kind::Nil;
            break;
        }
        // A tag matched by no case leaves the default Nil element.
        out.push_back(std::move(v));
    }
    return out;
}

bool CallContext::InSet(int i, int element) const {
    Require(ParamAt(i).type->kind == TK::Set, routine_, i, "a set");
    return SetHas(Arg(i), element);
}

void CallContext::SetInt(int i, int64_t value) {
    const Param& p = ParamAt(i);
    // Only by-reference ordinals can be written. Booleans are stored as 0 or 1, chars are narrowed
    // to 16 bits unsigned, and other types are narrowed to the parameter's integer kind.
    Require(p.ByRef() && IsOrdinal(p.type), routine_, i, "an ordinal var parameter");
    Slot* s = Arg(i);
    if (p.type->kind == TK::Bool)
        s->i = value != 0;
    else if (p.type->kind == TK::Char)
        s->i = NarrowInt(value, IntK::U16);
    else
        s->i = NarrowInt(value, p.type->ik);
}

void CallContext::SetFloat(int i, double value) {
    const Param& p = ParamAt(i);
    Require(p.ByRef() && p.type->kind == TK::Float, routine_, i, "a Double var parameter");
    Arg(i)->d = value;
}

void CallContext::SetStr(int i, std::u16string_view value) {
    const Param& p = ParamAt(i);
    Require(p.ByRef() && p.type->kind == TK::String, routine_, i, "a String var parameter");
    Slot* s = Arg(i);
    // The new string is built before the old one is released, so if StrFrom throws, the variable
    // keeps its old value.
    StrRep* n = StrFrom(value);
    Release(s->m);
    s->s = n;
}

void CallContext::Result(int64_t value) {
    const Type* t = routine_.sig.result;
    if (!t || !(IsOrdinal(t) || t->kind == TK::Float))
        throw std::invalid_argument("CallContext: " + ToUtf8(routine_.name) + " returns no number");
    // An integer result is also accepted for a Float function and converted, e.g. 7 becomes 7.0.
    if (t->kind == TK::Float)
        frame_[0].d = static_cast<double>(value);
    else if (t->kind == TK::Bool)
        frame_[0].i = value != 0;
    else if (t->kind == TK::Char)
        frame_[0].i = NarrowInt(value, IntK::U16);
    else
        frame_[0].i = NarrowInt(value, t->ik);
}

void CallContext::Result(double value) {
    // A double is never narrowed into an integer result; only a Float result type accepts it.
    if (!routine_.sig.result || routine_.sig.result->kind != TK::Float)
        throw std::invalid_argument("CallContext: " + ToUtf8(routine_.name) +
                                    " returns no floating point number");
    frame_[0].d = value;
}

void CallContext::Result(std::u16string_view value) {
    if (!routine_.sig.result || routine_.sig.result->kind != TK::String)
        throw std::invalid_argument("CallContext: " + ToUtf8(routine_.name) + " returns no string");
    // The same order as SetStr: allocate first, then release and replace.
    StrRep* n = StrFrom(value);
    Release(frame_[0].m);
    frame_[0].s = n;
}

void CallContext::ResultString(int64_t capacity, const std::function<int64_t(char16_t* chars)>& fill) {
    if (!routine_.sig.result || routine_.sig.result->kind != TK::String)
        throw std::invalid_argument("CallContext: " + ToUtf8(routine_.name) + " returns no string");
    // A capacity of 0 or below allocates nothing and leaves an empty result.
    StrRep* n = capacity > 0 ? StrAlloc(0, capacity) : nullptr;
    if (n) {
        int64_t length = 0;
        try {
            length = fill(n->chars());
        } catch (...) {
            Release(n);
            throw;
        }
        // A count of 0 or less frees the buffer, so an empty result is stored as a null pointer,
        // just as with no capacity.
        if (length <= 0) {
            Release(n);
            n = nullptr;
        } else {
            n->length = static_cast<int32_t>(length);
        }
    }
    Release(frame_[0].m);
    frame_[0].s = n;
}

void CallContext::Result(const ObjectRef& value) {
    const Type* t = routine_.sig.result;
    // Nil is accepted for any class result; a non-nil object must be of the declared class or a
    // descendant.
    if (!t || t->kind != TK::Class || (value.Rep() && !value.Rep()->cls->IsA(t->cls)))
        throw std::invalid_argument("CallContext: " + ToUtf8(routine_.name) + " returns no such object");
    AssignManaged(frame_[0], value.Rep());
}

void* CallContext::Self() const {
    // Without a Self slot, or with a nil object in it, the answer is nullptr.
    ObjRep* o = routine_.hasSelf ? frame_[routine_.selfOffset].o : nullptr;
    return o ? o->native : nullptr;
}

ObjectRef CallContext::SelfRef() const {
    return ObjectRef(routine_.hasSelf ? frame_[routine_.selfOffset].o : nullptr);
}

void CallContext::Construct(void* native, void (*deleter)(void*)) {
    if (!routine_.isConstructor) throw std::logic_error("CallContext::Construct outside a constructor");
    // In a constructor, the Self slot holds a class number rather than an object. That lets
    // TDerived.Create on an inherited constructor build a TDerived; at() throws on a number with
    // no class.
    const ClassInfo* cls = engine_.classes.at(static_cast<size_t>(frame_[routine_.selfOffset].i)).get();
    ObjRep* o = ObjNew(cls, native, deleter, true);
    Release(frame_[0].m);
    // The new object replaces whatever slot 0 held, after releasing it.
    frame_[0].o = o;
}

std::u16string_view CallContext::ConstructedClass() const {
    if (!routine_.isConstructor) return {};
    return engine_.classes.at(static_cast<size_t>(frame_[routine_.selfOffset].i))->name;
}

// ---------------------------------------------------------------- host classes

HostClass& HostClass::Method(std::u16string_view declaration, HostFunction fn) {
    bool ctor = false;
    // AddNative parses the declaration and reports through `ctor` whether it declares a
    // constructor. Methods are filed under the case-folded name in a list, so repeating a name
    // adds an overload.
    NativeRoutine* n = engine_.AddNative(declaration, std::move(fn), &cls_, true, &ctor);
    if (ctor && engine_.IsException(&cls_))
        throw std::invalid_argument("Exception classes use the constructor of Exception");
    cls_.methods[FoldCase(n->name)].push_back(n);
    cls_.declarations.emplace_back(declaration);
    return *this;
}

HostClass& HostClass::Constructor(std::u16string_view declaration, HostFunction fn) {
    std::u16string_view trimmed = declaration;
    // Only leading spaces are skipped. The first eleven characters are compared as an identifier,
    // so "  Constructor Create" is accepted.
    while (!trimmed.empty() && trimmed.front() == u' ')
        trimmed.remove_prefix(1);
    if (!SameIdent(trimmed.substr(0, 11), u"constructor"))
        throw std::invalid_argument("Constructor declarations start with 'constructor': " +
                                    ToUtf8(declaration));
    return Method(declaration, std::move(fn));
}

HostClass& HostClass::Property(std::u16string_view declaration, HostFunction getter, HostFunction setter) {
    engine_.AddProperty(cls_, declaration, std::move(getter), std::move(setter));
    cls_.declarations.emplace_back(declaration);
    return *this;
}

const std::u16string& HostClass::Name() const {
    return cls_.name;
}

const std::vector<std::u16string>& HostClass::Declarations() const {
    return cls_.declarations;
}

const HostClass* Engine::DeclaredClass(std::u16string_view name) const {
    const ClassInfo* c = impl_->FindClass(name);
    return c ? c->handle.get() : nullptr;
}

// ---------------------------------------------------------------- engine

Engine::Engine() : impl_(std::make_unique<EngineImpl>()) {}
Engine::~Engine() = default;

HostClass& Engine::DeclareClass(std::u16string_view name, std::u16string_view parent) {
    // The parent is checked first, so an unknown parent is reported even when the name is also
    // taken.
    ClassInfo* p = impl_->FindClass(parent);
    if (!p) throw std::invalid_argument("Unknown parent class: " + ToUtf8(parent));
    if (impl_->FindClass(name)) throw std::invalid_argument("Class already declared: " + ToUtf8(name));
    return *impl_->NewClass(name, p)->handle;
}

void Engine::DeclareRoutine(std::u16string_view declaration, HostFunction fn) {
    impl_->DeclareRoutine(declaration, std::move(fn));
}

void Engine::DeclareTypes(std::u16string_view declarations) {
    impl_->DeclareTypes(declarations);
}

void EngineImpl::DeclareTypes(std::u16string_view declarations) {
    // Lexer errors are thrown as is, and hints are dropped. The parsed declarations are compiled
    // against a throwaway Program with its messages ignored, and the true flag routes them into
    // the system declarations. A CompileError comes back as an invalid_argument with the usual
    // error line text.
    AstArena arena;
    Lexer lexer(declarations);
    std::vector<Token> tokens = lexer.Run();
    for (const auto& d : lexer.Diagnostics())
        if (d.error) throw std::invalid_argument(ToUtf8(d.text));
    std::vector<LexDiag> hints;
    Parser parser(std::move(tokens), arena, hints);
    Program scratch;
    std::vector<Message> ignored;
    try {
        std::vector<Decl*> decls = parser.ParseDeclarationText();
        Compiler c(*this, scratch, ignored, true);
        c.DeclareSystemDecls(decls);
    } catch (const CompileError& e) {
        throw std::invalid_argument(
            ToUtf8(Fmt(msg::kLineError, {IntText(e.pos.line), IntText(e.pos.col), e.text})));
    }
}

void Engine::DeclareObject(std::u16string_view name, std::u16string_view className, void* instance) {
    ClassInfo* cls = impl_->FindClass(className);
    if (!cls) throw std::invalid_argument("Unknown class: " + ToUtf8(className));
    // The symbol is read-only, and its offset is the object's index in hostObjects, not a global
    // variable slot.
    Symbol* s = impl_->AddSysSymbol(std::u16string(name), SymKind::Var);
    EngineImpl::HostObject h;
    h.name = std::u16string(name);
    h.cls = cls;
    h.instance = instance;
    // No deleter is given, so the engine never frees the host's instance.
    h.rep = ObjNew(cls, instance, nullptr, false);
    h.slot = static_cast<int32_t>(impl_->hostObjects.size());
    s->type = cls->type;
    s->loc = VarLoc::Global;
    s->offset = h.slot;
    s->readOnly = true;
    s->isHostObject = true;
    impl_->hostObjects.push_back(h);
}

// Both the record and its rep get the new pointer, so a script compiled earlier reaches the new
// instance through the same rep. The first name match wins.
void Engine::SetObject(std::u16string_view name, void* instance) {
    for (auto& h : impl_->hostObjects) {
        if (SameIdent(h.name, name)) {
            h.instance = instance;
            h.rep->native = instance;
            return;
        }
    }
    throw std::invalid_argument("Unknown object: " + ToUtf8(name));
}

bool Engine::Compile(std::u16string_view source) {
    return impl_->Compile(source);
}

const std::vector<Message>& Engine::Messages() const {
    return impl_->messages;
}

void Engine::RecordCalls(bool on) {
    impl_->recordCalls = on;
}

const std::vector<CallRecord>& Engine::CallRecords() const {
    return impl_->callRecords;
}

bool Engine::HasProcedure(std::u16string_view name) const {
    // Only parameterless routines count, which is the same test Call applies.
    if (!impl_->program) return false;
    auto it = impl_->program->byName.find(FoldCase(name));
    return it != impl_->program->byName.end() && it->second->parameterless;
}

RunResult Engine::RunMain() {
    // Without a successful compile, no program is touched and the kNotCompiled message is
    // returned.
    if (!impl_->compiled) {
        RunResult r;
        r.ok = false;
        r.message = std::u16string(msg::kNotCompiled);
        return r;
    }
    return impl_->Run(impl_->program->main);
}

RunResult Engine::Call(std::u16string_view name) {
    RunResult r;
    if (!impl_->compiled) {
        r.ok = false;
        r.message = std::u16string(msg::kNotCompiled);
        return r;
    }
    // The name is case-folded before lookup, so scripts and host need not agree on case.
    auto it = impl_->program->byName.find(FoldCase(name));
    if (it == impl_->program->byName.end()) {
        r.ok = false;
        r.message = Fmt(msg::kProcNotFound, {name});
        return r;
    }
    if (!it->second->parameterless) {
        r.ok = false;
        r.message = Fmt(msg::kProcHasParams, {name});
        return r;
    }
    return impl_->Run(it->second);
}

void Engine::Interrupt() {
    impl_->vm.RequestInterrupt();
}

void Engine::SetPollHandler(std::function<void()> handler, int intervalMs) {
    impl_->vm.pollHandler = std::move(handler);
    // Intervals below one millisecond are raised to 1, so 0 becomes 1 ms.
    impl_->vm.pollInterval = std::chrono::milliseconds(intervalMs < 1 ? 1 : intervalMs);
}

void Engine::SetMemoryLimit(uint64_t bytes) {
    // Sizes beyond the largest int64 become 0, which means no limit; for example, UINT64_MAX turns
    // the limit off.
    impl_->vm.memoryLimit =
        bytes > uint64_t(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(bytes);
}

uint64_t Engine::ScriptDataBytes() {
    const int64_t bytes = vx::pascal::ScriptDataBytes();
    // A count of 0 or below is reported as 0.
    return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

void Engine::SetStepLimit(uint64_t steps) {
    impl_->vm.stepLimit = steps;
}

void Engine::SetMaxCallDepth(int depth) {
    // The depth is never set below 16, so asking for 4 gives 16.
    impl_->vm.maxDepth = depth < 16 ? 16 : depth;
}

} // namespace vx::pascal
