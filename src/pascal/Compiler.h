// Semantic analysis and code generation: walks the syntax tree of a program, resolves every name and
// type, and emits register bytecode. Stops at the first error (CompileError); warnings and hints go
// to the message list.
#pragma once

#include "pascal/Bytecode.h"
#include "pascal/Types.h"

#include <functional>
#include <optional>

namespace vx::pascal {

class EngineImpl;

// Where a value is while the compiler works with it.
enum class OK : uint8_t {
    None,
    Const,
    Reg,     // frame registers from reg (several for records and sets)
    Global,  // global slots from off
    Mem,     // through the pointer in register reg, at slot offset off
    Elem,    // element idx of the dynamic array in reg, slot offset off inside the element
    StrChar, // character idx of the string at a location (baseKind, reg, off)
    Prop,    // property prop of the object in reg, index arguments in args
    TypeRef, // a type name
    Routine, // a script routine, not yet called
    Natives, // native routines (overloads), not yet called; ctorClass for TFoo.Create
    Method,  // native methods of the object in reg, not yet called
    Intrinsic,
    Void, // result of a procedure call
};

enum class Own : uint8_t { None, Plain, Managed, Record };

struct Operand;

// Everything the compiler knows of an operand (Operand adds what moving means).
struct OperandData {
    OK kind = OK::None;
    Type* type = nullptr;
    SrcPos pos;
    int32_t reg = -1;
    Own regOwn = Own::None;
    int32_t regCount = 1; // plain temps owned
    int32_t off = 0;
    int32_t idx = -1;
    Own idxOwn = Own::None;
    int32_t pin = -1;        // counted temp that keeps an array alive while an address into it is used
    Type* ownType = nullptr; // Own::Record: the record temp's type and first slot
    int32_t ownReg = -1;
    int32_t elemSlots = 1; // Elem: slots per array element
    bool arrayVar = false; // Elem: the array is a variable's register (pinned before taking addresses)
    bool fromCall = false; // the result of a call
    Type* selfType = nullptr;
    const Signature* procSig = nullptr;
    OK baseKind = OK::None; // StrChar: where the string is
    bool lvalue = false;
    bool readOnly = false;
    bool isConstObj = false; // a constant (for the assignment message)
    Symbol* sym = nullptr;
    ConstVal cval;
    const PropertyInfo* prop = nullptr;
    std::vector<Operand> args; // Prop: index values, loaded
    ScriptRoutine* routine = nullptr;
    Symbol* routineSym = nullptr; // Routine: the symbol with every overload
    const std::vector<NativeRoutine*>* natives = nullptr;
    ClassInfo* ctorClass = nullptr;
    Intrinsic intrinsic = Intrinsic::Length;
    std::u16string name;
};

// Moving an operand moves its temporaries with it: the source no longer frees them (and its texts
// are taken too: a moved operand is only freed or assigned again).
struct Operand : OperandData {
    Operand() = default;
    Operand(const Operand&) = default;
    Operand& operator=(const Operand&) = default;
    Operand(Operand&& o) noexcept : OperandData(std::move(o)) { o.Disown(); }
    Operand& operator=(Operand&& o) noexcept {
        if (this != &o) {
            OperandData::operator=(std::move(o));
            o.Disown();
        }
        return *this;
    }
    void Disown() {
        regOwn = Own::None;
        idxOwn = Own::None;
        pin = -1;
        args.clear();
    }
};

struct Label {
    int32_t pos = -1;
    std::vector<std::pair<int32_t, int>> fixups; // instruction, operand (0..3)
};

struct LoopCtx {
    int breakLabel;
    int continueLabel;
    size_t finallyDepth;
};

struct FinallyCtx {
    int32_t kindReg;
    int finLabel;
    int32_t table; // index of the routine's jump table
};

struct WithEntry {
    Operand base; // a record location or an object in a register
};

struct FuncState {
    RoutineCode* code = nullptr;
    ScriptRoutine* routine = nullptr;
    Scope* scope = nullptr;
    int32_t localsTop = 0;
    std::vector<int32_t> freeManaged;
    std::vector<std::pair<Type*, int32_t>> freeRecords;
    std::vector<bool> plainUsed;
    int32_t plainMax = 0;
    std::vector<Label> labels;
    std::vector<LoopCtx> loops;
    std::vector<FinallyCtx> finallys;
    std::vector<int32_t> exceptRegs; // innermost except handler's exception register last
    std::vector<WithEntry> withs;
    std::vector<Symbol*> locals;
    int32_t lastBoundPc = -1; // no peephole across a jump target
    Symbol* result = nullptr;
    bool exitWithValue = false;
    int exitLabel = -1;
};

struct CopyBack {
    Operand target; // a static array passed to a var open array parameter
    int32_t tmp;
    int32_t count;
};

// One variant of an overloaded routine: a script routine or a native one.
struct OverloadCandidate {
    const Signature* sig = nullptr;
    ScriptRoutine* script = nullptr;
    NativeRoutine* native = nullptr;
};

// What overload resolution knows of an argument, found by compiling it on trial.
struct ArgProbe {
    Type* type = nullptr; // nullptr: a constructor [...] (a set or an open array)
    bool isConst = false;
    int64_t value = 0;          // an ordinal constant
    bool charConst = false;     // a one-character string constant
    bool lvalue = false;        // a variable that a var parameter may take
    Symbol* routines = nullptr; // a script routine's name or @Routine
};

// Bookkeeping of one call while its arguments are placed.
struct CallState {
    std::vector<std::pair<int32_t, int32_t>> live; // counted area slot, pc from which it holds a value
    std::vector<Operand> keep;                     // freed after the call (pinned arrays)
    std::vector<CopyBack> copyBack;
};

class Compiler {
public:
    Compiler(EngineImpl& engine, Program& prog, std::vector<Message>& messages, bool systemMode = false);

    void CompileProgram(const ProgramAst& ast);

    // Host declarations (system scope, engine-owned types).
    Signature BuildSignature(const SigDecl& sig);
    Type* ResolveTypeExpr(TypeExpr* te);
    void DeclareSystemDecls(const std::vector<Decl*>& decls);

    static constexpr int32_t kTempBase = 1 << 29;
    static constexpr int32_t kNarrowBool = 100; // Narrow to a Boolean: any non-zero value is True

private:
    enum { kCmpInt, kCmpFloat, kCmpString, kCmpSet };

    // --- declarations (Compiler.cpp)
    void DeclareDecls(const std::vector<Decl*>& decls, bool global);
    void DeclareConst(Decl* d, bool global);
    void DeclareType(Decl* d);
    void DeclareVars(Decl* d, bool global);
    void DeclareRoutine(RoutineDecl* d);
    ScriptRoutine* NewScriptRoutine(RoutineDecl* d, Signature sig, const std::u16string& key);
    void CompileRoutineBody(ScriptRoutine* sr, RoutineDecl* d);
    void FinishRoutine(FuncState& fs);
    void EmitHints(FuncState& fs);
    Symbol* AddSymbol(const std::u16string& name, SrcPos pos, SymKind kind);
    Type* MakeSubrange(Type* base, int64_t lo, int64_t hi, SrcPos pos);
    Type* ArrayType(TypeExpr* te, size_t indexPos);
    void InitVariable(Symbol* sym, vx::pascal::Expr* init);
    void InitValueAt(Type* t, vx::pascal::Expr* init, const Operand& dst);
    bool SameSignature(const Signature& a, const Signature& b) const;

    // --- code emission and temporaries (Compiler.cpp)
    int32_t Emit(Op op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
    int NewLabel();
    void Bind(int label);
    void EmitJump(Op op, int label, int32_t a = 0, int32_t b = 0);
    int32_t Pc() const;
    int32_t AllocPlain(int32_t n = 1);
    int32_t AllocArea(int32_t n);
    void FreePlain(int32_t reg, int32_t n = 1);
    int32_t AllocManaged();
    void FreeManaged(int32_t reg);
    int32_t AllocRecord(Type* t);
    int32_t AllocLocal(Type* t); // a hidden local variable for the whole routine
    int32_t AllocGlobal(Type* t);
    void Free(Operand& o);
    void FreeIdx(Operand& o);
    int32_t ConstIndex(Slot value);
    int32_t StringIndex(const std::u16string& s);
    int32_t SetConstIndex(const std::array<uint64_t, 4>& bits);
    int32_t LayoutIndex(Type* t);
    int32_t ArrDescIndex(Type* t);
    int32_t StaticDescIndex(Type* t);
    int32_t ClassIndex(const ClassInfo* c);
    template <class V> int32_t CachedIndex(const void* key, std::vector<V>& table, V value);
    void AddLive(int32_t reg, int32_t start, int32_t end);
    bool RetargetLast(int32_t temp, int32_t dst, bool managed);
    [[noreturn]] void Fail(SrcPos pos, std::u16string text);
    void Warn(MessageKind kind, SrcPos pos, std::u16string text);

    // --- expressions (CompileExpr.cpp)
    Operand CompileExpr(vx::pascal::Expr* e, Type* expected = nullptr);
    Operand CompileValue(vx::pascal::Expr* e, Type* expected = nullptr); // + implicit calls
    Operand Designator(vx::pascal::Expr* e, bool forWrite);
    Operand Ident(vx::pascal::Expr* e, bool forWrite);
    Operand Member(vx::pascal::Expr* e, bool forWrite);
    Operand Index(vx::pascal::Expr* e, bool forWrite);
    Operand CallExpr(vx::pascal::Expr* e, bool asStatement);
    Operand Unary(vx::pascal::Expr* e);
    Operand Binary(vx::pascal::Expr* e, Type* expected);
    Operand BinaryRest(vx::pascal::Expr* e, Operand l);
    Operand Combine(Tok op, Operand l, Operand r, SrcPos pos);
    Operand SetConstructor(vx::pascal::Expr* e, Type* expected);
    Operand ArrayConstructor(vx::pascal::Expr* e, Type* arrayType);
    Operand MemberOf(Operand base, const std::u16string& name, SrcPos pos, bool forWrite);
    Operand IndexInto(Operand base, vx::pascal::Expr* index, SrcPos pos, bool forWrite);
    Operand FieldOf(const Operand& base, const Field& f);
    Operand ProcConst(const Operand& routine, Type* expected, SrcPos pos);
    void ImplicitCall(Operand& o);
    void MarkUse(Symbol* sym, bool forWrite);
    Operand FoldBinary(Tok op, const Operand& l, const Operand& r, SrcPos pos);
    int CompareKind(Operand& l, Operand& r, Tok op, SrcPos pos);
    Operand Compare(Tok op, Operand l, Operand r, SrcPos pos);
    Operand Arith(Tok op, Operand l, Operand r, SrcPos pos);
    Operand EmitBinary(Op op, Operand& l, Operand& r, Type* result);
    Operand WithImmediate(Op op, Operand& v, int32_t imm, Type* result);
    static int RelationIndex(Tok op);
    Operand StringBase(const Operand& strChar) const;
    Operand Concat(Operand l, Operand r, SrcPos pos);
    Operand InSet(Operand l, Operand r, SrcPos pos);
    Operand TypeCast(Type* to, vx::pascal::Expr* arg, SrcPos pos);
    Type* SetTypeOf(Type* elem);
    Operand RegTemp(Type* t, int32_t reg, Own own = Own::Plain);
    bool IsStringLike(const Operand& o) const;
    static bool IsCharConst(const Operand& o);
    Operand ConstOperand(Type* t, int64_t v);
    static std::u16string ConstText(int64_t v, const Type* t);

    // --- loading, storing, converting, conditions (CompileStore.cpp)
    void Load(Operand& o);
    void LoadHere(Operand& o);
    int32_t ToReg(Operand& o);
    int32_t SetRegs(Operand& o);            // a set in four plain registers
    void MoveInto(Operand& v, int32_t dst); // dst: a plain slot whose old contents are garbage
    int32_t AddressOf(Operand& o);          // a plain temp with a pointer to the location
    void ElemToMem(Operand& o);
    void CopySlots(int32_t dstPtr, int32_t srcPtr, int32_t n);
    Operand Convert(Operand o, Type* to, SrcPos pos);
    bool Assignable(const Operand& o, Type* to) const;
    void Assign(Operand& dst, Operand& src, SrcPos pos, bool init = false);
    void CheckWritable(const Operand& dst, SrcPos pos);
    void StoreSingle(Operand& dst, Operand& src);
    Operand Materialize(const ConstVal& c, SrcPos pos);
    Operand MaterializeAt(const ConstVal& c);
    bool TryAppendAssign(Operand& dst, vx::pascal::Expr* rhs);
    void Cond(vx::pascal::Expr* e, bool jumpIf, int label);
    std::optional<bool> ConstBool(vx::pascal::Expr* e);

    // --- calls (CompileCall.cpp)
    Operand EmitScriptCall(ScriptRoutine* sr, const std::vector<vx::pascal::Expr*>& args, SrcPos pos);
    Operand EmitProcVarCall(Operand& proc, const std::vector<vx::pascal::Expr*>& args, SrcPos pos);
    Operand EmitNativeCall(const std::vector<NativeRoutine*>& cands, Operand* self, ClassInfo* ctorClass,
                           const std::vector<vx::pascal::Expr*>& args, SrcPos pos, const std::u16string& name,
                           const vx::pascal::Expr* site = nullptr);
    Operand EmitAccessorCall(NativeRoutine* n, Operand& self, std::vector<Operand>& args, SrcPos pos);
    Operand CallRoutine(const Operand& callee, const std::vector<vx::pascal::Expr*>& args, SrcPos pos,
                        const vx::pascal::Expr* site);
    size_t ChooseOverload(const std::vector<OverloadCandidate>& cands,
                          const std::vector<vx::pascal::Expr*>& args, SrcPos pos, const std::u16string& name,
                          const vx::pascal::Expr* site);
    std::vector<ArgProbe> ProbeArgs(const std::vector<vx::pascal::Expr*>& args);
    int ArgFit(const ArgProbe& a, const Param& p, bool& lossy) const;
    void CheckArgCount(const Signature& sig, size_t given, SrcPos pos, const std::u16string& name);
    void PassScriptArgs(const Signature& sig, const std::vector<vx::pascal::Expr*>& args, int32_t area,
                        SrcPos pos, CallState& cs);
    void PassArg(const Param& p, vx::pascal::Expr* arg, int32_t slot, SrcPos pos, CallState& cs);
    void PassValue(const Param& p, Operand& v, int32_t slot, CallState& cs);
    bool Recording() const;
    void RecordCall(CallRecord record);
    void FinishCall(CallState& cs, int32_t callPc);
    Operand CallResult(Type* result, int32_t area, int32_t areaSlots);
    Operand CallIntrinsic(vx::pascal::Intrinsic which, const std::vector<vx::pascal::Expr*>& args, SrcPos pos,
                          bool asStatement, const std::u16string& name);
    Operand PropertyRead(Operand& o);
    void PropertyWrite(Operand& prop, Operand& value, SrcPos pos);

    // --- statements (CompileStmt.cpp)
    void Statement(Stmt* s);
    void Statements(const std::vector<Stmt*>& list);
    void AssignStmt(Stmt* s);
    void CallStmt(Stmt* s);
    void DiscardResult(Operand& o);
    void IfStmt(Stmt* s);
    void CaseStmt(Stmt* s);
    void ForStmt(Stmt* s);
    void WhileStmt(Stmt* s);
    void RepeatStmt(Stmt* s);
    void TryExceptStmt(Stmt* s);
    void TryFinallyStmt(Stmt* s);
    void RaiseStmt(Stmt* s);
    void WithStmt(Stmt* s);
    void JumpOut(int targetLabel, size_t finallyDepth);
    void ExitStmt(const std::vector<vx::pascal::Expr*>& args, SrcPos pos);

    EngineImpl& eng_;
    Program& prog_;
    std::vector<Message>& messages_;
    TypePool& pool_; // where new types go: the program's, or the engine's for host declarations
    bool systemMode_ = false;
    Scope* globalScope_ = nullptr;
    Scope* curScope_ = nullptr;
    std::unique_ptr<Scope> ownedGlobal_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    FuncState* fs_ = nullptr;
    FuncState initFs_;
    SrcPos curPos_;
    std::unordered_map<std::u16string, int32_t> stringIndex_;
    std::unordered_map<const void*, int32_t> indexCache_;
    std::unordered_map<int64_t, int32_t> constIndex_;
    std::unordered_map<const vx::pascal::Expr*, size_t> overloadChoice_; // resolved once per call site
    std::vector<Symbol*> mainOnlyCandidates_; // global variables without an initial value
    // While calls are recorded for the host: whether the value PassValue placed last was a constant,
    // and its text.
    bool passedConst_ = false;
    std::u16string passedText_;
    static constexpr int32_t kMainRegisterSlots = 64;
};

} // namespace vx::pascal
