// Calls: script routines, procedural values, native routines and methods, property accessors and the
// routines the compiler builds in (Length, Inc, SetLength, ...).
//
// A call's frame ("area") is placed at the top of the caller's plain temporaries before the arguments
// are evaluated, so nested calls go above it; the callee's frame starts there.
#include "pascal/Compiler.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

namespace vx::pascal {

namespace {

// Size of a call frame: the result's slots come first, then each parameter's slots in order. For
// example, a 1-slot result with parameters of 1 and 2 slots gives 4.
int32_t SigSlots(const Signature& sig) {
    int32_t n = sig.result ? sig.result->slots : 0;
    for (const Param& p : sig.params)
        n += ParamSlots(p);
    return n;
}

// Chooses the tag stored with each element of an array of const, taken from the element's static
// type. U32 shares the Int64 tag with S64. Kinds not listed fall back to the Nil tag.
ConstTag TagFor(const Type* t) {
    switch (t->kind) {
    case TK::Int:
        return t->ik == IntK::S64 || t->ik == IntK::U32 ? ConstTag::Int64 : ConstTag::Integer;
    case TK::Enum:
        return ConstTag::Integer;
    case TK::Float:
        return t->fk == FloatK::Currency ? ConstTag::Currency : ConstTag::Float;
    case TK::String:
        return ConstTag::String;
    case TK::Char:
        return ConstTag::Char;
    case TK::Bool:
        return ConstTag::Boolean;
    case TK::Class:
        return ConstTag::Object;
    case TK::Nil:
        return ConstTag::Nil;
    default:
        return ConstTag::Nil;
    }
}

// Where an expression begins in the text (an operator's position is the node's own).
SrcPos StartOf(const vx::pascal::Expr* e) {
    // Binary, member, index, call and deref nodes carry their operator's position, so the walk
    // follows the left operand `a` down to the leftmost leaf. For `A.B[1]`, it goes Index, then
    // Member, then A, and returns A's position.
    while (e->a && (e->kind == ExprKind::Binary || e->kind == ExprKind::Member ||
                    e->kind == ExprKind::Index || e->kind == ExprKind::Call || e->kind == ExprKind::Deref))
        e = e->a;
    return e->pos;
}

} // namespace

// Parameters without a default are required. With three parameters where only the last has a
// default, 2 or 3 arguments pass and any other count fails.
void Compiler::CheckArgCount(const Signature& sig, size_t given, SrcPos pos, const std::u16string& name) {
    size_t required = 0;
    for (const Param& p : sig.params)
        if (!p.hasDefault) ++required;
    if (given < required) Fail(pos, Fmt(msg::kTooFewArgs, {name}));
    if (given > sig.params.size()) Fail(pos, Fmt(msg::kTooManyArgs, {name}));
}

// Cases are tried in order: a missing argument (filled from the default), open array, array of
// const, var/out by reference, then a plain value.
void Compiler::PassArg(const Param& p, vx::pascal::Expr* arg, int32_t slot, SrcPos pos, CallState& cs) {
    if (!arg) {
        // The operand is created as a zero constant of the default's type, and its value is then
        // replaced by the stored default.
        Operand v = ConstOperand(p.defaultValue->type, 0);
        v.cval = *p.defaultValue;
        v.pos = pos;
        PassValue(p, v, slot, cs);
        return;
    }
    // Sets the position so that errors and emitted code inside the argument point at the argument
    // itself.
    curPos_ = arg->pos;
    if (p.type->kind == TK::OpenArray) {
        Operand v;
        // A set constructor `[x, y]` given to an open-array parameter is built as an array of the
        // parameter's element type.
        if (arg->kind == ExprKind::SetCons) {
            v = ArrayConstructor(arg, p.type);
        } else {
            v = p.ByRef() ? Designator(arg, true) : CompileValue(arg, p.type);
            ImplicitCall(v);
        }
        Type* vt = v.type;
        // A dynamic or open array with the same element type is passed as the reference itself. It
        // is marked live from here up to the call.
        if ((vt->kind == TK::DynArray || vt->kind == TK::OpenArray) && vt->elem == p.type->elem) {
            MoveInto(v, slot);
            cs.live.emplace_back(slot, Pc());
            Free(v);
            return;
        }
        // A static array of matching element type is copied into a managed temporary with its
        // element count. For a var parameter, FinishCall copies the temporary back afterwards.
        if (vt->kind == TK::Array && vt->elem == p.type->elem) {
            // a static array: passed as a copy, copied back after the call for var parameters
            int32_t src = AddressOf(v);
            int32_t tmp = AllocManaged();
            Emit(Op::AFromP, tmp, src, static_cast<int32_t>(vt->length), ArrDescIndex(p.type));
            FreePlain(src);
            Emit(Op::MovMI, slot, tmp);
            cs.live.emplace_back(slot, Pc());
            if (p.ByRef()) {
                // Copying back needs a writable variable, so constants and read-only values are
                // refused here.
                if (!v.lvalue || v.readOnly) Fail(arg->pos, Fmt(msg::kVarArgNeedsVariable, {p.name}));
                cs.copyBack.push_back(CopyBack{std::move(v), tmp, static_cast<int32_t>(vt->length)});
            } else {
                FreeManaged(tmp);
                Free(v);
            }
            return;
        }
        Fail(arg->pos, Fmt(msg::kIncompatibleTypes, {TypeName(vt), TypeName(p.type)}));
    }
    if (p.type->kind == TK::ConstArray) {
        // Each element is type-checked and stored at index k of a new array together with its
        // TagFor tag. A range `a..b` is not allowed as an element.
        if (arg->kind == ExprKind::SetCons) {
            int32_t arr = AllocManaged();
            Emit(Op::CANew, arr, static_cast<int32_t>(arg->args.size()));
            for (size_t k = 0; k < arg->args.size(); ++k) {
                vx::pascal::Expr* el = arg->args[k];
                if (el->kind == ExprKind::Range) Fail(el->pos, Fmt(msg::kExpectedFound, {u"','", u"'..'"}));
                Operand v = CompileValue(el);
                Type* t = v.type;
                if (!(IsOrdinal(t) || t->kind == TK::Float || t->kind == TK::String || t->kind == TK::Class ||
                      t->kind == TK::Nil))
                    Fail(el->pos, Fmt(msg::kIncompatibleTypes, {TypeName(t), u"array of const"}));
                int32_t r = ToReg(v);
                curPos_ = el->pos;
                Emit(Op::CASet, arr, static_cast<int32_t>(k), r, static_cast<int32_t>(TagFor(t)));
                Free(v);
            }
            // The built array is placed in the slot, and the temporary register that held it is
            // released.
            Emit(Op::StealI, slot, arr);
            FreeManaged(arr);
            cs.live.emplace_back(slot, Pc());
            return;
        }
        // A value that is not a constructor must already have the array of const type.
        Operand v = CompileValue(arg);
        if (v.type->kind != TK::ConstArray)
            Fail(arg->pos, Fmt(msg::kIncompatibleTypes, {TypeName(v.type), u"array of const"}));
        MoveInto(v, slot);
        cs.live.emplace_back(slot, Pc());
        Free(v);
        return;
    }
    if (p.ByRef()) {
        // A reference parameter needs a real variable: properties, string characters, constants
        // and non-lvalues are refused.
        Operand lv = Designator(arg, true);
        // Passing a variable by reference counts as a read of it.
        if (lv.sym) lv.sym->reads++;
        if (lv.kind == OK::Prop || lv.kind == OK::StrChar || lv.kind == OK::Const || !lv.lvalue)
            Fail(arg->pos, Fmt(msg::kVarArgNeedsVariable, {p.name}));
        CheckWritable(lv, arg->pos);
        // The types must be identical. The only exception is dynamic arrays whose element types
        // are the same object.
        bool same = lv.type == p.type || (lv.type->kind == TK::DynArray && p.type->kind == TK::DynArray &&
                                          lv.type->elem == p.type->elem);
        if (!same) Fail(arg->pos, Fmt(msg::kVarArgType, {p.name, TypeName(p.type), TypeName(lv.type)}));
        int32_t addr = AddressOf(lv);
        // If RetargetLast cannot make the instruction that produced the address write straight
        // into the slot, a Mov copies the address there.
        if (!RetargetLast(addr, slot, false)) Emit(Op::Mov, slot, addr);
        FreePlain(addr);
        cs.keep.push_back(std::move(lv)); // keeps a pinned array alive during the call
        return;
    }
    Operand v = CompileValue(arg, p.type);
    PassValue(p, v, slot, cs);
}

// Converts the value to the parameter type and places it in the slot. Managed parts of the copy
// are registered as live until the call.
void Compiler::PassValue(const Param& p, Operand& raw, int32_t slot, CallState& cs) {
    Operand v = Convert(std::move(raw), p.type, raw.pos);
    // For call records, remembers whether the passed value was a constant and its text. Only
    // String and Char constants have text; every other case leaves it empty.
    if (Recording()) {
        passedConst_ = v.kind == OK::Const;
        passedText_ = !passedConst_                ? std::u16string()
                      : v.type->kind == TK::String ? v.cval.s
                      : v.type->kind == TK::Char   ? std::u16string(1, static_cast<char16_t>(v.cval.i))
                                                   : std::u16string();
    }
    Type* t = p.type;
    // Records and static arrays are copied through addresses. A type with a layout uses CopyLI;
    // otherwise CopyP copies t->slots plain slots.
    if (t->kind == TK::Record || t->kind == TK::Array) {
        int32_t src = AddressOf(v);
        int32_t dst = AllocPlain();
        Emit(Op::LAddr, dst, slot);
        Emit(HasLayout(t) ? Op::CopyLI : Op::CopyP, dst, src, HasLayout(t) ? LayoutIndex(t) : t->slots);
        FreePlain(dst);
        FreePlain(src);
        // Every managed offset in every repeat is marked live. For example, repeat 2, stride 3 and
        // managed {0} mark slot+0 and slot+3.
        if (HasLayout(t)) {
            const Layout& l = *t->layout;
            for (int32_t rep = 0; rep < l.repeat; ++rep)
                for (int32_t m : l.managed)
                    cs.live.emplace_back(slot + rep * l.stride + m, Pc());
        }
    } else {
        MoveInto(v, slot);
        // Only a single managed value needs a live range; plain scalars need none.
        if (IsManaged1(t)) cs.live.emplace_back(slot, Pc());
    }
    Free(v);
}

bool Compiler::Recording() const {
    // Calls are recorded only when the engine asks for it and the compiler is not in system mode.
    return eng_.recordCalls && !systemMode_;
}

void Compiler::RecordCall(CallRecord record) {
    // The caller is the current routine's index, or -1 when no routine is being compiled.
    record.caller = fs_ && fs_->routine ? fs_->routine->index : -1;
    eng_.callRecords.push_back(std::move(record));
}

void Compiler::FinishCall(CallState& cs, int32_t callPc) {
    // Each range ends at callPc + 1, so that the call instruction itself is covered.
    for (auto [reg, start] : cs.live)
        AddLive(reg, start, callPc + 1); // the callee clears what it released, so the call itself is covered
    // Var static arrays are copied back from their temporaries only after the call, and then the
    // temporaries are freed.
    for (CopyBack& cb : cs.copyBack) {
        int32_t dst = AddressOf(cb.target);
        Emit(Op::AToP, dst, cb.tmp, cb.count);
        FreePlain(dst);
        Free(cb.target);
        FreeManaged(cb.tmp);
    }
    // The designators held by reference arguments are released last, after the call.
    for (Operand& o : cs.keep)
        Free(o);
}

// The result sits in the first slots of the call area. The function moves or keeps it, then frees
// the rest of the area.
Operand Compiler::CallResult(Type* result, int32_t area, int32_t areaSlots) {
    if (!result) {
        FreePlain(area, areaSlots);
        Operand o;
        o.kind = OK::Void;
        o.type = eng_.t.Void;
        o.fromCall = true;
        return o;
    }
    if (IsManaged1(result)) {
        int32_t r = AllocManaged();
        // A managed result is moved out of the area into a managed register before the area is
        // released.
        Emit(Op::Steal, r, area);
        FreePlain(area, areaSlots);
        Operand o = RegTemp(result, r, Own::Managed);
        o.fromCall = true;
        return o;
    }
    if (result->kind == TK::Record || result->kind == TK::Array) {
        int32_t r = AllocRecord(result);
        int32_t p = AllocPlain();
        int32_t q = AllocPlain();
        Emit(Op::LAddr, p, r);
        Emit(Op::LAddr, q, area);
        // Record or static-array results are copied into a record temporary. MoveL is used when
        // the type has a layout, which moves its managed parts; otherwise CopyP copies plain
        // slots.
        if (HasLayout(result))
            Emit(Op::MoveL, p, q, LayoutIndex(result));
        else
            Emit(Op::CopyP, p, q, result->slots);
        FreePlain(q);
        FreePlain(p);
        FreePlain(area, areaSlots);
        Operand o = RegTemp(result, r, Own::Record);
        o.ownType = result;
        o.ownReg = r;
        o.fromCall = true;
        return o;
    }
    // A plain result stays where it is and only the slots after it are freed. For example, with a
    // 5-slot area and a 1-slot result, area+1..area+4 are released.
    if (areaSlots > result->slots) FreePlain(area + result->slots, areaSlots - result->slots);
    Operand o = RegTemp(result, area);
    o.fromCall = true;
    return o;
}

// Arguments of a script routine or procedural value: the callee's frame layout.
void Compiler::PassScriptArgs(const Signature& sig, const std::vector<vx::pascal::Expr*>& args, int32_t area,
                              SrcPos pos, CallState& cs) {
    // Parameters follow the result. For a 1-slot result with parameters of 1 and 2 slots, the
    // parameters go to area+1 and area+2.
    int32_t off = sig.result ? sig.result->slots : 0;
    for (size_t k = 0; k < sig.params.size(); ++k) {
        // A missing trailing argument is passed as nullptr, so PassArg uses that parameter's
        // default.
        PassArg(sig.params[k], k < args.size() ? args[k] : nullptr, area + off, pos, cs);
        off += ParamSlots(sig.params[k]);
    }
    curPos_ = pos;
}

Operand Compiler::EmitScriptCall(ScriptRoutine* sr, const std::vector<vx::pascal::Expr*>& args, SrcPos pos) {
    const Signature& sig = sr->sig;
    CheckArgCount(sig, args.size(), pos, sr->name);
    int32_t n = SigSlots(sig);
    // The area is placed at the top of the temporaries before any argument is compiled, so nested
    // calls inside arguments go above it.
    int32_t area = AllocArea(n);
    CallState cs;
    PassScriptArgs(sig, args, area, pos, cs);
    int32_t pc = Emit(Op::Call, sr->index, area);
    FinishCall(cs, pc);
    // The record is added after the call code, so the records of nested calls made by the
    // arguments come first.
    if (Recording()) {
        CallRecord record;
        record.callee = sr->name;
        record.calleeRoutine = sr->index;
        record.line = pos.line;
        record.column = pos.col;
        RecordCall(std::move(record));
    }
    Operand o = CallResult(sig.result, area, n);
    o.name = sr->name;
    return o;
}

Operand Compiler::EmitProcVarCall(Operand& proc, const std::vector<vx::pascal::Expr*>& args, SrcPos pos) {
    const Signature& sig = *proc.type->sig;
    // Error messages use the operand's name when it has one, and the procedural type's name
    // otherwise.
    std::u16string name = proc.name.empty() ? TypeName(proc.type) : proc.name;
    CheckArgCount(sig, args.size(), pos, name);
    // The procedural value is loaded before the area is allocated, so its register stays below the
    // callee's frame.
    int32_t pr = ToReg(proc);
    int32_t n = SigSlots(sig);
    int32_t area = AllocArea(n);
    CallState cs;
    PassScriptArgs(sig, args, area, pos, cs);
    int32_t pc = Emit(Op::CallP, pr, area);
    FinishCall(cs, pc);
    Free(proc);
    Operand o = CallResult(sig.result, area, n);
    o.name = name;
    return o;
}

// A script routine's name called: one routine, or the best of its overloads (host variants included).
Operand Compiler::CallRoutine(const Operand& callee, const std::vector<vx::pascal::Expr*>& args, SrcPos pos,
                              const vx::pascal::Expr* site) {
    const Symbol* s = callee.routineSym;
    // Without a symbol, or with exactly one script routine and no host variant, there is nothing
    // to choose and the call is direct.
    if (!s || (s->overloads.size() == 1 && s->natives.empty()))
        return EmitScriptCall(callee.routine, args, pos);
    std::vector<OverloadCandidate> cands;
    for (ScriptRoutine* r : s->overloads)
        cands.push_back(OverloadCandidate{&r->sig, r, nullptr});
    for (NativeRoutine* n : s->natives)
        cands.push_back(OverloadCandidate{&n->sig, nullptr, n});
    const OverloadCandidate& c = cands[ChooseOverload(cands, args, pos, callee.name, site)];
    if (c.script) return EmitScriptCall(c.script, args, pos);
    // A host variant is called with no self and no constructor class.
    return EmitNativeCall({c.native}, nullptr, nullptr, args, pos, callee.name);
}

// The arguments' types, found by compiling them on trial: the code is dropped again.
std::vector<ArgProbe> Compiler::ProbeArgs(const std::vector<vx::pascal::Expr*>& args) {
    // Each argument is compiled for real to learn its type. Afterwards, the code, positions, live
    // ranges, cleanups, register state and call records are all wound back to their earlier sizes.
    std::vector<ArgProbe> out;
    struct Saved {
        size_t code = 0, live = 0, cleanup = 0;
        int32_t localsTop = 0, lastBound = -1;
        std::vector<bool> plainUsed;
        std::vector<int32_t> freeManaged;
        std::vector<std::pair<Type*, int32_t>> freeRecords;
    } saved;
    if (fs_) {
        saved = Saved{fs_->code->code.size(), fs_->code->live.size(), fs_->code->cleanup.size(),
                      fs_->localsTop,         fs_->lastBoundPc,       fs_->plainUsed,
                      fs_->freeManaged,       fs_->freeRecords};
    }
    const size_t records = eng_.callRecords.size(); // the calls of the trial are not made
    SrcPos pos = curPos_;
    for (vx::pascal::Expr* a : args) {
        ArgProbe p;
        // A set constructor is left without a type; ArgFit treats a null type as `[...]`.
        if (a->kind == ExprKind::SetCons) {
            out.push_back(p);
            continue;
        }
        Operand v = CompileExpr(a->kind == ExprKind::AddrOf ? a->a : a);
        // A bare routine name records its overloads for matching procedural parameters. Without
        // `@`, the result type of a parameterless overload also counts, since the name may be an
        // implicit call; if several qualify, the last one wins.
        if (v.kind == OK::Routine) {
            p.routines = v.routineSym;
            if (a->kind != ExprKind::AddrOf) { // also an implicit call: its result's type
                for (ScriptRoutine* r : v.routineSym->overloads)
                    if (r->sig.params.empty()) p.type = r->sig.result;
            }
            out.push_back(p);
            continue;
        }
        // `@` on something other than a routine is compiled in full so that its own error is
        // reported.
        if (a->kind == ExprKind::AddrOf) v = CompileExpr(a); // reports what '@' cannot take
        ImplicitCall(v);
        if (v.kind == OK::TypeRef || v.kind == OK::Void) v = CompileValue(a); // reports the misuse
        p.type = v.type;
        p.isConst = v.kind == OK::Const;
        p.value = v.cval.i;
        p.charConst = IsCharConst(v);
        // These are the same conditions that PassArg requires of a reference argument.
        p.lvalue =
            v.lvalue && !v.readOnly && v.kind != OK::Const && v.kind != OK::Prop && v.kind != OK::StrChar;
        out.push_back(p);
    }
    curPos_ = pos;
    eng_.callRecords.resize(records);
    if (fs_) {
        // Positions are kept in step with the code, so both are cut to the saved length.
        fs_->code->code.resize(saved.code);
        fs_->code->pos.resize(saved.code);
        fs_->code->live.resize(saved.live);
        fs_->code->cleanup.resize(saved.cleanup);
        fs_->localsTop = saved.localsTop;
        fs_->lastBoundPc = saved.lastBound;
        fs_->plainUsed = std::move(saved.plainUsed);
        fs_->freeManaged = std::move(saved.freeManaged);
        fs_->freeRecords = std::move(saved.freeRecords);
    }
    return out;
}

namespace {

constexpr int kNoFit = -1;

// The integer kinds are declared from the smallest range up, signed before unsigned of one size.
int WidthRank(const Type* t) {
    // The rank is the IntK value, so in ArgFit the smaller target type scores better.
    return static_cast<int>(t->ik);
}

int Precision(FloatK k) {
    // Single is 0, Currency 1 and every other float kind 2. ArgFit uses the difference as the cost
    // of widening.
    return k == FloatK::Single ? 0 : k == FloatK::Currency ? 1 : 2;
}

} // namespace

// How well an argument fits a parameter, as Delphi ranks it: 0 for the same type, small numbers for
// the closest widening (an integer goes to the smallest type that holds it), larger ones for
// conversions between kinds; kNoFit when it does not fit. `lossy`: the value may not survive.
int Compiler::ArgFit(const ArgProbe& a, const Param& p, bool& lossy) const {
    lossy = false;
    Type* pt = p.type;
    // A routine name matches a procedural value parameter only when one of its overloads has
    // exactly the same signature.
    if (a.routines && pt->kind == TK::Proc && !p.ByRef()) {
        for (ScriptRoutine* r : a.routines->overloads)
            if (SameProcSignature(&r->sig, pt->sig)) return 0;
        return kNoFit;
    }
    Type* at = a.type;
    // A null type means a set constructor. It fits sets and open or dynamic arrays at 5 and array
    // of const at 8, never a reference parameter.
    if (!at) { // [...]
        if (a.routines || p.ByRef()) return kNoFit;
        switch (pt->kind) {
        case TK::Set:
        case TK::OpenArray:
        case TK::DynArray:
            return 5;
        case TK::ConstArray:
            return 8;
        default:
            return kNoFit;
        }
    }
    // A reference parameter needs a variable of the identical type. The exception is an open
    // array, which takes any array of its element type at rank 1.
    if (p.ByRef()) {
        if (!a.lvalue) return kNoFit;
        if (pt->kind == TK::OpenArray)
            return (at->kind == TK::DynArray || at->kind == TK::Array || at->kind == TK::OpenArray) &&
                           at->elem == pt->elem
                       ? 1
                       : kNoFit;
        return SameParamType(at, pt) ? 0 : kNoFit;
    }
    // Integer constants and integers of another type rank at 10 plus the target's width. For
    // example, a constant 300 checked against a parameter whose range ends below 300 is marked
    // lossy.
    if (at->kind == TK::Int && pt->kind == TK::Int && (a.isConst || at != pt)) {
        int64_t lo = a.isConst ? a.value : at->lo, hi = a.isConst ? a.value : at->hi;
        lossy = lo < pt->lo || hi > pt->hi;
        return 10 + WidthRank(pt);
    }
    // A character constant fits Char exactly and String at 1, ahead of the general String rule (5
    // for a Char).
    if (a.charConst && pt->kind == TK::Char) return 0;
    if (a.charConst && pt->kind == TK::String) return 1;
    if (at == pt) return 0;
    switch (pt->kind) {
    case TK::Float:
        // An integer to a float ranks 40 plus precision, with 3 more for Currency: Single 40, 42
        // for the widest kind, Currency 44. All of these are worse than any integer match.
        if (at->kind == TK::Int) return 40 + Precision(pt->fk) + (pt->fk == FloatK::Currency ? 3 : 0);
        if (at->kind != TK::Float) return kNoFit;
        if (at->fk == pt->fk) return 1;
        // Widening between float kinds costs 2 plus the precision gap (Single to the widest kind:
        // 4). Narrowing costs 10 and is lossy.
        if (Precision(pt->fk) >= Precision(at->fk)) return 2 + Precision(pt->fk) - Precision(at->fk);
        lossy = true;
        return 10;
    case TK::String:
        return at->kind == TK::String ? 0 : at->kind == TK::Char ? 5 : kNoFit;
    case TK::Char:
    case TK::Bool:
        return at->kind == pt->kind ? 0 : kNoFit;
    case TK::Enum:
        return at->kind == TK::Enum && at->base == pt->base ? 0 : kNoFit;
    case TK::Class: {
        if (at->kind == TK::Nil) return 10;
        if (at->kind != TK::Class || !at->cls->IsA(pt->cls)) return kNoFit;
        // The rank grows with inheritance distance. If TB derives from TA, a TB argument ranks 10
        // for a TB parameter and 11 for a TA parameter; nil ranks 10.
        int distance = 0;
        for (const ClassInfo* c = at->cls; c && c != pt->cls; c = c->parent)
            ++distance;
        return 10 + distance;
    }
    case TK::Proc:
        return at->kind == TK::Nil                                           ? 10
               : at->kind == TK::Proc && SameProcSignature(at->sig, pt->sig) ? 0
                                                                             : kNoFit;
    case TK::DynArray:
        return at->kind == TK::Nil ? 10 : SameParamType(at, pt) ? 0 : kNoFit;
    case TK::OpenArray:
        return (at->kind == TK::DynArray || at->kind == TK::Array || at->kind == TK::OpenArray) &&
                       at->elem == pt->elem
                   ? 1
                   : kNoFit;
    default: {
        // Any other kind falls back to the assignment rules, at rank 1.
        Operand probe;
        probe.type = at;
        probe.kind = OK::Reg;
        return Assignable(probe, pt) ? 1 : kNoFit;
    }
    }
}

// Picks among overloads by the argument types: the variants that need the fewest lossy conversions,
// and among them the one that fits every argument at least as well as each other one.
size_t Compiler::ChooseOverload(const std::vector<OverloadCandidate>& cands,
                                const std::vector<vx::pascal::Expr*>& args, SrcPos pos,
                                const std::u16string& name, const vx::pascal::Expr* site) {
    if (cands.size() == 1) return 0;
    // The same call expression can be compiled more than once, for example during a trial in
    // ProbeArgs. The choice made the first time is reused; the range check covers a changed
    // candidate list.
    if (site) {
        auto it = overloadChoice_.find(site);
        if (it != overloadChoice_.end() && it->second < cands.size()) return it->second;
    }
    std::vector<ArgProbe> probes = ProbeArgs(args);
    struct Fit {
        size_t index;
        int lossy;
        std::vector<int> ranks;
    };
    std::vector<Fit> fits;
    for (size_t c = 0; c < cands.size(); ++c) {
        const auto& ps = cands[c].sig->params;
        size_t required = 0;
        for (const Param& p : ps)
            if (!p.hasDefault) ++required;
        // Candidates that cannot take this many arguments are skipped before ranking.
        if (args.size() < required || args.size() > ps.size()) continue;
        Fit f{c, 0, {}};
        bool ok = true;
        for (size_t k = 0; k < args.size() && ok; ++k) {
            bool lossy = false;
            int r = ArgFit(probes[k], ps[k], lossy);
            // The loop stops at the first argument that does not fit, and that candidate is
            // dropped.
            ok = r != kNoFit;
            f.lossy += lossy ? 1 : 0;
            f.ranks.push_back(r);
        }
        if (ok) fits.push_back(std::move(f));
    }
    if (fits.empty()) Fail(pos, Fmt(msg::kNoOverload, {name}));
    int least = fits[0].lossy;
    for (const Fit& f : fits)
        least = std::min(least, f.lossy);
    // Only candidates with the fewest lossy arguments survive. With lossy counts 0, 1 and 0, the
    // first and third remain.
    std::erase_if(fits, [least](const Fit& f) { return f.lossy > least; });
    // `a` dominates `b` when it is nowhere worse and somewhere better. For example, ranks (0, 11)
    // dominate (0, 12), but (0, 12) and (1, 11) do not dominate each other.
    auto dominates = [](const Fit& a, const Fit& b) {
        bool better = false;
        for (size_t k = 0; k < a.ranks.size(); ++k) {
            if (a.ranks[k] > b.ranks[k]) return false;
            better = better || a.ranks[k] < b.ranks[k];
        }
        return better;
    };
    std::vector<const Fit*> best;
    for (const Fit& f : fits) {
        bool beaten = false;
        for (const Fit& g : fits)
            beaten = beaten || dominates(g, f);
        if (!beaten) best.push_back(&f);
    }
    // More than one undominated candidate is ambiguous. The message names the first two.
    if (best.size() > 1)
        Fail(pos, Fmt(msg::kAmbiguousCall, {name, SignatureText(name, *cands[best[0]->index].sig),
                                            SignatureText(name, *cands[best[1]->index].sig)}));
    if (site) overloadChoice_[site] = best[0]->index;
    return best[0]->index;
}

Operand Compiler::EmitNativeCall(const std::vector<NativeRoutine*>& cands, Operand* self,
                                 ClassInfo* ctorClass, const std::vector<vx::pascal::Expr*>& args, SrcPos pos,
                                 const std::u16string& name, const vx::pascal::Expr* site) {
    NativeRoutine* n = cands[0];
    if (cands.size() > 1) {
        std::vector<OverloadCandidate> variants;
        for (NativeRoutine* c : cands)
            variants.push_back(OverloadCandidate{&c->sig, nullptr, c});
        n = cands[ChooseOverload(variants, args, pos, name, site)];
    }
    // an inherited TObject.Create would make a host class's object without its host part
    if (n->isConstructor && ctorClass && n->owner == eng_.clsObject && ctorClass != eng_.clsObject)
        Fail(pos, Fmt(msg::kNotCreatable, {ctorClass->name}));
    if (n->hasSelf && !self) Fail(pos, Fmt(msg::kMethodNeedsObject, {name}));
    CheckArgCount(n->sig, args.size(), pos, name);
    int32_t area = AllocArea(n->areaSlots);
    CallState cs;
    // A method receives its object in the self slot, live until the call. A constructor receives
    // the index of the class to build instead: the class it was called through, or the routine's
    // owner.
    if (n->hasSelf) {
        Emit(Op::MovMI, area + n->selfOffset, self->reg);
        cs.live.emplace_back(area + n->selfOffset, Pc());
    } else if (n->isConstructor) {
        ClassInfo* cls = ctorClass ? ctorClass : n->owner;
        Emit(Op::LdI, area + n->selfOffset, cls->index);
    }
    CallRecord record;
    for (size_t k = 0; k < n->sig.params.size(); ++k) {
        const Param& p = n->sig.params[k];
        vx::pascal::Expr* arg = k < args.size() ? args[k] : nullptr;
        // Reset before each argument, so that a constant flag left from an earlier argument is not
        // recorded for this one.
        passedConst_ = false;
        PassArg(p, arg, area + n->argOffsets[k], pos, cs);
        if (Recording()) {
            // a var parameter or an open array takes no constant, whatever its index expression held
            const bool constant =
                passedConst_ && !p.ByRef() && p.type->kind != TK::OpenArray && p.type->kind != TK::ConstArray;
            // The argument's position is where its text begins, found by StartOf, not its
            // operator's position.
            const SrcPos at = arg ? StartOf(arg) : pos;
            record.args.push_back(
                CallRecord::Arg{constant, constant ? passedText_ : std::u16string(), at.line, at.col});
        }
    }
    curPos_ = pos;
    int32_t pc = Emit(Op::CallN, n->index, area);
    FinishCall(cs, pc);
    if (Recording()) {
        // Methods are recorded as "Owner.Name"; plain routines and constructors are recorded by
        // name only.
        record.callee = n->owner && n->hasSelf ? n->owner->name + u"." + n->name : n->name;
        record.line = pos.line;
        record.column = pos.col;
        RecordCall(std::move(record));
    }
    if (self) Free(*self);
    Type* result = n->sig.result;
    // A constructor called through a class returns that class's type. For example,
    // Exception.Create reached through EListError yields an EListError.
    if (n->isConstructor && ctorClass) result = ctorClass->type;
    Operand o = CallResult(result, area, n->areaSlots);
    o.name = name;
    return o;
}

// Arguments here are values already compiled, passed without a count check or call record. Self
// must already be in a register.
Operand Compiler::EmitAccessorCall(NativeRoutine* n, Operand& self, std::vector<Operand>& args, SrcPos pos) {
    int32_t area = AllocArea(n->areaSlots);
    CallState cs;
    Emit(Op::MovMI, area + n->selfOffset, self.reg);
    cs.live.emplace_back(area + n->selfOffset, Pc());
    for (size_t k = 0; k < n->sig.params.size(); ++k)
        PassValue(n->sig.params[k], args[k], area + n->argOffsets[k], cs);
    curPos_ = pos;
    int32_t pc = Emit(Op::CallN, n->index, area);
    FinishCall(cs, pc);
    Operand o = CallResult(n->sig.result, area, n->areaSlots);
    return o;
}

Operand Compiler::PropertyRead(Operand& o) {
    const PropertyInfo* prop = o.prop;
    if (!prop->getter) Fail(o.pos, Fmt(msg::kWriteOnlyProperty, {prop->name}));
    // The index arguments are taken out of the property operand, so freeing the operand does not
    // free them twice.
    std::vector<Operand> args = std::move(o.args);
    o.args.clear();
    Operand r = EmitAccessorCall(prop->getter, o, args, o.pos);
    for (auto& a : args)
        Free(a);
    Free(o);
    r.name = prop->name;
    return r;
}

void Compiler::PropertyWrite(Operand& prop, Operand& value, SrcPos pos) {
    // An indexed property needs all of its indexes before it can be assigned.
    if (prop.args.size() < prop.prop->indexes.size())
        Fail(pos, Fmt(msg::kPropertyNeedsIndex, {prop.prop->name}));
    std::vector<Operand> args = std::move(prop.args);
    prop.args.clear();
    Operand v = Convert(std::move(value), prop.prop->type, pos);
    Load(v);
    // The value is converted to the property type, loaded, and appended after the indexes, so the
    // setter takes it as its last argument.
    args.push_back(std::move(v));
    EmitAccessorCall(prop.prop->setter, prop, args, pos);
    for (auto& a : args)
        Free(a);
    Free(prop);
}

// ---------------------------------------------------------------- call expressions

Operand Compiler::CallExpr(vx::pascal::Expr* e, bool asStatement) {
    // The callee is compiled without loading it, so routines, methods, intrinsics and type names
    // can be told apart before any code for a value is emitted.
    Operand callee = Designator(e->a, false);
    SrcPos pos = e->pos;
    switch (callee.kind) {
    case OK::Routine: {
        std::u16string name = callee.name;
        Operand o = CallRoutine(callee, e->args, pos, e);
        o.name = name;
        return o;
    }
    case OK::Natives:
        return EmitNativeCall(*callee.natives, nullptr, callee.ctorClass, e->args, pos, callee.name, e);
    case OK::Method: {
        Operand self = callee;
        // For a method, the callee operand itself is the object passed as self.
        return EmitNativeCall(*callee.natives, &self, nullptr, e->args, pos, callee.name, e);
    }
    case OK::Intrinsic:
        return CallIntrinsic(callee.intrinsic, e->args, pos, asStatement, callee.name);
    case OK::TypeRef:
        // `T(x)` is a cast and takes exactly one argument.
        if (e->args.size() != 1)
            Fail(pos, Fmt(e->args.empty() ? msg::kTooFewArgs : msg::kTooManyArgs, {TypeName(callee.type)}));
        return TypeCast(callee.type, e->args[0], pos);
    default:
        break;
    }
    // A property without indexes is read first, so a procedural value it returns can then be
    // called.
    if (callee.kind == OK::Prop && callee.prop->indexes.empty()) ImplicitCall(callee);
    if (callee.type && callee.type->kind == TK::Proc && callee.kind != OK::Const && callee.kind != OK::Prop)
        return EmitProcVarCall(callee, e->args, pos);
    Fail(pos, Fmt(msg::kNotCallable, {callee.name.empty() ? TypeName(callee.type) : callee.name}));
}

// result = v op imm, for instructions that have no immediate form.
Operand Compiler::WithImmediate(Op op, Operand& v, int32_t imm, Type* result) {
    // The immediate goes into a fresh temporary, which also receives the result: for example, `Ne
    // t, r, t` gives r <> 0.
    int32_t r = ToReg(v);
    int32_t t = AllocPlain();
    Emit(Op::LdI, t, imm);
    Emit(op, t, r, t);
    Free(v);
    return RegTemp(result, t);
}

Operand Compiler::CallIntrinsic(vx::pascal::Intrinsic which, const std::vector<vx::pascal::Expr*>& args,
                                SrcPos pos, bool asStatement, const std::u16string& name) {
    auto argc = [&](size_t lo, size_t hi) {
        if (args.size() < lo) Fail(pos, Fmt(msg::kTooFewArgs, {name}));
        if (args.size() > hi) Fail(pos, Fmt(msg::kTooManyArgs, {name}));
    };
    auto statementOnly = [&]() {
        if (!asStatement) Fail(pos, Fmt(msg::kNoValue, {name}));
    };
    auto voidResult = []() {
        Operand o;
        o.kind = OK::Void;
        return o;
    };
    curPos_ = pos;
    switch (which) {
    case Intrinsic::Length: {
        argc(1, 1);
        Operand v = CompileValue(args[0]);
        Type* t = v.type;
        // A static array's length is its declared length, and a constant string's length is its
        // count of UTF-16 units; neither emits code. A Char always has length 1.
        if (t->kind == TK::Array) return Free(v), ConstOperand(eng_.t.Integer, t->length);
        if (v.kind == OK::Const && t->kind == TK::String)
            return ConstOperand(eng_.t.Integer, static_cast<int64_t>(v.cval.s.size()));
        if (t->kind == TK::Char) return Free(v), ConstOperand(eng_.t.Integer, 1);
        Op op;
        if (t->kind == TK::String)
            op = Op::SLen;
        else if (t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::ConstArray)
            op = Op::ALen;
        else
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(t), u"String"}));
        int32_t r = ToReg(v);
        int32_t d = AllocPlain();
        curPos_ = pos;
        Emit(op, d, r);
        Free(v);
        return RegTemp(eng_.t.Integer, d);
    }
    case Intrinsic::SetLength: {
        statementOnly();
        if (args.size() < 2) Fail(pos, Fmt(msg::kTooFewArgs, {name}));
        Operand lv = Designator(args[0], true);
        if (lv.kind == OK::Prop || !lv.lvalue || lv.kind == OK::StrChar)
            Fail(args[0]->pos, Fmt(msg::kVarArgNeedsVariable, {u"S"}));
        CheckWritable(lv, args[0]->pos);
        Type* t = lv.type;
        // For a string, the single count is converted to Int64 and SSetLen changes the string
        // through its address.
        if (t->kind == TK::String) {
            argc(2, 2);
            Operand n = Convert(CompileValue(args[1], eng_.t.Integer), eng_.t.Int64, args[1]->pos);
            int32_t nr = ToReg(n);
            int32_t p = AddressOf(lv);
            curPos_ = pos;
            Emit(Op::SSetLen, p, nr);
            FreePlain(p);
            Free(n);
            Free(lv);
            return voidResult();
        }
        if (t->kind != TK::DynArray)
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(t), u"array of ..."}));
        int dims = static_cast<int>(args.size()) - 1;
        const ArrDesc* d = t->arrDesc;
        // Each dimension after the first must have an inner array descriptor. The first surplus
        // count is reported as too many arguments.
        for (int k = 1; k < dims; ++k) {
            d = d ? d->inner : nullptr;
            if (!d) Fail(args[k + 1]->pos, Fmt(msg::kTooManyArgs, {name}));
        }
        std::vector<Operand> vals;
        for (int k = 0; k < dims; ++k) {
            Operand n = Convert(CompileValue(args[k + 1], eng_.t.Integer), eng_.t.Int64, args[k + 1]->pos);
            Load(n);
            vals.push_back(std::move(n));
        }
        // The counts go to consecutive plain slots. For example, SetLength(M, 3, 4) gives dims 2
        // and the block [3, 4].
        int32_t block = AllocPlain(dims);
        for (int k = 0; k < dims; ++k)
            MoveInto(vals[k], block + k);
        for (auto& v : vals)
            Free(v);
        int32_t p = AddressOf(lv);
        curPos_ = pos;
        Emit(Op::ASetLen, p, block, dims, ArrDescIndex(t));
        FreePlain(p);
        FreePlain(block, dims);
        Free(lv);
        return voidResult();
    }
    case Intrinsic::High:
    case Intrinsic::Low: {
        argc(1, 1);
        bool high = which == Intrinsic::High;
        // CompileExpr rather than CompileValue, so a type name such as Integer or an enum type is
        // accepted.
        Operand v = CompileExpr(args[0]);
        if (v.kind != OK::TypeRef) ImplicitCall(v);
        Type* t = v.type;
        if (IsOrdinal(t)) {
            Free(v);
            return ConstOperand(t, high ? t->hi : t->lo);
        }
        if (t->kind == TK::Array) {
            Free(v);
            return ConstOperand(t->index, high ? t->index->hi : t->index->lo);
        }
        if (v.kind == OK::TypeRef) Fail(args[0]->pos, Fmt(msg::kOrdinalExpected, {TypeName(t)}));
        // Strings have low bound 1 and high bound equal to their length, folded for constants.
        if (t->kind == TK::String) {
            if (!high) return Free(v), ConstOperand(eng_.t.Integer, 1);
            if (v.kind == OK::Const)
                return ConstOperand(eng_.t.Integer, static_cast<int64_t>(v.cval.s.size()));
            int32_t r = ToReg(v);
            int32_t d = AllocPlain();
            Emit(Op::SLen, d, r);
            Free(v);
            return RegTemp(eng_.t.Integer, d);
        }
        if (t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::ConstArray) {
            // Dynamic, open and const arrays have low bound 0 and high bound length - 1; a length
            // of 5 gives 4.
            if (!high) return Free(v), ConstOperand(eng_.t.Integer, 0);
            int32_t r = ToReg(v);
            int32_t d = AllocPlain();
            Emit(Op::ALen, d, r);
            Emit(Op::AddI, d, d, -1);
            Free(v);
            return RegTemp(eng_.t.Integer, d);
        }
        Fail(args[0]->pos, Fmt(msg::kOrdinalExpected, {TypeName(t)}));
    }
    case Intrinsic::Inc:
    case Intrinsic::Dec: {
        statementOnly();
        argc(1, 2);
        Operand lv = Designator(args[0], true);
        if (lv.sym) lv.sym->reads++;
        if (lv.kind == OK::Prop || lv.kind == OK::Const || !lv.lvalue)
            Fail(args[0]->pos, Fmt(msg::kVarArgNeedsVariable, {u"X"}));
        CheckWritable(lv, args[0]->pos);
        Type* t = lv.type;
        if (!IsOrdinal(t)) Fail(args[0]->pos, Fmt(msg::kOrdinalExpected, {TypeName(t)}));
        // S64 and U32 variables use the 64-bit add.
        bool wide = t->kind == TK::Int && (t->ik == IntK::S64 || t->ik == IntK::U32);
        Operand amount =
            args.size() > 1 ? CompileValue(args[1], eng_.t.Int64) : ConstOperand(eng_.t.Integer, 1);
        if (amount.type->kind != TK::Int)
            Fail(args[1]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(amount.type), u"Integer"}));
        bool dec = which == Intrinsic::Dec;
        // Char is narrowed as U16, Boolean as U8, and other ordinals by their own integer kind.
        // Only S32 and S64 skip narrowing.
        IntK ik = t->kind == TK::Char ? IntK::U16 : t->kind == TK::Bool ? IntK::U8 : t->ik;
        auto compute = [&](int32_t dst, int32_t src) {
            curPos_ = pos;
            // A constant step whose signed value fits 32 bits becomes an immediate add: Dec(X, 3)
            // emits AddI with -3. Otherwise the step is added or subtracted from a register, in 64
            // bits if either side is 64-bit.
            if (amount.kind == OK::Const && FitsInt32(dec ? -amount.cval.i : amount.cval.i)) {
                Emit(wide ? Op::AddI64 : Op::AddI, dst, src,
                     static_cast<int32_t>(dec ? -amount.cval.i : amount.cval.i));
            } else {
                int32_t a = ToReg(amount);
                Emit(wide || amount.type->ik == IntK::S64 ? (dec ? Op::Sub64 : Op::Add64)
                                                          : (dec ? Op::Sub : Op::Add),
                     dst, src, a);
            }
            if (ik != IntK::S32 && ik != IntK::S64) Emit(Op::Narrow, dst, dst, static_cast<int32_t>(ik));
        };
        // A variable held in a register is updated in place. Anything else is loaded, changed and
        // stored back.
        if (lv.kind == OK::Reg) {
            compute(lv.reg, lv.reg);
        } else {
            // The working copy owns nothing, so freeing it cannot release the registers that lv
            // still needs for the store.
            Operand cur = lv;
            cur.regOwn = Own::None;
            cur.idxOwn = Own::None;
            cur.pin = -1;
            cur.args.clear();
            // An element of several slots, or at a non-zero offset, is first turned into a memory
            // operand so that load and store address the same place.
            if (cur.kind == OK::Elem && (cur.elemSlots != 1 || cur.off != 0)) {
                ElemToMem(lv);
                cur = lv;
                cur.regOwn = Own::None;
                cur.pin = -1;
            }
            Load(cur);
            int32_t r = cur.reg;
            compute(r, r);
            Operand src = RegTemp(t, r, cur.regOwn);
            Operand dst = lv;
            lv.regOwn = Own::None;
            lv.idxOwn = Own::None;
            lv.pin = -1;
            StoreSingle(dst, src);
            Free(src);
            Free(dst);
        }
        Free(amount);
        Free(lv);
        return voidResult();
    }
    case Intrinsic::Ord: {
        argc(1, 1);
        Operand v = CompileValue(args[0]);
        // A character constant is first made a Char, so Ord('A') yields its code.
        if (IsCharConst(v)) v = Convert(std::move(v), eng_.t.Char, args[0]->pos);
        if (!IsOrdinal(v.type)) Fail(args[0]->pos, Fmt(msg::kOrdinalExpected, {TypeName(v.type)}));
        Type* rt = v.type->kind == TK::Int && (v.type->ik == IntK::S64 || v.type->ik == IntK::U32)
                       ? eng_.t.Int64
                       : eng_.t.Integer;
        // No code is emitted; the value is only retyped as Int64 for S64 and U32 and as Integer
        // otherwise.
        v.type = rt;
        if (v.kind == OK::Const) v.cval.type = rt;
        return v;
    }
    case Intrinsic::Chr: {
        argc(1, 1);
        Operand v = CompileValue(args[0], eng_.t.Integer);
        if (v.type->kind != TK::Int)
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(v.type), u"Integer"}));
        if (v.kind == OK::Const) return ConstOperand(eng_.t.Char, NarrowInt(v.cval.i, IntK::U16));
        int32_t r = ToReg(v);
        // A plain temporary is narrowed in place. Its ownership is then passed to the result, so
        // Free(v) does not release it.
        int32_t d = v.regOwn == Own::Plain ? r : AllocPlain();
        Emit(Op::Narrow, d, r, static_cast<int32_t>(IntK::U16));
        if (d == r) v.regOwn = Own::None;
        Free(v);
        return RegTemp(eng_.t.Char, d);
    }
    case Intrinsic::Succ:
    case Intrinsic::Pred: {
        argc(1, 1);
        Operand v = CompileValue(args[0]);
        if (IsCharConst(v)) v = Convert(std::move(v), eng_.t.Char, args[0]->pos);
        if (!IsOrdinal(v.type)) Fail(args[0]->pos, Fmt(msg::kOrdinalExpected, {TypeName(v.type)}));
        int32_t delta = which == Intrinsic::Succ ? 1 : -1;
        Type* t = v.type;
        if (v.kind == OK::Const) {
            // Succ(High(Integer)) is an error where it is written, as in Delphi
            int64_t r = 0;
            // A constant is folded and checked at compile time. When the 64-bit add itself
            // overflows, the message shows the value one past the Int64 limit.
            bool overflow = __builtin_add_overflow(v.cval.i, static_cast<int64_t>(delta), &r);
            if (overflow || r < t->lo || r > t->hi)
                Fail(pos, Fmt(msg::kConstOutOfRange,
                              {overflow ? (delta > 0 ? u"9223372036854775808" : u"-9223372036854775809")
                                        : ConstText(r, t),
                               ConstText(t->lo, t), ConstText(t->hi, t)}));
            return ConstOperand(t, r);
        }
        int32_t r = ToReg(v);
        int32_t d = v.regOwn == Own::Plain ? r : AllocPlain();
        bool wide = t->kind == TK::Int && (t->ik == IntK::S64 || t->ik == IntK::U32);
        Emit(wide ? Op::AddI64 : Op::AddI, d, r, delta);
        if (d == r) v.regOwn = Own::None;
        Free(v);
        return RegTemp(t, d);
    }
    case Intrinsic::Assigned: {
        argc(1, 1);
        Operand v = CompileExpr(args[0]);
        if (v.kind == OK::Prop) ImplicitCall(v);
        Type* t = v.type;
        if (!t ||
            !(t->kind == TK::Class || t->kind == TK::Proc || t->kind == TK::DynArray || t->kind == TK::Nil))
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(t), u"TObject"}));
        // A constant here is a routine or nil, so the answer is known: true exactly when
        // cval.routine is set.
        if (v.kind == OK::Const) return ConstOperand(eng_.t.Boolean, v.cval.routine ? 1 : 0);
        return WithImmediate(Op::Ne, v, 0, eng_.t.Boolean);
    }
    case Intrinsic::Include:
    case Intrinsic::Exclude: {
        statementOnly();
        argc(2, 2);
        Operand lv = Designator(args[0], true);
        if (lv.sym) lv.sym->reads++;
        if (lv.type->kind != TK::Set)
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(lv.type), u"set"}));
        if (lv.kind == OK::Prop || !lv.lvalue) Fail(args[0]->pos, Fmt(msg::kVarArgNeedsVariable, {u"S"}));
        CheckWritable(lv, args[0]->pos);
        Operand e = CompileValue(args[1], lv.type->elem);
        if (IsCharConst(e)) e = Convert(std::move(e), eng_.t.Char, args[1]->pos);
        // The element must be an ordinal whose base kind matches the set's element base. No check
        // is made when the set's element type is Nil.
        if (!IsOrdinal(e.type) ||
            (lv.type->elem->kind != TK::Nil && e.type->base->kind != lv.type->elem->base->kind))
            Fail(args[1]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(e.type), TypeName(lv.type->elem)}));
        int32_t er = ToReg(e);
        Op op = which == Intrinsic::Include ? Op::SetIncl : Op::SetExcl;
        curPos_ = pos;
        // A set held in registers is changed in place. Otherwise the set is loaded into registers,
        // changed there, and assigned back.
        if (lv.kind == OK::Reg) {
            Emit(op, lv.reg, er);
        } else {
            Operand cur = lv;
            cur.regOwn = Own::None;
            cur.idxOwn = Own::None;
            cur.pin = -1;
            int32_t regs = SetRegs(cur);
            Emit(op, regs, er);
            Operand dst = lv;
            lv.regOwn = Own::None;
            lv.idxOwn = Own::None;
            lv.pin = -1;
            Assign(dst, cur, pos, true);
        }
        Free(e);
        Free(lv);
        return voidResult();
    }
    case Intrinsic::Copy: {
        argc(1, 3);
        Operand s = CompileValue(args[0]);
        if (s.type->kind == TK::Char) s = Convert(std::move(s), eng_.t.String, args[0]->pos);
        bool isString = s.type->kind == TK::String;
        if (!isString && s.type->kind != TK::DynArray && s.type->kind != TK::OpenArray)
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(s.type), u"String"}));
        if (isString && args.size() < 2) Fail(pos, Fmt(msg::kTooFewArgs, {name}));
        // Copy(A) copies the whole array
        Operand i = args.size() > 1
                        ? Convert(CompileValue(args[1], eng_.t.Integer), eng_.t.Int64, args[1]->pos)
                        : ConstOperand(eng_.t.Int64, 0);
        Operand n = args.size() > 2
                        ? Convert(CompileValue(args[2], eng_.t.Integer), eng_.t.Int64, args[2]->pos)
                        : ConstOperand(eng_.t.Int64, INT32_MAX);
        int32_t sr = ToReg(s), ir = ToReg(i), nr = ToReg(n);
        int32_t d = AllocManaged();
        curPos_ = pos;
        Emit(isString ? Op::SCopy : Op::ACopy, d, sr, ir, nr);
        Free(s);
        Free(i);
        Free(n);
        Type* rt = s.type;
        // Copying an open array yields a new dynamic array type with the same element type.
        if (!isString && rt->kind == TK::OpenArray) {
            rt = pool_.NewType(TK::DynArray, u"");
            rt->elem = s.type->elem;
            FinishType(pool_, rt);
        }
        return RegTemp(isString ? eng_.t.String : rt, d, Own::Managed);
    }
    case Intrinsic::Pos: {
        argc(2, 2);
        Operand sub = Convert(CompileValue(args[0], eng_.t.String), eng_.t.String, args[0]->pos);
        Operand s = Convert(CompileValue(args[1], eng_.t.String), eng_.t.String, args[1]->pos);
        if (sub.kind == OK::Const && s.kind == OK::Const) {
            // Both constants are folded. The result is 1-based with 0 for no match, and an empty
            // substring also gives 0: Pos('b', 'abc') is 2.
            size_t p = sub.cval.s.empty() ? std::u16string::npos : s.cval.s.find(sub.cval.s);
            return ConstOperand(eng_.t.Integer, p == std::u16string::npos ? 0 : static_cast<int64_t>(p) + 1);
        }
        int32_t a = ToReg(sub), b = ToReg(s);
        int32_t d = AllocPlain();
        curPos_ = pos;
        Emit(Op::SPos, d, a, b);
        Free(sub);
        Free(s);
        return RegTemp(eng_.t.Integer, d);
    }
    case Intrinsic::Odd: {
        argc(1, 1);
        Operand v = CompileValue(args[0]);
        if (v.type->kind != TK::Int)
            Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(v.type), u"Integer"}));
        if (v.kind == OK::Const) return ConstOperand(eng_.t.Boolean, v.cval.i & 1);
        // And with 1 gives the low bit; a constant is folded the same way.
        return WithImmediate(Op::And, v, 1, eng_.t.Boolean);
    }
    case Intrinsic::FreeAndNil: {
        // compiled as "X.Free; X := nil"
        statementOnly();
        argc(1, 1);
        {
            // The argument is checked here as a writable class variable. It is compiled again by
            // the Free call and by the assignment built below.
            Operand probe = Designator(args[0], true);
            if (!probe.type || probe.type->kind != TK::Class)
                Fail(args[0]->pos, Fmt(msg::kIncompatibleTypes, {TypeName(probe.type), u"TObject"}));
            if (probe.kind == OK::Prop || probe.kind == OK::Const || !probe.lvalue)
                Fail(args[0]->pos, Fmt(msg::kVarArgNeedsVariable, {u"Obj"}));
            CheckWritable(probe, args[0]->pos);
            Free(probe);
        }
        // Builds a `X.Free` call and an `X := nil` assignment on the stack and compiles them as
        // ordinary statements, in that order.
        vx::pascal::Expr member{};
        member.kind = ExprKind::Member;
        member.pos = pos;
        member.a = args[0];
        member.text = u"Free";
        member.depth = args[0]->depth + 1;
        Stmt call{};
        call.kind = StmtKind::Call;
        call.pos = pos;
        call.a = &member;
        CallStmt(&call);
        vx::pascal::Expr nil{};
        nil.kind = ExprKind::Nil;
        nil.pos = pos;
        Stmt assign{};
        assign.kind = StmtKind::Assign;
        assign.pos = pos;
        assign.a = args[0];
        assign.b = &nil;
        AssignStmt(&assign);
        return voidResult();
    }
    case Intrinsic::ExceptionMessage: {
        argc(0, 0);
        // Only inside an except block. It reads Message from the innermost exception register,
        // held with Own::None so the exception object is not freed.
        if (!fs_ || fs_->exceptRegs.empty()) Fail(pos, Fmt(msg::kOnlyInExcept, {name}));
        const PropertyInfo* p = eng_.clsException->FindProperty(u"Message");
        Operand self = RegTemp(eng_.clsException->type, fs_->exceptRegs.back(), Own::None);
        return EmitNativeCall({p->getter}, &self, nullptr, {}, pos, name);
    }
    case Intrinsic::Exit:
        statementOnly();
        ExitStmt(args, pos);
        return voidResult();
    case Intrinsic::Break:
    case Intrinsic::Continue: {
        statementOnly();
        argc(0, 0);
        if (fs_->loops.empty()) Fail(pos, Fmt(msg::kBreakOutsideLoop, {name}));
        const LoopCtx& loop = fs_->loops.back();
        // Jumps to the innermost loop's break or continue label, passing the loop's finally depth
        // to JumpOut.
        JumpOut(which == Intrinsic::Break ? loop.breakLabel : loop.continueLabel, loop.finallyDepth);
        return voidResult();
    }
    }
    // Reached only for an intrinsic that has no case above.
    Fail(pos, Fmt(msg::kNotCallable, {name}));
}

} // namespace vx::pascal
