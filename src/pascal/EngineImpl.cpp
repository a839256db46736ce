/*
 * Sets up the engine's system scope at construction: integer, character, string and float types
 * with their aliases, constants, intrinsics, and then the base, built-in and standard classes.
 * Hosts add native routines and properties from declaration texts. Each text is lexed, parsed and
 * turned into a signature by a throwaway Compiler, and any error comes back as
 * std::invalid_argument. Compile builds a new Program, collects hints and at most one error sorted
 * by source position, and attaches the program to vm. Run executes the program's initialization
 * code once, before the first routine the host asks for.
 */
#include "pascal/EngineImpl.h"

#include "pascal/Compiler.h"
#include "pascal/Lexer.h"
#include "pascal/Messages.h"
#include "pascal/Parser.h"
#include "pascal/Text.h"

#include <algorithm>
#include <stdexcept>

namespace vx::pascal {

namespace {

// Puts the message before the quoted declaration, both converted to UTF-8. Because it is noreturn,
// callers can use it where a value would otherwise have to be returned.
[[noreturn]] void BadDeclaration(const std::u16string& text, std::u16string_view declaration) {
    throw std::invalid_argument(ToUtf8(text) + " in \"" + ToUtf8(declaration) + "\"");
}

// Parses a host declaration text; CompileError becomes std::invalid_argument.
template <class F> auto ParseText(std::u16string_view text, AstArena& arena, F&& f) {
    // Only the lexer's error diagnostics stop the declaration. Hint diagnostics, and the parser
    // hints gathered below, are discarded.
    Lexer lexer(text);
    std::vector<Token> tokens = lexer.Run();
    for (const auto& d : lexer.Diagnostics())
        if (d.error) BadDeclaration(d.text, text);
    std::vector<LexDiag> hints;
    Parser parser(std::move(tokens), arena, hints);
    try {
        // The lambda's result type becomes ParseText's return type. A CompileError thrown while
        // parsing is rethrown as std::invalid_argument that names the declaration.
        return f(parser);
    } catch (const CompileError& e) {
        BadDeclaration(e.text, text);
    }
}

} // namespace

// Every built-in name is registered before the host declares anything, so a host name that clashes
// with a built-in throws in AddSysSymbol.
EngineImpl::EngineImpl() {
    DeclareSystem();
}

EngineImpl::~EngineImpl() {
    // The machine is detached before the program it points into is freed. Host object references
    // are dropped last.
    vm.Detach();
    program.reset();
    for (auto& h : hostObjects)
        Release(h.rep);
}

Symbol* EngineImpl::AddSysSymbol(const std::u16string& name, SymKind kind) {
    // The lookup key is case-folded, so "integer" collides with "Integer". The symbol keeps the
    // spelling it was given.
    std::u16string key = FoldCase(name);
    if (sysScope.Find(key)) throw std::invalid_argument("Name already declared: " + ToUtf8(name));
    Symbol* s = sysPool.New<Symbol>();
    s->kind = kind;
    s->name = name;
    sysScope.Add(key, s);
    return s;
}

Type* EngineImpl::AddSysType(const std::u16string& name, TK kind) {
    Type* t = sysPool.NewType(kind, name);
    AddSysSymbol(name, SymKind::Type)->type = t;
    return t;
}

void EngineImpl::DeclareSystem() {
    // lo and hi are the inclusive value range, and ik is the storage kind; for example, Byte spans
    // 0..255 stored as U8.
    auto intType = [&](const char16_t* name, IntK ik, int64_t lo, int64_t hi) {
        Type* t = AddSysType(name, TK::Int);
        t->ik = ik;
        t->lo = lo;
        t->hi = hi;
        return t;
    };
    // An alias is a second symbol that points at the same Type object, so LongInt and Integer are
    // one type, not two equal types.
    auto alias = [&](const char16_t* name, Type* t) { AddSysSymbol(name, SymKind::Type)->type = t; };
    t.Integer = intType(u"Integer", IntK::S32, INT32_MIN, INT32_MAX);
    alias(u"LongInt", t.Integer);
    t.Cardinal = intType(u"Cardinal", IntK::U32, 0, UINT32_MAX);
    alias(u"LongWord", t.Cardinal);
    alias(u"DWord", t.Cardinal);
    t.Int64 = intType(u"Int64", IntK::S64, INT64_MIN, INT64_MAX);
    t.Byte = intType(u"Byte", IntK::U8, 0, 255);
    t.Word = intType(u"Word", IntK::U16, 0, 65535);
    t.ShortInt = intType(u"ShortInt", IntK::S8, -128, 127);
    t.SmallInt = intType(u"SmallInt", IntK::S16, -32768, 32767);
    // Boolean and Char also get integer ranges and storage kinds: Boolean is 0..1 in U8, and Char
    // is 0..65535 in U16, one UTF-16 code unit.
    t.Boolean = AddSysType(u"Boolean", TK::Bool);
    t.Boolean->lo = 0;
    t.Boolean->hi = 1;
    t.Boolean->ik = IntK::U8;
    t.Char = AddSysType(u"Char", TK::Char);
    t.Char->lo = 0;
    t.Char->hi = 65535;
    t.Char->ik = IntK::U16;
    alias(u"WideChar", t.Char);
    alias(u"AnsiChar", t.Char);
    t.String = AddSysType(u"String", TK::String);
    alias(u"AnsiString", t.String);
    alias(u"WideString", t.String);
    alias(u"UnicodeString", t.String);
    auto floatType = [&](const char16_t* name, FloatK fk) {
        Type* f = AddSysType(name, TK::Float);
        f->fk = fk;
        return f;
    };
    t.Double = floatType(u"Double", FloatK::Double);
    alias(u"Real", t.Double);
    t.Single = floatType(u"Single", FloatK::Single);
    t.Extended = floatType(u"Extended", FloatK::Extended);
    t.Currency = floatType(u"Currency", FloatK::Currency);
    // TDateTime is its own Type object with Double storage, not an alias of Double.
    t.DateTime = floatType(u"TDateTime", FloatK::Double);
    // These four types come straight from NewType, so they get no symbol in sysScope, and scripts
    // cannot name them as types.
    t.Nil = sysPool.NewType(TK::Nil, u"nil");
    t.Void = sysPool.NewType(TK::Void, u"");
    t.ConstArray = sysPool.NewType(TK::ConstArray, u"array of const");
    FinishType(sysPool, t.ConstArray);
    t.EmptySet = sysPool.NewType(TK::Set, u"set");
    t.EmptySet->elem = t.Nil;
    FinishType(sysPool, t.EmptySet);

    // The constant's symbol and its value both carry the type; only the integer field of the value
    // is set.
    auto constant = [&](const char16_t* name, Type* type, int64_t v) {
        Symbol* s = AddSysSymbol(name, SymKind::Const);
        s->type = type;
        s->value.type = type;
        s->value.i = v;
    };
    constant(u"True", t.Boolean, 1);
    constant(u"False", t.Boolean, 0);
    constant(u"MaxInt", t.Integer, INT32_MAX);
    constant(u"MaxLongInt", t.Integer, INT32_MAX);

    const std::pair<const char16_t*, Intrinsic> intrinsics[] = {
        {u"Length", Intrinsic::Length},
        {u"SetLength", Intrinsic::SetLength},
        {u"High", Intrinsic::High},
        {u"Low", Intrinsic::Low},
        {u"Inc", Intrinsic::Inc},
        {u"Dec", Intrinsic::Dec},
        {u"Ord", Intrinsic::Ord},
        {u"Chr", Intrinsic::Chr},
        {u"Succ", Intrinsic::Succ},
        {u"Pred", Intrinsic::Pred},
        {u"Assigned", Intrinsic::Assigned},
        {u"Include", Intrinsic::Include},
        {u"Exclude", Intrinsic::Exclude},
        {u"Copy", Intrinsic::Copy},
        {u"Pos", Intrinsic::Pos},
        {u"Exit", Intrinsic::Exit},
        {u"Break", Intrinsic::Break},
        {u"Continue", Intrinsic::Continue},
        {u"Odd", Intrinsic::Odd},
        {u"FreeAndNil", Intrinsic::FreeAndNil},
        {u"ExceptionMessage", Intrinsic::ExceptionMessage},
    };
    // Each intrinsic gets a symbol whose kind is Intrinsic and which carries its enum value for
    // the compiler.
    for (auto [name, which] : intrinsics)
        AddSysSymbol(name, SymKind::Intrinsic)->intrinsic = which;

    // The class declarations run last, after every built-in type, constant and intrinsic is
    // already in sysScope.
    DeclareBaseClasses(*this);
    DeclareBuiltins(*this);
    DeclareStandardClasses(*this);
}

// The class index is its position in classes before push_back. AddSysSymbol throws on a duplicate
// name before the class is stored.
ClassInfo* EngineImpl::NewClass(std::u16string_view name, ClassInfo* parent) {
    auto info = std::make_unique<ClassInfo>();
    ClassInfo* cls = info.get();
    cls->name = std::u16string(name);
    cls->parent = parent;
    cls->index = static_cast<int32_t>(classes.size());
    Type* type = sysPool.NewType(TK::Class, cls->name);
    type->cls = cls;
    cls->type = type;
    Symbol* s = AddSysSymbol(cls->name, SymKind::Type);
    s->type = type;
    classes.push_back(std::move(info));
    cls->handle.reset(new HostClass(*this, *cls));
    return cls;
}

// Searches the classes linearly and case-insensitively, returning nullptr when nothing matches.
ClassInfo* EngineImpl::FindClass(std::u16string_view name) const {
    for (const auto& c : classes)
        if (SameIdent(c->name, name)) return c.get();
    return nullptr;
}

// Assigns the argument-area slots in order: the result at 0 if there is one, then Self or the
// constructor's instance, then each parameter. Example: a method function (A: Integer; S: String),
// where each parameter takes one slot, gets result 0, self 1, argOffsets {2, 3} and areaSlots 4.
NativeRoutine* EngineImpl::AddNativeSig(std::u16string name, Signature sig, HostFunction fn, ClassInfo* owner,
                                        bool hasSelf, bool isConstructor) {
    auto n = std::make_unique<NativeRoutine>();
    n->name = std::move(name);
    n->sig = std::move(sig);
    n->fn = std::move(fn);
    n->owner = owner;
    n->hasSelf = hasSelf;
    n->isConstructor = isConstructor;
    n->index = static_cast<int32_t>(natives.size());
    int32_t off = 0;
    if (n->sig.result) {
        // The result must fit one slot, because the slot after it is taken at once by Self or the
        // first argument.
        if (n->sig.result->slots != 1)
            throw std::invalid_argument("Host routines return single values: " + ToUtf8(n->name));
        off = 1;
    }
    if (hasSelf || isConstructor) {
        n->selfOffset = off;
        // A constructor reserves the self slot but does not list it in managedArgs; only a real
        // Self does.
        if (hasSelf) n->managedArgs.push_back(off);
        ++off;
    }
    for (const Param& p : n->sig.params) {
        if (!p.ByRef() && (p.type->kind == TK::Record || p.type->kind == TK::Array))
            throw std::invalid_argument("Host routines take no records or static arrays by value: " +
                                        ToUtf8(n->name));
        n->argOffsets.push_back(off);
        // managedArgs lists by-value managed parameters and open arrays. Other by-reference
        // parameters are left out.
        if ((!p.ByRef() || p.type->kind == TK::OpenArray) && IsManaged1(p.type))
            n->managedArgs.push_back(off);
        off += ParamSlots(p);
    }
    // The area has at least one slot, even for a procedure with no result, no Self and no
    // parameters.
    n->areaSlots = std::max(off, 1);
    natives.push_back(std::move(n));
    return natives.back().get();
}

NativeRoutine* EngineImpl::AddNative(std::u16string_view declaration, HostFunction fn, ClassInfo* owner,
                                     bool hasSelf, bool* isConstructor) {
    AstArena arena;
    bool ctor = false;
    // ParseHeadingText reports through ctor whether the heading declared a constructor.
    RoutineDecl* decl = ParseText(declaration, arena, [&](Parser& p) { return p.ParseHeadingText(&ctor); });
    if (ctor && !owner) BadDeclaration(u"Konstruktor ohne Klasse", declaration);
    Program scratch;
    std::vector<Message> ignored;
    Compiler c(*this, scratch, ignored, true);
    Signature sig;
    try {
        sig = c.BuildSignature(decl->sig);
    } catch (const CompileError& e) {
        BadDeclaration(e.text, declaration);
    }
    // A constructor returns an instance of its owner, whatever the heading says about a result.
    if (ctor) sig.result = owner->type;
    if (isConstructor) *isConstructor = ctor;
    // A constructor never has hasSelf set; its instance slot comes from isConstructor instead.
    return AddNativeSig(decl->name, std::move(sig), std::move(fn), owner, hasSelf && !ctor, ctor);
}

NativeRoutine* EngineImpl::DeclareRoutine(std::u16string_view declaration, HostFunction fn) {
    NativeRoutine* n = AddNative(declaration, std::move(fn), nullptr, false);
    // Looks the name up by its folded key, so repeating the name in any case adds an overload to
    // the same symbol.
    Symbol* s = sysScope.Find(FoldCase(n->name));
    if (!s)
        s = AddSysSymbol(n->name, SymKind::Natives);
    else if (s->kind != SymKind::Natives)
        throw std::invalid_argument("Name already declared: " + ToUtf8(n->name));
    s->natives.push_back(n);
    return n;
}

void EngineImpl::AddProperty(ClassInfo& cls, std::u16string_view declaration, HostFunction getter,
                             HostFunction setter) {
    AstArena arena;
    PropertyDeclAst pd = ParseText(declaration, arena, [&](Parser& p) { return p.ParsePropertyText(); });
    Program scratch;
    std::vector<Message> ignored;
    Compiler c(*this, scratch, ignored, true);
    PropertyInfo info;
    info.name = pd.name;
    info.isDefault = pd.isDefault;
    try {
        SigDecl sd;
        // The index parameters are resolved by building a signature that has only parameters.
        sd.params = pd.indexes;
        info.indexes = c.BuildSignature(sd).params;
        info.type = c.ResolveTypeExpr(pd.type);
    } catch (const CompileError& e) {
        BadDeclaration(e.text, declaration);
    }
    // Duplicate names are checked case-insensitively, and only against this class's own
    // properties.
    for (const auto& p : cls.props)
        if (SameIdent(p.name, info.name)) BadDeclaration(Fmt(msg::kDuplicateIdent, {info.name}), declaration);
    if (getter) {
        Signature sig;
        // The getter takes the index parameters and returns the property type. It is registered as
        // a Self method named "Get" followed by the property name.
        sig.params = info.indexes;
        sig.result = info.type;
        info.getter = AddNativeSig(u"Get" + info.name, std::move(sig), std::move(getter), &cls, true, false);
    }
    if (setter) {
        Signature sig;
        sig.params = info.indexes;
        // The setter takes the same indexes plus a const Value of the property type, added last.
        Param value;
        value.name = u"Value";
        value.type = info.type;
        value.mode = ParamMode::Const;
        sig.params.push_back(value);
        info.setter = AddNativeSig(u"Set" + info.name, std::move(sig), std::move(setter), &cls, true, false);
    }
    // Each property needs at least one accessor, either a getter or a setter.
    if (!info.getter && !info.setter)
        BadDeclaration(u"Eigenschaft ohne Lese- und Schreibzugriff", declaration);
    cls.props.push_back(std::move(info));
}

ObjRep* EngineImpl::NewException(const ClassInfo* cls, std::u16string message) {
    auto* data = new ExceptionData{std::move(message), 0, 0};
    // A null cls falls back to the base exception class. The deleter frees the ExceptionData when
    // the object releases its native data.
    return ObjNew(
        cls ? cls : clsException, data, [](void* p) { delete static_cast<ExceptionData*>(p); }, true);
}

ExceptionData* EngineImpl::ExcData(ObjRep* o) {
    if (!o || !o->native || o->freed) return nullptr;
    // Walks the parent chain and compares the name exactly, with case, so any class descending
    // from Exception qualifies.
    for (const ClassInfo* c = o->cls; c; c = c->parent)
        if (c->name == u"Exception") return static_cast<ExceptionData*>(o->native);
    return nullptr;
}

// ---------------------------------------------------------------- compiling and running

bool EngineImpl::Compile(std::u16string_view source) {
    // While vm is running, messages holds this one error, and the current program and its state
    // stay untouched.
    if (vm.Running()) { // from a host callable: the running program must stay
        messages.assign(1, Message{MessageKind::Error, 0, 0, std::u16string(msg::kCompileWhileRunning)});
        return false;
    }
    // Once compiling begins, the previous program is dropped even if the new source fails to
    // compile.
    messages.clear();
    callRecords.clear();
    compiled = false;
    initDone = false;
    vm.Detach();
    program.reset();
    auto prog = std::make_unique<Program>();

    Lexer lexer(source);
    std::vector<Token> tokens = lexer.Run();
    std::optional<CompileError> error;
    const LexDiag* lexError = nullptr;
    // Non-error diagnostics become hints. The lexer records at most one error and then stops,
    // ending the token list there.
    for (const auto& d : lexer.Diagnostics()) {
        if (d.error)
            lexError = &d;
        else
            messages.push_back(Message{MessageKind::Hint, d.pos.line, d.pos.col, d.text});
    }
    AstArena arena;
    std::vector<LexDiag> parseHints;
    try {
        Parser parser(std::move(tokens), arena, parseHints);
        ProgramAst ast = parser.ParseProgram();
        for (const auto& h : parseHints)
            messages.push_back(Message{MessageKind::Hint, h.pos.line, h.pos.col, h.text});
        Compiler compiler(*this, *prog, messages);
        compiler.CompileProgram(ast);
    } catch (const CompileError& e) {
        error = e;
        // The earlier of the lexer error and the parse or compile error is reported. When both sit
        // at the same position, the lexer error wins because of the <= comparison.
        if (lexError && (lexError->pos.line < e.pos.line ||
                         (lexError->pos.line == e.pos.line && lexError->pos.col <= e.pos.col)))
            error = CompileError{lexError->pos, lexError->text};
    }
    // stable_sort keeps hints at the same position in the order they arrived. The error is
    // appended afterwards, so it always comes last.
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (error) {
        messages.push_back(Message{MessageKind::Error, error->pos.line, error->pos.col, error->text});
        return false;
    }
    program = std::move(prog);
    try {
        // If attaching runs out of memory, the program is discarded and compiled stays false.
        vm.Attach(program.get());
    } catch (const std::bad_alloc&) {
        program.reset();
        messages.push_back(Message{MessageKind::Error, 1, 1, std::u16string(msg::kOutOfMemory)});
        return false;
    }
    compiled = true;
    return true;
}

RunResult EngineImpl::Run(RoutineCode* r) {
    // initDone is set before the run, so an initialization that fails is not retried, and its
    // result is returned without running r.
    if (!initDone && program && program->init) {
        initDone = true;
        RunResult init = vm.Run(program->init);
        if (!init.ok) return init;
    }
    return vm.Run(r);
}

} // namespace vx::pascal
