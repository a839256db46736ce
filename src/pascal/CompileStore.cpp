// Loading values into registers, storing them, implicit conversions and conditions.
#include "pascal/Compiler.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>
#include <cmath>

namespace vx::pascal {

namespace {

// Plain single-slot instructions that only write operand a after reading their inputs.
constexpr Op kRetargetable[] = {
    Op::Mov,   Op::LdI,   Op::LdK,   Op::GLd,    Op::Ld,     Op::ALd,    Op::SChr,   Op::SLen,   Op::ALen,
    Op::Add,   Op::Sub,   Op::Mul,   Op::Div,    Op::Mod,    Op::AddI,   Op::Neg,    Op::Shl,    Op::Shr,
    Op::Add64, Op::Sub64, Op::Mul64, Op::Div64,  Op::Mod64,  Op::AddI64, Op::Neg64,  Op::Shl64,  Op::Shr64,
    Op::And,   Op::Or,    Op::Xor,   Op::Not,    Op::NotB,   Op::Narrow, Op::I2F,    Op::FRound, Op::FAdd,
    Op::FSub,  Op::FMul,  Op::FDiv,  Op::FNeg,   Op::FAddI,  Op::FSubI,  Op::FMulI,  Op::FDivI,  Op::FAddK,
    Op::FSubK, Op::FMulK, Op::FDivK, Op::FRSubK, Op::FRDivK, Op::Eq,     Op::Ne,     Op::Lt,     Op::Le,
    Op::Gt,    Op::Ge,    Op::FEq,   Op::FNe,    Op::FLt,    Op::FLe,    Op::FGt,    Op::FGe,    Op::SEq,
    Op::SNe,   Op::SLt,   Op::SLe,   Op::SGt,    Op::SGe,    Op::SetIn,  Op::SetInK, Op::IsCls,  Op::SPos,
    Op::LdF,   Op::LAddr, Op::GAddr, Op::PAdd,
};

// Counted instructions that release the old value of operand a after computing the new one.
constexpr Op kRetargetableManaged[] = {Op::Steal, Op::SCat, Op::GLdM,  Op::LdM,   Op::ALdM, Op::MovM,
                                       Op::LdS,   Op::C2S,  Op::SCopy, Op::ACopy, Op::AsCls};

// Linear search of a fixed instruction list.
template <size_t N> bool Contains(const Op (&ops)[N], Op op) {
    return std::find(ops, ops + N, op) != ops + N;
}

} // namespace

// An ordinal constant as the script writes it: a number, a quoted character, an enumeration's name.
std::u16string Compiler::ConstText(int64_t v, const Type* t) {
    // Printable characters below the surrogate range, except the quote, are shown quoted: 65 gives
    // 'A'. Other characters from 0 to 0xFFFF are shown as #n, for example 39 gives #39.
    if (t->kind == TK::Char && v > 32 && v < 0xD800 && v != u'\'')
        return u"'" + std::u16string(1, static_cast<char16_t>(v)) + u"'";
    if (t->kind == TK::Char && v >= 0 && v <= 0xFFFF) return u"#" + IntText(v);
    if (t->kind == TK::Bool && (v == 0 || v == 1)) return v ? u"True" : u"False";
    const Type* b = t->base;
    // The value is shown as a name only when the base enumeration runs from 0 to n-1 with n names.
    // For example, with three names (lo=0, hi=2), the value 1 gives the second name.
    if (t->kind == TK::Enum && b->lo == 0 && b->hi + 1 == static_cast<int64_t>(b->enumNames.size()) &&
        v >= 0 && v <= b->hi) // names by position: only when no value was given explicitly
        return b->enumNames[static_cast<size_t>(v)];
    return IntText(v);
}

// Avoids a move by rewriting the destination of the last instruction from temp to dst. For
// example, "Add t,x,y" followed by "Mov v,t" becomes "Add v,x,y".
bool Compiler::RetargetLast(int32_t temp, int32_t dst, bool managed) {
    auto& code = fs_->code->code;
    // When a label is bound at the current Pc, a jump may arrive here without passing through the
    // last instruction, so that instruction must stay unchanged.
    if (code.empty() || fs_->lastBoundPc == Pc()) return false;
    Instr& last = code.back();
    if (last.a != temp) return false;
    // Only instructions that write operand a after reading their inputs qualify. Managed values
    // use the counted list.
    if (managed ? !Contains(kRetargetableManaged, last.op) : !Contains(kRetargetable, last.op)) return false;
    last.a = dst;
    return true;
}

// ---------------------------------------------------------------- loading

Operand Compiler::Materialize(const ConstVal& c, SrcPos pos) {
    // The emitted load carries the constant's position. The caller's position is restored
    // afterwards.
    SrcPos saved = curPos_;
    curPos_ = pos;
    Operand o = MaterializeAt(c);
    curPos_ = saved;
    return o;
}

Operand Compiler::MaterializeAt(const ConstVal& c) {
    Type* t = c.type;
    switch (t->kind) {
    case TK::String: {
        int32_t r = AllocManaged();
        // An empty string constant becomes a cleared register, with no string table entry.
        if (c.s.empty())
            Emit(Op::Clr, r);
        else
            Emit(Op::LdS, r, StringIndex(c.s));
        return RegTemp(t, r, Own::Managed);
    }
    case TK::Set: {
        // A set constant occupies kSetSlots plain registers, loaded from the set constant table.
        int32_t r = AllocPlain(kSetSlots);
        Emit(Op::LdSet, r, SetConstIndex(c.set));
        return RegTemp(t, r);
    }
    case TK::Float: {
        int32_t r = AllocPlain();
        Slot s;
        s.d = c.d;
        Emit(Op::LdK, r, ConstIndex(s));
        return RegTemp(t, r);
    }
    case TK::Proc: {
        int32_t r = AllocPlain();
        // A routine constant loads its routine index with LdF. Nil loads 0.
        if (c.routine)
            Emit(Op::LdF, r, static_cast<int32_t>(c.i));
        else
            Emit(Op::LdI, r, 0);
        return RegTemp(t, r);
    }
    default: {
        int32_t r = AllocPlain();
        // Values that fit in 32 bits are loaded as immediates. Wider values go through the
        // constant pool.
        if (FitsInt32(c.i)) {
            Emit(Op::LdI, r, static_cast<int32_t>(c.i));
        } else {
            Slot s;
            s.i = c.i;
            Emit(Op::LdK, r, ConstIndex(s));
        }
        return RegTemp(t, r);
    }
    }
}

// Copies n plain slots between two addresses and frees both pointer temporaries.
void Compiler::CopySlots(int32_t dstPtr, int32_t srcPtr, int32_t n) {
    Emit(Op::CopyP, dstPtr, srcPtr, n);
    FreePlain(srcPtr);
    FreePlain(dstPtr);
}

// The string that a character operand s[i] indexes, as a location that owns nothing.
Operand Compiler::StringBase(const Operand& strChar) const {
    // The copy is disowned, so freeing it leaves the string's registers to the character operand.
    Operand str = strChar;
    str.kind = strChar.baseKind;
    str.type = eng_.t.String;
    str.Disown();
    return str;
}

// Turns an element operand (array register, index, slot count, field offset) into a memory operand
// at a computed address.
void Compiler::ElemToMem(Operand& o) {
    // When the array belongs to a variable, a counted copy of its reference is pinned, so the
    // array stays alive while the address is in use.
    if (o.arrayVar) {
        int32_t pin = AllocManaged();
        Emit(Op::MovM, pin, o.reg);
        o.reg = pin;
        o.pin = pin;
        o.arrayVar = false;
    }
    int32_t p = AllocPlain();
    Emit(Op::AAddr, p, o.reg, o.idx, o.elemSlots);
    if (o.off) Emit(Op::PAdd, p, p, o.off);
    // The register that keeps the array alive is passed on as the memory operand's pin. Setting
    // regOwn to None keeps FreeIdx from releasing it.
    int32_t pin = o.regOwn == Own::Managed ? o.reg : o.pin;
    o.regOwn = Own::None;
    o.pin = -1;
    FreeIdx(o);
    o.kind = OK::Mem;
    o.reg = p;
    o.regOwn = Own::Plain;
    o.regCount = 1;
    o.off = 0;
    o.pin = pin;
}

// Instructions that load a value carry the position of that value: a failing index points at it.
void Compiler::Load(Operand& o) {
    SrcPos saved = curPos_;
    if (o.pos.line) curPos_ = o.pos;
    LoadHere(o);
    curPos_ = saved;
}

// Brings an operand into registers. Records and arrays in memory are the exception and stay as
// addressable locations.
void Compiler::LoadHere(Operand& o) {
    SrcPos pos = o.pos;
    switch (o.kind) {
    case OK::Const: {
        Type* t = o.type;
        // The operand's own type (for example a subrange) is kept over the constant's type.
        Operand m = Materialize(o.cval, pos);
        m.type = t;
        o = std::move(m);
        return;
    }
    case OK::Reg:
        return;
    case OK::Routine:
    case OK::Natives:
    case OK::Method:
    case OK::Intrinsic:
    case OK::Prop:
        ImplicitCall(o);
        Load(o);
        return;
    case OK::Elem:
        // A single-slot element with no field offset loads directly by index. Otherwise its
        // address is computed first.
        if (o.elemSlots == 1 && o.off == 0) {
            bool managed = IsManaged1(o.type);
            int32_t r = managed ? AllocManaged() : AllocPlain();
            Emit(managed ? Op::ALdM : Op::ALd, r, o.reg, o.idx);
            Type* t = o.type;
            Free(o);
            o = RegTemp(t, r, managed ? Own::Managed : Own::Plain);
            o.pos = pos;
            return;
        }
        ElemToMem(o);
        Load(o);
        return;
    case OK::StrChar: {
        int32_t s;
        Operand str = StringBase(o);
        Load(str);
        s = str.reg;
        int32_t r = AllocPlain();
        // SChr reads the character at o.idx of the loaded string.
        Emit(Op::SChr, r, s, o.idx);
        Free(str);
        Free(o);
        o = RegTemp(eng_.t.Char, r);
        o.pos = pos;
        return;
    }
    case OK::Global:
    case OK::Mem: {
        Type* t = o.type;
        if (t->kind == TK::Record || t->kind == TK::Array) return; // used through its address
        if (t->kind == TK::Set) {
            // A set is copied slot by slot into kSetSlots fresh registers.
            int32_t src = AddressOf(o);
            int32_t dst = AllocPlain(kSetSlots);
            int32_t q = AllocPlain();
            Emit(Op::LAddr, q, dst);
            CopySlots(q, src, kSetSlots);
            Free(o);
            o = RegTemp(t, dst);
            o.pos = pos;
            return;
        }
        bool managed = IsManaged1(t);
        // Managed single-slot types use the counted load variants.
        int32_t r = managed ? AllocManaged() : AllocPlain();
        if (o.kind == OK::Global)
            Emit(managed ? Op::GLdM : Op::GLd, r, o.off);
        else
            Emit(managed ? Op::LdM : Op::Ld, r, o.reg, o.off);
        Free(o);
        o = RegTemp(t, r, managed ? Own::Managed : Own::Plain);
        o.pos = pos;
        return;
    }
    case OK::TypeRef:
        Fail(pos, Fmt(msg::kExpectedFound, {msg::kExpression, u"'" + TypeName(o.type) + u"'"}));
    case OK::Void:
        Fail(pos, Fmt(msg::kNoValue, {o.name}));
    case OK::None:
        Fail(pos, std::u16string(msg::kExpression));
    }
}

int32_t Compiler::ToReg(Operand& o) {
    Load(o);
    // After Load, only records and arrays remain outside registers, and they are rejected here.
    if (o.kind != OK::Reg) Fail(o.pos, Fmt(msg::kIncompatibleTypes, {TypeName(o.type), u"Integer"}));
    return o.reg;
}

// Returns the first of the set's kSetSlots registers.
int32_t Compiler::SetRegs(Operand& o) {
    Load(o);
    return o.reg;
}

void Compiler::MoveInto(Operand& v, int32_t dst) {
    Type* t = v.type;
    if (t->kind == TK::Set) {
        int32_t src = SetRegs(v);
        Emit(Op::MovN, dst, src, kSetSlots);
        return;
    }
    Load(v);
    // A temporary that owns a counted value hands it over with StealI. Otherwise MovMI makes a
    // counted copy.
    if (IsManaged1(t)) {
        if (v.regOwn == Own::Managed)
            Emit(Op::StealI, dst, v.reg);
        else
            Emit(Op::MovMI, dst, v.reg);
        return;
    }
    // A plain temporary produced by the last instruction is written straight into dst instead of
    // being moved.
    if (v.regOwn == Own::Plain && RetargetLast(v.reg, dst, false)) return;
    Emit(Op::Mov, dst, v.reg);
}

// Returns a new plain register holding the operand's address, and the caller frees it. An element
// or constant is first made addressable and then retried.
int32_t Compiler::AddressOf(Operand& o) {
    int32_t p;
    switch (o.kind) {
    case OK::Reg:
        p = AllocPlain();
        Emit(Op::LAddr, p, o.reg);
        return p;
    case OK::Global:
        p = AllocPlain();
        Emit(Op::GAddr, p, o.off);
        return p;
    case OK::Mem:
        p = AllocPlain();
        if (o.off)
            Emit(Op::PAdd, p, o.reg, o.off);
        else
            Emit(Op::Mov, p, o.reg);
        return p;
    case OK::Elem:
        ElemToMem(o);
        return AddressOf(o);
    case OK::Const:
        Load(o);
        return AddressOf(o);
    default:
        Fail(o.pos, std::u16string(msg::kAssignNotVariable));
    }
}

// ---------------------------------------------------------------- conversions

bool Compiler::Assignable(const Operand& o, Type* to) const {
    // For example, Integer is assignable to Float but Float is not assignable to Integer. A set
    // with a Nil element type (the empty set literal) fits any set.
    const Type* from = o.type;
    if (!from || !to) return false;
    if (from == to) return true;
    if (IsCharConst(o) && to->kind == TK::Char) return true;
    switch (to->kind) {
    case TK::Int:
        return from->kind == TK::Int;
    case TK::Char:
        return from->kind == TK::Char;
    case TK::Bool:
        return from->kind == TK::Bool;
    case TK::Enum:
        return from->kind == TK::Enum && from->base == to->base;
    case TK::Float:
        return from->kind == TK::Int || from->kind == TK::Float;
    case TK::String:
        return from->kind == TK::String || from->kind == TK::Char;
    case TK::Set:
        return from->kind == TK::Set &&
               (from->elem->kind == TK::Nil || SameFamily(from->elem->base, to->elem->base));
    case TK::DynArray:
        return from->kind == TK::Nil || (from->kind == TK::DynArray && from->elem == to->elem);
    case TK::Class:
        return from->kind == TK::Nil || (from->kind == TK::Class && from->cls->IsA(to->cls));
    case TK::Proc:
        return from->kind == TK::Nil || (from->kind == TK::Proc && SameProcSignature(from->sig, to->sig));
    default:
        return false;
    }
}

Operand Compiler::Convert(Operand o, Type* to, SrcPos pos) {
    Type* from = o.type;
    if (from == to) return o;
    // A one-character string constant becomes a Char constant and is converted again, so the range
    // check below also applies.
    if (IsCharConst(o) && to->kind == TK::Char) {
        Operand c = ConstOperand(eng_.t.Char, o.cval.s[0]);
        c.pos = o.pos;
        return Convert(std::move(c), to, pos); // a subrange of characters checks it
    }
    if (!Assignable(o, to)) {
        if (o.kind == OK::Const && o.type->kind == TK::Nil)
            Fail(pos, Fmt(msg::kIncompatibleTypes, {u"Pointer", TypeName(to)}));
        Fail(pos, Fmt(msg::kIncompatibleTypes, {TypeName(from), TypeName(to)}));
    }
    curPos_ = pos;
    switch (to->kind) {
    case TK::Int:
    case TK::Char:
    case TK::Enum:
    case TK::Bool: {
        if (o.kind == OK::Const) {
            // a constant must fit its target: also subranges of characters and enumerations
            if (o.cval.i < to->lo || o.cval.i > to->hi)
                Fail(pos, Fmt(msg::kConstOutOfRange,
                              {ConstText(o.cval.i, to), ConstText(to->lo, to), ConstText(to->hi, to)}));
            o.type = to;
            o.cval.type = to;
            return o;
        }
        // Narrowing is needed only when the source range exceeds a target narrower than 64 bits. A
        // plain temporary is narrowed in place, and a variable's register is left unchanged.
        if (to->kind == TK::Int && to->ik != IntK::S64 && (from->lo < to->lo || from->hi > to->hi)) {
            int32_t src = ToReg(o);
            int32_t dst = o.regOwn == Own::Plain ? src : AllocPlain();
            Emit(Op::Narrow, dst, src, static_cast<int32_t>(to->ik));
            // The register now belongs to the result, so Free(o) must not release it.
            if (dst == src) o.regOwn = Own::None;
            Free(o);
            return RegTemp(to, dst);
        }
        o.type = to;
        return o;
    }
    case TK::Float: {
        if (o.kind == OK::Const) {
            double d = from->kind == TK::Float ? o.cval.d : static_cast<double>(o.cval.i);
            // Single rounds through float. Currency rounds to four decimals, so 1.23456 gives
            // 1.2346. Out of range becomes HUGE_VAL, which the finiteness check rejects.
            if (to->fk == FloatK::Single)
                d = static_cast<double>(static_cast<float>(d));
            else if (to->fk == FloatK::Currency)
                d = std::fabs(d) < 922337203685477.5807 ? std::round(d * 10000.0) / 10000.0 : HUGE_VAL;
            if (!std::isfinite(d)) Fail(pos, Fmt(msg::kConstOutOfRange2, {TypeName(to)}));
            Operand c = ConstOperand(to, 0);
            c.cval.d = d;
            c.pos = o.pos;
            return c;
        }
        int32_t src = ToReg(o);
        int32_t dst = src; // where the value is now
        if (from->kind == TK::Int) {
            dst = o.regOwn == Own::Plain ? src : AllocPlain();
            Emit(Op::I2F, dst, src);
        }
        if (to->fk == FloatK::Single || to->fk == FloatK::Currency) {
            int32_t value = dst;
            if (dst == src && o.regOwn != Own::Plain)
                dst = AllocPlain(); // a variable's register stays as it is
            // FRound mode 0 rounds to Single and mode 1 rounds to Currency.
            Emit(Op::FRound, dst, value, to->fk == FloatK::Single ? 0 : 1);
        }
        if (dst == src) {
            o.type = to;
            return o;
        }
        if (o.regOwn == Own::Plain && o.reg == dst) o.regOwn = Own::None;
        Free(o);
        return RegTemp(to, dst);
    }
    case TK::String: {
        if (from->kind == TK::Char) {
            if (o.kind == OK::Const) {
                Operand c = ConstOperand(to, 0);
                c.cval.s = std::u16string(1, static_cast<char16_t>(o.cval.i));
                c.pos = o.pos;
                return c;
            }
            int32_t src = ToReg(o);
            int32_t dst = AllocManaged();
            Emit(Op::C2S, dst, src);
            Free(o);
            return RegTemp(to, dst, Own::Managed);
        }
        o.type = to;
        return o;
    }
    default:
        // Other kinds have already passed Assignable and only take on the target type.
        if (o.kind == OK::Const) o.cval.type = to;
        o.type = to;
        return o;
    }
}

// ---------------------------------------------------------------- storing

void Compiler::CheckWritable(const Operand& dst, SrcPos pos) {
    // A property is writable exactly when it has a setter.
    if (dst.kind == OK::Prop) {
        if (!dst.prop->setter) Fail(pos, Fmt(msg::kReadOnlyProperty, {dst.prop->name}));
        return;
    }
    if (dst.kind == OK::Const)
        Fail(pos, std::u16string(dst.isConstObj ? msg::kAssignConst : msg::kAssignNotVariable));
    if (!dst.lvalue) Fail(pos, std::u16string(msg::kAssignNotVariable));
    if (dst.readOnly) {
        // A read-only parameter gives the open-array message when the write goes into an element
        // or through memory, or when the operand's kind differs from the parameter's.
        if (dst.sym && dst.sym->isParam) {
            if (dst.type->kind != dst.sym->type->kind || dst.kind == OK::Elem || dst.kind == OK::Mem)
                Fail(pos, std::u16string(msg::kOpenArrayAssign));
            Fail(pos, Fmt(msg::kConstParamAssign, {dst.sym->name}));
        }
        if (dst.sym && dst.sym->isHostObject) Fail(pos, std::u16string(msg::kAssignNotVariable));
        Fail(pos, std::u16string(msg::kAssignConst));
    }
    // Only a write to the counter itself is rejected, not a write through a value of another type
    // derived from it.
    if (dst.sym && dst.sym->loopActive && dst.type == dst.sym->type)
        Fail(pos, Fmt(msg::kAssignLoopVar, {dst.sym->name}));
}

void Compiler::Assign(Operand& dst, Operand& src, SrcPos pos, bool init) {
    curPos_ = pos;
    // init skips the check when the caller has already performed it.
    if (!init) CheckWritable(dst, pos);
    if (dst.kind == OK::Prop) {
        PropertyWrite(dst, src, pos);
        return;
    }
    Operand v = Convert(std::move(src), dst.type, pos);
    curPos_ = dst.pos.line ? dst.pos : pos; // a failing store points at its target
    // Records and arrays are copied between addresses: with CopyL when the type has a layout,
    // otherwise as a plain copy of its slots.
    if (dst.type->kind == TK::Record || dst.type->kind == TK::Array) {
        int32_t dp = AddressOf(dst);
        int32_t sp = AddressOf(v);
        if (HasLayout(dst.type))
            Emit(Op::CopyL, dp, sp, LayoutIndex(dst.type));
        else
            Emit(Op::CopyP, dp, sp, dst.type->slots);
        FreePlain(sp);
        FreePlain(dp);
    } else if (dst.type->kind == TK::Set) {
        int32_t sr = SetRegs(v);
        if (dst.kind == OK::Reg) {
            Emit(Op::MovN, dst.reg, sr, kSetSlots);
        } else {
            int32_t dp = AddressOf(dst);
            int32_t q = AllocPlain();
            Emit(Op::LAddr, q, sr);
            CopySlots(dp, q, kSetSlots);
        }
    } else {
        StoreSingle(dst, v);
    }
    Free(v);
    Free(dst);
}

// Writes one single-slot value into a location. Managed types use the counted store variants.
void Compiler::StoreSingle(Operand& dst, Operand& src) {
    bool managed = IsManaged1(dst.type);
    switch (dst.kind) {
    case OK::Reg: {
        // A constant is written straight into the destination register, with no temporary.
        if (src.kind == OK::Const) {
            const ConstVal& c = src.cval;
            if (managed) {
                if (dst.type->kind == TK::String && !c.s.empty())
                    Emit(Op::LdS, dst.reg, StringIndex(c.s));
                else
                    Emit(Op::Clr, dst.reg);
            } else if (dst.type->kind == TK::Float) {
                Slot s;
                s.d = c.d;
                Emit(Op::LdK, dst.reg, ConstIndex(s));
            } else if (dst.type->kind == TK::Proc && c.routine) {
                Emit(Op::LdF, dst.reg, static_cast<int32_t>(c.i));
            } else if (FitsInt32(c.i)) {
                Emit(Op::LdI, dst.reg, static_cast<int32_t>(c.i));
            } else {
                Slot s;
                s.i = c.i;
                Emit(Op::LdK, dst.reg, ConstIndex(s));
            }
            return;
        }
        Load(src);
        // A value that is already in the destination register needs no instruction.
        if (src.reg == dst.reg) return;
        if (managed) {
            if (src.regOwn == Own::Managed) {
                // A counted temporary hands its value over, either by retargeting the instruction
                // that made it or with Steal. A counted value it does not own is copied with MovM.
                if (!RetargetLast(src.reg, dst.reg, true)) Emit(Op::Steal, dst.reg, src.reg);
            } else {
                Emit(Op::MovM, dst.reg, src.reg);
            }
        } else if (!(src.regOwn == Own::Plain && RetargetLast(src.reg, dst.reg, false))) {
            Emit(Op::Mov, dst.reg, src.reg);
        }
        return;
    }
    case OK::Global:
        Load(src);
        Emit(managed ? Op::GStM : Op::GSt, dst.off, src.reg);
        return;
    case OK::Mem:
        Load(src);
        Emit(managed ? Op::StM : Op::St, dst.reg, dst.off, src.reg);
        return;
    case OK::Elem:
        Load(src);
        if (dst.elemSlots == 1 && dst.off == 0) {
            Emit(managed ? Op::AStM : Op::ASt, dst.reg, dst.idx, src.reg);
            return;
        }
        ElemToMem(dst);
        Emit(managed ? Op::StM : Op::St, dst.reg, dst.off, src.reg);
        return;
    case OK::StrChar: {
        Load(src);
        // The character is set through the address of the string location, so the string variable
        // itself changes.
        Operand str = StringBase(dst);
        int32_t p = AddressOf(str);
        Emit(Op::SSetC, p, dst.idx, src.reg);
        FreePlain(p);
        return;
    }
    default:
        Fail(dst.pos, std::u16string(msg::kAssignNotVariable));
    }
}

// s := s + a (+ b ...): appended in place, so that building a string in a loop stays linear.
bool Compiler::TryAppendAssign(Operand& dst, vx::pascal::Expr* rhs) {
    // Applies only to a String variable whose operand type is its own type, held in a register, a
    // global or memory.
    if (!dst.sym || dst.type->kind != TK::String || dst.type != dst.sym->type) return false;
    if (dst.kind != OK::Reg && dst.kind != OK::Global && dst.kind != OK::Mem) return false;
    std::vector<vx::pascal::Expr*> parts;
    vx::pascal::Expr* e = rhs;
    // "s + a + b" is nested as ((s+a)+b). The loop collects b, then a, and stops at s. Reversing
    // gives [a, b].
    while (e->kind == ExprKind::Binary && e->op == Tok::Plus) {
        parts.push_back(e->b);
        e = e->a;
    }
    std::reverse(parts.begin(), parts.end());
    if (parts.empty() || e->kind != ExprKind::Ident || !SameIdent(e->text, dst.sym->name)) return false;
    if (fs_) // a with-field of the same name would shadow the variable
        for (auto& w : fs_->withs)
            if (w.base.type->kind == TK::Record || w.base.type->kind == TK::Class) return false;
    std::u16string name = FoldCase(dst.sym->name);
    // whether a part names the variable (or, after the first part, calls anything that could change it);
    // walked with a list of its own, as a part may be a long chain
    auto mentions = [&](vx::pascal::Expr* root, bool callsToo) {
        std::vector<vx::pascal::Expr*> todo{root};
        while (!todo.empty()) {
            vx::pascal::Expr* x = todo.back();
            todo.pop_back();
            if (!x) continue;
            if ((x->kind == ExprKind::Ident || x->kind == ExprKind::Member) && SameIdent(x->text, name))
                return true;
            if (callsToo && x->kind == ExprKind::Call) return true;
            todo.push_back(x->a);
            todo.push_back(x->b);
            todo.insert(todo.end(), x->args.begin(), x->args.end());
        }
        return false;
    };
    // If a part reads the variable, or a later part contains any call, the whole assignment falls
    // back to normal evaluation. For example, "s := s + t + s" is not appended.
    for (size_t k = 0; k < parts.size(); ++k)
        if (mentions(parts[k], k > 0)) return false;
    dst.sym->reads++;
    for (size_t k = 0; k < parts.size(); ++k) {
        Operand v = CompileValue(parts[k], eng_.t.String);
        if (v.type->kind != TK::String && v.type->kind != TK::Char && !IsCharConst(v))
            Fail(parts[k]->pos, Fmt(msg::kOperatorNotApplicable2, {u"+", u"String", TypeName(v.type)}));
        bool isChar = v.type->kind == TK::Char;
        int32_t r = ToReg(v);
        curPos_ = rhs->pos;
        if (dst.kind == OK::Reg) {
            Emit(isChar ? Op::SAppC : Op::SApp, dst.reg, r);
        } else {
            // The copy owns no register, so it can give an address without the destination's
            // register being freed.
            Operand loc = dst;
            loc.regOwn = Own::None;
            int32_t p = AddressOf(loc);
            Emit(isChar ? Op::SAppCP : Op::SAppP, p, r);
            FreePlain(p);
        }
        Free(v);
    }
    return true;
}

// ---------------------------------------------------------------- conditions

std::optional<bool> Compiler::ConstBool(vx::pascal::Expr* e) {
    // Returns a value only for an identifier naming a Boolean constant. Otherwise it returns
    // nothing.
    if (e->kind == ExprKind::Ident) {
        Symbol* s = curScope_->Lookup(FoldCase(e->text));
        if (s && s->kind == SymKind::Const && s->type->kind == TK::Bool) return s->value.i != 0;
    }
    return std::nullopt;
}

// Emits a jump to label that is taken when e evaluates to jumpIf. Otherwise control falls through.
void Compiler::Cond(vx::pascal::Expr* e, bool jumpIf, int label) {
    SrcPos saved = curPos_;
    curPos_ = e->pos;
    if (e->kind == ExprKind::Unary && e->op == Tok::KwNot) {
        // "not x" on a Boolean flips the jump; on integers it is bitwise and not a condition
        Operand probe = CompileValue(e->a);
        if (probe.type->kind != TK::Bool) Fail(e->pos, Fmt(msg::kBooleanExpected, {TypeName(probe.type)}));
        if (probe.kind == OK::Const) {
            // "not x" with a constant x jumps exactly when x equals 0 and jumpIf is true, or x is
            // nonzero and jumpIf is false.
            if ((probe.cval.i == 0) == jumpIf) EmitJump(Op::Jmp, label);
        } else {
            int32_t r = ToReg(probe);
            EmitJump(jumpIf ? Op::JF : Op::JT, label, r);
            Free(probe);
        }
        curPos_ = saved;
        return;
    }
    if (e->kind == ExprKind::Binary && (e->op == Tok::KwAnd || e->op == Tok::KwOr)) {
        // a and b and c ...: the operands of the chain in order, found without recursion
        std::vector<vx::pascal::Expr*> terms{e->b};
        vx::pascal::Expr* x = e;
        // The chain flag marks a left-nested run of the same operator, collected without
        // recursion.
        while (x->chain && x->a->op == e->op) {
            x = x->a;
            terms.push_back(x->b);
        }
        terms.push_back(x->a);
        std::reverse(terms.begin(), terms.end());
        bool isAnd = e->op == Tok::KwAnd;
        if (isAnd != jumpIf) {
            // and/jump-if-false, or/jump-if-true: every operand decides alone
            for (vx::pascal::Expr* t : terms)
                Cond(t, jumpIf, label);
        } else {
            // For "a and b" with jumpIf true: a false jumps to skip, and b true jumps to label.
            int skip = NewLabel();
            for (size_t k = 0; k + 1 < terms.size(); ++k)
                Cond(terms[k], !jumpIf, skip);
            Cond(terms.back(), jumpIf, label);
            Bind(skip);
        }
        curPos_ = saved;
        return;
    }
    if (e->kind == ExprKind::Binary &&
        (e->op == Tok::Eq || e->op == Tok::NotEq || e->op == Tok::Less || e->op == Tok::Greater ||
         e->op == Tok::LessEq || e->op == Tok::GreaterEq)) {
        Operand l = CompileValue(e->a);
        Operand r = CompileValue(
            e->b, l.type && (l.type->kind == TK::Set || l.type->kind == TK::Proc) ? l.type : nullptr);
        int kind = CompareKind(l, r, e->op, e->pos);
        if (kind == kCmpInt && !(l.kind == OK::Const && r.kind == OK::Const)) {
            Tok op = e->op;
            // A constant on the left moves to the right with the relation mirrored: "5 < x"
            // becomes "x > 5".
            if (l.kind == OK::Const) {
                std::swap(l, r);
                op = op == Tok::Less        ? Tok::Greater
                     : op == Tok::Greater   ? Tok::Less
                     : op == Tok::LessEq    ? Tok::GreaterEq
                     : op == Tok::GreaterEq ? Tok::LessEq
                                            : op;
            }
            // To jump when the relation is false, the relation is inverted. For example, "x > 5"
            // becomes JLeI with 5.
            if (!jumpIf) {
                op = op == Tok::Eq          ? Tok::NotEq
                     : op == Tok::NotEq     ? Tok::Eq
                     : op == Tok::Less      ? Tok::GreaterEq
                     : op == Tok::GreaterEq ? Tok::Less
                     : op == Tok::Greater   ? Tok::LessEq
                                            : Tok::Greater;
            }
            // The jump tables below are indexed by RelationIndex, so their order (Eq, Ne, Lt, Le,
            // Gt, Ge) must match its results.
            int idx = RelationIndex(op);
            int32_t a = ToReg(l);
            curPos_ = e->pos;
            if (r.kind == OK::Const && FitsInt32(r.cval.i)) {
                static const Op ops[] = {Op::JEqI, Op::JNeI, Op::JLtI, Op::JLeI, Op::JGtI, Op::JGeI};
                int32_t pc = Pc();
                EmitJump(ops[idx], label, a, 0);
                // The 32-bit immediate is stored into operand b of the jump emitted at pc.
                fs_->code->code[pc].b = static_cast<int32_t>(r.cval.i);
            } else {
                static const Op ops[] = {Op::JEq, Op::JNe, Op::JLt, Op::JLe, Op::JGt, Op::JGe};
                int32_t b = ToReg(r);
                EmitJump(ops[idx], label, a, b);
            }
            Free(l);
            Free(r);
            curPos_ = saved;
            return;
        }
        // Other comparisons produce a Boolean through Compare and then jump on it, or jump
        // unconditionally when the result is constant.
        Operand v = Compare(e->op, std::move(l), std::move(r), e->pos);
        if (v.kind == OK::Const) {
            if ((v.cval.i != 0) == jumpIf) EmitJump(Op::Jmp, label);
        } else {
            EmitJump(jumpIf ? Op::JT : Op::JF, label, v.reg);
            Free(v);
        }
        curPos_ = saved;
        return;
    }
    Operand v = CompileValue(e);
    if (v.type->kind != TK::Bool) Fail(e->pos, Fmt(msg::kBooleanExpected, {TypeName(v.type)}));
    if (v.kind == OK::Const) {
        if ((v.cval.i != 0) == jumpIf) EmitJump(Op::Jmp, label);
    } else {
        int32_t r = ToReg(v);
        curPos_ = e->pos;
        EmitJump(jumpIf ? Op::JT : Op::JF, label, r);
        Free(v);
    }
    curPos_ = saved;
}

} // namespace vx::pascal
