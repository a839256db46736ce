// Compile-time model: types, signatures, host classes and their native routines, constants and
// symbols. Everything here is resolved by the compiler; the machine sees only slots and indexes.
#pragma once

#include "pascal/Ast.h"
#include "pascal/Engine.h"
#include "pascal/Runtime.h"

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>

namespace vx::pascal {

enum class TK : uint8_t {
    Int,
    Bool,
    Char,
    Enum,
    Float,
    String,
    Set,
    Record,
    Array, // static array
    DynArray,
    OpenArray,  // open array parameter: a dynamic array at run time
    ConstArray, // array of const parameter
    Proc,
    Class,
    Nil,
    Void,
};

enum class IntK : uint8_t { S8, U8, S16, U16, S32, U32, S64 };
enum class FloatK : uint8_t { Single, Double, Extended, Currency };

struct Type;
struct ClassInfo;
struct RoutineCode;
struct ConstVal;

struct Field {
    std::u16string name;
    Type* type = nullptr;
    int32_t offset = 0;
};

struct Param {
    std::u16string name;
    Type* type = nullptr;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    std::shared_ptr<ConstVal> defaultValue;
    bool ByRef() const { return mode == ParamMode::Var || mode == ParamMode::Out; }
};

struct Signature {
    std::vector<Param> params;
    Type* result = nullptr; // nullptr: a procedure
};

struct Type {
    TK kind = TK::Void;
    std::u16string name;
    int32_t slots = 1;
    // ordinals
    int64_t lo = 0, hi = 0;
    IntK ik = IntK::S32;
    Type* base = nullptr; // subranges: the type they are taken from; else the type itself
    // floats
    FloatK fk = FloatK::Double;
    // sets, arrays
    Type* elem = nullptr;
    Type* index = nullptr; // static arrays
    int64_t length = 0;    // static arrays
    std::vector<Field> fields;
    Signature* sig = nullptr;
    ClassInfo* cls = nullptr;
    std::vector<std::u16string> enumNames;
    // run time
    Layout* layout = nullptr;   // records and static arrays that contain managed slots
    ArrDesc* arrDesc = nullptr; // dynamic and open arrays
    int32_t layoutIndex = -1;
    int32_t arrDescIndex = -1;
};

// Single managed slot: released and retained as one pointer.
inline bool IsManaged1(const Type* t) {
    return t->kind == TK::String || t->kind == TK::DynArray || t->kind == TK::OpenArray ||
           t->kind == TK::ConstArray || t->kind == TK::Class;
}
inline bool IsOrdinal(const Type* t) {
    return t->kind == TK::Int || t->kind == TK::Bool || t->kind == TK::Char || t->kind == TK::Enum;
}
inline bool IsMulti(const Type* t) {
    return t->kind == TK::Record || t->kind == TK::Array || t->kind == TK::Set;
}
inline bool HasLayout(const Type* t) {
    return (t->kind == TK::Record || t->kind == TK::Array) && t->layout;
}
inline bool FitsInt32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}
// Ordinal families that may be compared and assigned to each other (pass the types' bases).
inline bool SameFamily(const Type* a, const Type* b) {
    if (a->kind != b->kind) return false;
    return a->kind != TK::Enum || a->base == b->base;
}

// A routine implemented by the host or by the engine itself (built-ins, methods, accessors).
struct NativeRoutine {
    std::u16string name;
    Signature sig;
    HostFunction fn;
    ClassInfo* owner = nullptr; // methods, accessors, constructors
    bool hasSelf = false;
    bool isConstructor = false;
    bool nilSelfIsNoOp = false; // Free: calling it on nil does nothing
    int32_t index = 0;          // in the engine's table
    // frame layout of the call: [result][self or class][params...]
    int32_t selfOffset = 0;
    std::vector<int32_t> argOffsets;
    int32_t areaSlots = 0;
    std::vector<int32_t> managedArgs; // slots released after the call
};

struct PropertyInfo {
    std::u16string name;
    Type* type = nullptr;
    std::vector<Param> indexes;
    NativeRoutine* getter = nullptr;
    NativeRoutine* setter = nullptr;
    bool isDefault = false;
};

struct ClassInfo {
    std::u16string name;
    ClassInfo* parent = nullptr;
    Type* type = nullptr;
    std::unordered_map<std::u16string, std::vector<NativeRoutine*>> methods; // folded name
    std::vector<PropertyInfo> props;
    std::vector<std::u16string> declarations; // of the host's methods and properties, in order
    std::unique_ptr<HostClass> handle;
    int32_t index = 0;

    bool IsA(const ClassInfo* other) const {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == other) return true;
        return false;
    }
    const std::vector<NativeRoutine*>* FindMethod(const std::u16string& folded) const;
    const PropertyInfo* FindProperty(std::u16string_view name) const;
    const PropertyInfo* DefaultProperty() const;
};

// A constant value known to the compiler.
struct ConstVal {
    Type* type = nullptr;
    int64_t i = 0;
    double d = 0;
    std::u16string s;
    std::array<uint64_t, 4> set{};
    RoutineCode* routine = nullptr; // procedural constant (a routine's address)
};

enum class SymKind : uint8_t { Const, Type, Var, Routine, Natives, Intrinsic };

enum class VarLoc : uint8_t { Global, Local, RefParam };

enum class Intrinsic : uint8_t {
    Length,
    SetLength,
    High,
    Low,
    Inc,
    Dec,
    Ord,
    Chr,
    Succ,
    Pred,
    Assigned,
    Include,
    Exclude,
    Copy,
    Pos,
    Exit,
    Break,
    Continue,
    Odd,
    FreeAndNil,
    ExceptionMessage,
};

struct ScriptRoutine;

struct Symbol {
    SymKind kind = SymKind::Const;
    std::u16string name;
    SrcPos pos;
    Type* type = nullptr;
    ConstVal value; // Const
    // Var
    VarLoc loc = VarLoc::Global;
    int32_t offset = 0;
    bool readOnly = false; // const parameter, typed constant, open array parameter without var
    bool isParam = false;
    bool isResult = false;
    bool isHostObject = false;
    bool loopActive = false; // a for loop runs on this variable
    bool isLocal = false;
    bool usedInRoutine = false; // a global variable named inside a routine
    int32_t reads = 0;
    int32_t writes = 0;
    // Routine / Natives / Intrinsic
    ScriptRoutine* routine = nullptr;      // the first of the overloads
    std::vector<ScriptRoutine*> overloads; // Routine: every script routine of this name
    std::vector<NativeRoutine*> natives;   // Natives; Routine: host routines that the script overloads
    Intrinsic intrinsic = Intrinsic::Length;
};

struct ScriptRoutine {
    std::u16string name;
    SrcPos pos;
    int32_t index = 0; // in the program's routine table
    Signature sig;
    RoutineCode* code = nullptr;
    bool forward = false;
    bool defined = false;
    bool overload = false; // declared with the directive 'overload'
    Type* procType = nullptr;
};

// A scope of names; lookups fold case.
class Scope {
public:
    explicit Scope(Scope* parent) : parent_(parent) {}
    Symbol* Find(const std::u16string& folded) const {
        auto it = map_.find(folded);
        return it == map_.end() ? nullptr : it->second;
    }
    Symbol* Lookup(const std::u16string& folded) const {
        for (const Scope* s = this; s; s = s->parent_)
            if (Symbol* sym = s->Find(folded)) return sym;
        return nullptr;
    }
    void Add(const std::u16string& folded, Symbol* sym) { map_[folded] = sym; }
    Scope* Parent() const { return parent_; }
    std::vector<Symbol*> Symbols() const {
        std::vector<Symbol*> out;
        for (auto& [k, v] : map_)
            out.push_back(v);
        return out;
    }

private:
    Scope* parent_;
    std::unordered_map<std::u16string, Symbol*> map_;
};

// Owns types, symbols, signatures and the run-time layouts they need.
class TypePool : public Pool<Type, Symbol, Signature, ScriptRoutine, Layout, ArrDesc> {
public:
    Type* NewType(TK kind, std::u16string name) {
        Type* t = New<Type>();
        t->kind = kind;
        t->name = std::move(name);
        t->base = t;
        return t;
    }
};

// Builds the derived parts of a type (slots, layout, array descriptors) once its parts are known.
// False when the type is too large.
bool FinishType(TypePool& pool, Type* t);
constexpr int64_t kMaxTypeSlots = int64_t(1) << 26;
constexpr int64_t kMaxGlobalSlots = int64_t(1) << 24; // 128 MB of global variables
std::u16string TypeName(const Type* t);
int64_t OrdinalLow(const Type* t);
int64_t OrdinalHigh(const Type* t);
// Integer kind that holds lo..hi.
IntK IntKindFor(int64_t lo, int64_t hi);
int64_t NarrowInt(int64_t v, IntK k);
// Slots a value of this type takes as a parameter of the given mode.
int32_t ParamSlots(const Param& p);
// The same parameter type (open and dynamic arrays by their element type).
bool SameParamType(const Type* x, const Type* y);
// Procedural types that fit each other: parameter modes and types and the result.
bool SameProcSignature(const Signature* a, const Signature* b);
// Overloads that cannot be told apart: the same parameter types, passed the same way.
bool SameParameters(const Signature& a, const Signature& b);
// "Name(Integer; const String): Boolean", for messages about overloads.
std::u16string SignatureText(std::u16string_view name, const Signature& sig);

} // namespace vx::pascal
