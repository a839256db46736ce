// Expressions: names, members, indexes, operators, set and array constructors, type casts.
#include "pascal/Compiler.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>
#include <cmath>

namespace vx::pascal {

namespace {

std::u16string OpText(Tok op) {
    return std::u16string(Lexer::TokenText(op));
}

bool IsRelational(Tok op) {
    return op == Tok::Eq || op == Tok::NotEq || op == Tok::Less || op == Tok::Greater || op == Tok::LessEq ||
           op == Tok::GreaterEq;
}

bool Wide(const Type* t) {
    return t->kind == TK::Int && (t->ik == IntK::S64 || t->ik == IntK::U32);
}

} // namespace

// = <> < <= > >= as 0 .. 5, the order of the compare and branch instructions.
int Compiler::RelationIndex(Tok op) {
    static const Tok kOrder[] = {Tok::Eq, Tok::NotEq, Tok::Less, Tok::LessEq, Tok::Greater, Tok::GreaterEq};
    for (int k = 0; k < 6; ++k)
        if (kOrder[k] == op) return k;
    return 5;
}

// Only a string constant of exactly one character counts, e.g. 'a'; callers then convert it to
// Char so that it can meet Char values, ordinals and set elements.
bool Compiler::IsCharConst(const Operand& o) {
    return o.kind == OK::Const && o.type && o.type->kind == TK::String && o.cval.s.size() == 1;
}

// Fills only the integer slot of the constant; callers that build float, string, set or routine
// constants overwrite cval.d, cval.s, cval.set or cval.routine afterwards.
Operand Compiler::ConstOperand(Type* t, int64_t v) {
    Operand o;
    o.kind = OK::Const;
    o.type = t;
    o.cval.type = t;
    o.cval.i = v;
    o.pos = curPos_;
    return o;
}

// Counts reads and writes per symbol; a null symbol, as on temporaries, is ignored.
void Compiler::MarkUse(Symbol* sym, bool forWrite) {
    if (!sym) return;
    if (forWrite)
        sym->writes++;
    else
        sym->reads++;
}

// ---------------------------------------------------------------- entry points

Operand Compiler::CompileExpr(vx::pascal::Expr* e, Type* expected) {
    // curPos_ is set to the node while it compiles, so nested code reports at this expression, and
    // restored at the end so the caller's position stays intact.
    SrcPos saved = curPos_;
    curPos_ = e->pos;
    Operand r;
    switch (e->kind) {
    case ExprKind::IntLit:
        // An integer literal takes Integer when it fits in 32 bits and Int64 otherwise, e.g.
        // 3000000000 becomes an Int64 constant.
        r = ConstOperand(FitsInt32(e->ival) ? eng_.t.Integer : eng_.t.Int64, e->ival);
        break;
    case ExprKind::FloatLit:
        r = ConstOperand(eng_.t.Extended, 0);
        r.cval.d = e->fval;
        break;
    case ExprKind::StrLit:
        r = ConstOperand(eng_.t.String, 0);
        r.cval.s = e->text;
        break;
    case ExprKind::Nil:
        r = ConstOperand(eng_.t.Nil, 0);
        break;
    case ExprKind::Ident:
    case ExprKind::Member:
    case ExprKind::Index:
        r = Designator(e, false);
        break;
    case ExprKind::Call:
        r = CallExpr(e, false);
        break;
    case ExprKind::Unary:
        r = Unary(e);
        break;
    case ExprKind::Binary:
        r = Binary(e, expected);
        break;
    case ExprKind::SetCons:
        // A bracket list is an array constructor only when a dynamic or open array is expected; in
        // every other context, including no expectation, it builds a set.
        if (expected && (expected->kind == TK::DynArray || expected->kind == TK::OpenArray))
            r = ArrayConstructor(e, expected);
        else
            r = SetConstructor(e, expected);
        break;
    case ExprKind::AddrOf: {
        // '@' accepts only a script routine; it becomes a procedural constant the same way a bare
        // routine name does where a procedural type is expected.
        Operand target = Designator(e->a, false);
        if (target.kind == OK::Natives || target.kind == OK::Intrinsic)
            Fail(e->pos, Fmt(msg::kNativeAsValue, {target.name}));
        if (target.kind != OK::Routine)
            Fail(e->pos, Fmt(msg::kNotSupported, {u"'@' vor etwas anderem als einer Routine"}));
        r = ProcConst(target, expected, e->pos);
        break;
    }
    // Ranges, parenthesised init lists and '^' are syntax the parser produces but which are not
    // values here; each is reported as an error.
    case ExprKind::Range:
        Fail(e->pos, Fmt(msg::kExpectedFound, {msg::kExpression, u"'..'"}));
    case ExprKind::InitList:
        Fail(e->pos, Fmt(msg::kExpectedFound, {msg::kExpression, u"'('"}));
    case ExprKind::Deref:
        Fail(e->pos, Fmt(msg::kNotSupported, {u"'^'"}));
    }
    r.pos = e->pos;
    curPos_ = saved;
    return r;
}

Operand Compiler::ProcConst(const Operand& routine, Type* expected, SrcPos pos) {
    ScriptRoutine* sr = routine.routine;
    // When the name has several script overloads or any native variants, the plain routine pointer
    // cannot be trusted, so one variant must be chosen by signature.
    if (const Symbol* s = routine.routineSym; s && (s->overloads.size() > 1 || !s->natives.empty())) {
        // an overloaded name: the procedural type picks the variant
        sr = nullptr;
        if (expected && expected->kind == TK::Proc && expected->sig) {
            // Every overload is compared with the expected signature and the last match is kept;
            // if only native variants exist, none matches and the types are reported incompatible.
            for (ScriptRoutine* o : s->overloads)
                if (SameProcSignature(&o->sig, expected->sig)) sr = o;
            if (!sr) Fail(pos, Fmt(msg::kIncompatibleTypes, {routine.name, TypeName(expected)}));
        }
        // With no procedural type to choose by, an overloaded name cannot be resolved, e.g.
        // passing an overloaded F to an untyped context.
        if (!sr) Fail(pos, Fmt(msg::kAmbiguousRoutineRef, {routine.name}));
    }
    Type* t = nullptr;
    // The expected procedural type is used as the value's type when given; otherwise the routine's
    // own signature type is used.
    if (expected && expected->kind == TK::Proc && expected->sig) {
        t = expected;
    } else {
        // The routine's procedural type is made once on first use and cached in sr->procType, so
        // later references share the same Type object.
        if (!sr->procType) {
            sr->procType = pool_.NewType(TK::Proc, u"");
            sr->procType->sig = &sr->sig;
        }
        t = sr->procType;
    }
    Operand o = ConstOperand(t, 0);
    // The constant carries both the code object and the routine's index, plus its signature for
    // later matching.
    o.cval.routine = sr->code;
    o.cval.i = sr->index;
    o.pos = pos;
    o.name = sr->name;
    o.procSig = &sr->sig;
    return o;
}

Operand Compiler::CompileValue(vx::pascal::Expr* e, Type* expected) {
    Operand o = CompileExpr(e, expected);
    // Where a procedural type is expected, a routine name is taken as a value instead of being
    // called; native and intrinsic routines cannot be values and are rejected.
    if (expected && expected->kind == TK::Proc) {
        if (o.kind == OK::Routine) return ProcConst(o, expected, e->pos);
        if (o.kind == OK::Natives || o.kind == OK::Intrinsic)
            Fail(e->pos, Fmt(msg::kNativeAsValue, {o.name}));
    }
    // Everywhere else, a routine, method or property named without arguments is called or read
    // here, so the result is a plain value.
    ImplicitCall(o);
    // A type name or a call that yields nothing cannot stand as a value; Void operands keep the
    // routine's name so the message can name it.
    switch (o.kind) {
    case OK::TypeRef:
        Fail(e->pos, Fmt(msg::kExpectedFound, {msg::kExpression, u"'" + TypeName(o.type) + u"'"}));
    case OK::Void:
        Fail(e->pos, Fmt(msg::kNoValue, {o.name}));
    default:
        break;
    }
    return o;
}

// Turns a callable or property operand into its result in place; operands of other kinds pass
// through unchanged except that their position is reset.
void Compiler::ImplicitCall(Operand& o) {
    SrcPos pos = o.pos;
    switch (o.kind) {
    case OK::Routine: {
        // The call result gets the routine's name back so later errors, such as a procedure used
        // as a value, can name it.
        std::u16string name = o.name;
        o = CallRoutine(o, {}, pos, nullptr);
        o.name = name;
        break;
    }
    case OK::Natives: {
        std::u16string name = o.name;
        o = EmitNativeCall(*o.natives, nullptr, o.ctorClass, {}, pos, name);
        o.name = name;
        break;
    }
    case OK::Method: {
        // The method operand itself serves as the self argument, since it holds the object's
        // register and selfType.
        Operand self = o;
        std::u16string name = o.name;
        o = EmitNativeCall(*self.natives, &self, nullptr, {}, pos, name);
        o.name = name;
        break;
    }
    case OK::Intrinsic: {
        std::u16string name = o.name;
        o = CallIntrinsic(o.intrinsic, {}, pos, false, name);
        break;
    }
    case OK::Prop:
        // A property with index parameters can only be read once all of them have been supplied by
        // IndexInto; a missing index is an error here.
        if (o.args.size() < o.prop->indexes.size()) Fail(pos, Fmt(msg::kPropertyNeedsIndex, {o.prop->name}));
        o = PropertyRead(o);
        break;
    default:
        break;
    }
    o.pos = pos;
}

// ---------------------------------------------------------------- designators

Operand Compiler::Designator(vx::pascal::Expr* e, bool forWrite) {
    // Compiles something that may be assigned to or have members or indexes taken; forWrite is
    // passed down so symbol read and write counts are correct.
    SrcPos saved = curPos_;
    curPos_ = e->pos;
    Operand r;
    switch (e->kind) {
    case ExprKind::Ident:
        r = Ident(e, forWrite);
        break;
    case ExprKind::Member:
        r = Member(e, forWrite);
        break;
    case ExprKind::Index:
        r = Index(e, forWrite);
        break;
    case ExprKind::Call:
        // A call in designator position is compiled as a value, e.g. F(x).Field or F(x)[i].
        r = CallExpr(e, false);
        break;
    default:
        r = CompileExpr(e);
        break;
    }
    r.pos = e->pos;
    curPos_ = saved;
    return r;
}

// A field is addressed by shifting the base: a register-held record spreads over consecutive
// registers, so the field's offset is added to the register number; memory, global and element
// operands add it to the byte-free slot offset instead. Example: field at offset 2 of a record in
// register 5 gives register 7.
Operand Compiler::FieldOf(const Operand& base, const Field& f) {
    Operand o = base;
    o.type = f.type;
    switch (base.kind) {
    case OK::Reg:
        o.reg = base.reg + f.offset;
        break;
    case OK::Global:
    case OK::Mem:
    case OK::Elem:
        o.off = base.off + f.offset;
        break;
    default:
        Fail(base.pos, Fmt(msg::kNoMember, {TypeName(base.type), f.name}));
    }
    return o;
}

Operand Compiler::Ident(vx::pascal::Expr* e, bool forWrite) {
    // Case is folded for scope and method lookups, while record fields and properties are matched
    // against the name as written through SameIdent or FindProperty.
    std::u16string key = FoldCase(e->text);
    if (fs_) {
        // Active with-blocks are searched innermost first, so a field of the nearest with-record
        // shadows outer ones and ordinary variables of the same name.
        for (auto it = fs_->withs.rbegin(); it != fs_->withs.rend(); ++it) {
            const Operand& base = it->base;
            if (base.type->kind == TK::Record) {
                for (const auto& f : base.type->fields) {
                    if (SameIdent(f.name, e->text)) {
                        MarkUse(base.sym, forWrite);
                        Operand o = FieldOf(base, f);
                        // The field shares the with-base's registers, so it is marked as owning
                        // nothing and pinning nothing; freeing the field must not release the
                        // with-base.
                        o.regOwn = Own::None;
                        o.idxOwn = Own::None;
                        o.pin = -1;
                        return o;
                    }
                }
            } else if (base.type->kind == TK::Class && base.type->cls) {
                // Inside 'with obj do', a bare name that is a method or property of obj's class
                // resolves to obj.Name.
                if (base.type->cls->FindMethod(key) || base.type->cls->FindProperty(e->text)) {
                    Operand self = base;
                    self.regOwn = Own::None;
                    self.pin = -1;
                    return MemberOf(self, e->text, e->pos, forWrite);
                }
            }
        }
    }
    Symbol* s = curScope_->Lookup(key);
    // No with-block claimed the name, so it must be declared in the current scope chain.
    if (!s) Fail(e->pos, Fmt(msg::kUnknownIdent, {e->text}));
    Operand o;
    o.name = s->name;
    o.pos = e->pos;
    switch (s->kind) {
    case SymKind::Const:
        o.kind = OK::Const;
        o.type = s->type;
        o.cval = s->value;
        // isConstObj marks a named constant, as opposed to a literal, for callers that need to
        // tell them apart.
        o.isConstObj = true;
        return o;
    case SymKind::Type:
        o.kind = OK::TypeRef;
        o.type = s->type;
        return o;
    case SymKind::Var:
        MarkUse(s, forWrite);
        // Records that a variable was touched inside a routine body, not only at program level.
        if (fs_ && fs_->routine) s->usedInRoutine = true;
        o.type = s->type;
        o.lvalue = true;
        o.readOnly = s->readOnly;
        o.sym = s;
        // Globals live at an offset in global storage, locals in a register numbered by their
        // offset, and reference parameters in memory addressed through the register holding the
        // pointer.
        switch (s->loc) {
        case VarLoc::Global:
            o.kind = OK::Global;
            o.off = s->offset;
            break;
        case VarLoc::Local:
            o.kind = OK::Reg;
            o.reg = s->offset;
            break;
        case VarLoc::RefParam:
            o.kind = OK::Mem;
            o.reg = s->offset;
            o.off = 0;
            break;
        }
        return o;
    case SymKind::Routine:
        // Assigning to the name of the function currently being compiled writes its result, which
        // lives in register 0; e.g. inside function F, 'F := 1' sets the result. Any other use of
        // the name is a routine reference.
        if (forWrite && fs_ && fs_->result &&
            std::find(s->overloads.begin(), s->overloads.end(), fs_->routine) != s->overloads.end()) {
            Symbol* r = fs_->result;
            MarkUse(r, true);
            o.kind = OK::Reg;
            o.reg = 0;
            o.type = r->type;
            o.lvalue = true;
            o.sym = r;
            return o;
        }
        o.kind = OK::Routine;
        o.routine = s->routine;
        o.routineSym = s;
        return o;
    case SymKind::Natives:
        o.kind = OK::Natives;
        o.natives = &s->natives;
        return o;
    case SymKind::Intrinsic:
        o.kind = OK::Intrinsic;
        o.intrinsic = s->intrinsic;
        return o;
    }
    return o;
}

Operand Compiler::Member(vx::pascal::Expr* e, bool forWrite) {
    // The base is compiled with the same forWrite flag; an unevaluated routine or property base is
    // called first, but a type name is kept so that TClass.Create can be resolved.
    Operand base = Designator(e->a, forWrite);
    if (base.kind != OK::TypeRef) ImplicitCall(base);
    // Designator counted a write to the variable, but obj.X := v only reads the object reference,
    // so the write is turned back into a read.
    if (base.type && base.type->kind == TK::Class && base.sym && forWrite) {
        // writing through an object reference reads the reference
        base.sym->writes--;
        base.sym->reads++;
    }
    return MemberOf(std::move(base), e->text, e->pos, forWrite);
}

Operand Compiler::MemberOf(Operand base, const std::u16string& name, SrcPos pos, bool forWrite) {
    (void)forWrite;
    // On a type name only a constructor may follow; it becomes a native-call operand with
    // ctorClass set so the call creates the object.
    if (base.kind == OK::TypeRef) {
        if (base.type->kind == TK::Class && base.type->cls) {
            const auto* methods = base.type->cls->FindMethod(FoldCase(name));
            if (methods && !methods->empty() && (*methods)[0]->isConstructor) {
                Operand o;
                o.kind = OK::Natives;
                o.natives = methods;
                o.ctorClass = base.type->cls;
                o.name = name;
                o.pos = pos;
                return o;
            }
            // Other methods or properties named through the class type need an instance and are
            // reported as such.
            if (methods || base.type->cls->FindProperty(name))
                Fail(pos, Fmt(msg::kMethodNeedsObject, {name}));
        }
        Fail(pos, Fmt(msg::kNoMember, {TypeName(base.type), name}));
    }
    if (!base.type) Fail(pos, Fmt(msg::kNoMember, {u"?", name}));
    if (base.type->kind == TK::Record) {
        for (const auto& f : base.type->fields)
            if (SameIdent(f.name, name)) {
                // Fields of a constant record cannot be addressed, since FieldOf only handles
                // register and memory operands.
                if (base.kind == OK::Const) Fail(pos, Fmt(msg::kNoMember, {TypeName(base.type), name}));
                return FieldOf(base, f);
            }
        Fail(pos, Fmt(msg::kNoMember, {TypeName(base.type), name}));
    }
    if (base.type->kind == TK::Class && base.type->cls) {
        ClassInfo* cls = base.type->cls;
        const auto* methods = cls->FindMethod(FoldCase(name));
        // Methods take precedence: a property is only looked up when no method of that name
        // exists.
        const PropertyInfo* prop = methods ? nullptr : cls->FindProperty(name);
        if (!methods && !prop) Fail(pos, Fmt(msg::kNoMember, {TypeName(base.type), name}));
        // The object reference must be in a register for the method or property operand; the
        // operand then shares the register and its ownership.
        if (base.kind != OK::Reg || base.regOwn == Own::Plain) Load(base);
        Operand o;
        o.reg = base.reg;
        o.regOwn = base.regOwn;
        o.name = name;
        o.pos = pos;
        // selfType keeps the object's class for the later call or property access, since o.type
        // becomes the property type.
        o.selfType = base.type;
        if (methods) {
            o.kind = OK::Method;
            o.natives = methods;
            o.type = base.type;
        } else {
            o.kind = OK::Prop;
            o.prop = prop;
            o.type = prop->type;
        }
        return o;
    }
    Fail(pos, Fmt(msg::kNoMember, {TypeName(base.type), name}));
}

Operand Compiler::Index(vx::pascal::Expr* e, bool forWrite) {
    Operand base = Designator(e->a, forWrite);
    // Multi-dimensional indexing a[i, j] is applied one index at a time, each on the result of the
    // previous, so it equals a[i][j].
    for (vx::pascal::Expr* idx : e->args)
        base = IndexInto(std::move(base), idx, e->pos, forWrite);
    return base;
}

Operand Compiler::IndexInto(Operand base, vx::pascal::Expr* index, SrcPos pos, bool forWrite) {
    // While a property still lacks index arguments, each index expression is converted to the next
    // declared index type, loaded, and appended; the operand stays a property until ImplicitCall
    // reads it.
    if (base.kind == OK::Prop && base.args.size() < base.prop->indexes.size()) {
        const Param& p = base.prop->indexes[base.args.size()];
        Operand v = Convert(CompileValue(index, p.type), p.type, index->pos);
        Load(v);
        base.args.push_back(std::move(v));
        return base;
    }
    if (base.kind == OK::TypeRef) Fail(pos, Fmt(msg::kIndexNotAllowed, {TypeName(base.type)}));
    ImplicitCall(base);
    Type* t = base.type;
    switch (t->kind) {
    case TK::Class: {
        // Indexing an object uses the class's default property, rewriting obj[i] as obj.Default[i]
        // and recursing so the index is taken as the property's first argument.
        const PropertyInfo* def = t->cls ? t->cls->DefaultProperty() : nullptr;
        if (!def) Fail(pos, Fmt(msg::kIndexNotAllowed, {TypeName(t)}));
        if (base.kind != OK::Reg || base.regOwn == Own::Plain) Load(base);
        Operand o;
        o.kind = OK::Prop;
        o.reg = base.reg;
        o.regOwn = base.regOwn;
        o.prop = def;
        o.type = def->type;
        o.name = def->name;
        o.pos = pos;
        o.selfType = t;
        return IndexInto(std::move(o), index, pos, forWrite);
    }
    case TK::String: {
        // String indexes are Integer; the result is a StrChar operand that keeps the base's kind
        // so reading and writing can address the string in place.
        Operand i = Convert(CompileValue(index, eng_.t.Integer), eng_.t.Integer, index->pos);
        // Strings already held in a register, global or memory are used where they are; a constant
        // is loaded first, and any other kind is loaded as well.
        if (base.kind == OK::Const || base.kind == OK::Reg || base.kind == OK::Global ||
            base.kind == OK::Mem) {
            if (base.kind == OK::Const) Load(base);
        } else {
            Load(base);
        }
        int32_t ir = ToReg(i);
        Operand o = base;
        o.kind = OK::StrChar;
        o.baseKind = base.kind;
        o.type = eng_.t.Char;
        o.idx = ir;
        // The index register is owned by the character operand only if it was a plain temporary; a
        // managed index is released at once.
        o.idxOwn = i.regOwn == Own::Plain ? Own::Plain : Own::None;
        if (i.regOwn == Own::Managed) Free(i);
        return o;
    }
    case TK::Array: {
        // Static arrays take an ordinal index of the index type's family; a one-character string
        // constant is first converted to Char, e.g. a['x'] on an array indexed by Char.
        Operand i = CompileValue(index, t->index);
        if (IsCharConst(i)) i = Convert(i, eng_.t.Char, index->pos);
        if (!IsOrdinal(i.type) || !SameFamily(i.type->base, t->index->base))
            Fail(index->pos, Fmt(msg::kIncompatibleTypes, {TypeName(i.type), TypeName(t->index)}));
        if (base.kind == OK::Const) Fail(pos, Fmt(msg::kIndexNotAllowed, {TypeName(t)}));
        // A constant index is range-checked at compile time and turned into a fixed slot offset,
        // so no instruction is emitted.
        if (i.kind == OK::Const) {
            if (i.cval.i < t->index->lo || i.cval.i > t->index->hi)
                Fail(index->pos, Fmt(msg::kConstOutOfRange,
                                     {ConstText(i.cval.i, t->index), ConstText(t->index->lo, t->index),
                                      ConstText(t->index->hi, t->index)}));
            Operand o = base;
            o.type = t->elem;
            // Offset is (index - low bound) times the element's slot count. Example: array[1..10]
            // of a 3-slot record, index 4, gives (4 - 1) * 3 = 9.
            int32_t delta = static_cast<int32_t>((i.cval.i - t->index->lo) * t->elem->slots);
            if (o.kind == OK::Reg)
                o.reg += delta;
            else
                o.off += delta;
            return o;
        }
        int32_t ir = ToReg(i);
        // A variable index needs the array's address in a register; SIdx advances it to the
        // element using the array's static descriptor.
        int32_t ptr = AddressOf(base);
        Emit(Op::SIdx, ptr, ptr, ir, StaticDescIndex(t));
        Free(i);
        Operand o;
        o.kind = OK::Mem;
        o.type = t->elem;
        o.reg = ptr;
        o.regOwn = Own::Plain;
        o.off = 0;
        // Any pin held by the base moves to the element operand, and the base's is cleared so
        // Free(base) does not drop it.
        o.pin = base.pin;
        base.pin = -1;
        o.lvalue = base.lvalue;
        o.readOnly = base.readOnly;
        o.sym = base.sym;
        o.pos = pos;
        Free(base);
        return o;
    }
    case TK::DynArray:
    case TK::OpenArray: {
        // Dynamic and open arrays take Integer indexes; the element is an Elem operand over the
        // array register, the index register and the element size.
        Operand i = Convert(CompileValue(index, eng_.t.Integer), eng_.t.Integer, index->pos);
        if (base.kind != OK::Reg || base.regOwn == Own::Plain) Load(base);
        int32_t ir = ToReg(i);
        Operand o;
        o.kind = OK::Elem;
        o.type = t->elem;
        o.reg = base.reg;
        o.regOwn = base.regOwn;
        o.idx = ir;
        o.idxOwn = i.regOwn == Own::Plain ? Own::Plain : Own::None;
        o.off = 0;
        o.elemSlots = t->elem->slots;
        o.lvalue = true;
        // An element of an open array is read-only when the parameter is; an element of a dynamic
        // array stays writable even through a read-only reference.
        o.readOnly = base.readOnly && t->kind == TK::OpenArray;
        o.sym = base.sym;
        o.pos = pos;
        o.arrayVar = base.regOwn == Own::None; // the array is a variable's own register
        return o;
    }
    default:
        Fail(pos, Fmt(msg::kIndexNotAllowed, {TypeName(t)}));
    }
}

// ---------------------------------------------------------------- operators

Operand Compiler::Unary(vx::pascal::Expr* e) {
    Operand v = CompileValue(e->a);
    Type* t = v.type;
    if (e->op == Tok::KwNot) {
        // Boolean 'not' folds a constant to 0 or 1; otherwise NotB writes the inverted value into
        // a new plain register.
        if (t->kind == TK::Bool) {
            if (v.kind == OK::Const) return ConstOperand(eng_.t.Boolean, v.cval.i ? 0 : 1);
            int32_t src = ToReg(v);
            Free(v);
            int32_t dst = AllocPlain();
            Emit(Op::NotB, dst, src);
            Operand o = RegTemp(eng_.t.Boolean, dst);
            return o;
        }
        if (t->kind == TK::Int) {
            // Bitwise 'not' on integers yields Int64 for S64 and U32 operands and Integer for the
            // rest, so not on a U32 value keeps all its 32 bits without sign trouble.
            Type* rt = Wide(t) ? eng_.t.Int64 : eng_.t.Integer;
            if (v.kind == OK::Const) return ConstOperand(rt, NarrowInt(~v.cval.i, rt->ik));
            int32_t src = ToReg(v);
            Free(v);
            int32_t dst = AllocPlain();
            Emit(Op::Not, dst, src);
            // An Integer result is narrowed back to 32 signed bits after the full-width Not.
            if (rt->ik == IntK::S32) Emit(Op::Narrow, dst, dst, static_cast<int32_t>(IntK::S32));
            return RegTemp(rt, dst);
        }
        Fail(e->pos, Fmt(msg::kOperatorNotApplicable, {u"not", TypeName(t)}));
    }
    if (t->kind == TK::Int || t->kind == TK::Float) {
        // Unary plus returns the operand as it is, with its own type and no widening.
        if (e->op == Tok::Plus) return v;
        if (t->kind == TK::Float) {
            if (v.kind == OK::Const) {
                Operand c = ConstOperand(t, 0);
                c.cval.d = -v.cval.d;
                return c;
            }
            int32_t src = ToReg(v);
            Free(v);
            int32_t dst = AllocPlain();
            Emit(Op::FNeg, dst, src);
            return RegTemp(eng_.t.Extended, dst);
        }
        Type* rt = Wide(t) ? eng_.t.Int64 : eng_.t.Integer;
        // Constant negation of an Integer result is narrowed to 32 bits; a 64-bit one is negated
        // through unsigned arithmetic so that negating INT64_MIN wraps instead of overflowing.
        if (v.kind == OK::Const)
            return ConstOperand(rt, rt->ik == IntK::S32
                                        ? NarrowInt(-v.cval.i, IntK::S32)
                                        : static_cast<int64_t>(0ULL - static_cast<uint64_t>(v.cval.i)));
        int32_t src = ToReg(v);
        Free(v);
        int32_t dst = AllocPlain();
        // Neg64 is chosen only for an Int64 result, Neg otherwise.
        Emit(rt == eng_.t.Int64 ? Op::Neg64 : Op::Neg, dst, src);
        return RegTemp(rt, dst);
    }
    Fail(e->pos, Fmt(msg::kOperatorNotApplicable, {OpText(e->op), TypeName(t)}));
}

Operand Compiler::RegTemp(Type* t, int32_t reg, Own own) {
    Operand o;
    o.kind = OK::Reg;
    o.type = t;
    o.reg = reg;
    o.regOwn = own;
    // A plain temporary occupies as many registers as the type has slots, e.g. a set's kSetSlots;
    // other ownerships count as one register.
    o.regCount = own == Own::Plain ? t->slots : 1;
    o.pos = curPos_;
    return o;
}

bool Compiler::IsStringLike(const Operand& o) const {
    return o.type && (o.type->kind == TK::String || o.type->kind == TK::Char);
}

// A chain a op b op c ... of one precedence is compiled link by link in a loop: its length is no
// nesting, so thousands of terms need no deeper recursion than two.
Operand Compiler::Binary(vx::pascal::Expr* e, Type* expected) {
    // Nodes flagged as chain links are collected outermost first, walking down the left operand;
    // the first unflagged node is compiled normally and the links are then applied in reverse, so
    // a + b + c + d evaluates left to right.
    std::vector<vx::pascal::Expr*> links;
    vx::pascal::Expr* first = e;
    while (first->chain) {
        links.push_back(first);
        first = first->a;
    }
    Operand l;
    Tok op = first->op;
    // A set literal on the left of a set operator, e.g. [1, 2] + s, has no type of its own yet, so
    // the right side is compiled first and its set type is given to the literal.
    if (first->a->kind == ExprKind::SetCons && first->b->kind != ExprKind::SetCons && op != Tok::KwAnd &&
        op != Tok::KwOr && op != Tok::KwIs && op != Tok::KwAs) {
        // [a, b] op s: the set's type comes from the right side
        Operand r = CompileValue(first->b);
        l = CompileValue(first->a, r.type && r.type->kind == TK::Set ? r.type : nullptr);
        l = Combine(first->op, std::move(l), std::move(r), first->pos);
    } else {
        // The expected type is passed to the left operand only for operators whose result shares
        // its operands' type; for in, and, or, is and as the operand types differ from the result.
        bool passExpected =
            op != Tok::KwIn && op != Tok::KwAnd && op != Tok::KwOr && op != Tok::KwIs && op != Tok::KwAs;
        l = BinaryRest(first, CompileValue(first->a, passExpected ? expected : nullptr));
    }
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        l = BinaryRest(*it, std::move(l));
    return l;
}

// l op e->b, with the left side compiled already.
Operand Compiler::BinaryRest(vx::pascal::Expr* e, Operand l) {
    Tok op = e->op;
    // Boolean and/or short-circuit; on integers they fall through to bitwise Arith below.
    if (op == Tok::KwAnd || op == Tok::KwOr) {
        if (l.type->kind == TK::Bool) {
            auto boolRight = [&]() {
                Operand r = CompileValue(e->b);
                if (r.type->kind != TK::Bool)
                    Fail(e->pos,
                         Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(l.type), TypeName(r.type)}));
                return r;
            };
            // With a constant left side the right side is still compiled and type-checked; if the
            // left decides the result, e.g. False and X, the right value is discarded and the
            // constant returned, otherwise the right side is the result.
            if (l.kind == OK::Const) {
                bool lv = l.cval.i != 0;
                Operand r = boolRight();
                if ((op == Tok::KwAnd && !lv) || (op == Tok::KwOr && lv)) {
                    // the right side is still checked, but its value cannot matter
                    Free(r);
                    return ConstOperand(eng_.t.Boolean, lv ? 1 : 0);
                }
                return r;
            }
            // The left value is put in dst, and a jump skips the right side when it already
            // decides the outcome: on false for and, on true for or; the right side then
            // overwrites dst.
            int32_t dst = AllocPlain();
            MoveInto(l, dst);
            Free(l);
            int skip = NewLabel();
            EmitJump(op == Tok::KwAnd ? Op::JF : Op::JT, skip, dst);
            Operand r = boolRight();
            MoveInto(r, dst);
            Free(r);
            Bind(skip);
            return RegTemp(eng_.t.Boolean, dst);
        }
        Operand r = CompileValue(e->b);
        return Arith(op, std::move(l), std::move(r), e->pos);
    }
    if (op == Tok::KwIs || op == Tok::KwAs) {
        // The right operand of is/as must name a class type, so it is compiled as an expression
        // that may yield a type reference, not as a value.
        Operand r = CompileExpr(e->b);
        if (r.kind != OK::TypeRef || r.type->kind != TK::Class)
            Fail(e->b->pos, Fmt(msg::kClassExpected, {TypeName(r.type)}));
        if (l.type->kind != TK::Class && l.type->kind != TK::Nil)
            Fail(e->a->pos, Fmt(msg::kClassExpected, {TypeName(l.type)}));
        int32_t src = ToReg(l);
        if (op == Tok::KwIs) {
            int32_t dst = AllocPlain();
            // 'is' yields a Boolean test against the class index; 'as' yields a managed reference
            // of the target class type, checked at run time by AsCls.
            Emit(Op::IsCls, dst, src, ClassIndex(r.type->cls));
            Free(l);
            return RegTemp(eng_.t.Boolean, dst);
        }
        int32_t dst = AllocManaged();
        Emit(Op::AsCls, dst, src, ClassIndex(r.type->cls));
        Free(l);
        return RegTemp(r.type, dst, Own::Managed);
    }
    Type* hint = nullptr;
    // For 'x in [..]' the literal builds its own set type; sets and procedural values pass their
    // type to the right side, so s + [1] types the literal and p = F can pick an overload of F.
    if (op == Tok::KwIn && e->b->kind == ExprKind::SetCons)
        hint = nullptr;
    else if (l.type && (l.type->kind == TK::Set || l.type->kind == TK::Proc))
        hint = l.type;
    Operand r = CompileValue(e->b, hint);
    return Combine(op, std::move(l), std::move(r), e->pos);
}

Operand Compiler::Combine(Tok op, Operand l, Operand r, SrcPos pos) {
    // Dispatch order matters: in and comparisons come first, '+' between strings or chars
    // concatenates, and everything else is arithmetic, set or logical.
    if (op == Tok::KwIn) return InSet(std::move(l), std::move(r), pos);
    if (IsRelational(op)) return Compare(op, std::move(l), std::move(r), pos);
    if (op == Tok::Plus && IsStringLike(l) && IsStringLike(r)) return Concat(std::move(l), std::move(r), pos);
    return Arith(op, std::move(l), std::move(r), pos);
}

Operand Compiler::Concat(Operand l, Operand r, SrcPos pos) {
    // Two constants fold into one string constant; a Char constant contributes its code unit from
    // cval.i, e.g. 'ab' + 'c' gives 'abc'.
    if (l.kind == OK::Const && r.kind == OK::Const) {
        // the left text is taken over, so that a long chain of constants folds in linear time
        Operand c = ConstOperand(eng_.t.String, 0);
        if (l.type->kind == TK::Char)
            c.cval.s.assign(1, static_cast<char16_t>(l.cval.i));
        else
            c.cval.s = std::move(l.cval.s);
        if (r.type->kind == TK::Char)
            c.cval.s += static_cast<char16_t>(r.cval.i);
        else
            c.cval.s += r.cval.s;
        return c;
    }
    curPos_ = pos;
    Load(l);
    int32_t dst;
    // A managed string temporary on the left is extended in place and becomes the result; its
    // ownership is cleared so it is not released separately.
    if (l.regOwn == Own::Managed && l.type->kind == TK::String) {
        dst = l.reg; // a fresh string: the right side is appended in place
        l.regOwn = Own::None;
    } else if (l.type->kind == TK::String && r.type->kind == TK::String) {
        int32_t rs = ToReg(r);
        dst = AllocManaged();
        Emit(Op::SCat, dst, l.reg, rs);
        Free(l);
        Free(r);
        return RegTemp(eng_.t.String, dst, Own::Managed);
    } else {
        // Otherwise a new managed string is made from the left side, converting a Char with C2S or
        // copying a string with MovM, before the right side is appended. Example: 'x' + s gives
        // C2S then SApp.
        dst = AllocManaged();
        Emit(l.type->kind == TK::Char ? Op::C2S : Op::MovM, dst, l.reg);
        Free(l);
    }
    int32_t rr = ToReg(r);
    Emit(r.type->kind == TK::Char ? Op::SAppC : Op::SApp, dst, rr);
    Free(r);
    return RegTemp(eng_.t.String, dst, Own::Managed);
}

Operand Compiler::InSet(Operand l, Operand r, SrcPos pos) {
    // A one-character string constant on the left is taken as Char, so 'a' in ['a'..'z'] works.
    if (IsCharConst(l)) l = Convert(l, eng_.t.Char, pos);
    if (r.type->kind != TK::Set || !IsOrdinal(l.type))
        Fail(pos, Fmt(msg::kOperatorNotApplicable2, {u"in", TypeName(l.type), TypeName(r.type)}));
    Type* elem = r.type->elem;
    // An empty set literal has Nil elements and accepts any ordinal; otherwise the element
    // families must agree.
    if (elem->kind != TK::Nil && !SameFamily(l.type->base, elem->base))
        Fail(pos, Fmt(msg::kIncompatibleTypes, {TypeName(l.type), TypeName(elem)}));
    if (l.kind == OK::Const && r.kind == OK::Const) {
        int64_t v = l.cval.i;
        // A constant test reads one bit of the four 64-bit words; values outside 0..255 are never
        // members. Example: 70 tests bit 6 of word 1.
        bool in = v >= 0 && v < 256 && ((r.cval.set[v >> 6] >> (v & 63)) & 1);
        return ConstOperand(eng_.t.Boolean, in ? 1 : 0);
    }
    int32_t e = ToReg(l);
    int32_t dst = AllocPlain();
    // A constant set is referenced by its index in the set-constant table; a variable set is
    // passed by its registers.
    if (r.kind == OK::Const) {
        Emit(Op::SetInK, dst, e, SetConstIndex(r.cval.set));
    } else {
        int32_t s = SetRegs(r);
        Emit(Op::SetIn, dst, e, s);
    }
    Free(l);
    Free(r);
    return RegTemp(eng_.t.Boolean, dst);
}

Operand Compiler::FoldBinary(Tok op, const Operand& l, const Operand& r, SrcPos pos) {
    Type* lt = l.type;
    Type* rt = r.type;
    // Constant sets combine word by word: + is union, - is a & ~b, and any other operator, in
    // practice *, is intersection. An empty-set literal on the left takes the right side's type.
    if (lt->kind == TK::Set && rt->kind == TK::Set) {
        Operand o = ConstOperand(lt->elem->kind == TK::Nil ? rt : lt, 0);
        for (int k = 0; k < 4; ++k) {
            uint64_t a = l.cval.set[k], b = r.cval.set[k];
            o.cval.set[k] = op == Tok::Plus ? (a | b) : op == Tok::Minus ? (a & ~b) : (a & b);
        }
        return o;
    }
    // Any float operand, or the '/' operator, makes a floating result, so 7 / 2 folds to 3.5 even
    // for integers.
    if (lt->kind == TK::Float || rt->kind == TK::Float || op == Tok::Slash) {
        double a = lt->kind == TK::Float ? l.cval.d : static_cast<double>(l.cval.i);
        double b = rt->kind == TK::Float ? r.cval.d : static_cast<double>(r.cval.i);
        double v = 0;
        switch (op) {
        case Tok::Plus:
            v = a + b;
            break;
        case Tok::Minus:
            v = a - b;
            break;
        case Tok::Star:
            v = a * b;
            break;
        case Tok::Slash:
            if (b == 0) Fail(pos, std::u16string(msg::kDivByZeroConst));
            v = a / b;
            break;
        default:
            Fail(pos, Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(lt), TypeName(rt)}));
        }
        // Infinite or NaN results, e.g. 1e308 * 10, are rejected at compile time.
        if (!std::isfinite(v)) Fail(pos, std::u16string(msg::kFloatConstOverflow));
        Operand o = ConstOperand(eng_.t.Extended, 0);
        o.cval.d = v;
        return o;
    }
    bool boolean = lt->kind == TK::Bool;
    if (boolean && op != Tok::KwAnd && op != Tok::KwOr && op != Tok::KwXor)
        Fail(pos, Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(lt), TypeName(rt)}));
    // Integer results are Int64 when either operand is wide and Integer otherwise; logical
    // operators on Booleans keep Boolean.
    Type* res = boolean ? eng_.t.Boolean : Wide(lt) || Wide(rt) ? eng_.t.Int64 : eng_.t.Integer;
    uint64_t a = static_cast<uint64_t>(l.cval.i), b = static_cast<uint64_t>(r.cval.i);
    int64_t v = 0;
    if (!boolean && (op == Tok::Plus || op == Tok::Minus || op == Tok::Star)) {
        // constants are added in 64 bits: MaxInt + 1 is the Int64 2147483648, as in Delphi
        bool overflow = op == Tok::Plus    ? __builtin_add_overflow(l.cval.i, r.cval.i, &v)
                        : op == Tok::Minus ? __builtin_sub_overflow(l.cval.i, r.cval.i, &v)
                                           : __builtin_mul_overflow(l.cval.i, r.cval.i, &v);
        if (overflow) Fail(pos, std::u16string(msg::kConstOverflow));
        // The folded sum, difference or product stays Integer only if it fits in 32 bits and
        // neither operand was wide; 2147483647 + 1 therefore becomes Int64 2147483648.
        return ConstOperand(FitsInt32(v) && res != eng_.t.Int64 ? eng_.t.Integer : eng_.t.Int64, v);
    }
    switch (op) {
    case Tok::KwDiv:
    case Tok::KwMod:
        if (r.cval.i == 0) Fail(pos, std::u16string(msg::kDivByZeroConst));
        // INT64_MIN div -1 and mod -1 are set directly to INT64_MIN and 0, since the C++ division
        // would overflow.
        if (l.cval.i == INT64_MIN && r.cval.i == -1)
            v = op == Tok::KwDiv ? INT64_MIN : 0;
        else
            v = op == Tok::KwDiv ? l.cval.i / r.cval.i : l.cval.i % r.cval.i;
        break;
    case Tok::KwAnd:
        v = l.cval.i & r.cval.i;
        break;
    case Tok::KwOr:
        v = l.cval.i | r.cval.i;
        break;
    case Tok::KwXor:
        v = l.cval.i ^ r.cval.i;
        break;
    case Tok::KwShl:
        // Shift counts are masked to the operand width, 63 for Int64 and 31 for Integer, and a
        // 32-bit shift works on the low 32 bits. Example: Integer 1 shl 33 shifts by 1 and gives
        // 2.
        v = res == eng_.t.Int64 ? static_cast<int64_t>(a << (b & 63))
                                : static_cast<int64_t>(static_cast<uint32_t>(a) << (b & 31));
        break;
    case Tok::KwShr:
        v = res == eng_.t.Int64 ? static_cast<int64_t>(a >> (b & 63))
                                : static_cast<int64_t>(static_cast<uint32_t>(a) >> (b & 31));
        break;
    default:
        Fail(pos, Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(lt), TypeName(rt)}));
    }
    // Every non-arithmetic integer result is narrowed to the result type's width before becoming a
    // constant.
    return ConstOperand(res, NarrowInt(v, res->ik));
}

Operand Compiler::Arith(Tok op, Operand l, Operand r, SrcPos pos) {
    Type* lt = l.type;
    Type* rt = r.type;
    auto bad = [&]() {
        Fail(pos, Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(lt), TypeName(rt)}));
    };
    curPos_ = pos;
    // sets
    if (lt->kind == TK::Set || rt->kind == TK::Set) {
        // Set arithmetic needs sets on both sides and only +, - and *; element families must match
        // unless either side is the empty set.
        if (lt->kind != TK::Set || rt->kind != TK::Set ||
            (op != Tok::Plus && op != Tok::Minus && op != Tok::Star))
            bad();
        if (lt->elem->kind != TK::Nil && rt->elem->kind != TK::Nil &&
            !SameFamily(lt->elem->base, rt->elem->base))
            bad();
        if (l.kind == OK::Const && r.kind == OK::Const) return FoldBinary(op, l, r, pos);
        int32_t a = SetRegs(l);
        int32_t b = SetRegs(r);
        // A plain set temporary in registers on the left is reused as the destination; otherwise
        // kSetSlots new registers hold the result, and the left operand is freed.
        int32_t dst = l.regOwn == Own::Plain && l.kind == OK::Reg ? a : AllocPlain(kSetSlots);
        Emit(op == Tok::Plus ? Op::SetUnion : op == Tok::Minus ? Op::SetDiff : Op::SetInter, dst, a, b);
        if (dst != a)
            Free(l);
        else
            l.regOwn = Own::None;
        Free(r);
        return RegTemp(lt->elem->kind == TK::Nil ? rt : lt, dst);
    }
    // Beyond sets, operands must be both numeric or both Boolean; Booleans accept only and, or and
    // xor.
    bool numeric =
        (lt->kind == TK::Int || lt->kind == TK::Float) && (rt->kind == TK::Int || rt->kind == TK::Float);
    bool boolean = lt->kind == TK::Bool && rt->kind == TK::Bool;
    if (boolean) {
        if (op != Tok::KwAnd && op != Tok::KwOr && op != Tok::KwXor) bad();
    } else if (!numeric) {
        bad();
    }
    // Floating operations allow only + - * /; div, mod and shifts on a float operand are rejected.
    bool isFloat = numeric && (lt->kind == TK::Float || rt->kind == TK::Float || op == Tok::Slash);
    if (isFloat && op != Tok::Plus && op != Tok::Minus && op != Tok::Star && op != Tok::Slash) bad();
    if (l.kind == OK::Const && r.kind == OK::Const) return FoldBinary(op, l, r, pos);
    if (isFloat) {
        // a floating-point variable with an integer one: the instruction converts the integer
        bool lFloat = lt->kind == TK::Float && l.kind != OK::Const,
             rFloat = rt->kind == TK::Float && r.kind != OK::Const;
        bool lInt = lt->kind == TK::Int && l.kind != OK::Const,
             rInt = rt->kind == TK::Int && r.kind != OK::Const;
        // A float variable with an integer variable uses one mixed instruction whose first
        // register is the float; with the integer on the left this order only suits the
        // commutative + and *, so 3 - x and n / x convert instead.
        if ((lFloat && rInt) || (rFloat && lInt && (op == Tok::Plus || op == Tok::Star))) {
            Operand& f = lFloat ? l : r;
            Operand& n = lFloat ? r : l;
            Op iop = op == Tok::Plus    ? Op::FAddI
                     : op == Tok::Minus ? Op::FSubI
                     : op == Tok::Star  ? Op::FMulI
                                        : Op::FDivI;
            int32_t a = ToReg(f), b = ToReg(n);
            int32_t dst = f.regOwn == Own::Plain ? a : AllocPlain();
            Emit(iop, dst, a, b);
            if (dst == a) f.regOwn = Own::None;
            Free(l);
            Free(r);
            return RegTemp(eng_.t.Extended, dst);
        }
        if (lt->kind != TK::Float) l = Convert(std::move(l), eng_.t.Extended, pos);
        if (rt->kind != TK::Float) r = Convert(std::move(r), eng_.t.Extended, pos);
        if (l.kind == OK::Const || r.kind == OK::Const) {
            // one constant side: it goes into the instruction
            bool constLeft = l.kind == OK::Const;
            Operand& var = constLeft ? r : l;
            double k = constLeft ? l.cval.d : r.cval.d;
            // With the constant on the left of - or /, the reversed forms FRSubK and FRDivK
            // compute k - x and k / x, e.g. 1.0 - x.
            Op kop = op == Tok::Plus    ? Op::FAddK
                     : op == Tok::Star  ? Op::FMulK
                     : op == Tok::Minus ? (constLeft ? Op::FRSubK : Op::FSubK)
                                        : (constLeft ? Op::FRDivK : Op::FDivK);
            int32_t a = ToReg(var);
            int32_t dst = var.regOwn == Own::Plain ? a : AllocPlain();
            int32_t pc = Emit(kop, dst, a);
            // The double constant does not fit the register fields, so it is stored as the emitted
            // instruction's immediate afterwards.
            fs_->code->code[static_cast<size_t>(pc)].SetImm(k);
            if (dst == a) var.regOwn = Own::None;
            Free(l);
            Free(r);
            return RegTemp(eng_.t.Extended, dst);
        }
        Op fop = op == Tok::Plus    ? Op::FAdd
                 : op == Tok::Minus ? Op::FSub
                 : op == Tok::Star  ? Op::FMul
                                    : Op::FDiv;
        return EmitBinary(fop, l, r, eng_.t.Extended);
    }
    Type* res = boolean ? eng_.t.Boolean : (Wide(lt) || Wide(rt) ? eng_.t.Int64 : eng_.t.Integer);
    bool w = res == eng_.t.Int64;
    // x + const, x - const: one instruction with an immediate
    if ((op == Tok::Plus || op == Tok::Minus) && !boolean) {
        Operand* var = nullptr;
        int64_t c = 0;
        if (r.kind == OK::Const) {
            var = &l;
            // Subtracting a constant is adding its negation, e.g. x - 5 becomes AddI x, -5; a
            // constant on the left is only folded into the instruction for +.
            c = op == Tok::Plus ? r.cval.i : -r.cval.i;
        } else if (l.kind == OK::Const && op == Tok::Plus) {
            var = &r;
            c = l.cval.i;
        }
        // The immediate field holds 32 bits, so larger constants fall through to the general
        // two-register instruction.
        if (var && FitsInt32(c)) {
            int32_t a = ToReg(*var);
            int32_t dst = var->regOwn == Own::Plain ? a : AllocPlain();
            Emit(w ? Op::AddI64 : Op::AddI, dst, a, static_cast<int32_t>(c));
            if (dst == a) var->regOwn = Own::None;
            Free(l);
            Free(r);
            return RegTemp(res, dst);
        }
    }
    struct IntOp {
        Tok tok;
        Op op32, op64;
    };
    // Each operator maps to a 32-bit and a 64-bit opcode; the bitwise and, or and xor share one
    // opcode for both widths.
    static const IntOp kIntOps[] = {
        {Tok::Plus, Op::Add, Op::Add64},  {Tok::Minus, Op::Sub, Op::Sub64}, {Tok::Star, Op::Mul, Op::Mul64},
        {Tok::KwDiv, Op::Div, Op::Div64}, {Tok::KwMod, Op::Mod, Op::Mod64}, {Tok::KwAnd, Op::And, Op::And},
        {Tok::KwOr, Op::Or, Op::Or},      {Tok::KwXor, Op::Xor, Op::Xor},   {Tok::KwShl, Op::Shl, Op::Shl64},
        {Tok::KwShr, Op::Shr, Op::Shr64},
    };
    const IntOp* found = nullptr;
    for (const auto& io : kIntOps)
        if (io.tok == op) found = &io;
    if (!found) bad();
    Op iop = w ? found->op64 : found->op32;
    // A constant zero divisor is caught at compile time; a variable divisor is left to run time.
    if ((op == Tok::KwDiv || op == Tok::KwMod) && r.kind == OK::Const && r.cval.i == 0)
        Fail(pos, std::u16string(msg::kDivByZeroConst));
    return EmitBinary(iop, l, r, res);
}

// dst = l op r in a plain register, reusing one of the operands' temporaries when there is one.
Operand Compiler::EmitBinary(Op op, Operand& l, Operand& r, Type* result) {
    // After reuse, the operand whose register became dst gives up ownership, so the following Free
    // calls do not release the result.
    int32_t a = ToReg(l), b = ToReg(r);
    int32_t dst = l.regOwn == Own::Plain ? a : (r.regOwn == Own::Plain ? b : AllocPlain());
    Emit(op, dst, a, b);
    if (dst == a)
        l.regOwn = Own::None;
    else if (dst == b)
        r.regOwn = Own::None;
    Free(l);
    Free(r);
    return RegTemp(result, dst);
}

int Compiler::CompareKind(Operand& l, Operand& r, Tok op, SrcPos pos) {
    // A one-character string constant facing a Char is converted to Char first, so c = 'a'
    // compares as ordinals rather than strings.
    if (IsCharConst(l) && (r.type->kind == TK::Char)) l = Convert(std::move(l), eng_.t.Char, pos);
    if (IsCharConst(r) && (l.type->kind == TK::Char)) r = Convert(std::move(r), eng_.t.Char, pos);
    Type* lt = l.type;
    Type* rt = r.type;
    auto bad = [&]() { Fail(pos, Fmt(msg::kIncompatibleTypes, {TypeName(lt), TypeName(rt)})); };
    bool eqOnly = op == Tok::Eq || op == Tok::NotEq;
    // Integer with float compares as float; two integers of any width compare as integers.
    if ((lt->kind == TK::Int || lt->kind == TK::Float) && (rt->kind == TK::Int || rt->kind == TK::Float))
        return lt->kind == TK::Float || rt->kind == TK::Float ? kCmpFloat : kCmpInt;
    if (IsOrdinal(lt) && IsOrdinal(rt)) {
        if (!SameFamily(lt->base, rt->base)) bad();
        return kCmpInt;
    }
    if (IsStringLike(l) && IsStringLike(r)) return kCmpString;
    // Sets support = and <> and the subset tests <= and >=; strict < and > are rejected.
    if (lt->kind == TK::Set && rt->kind == TK::Set) {
        if (op == Tok::Less || op == Tok::Greater)
            Fail(pos, Fmt(msg::kOperatorNotApplicable2, {OpText(op), TypeName(lt), TypeName(rt)}));
        if (lt->elem->kind != TK::Nil && rt->elem->kind != TK::Nil &&
            !SameFamily(lt->elem->base, rt->elem->base))
            bad();
        return kCmpSet;
    }
    auto pointerLike = [](const Type* t) {
        return t->kind == TK::Class || t->kind == TK::Nil || t->kind == TK::Proc || t->kind == TK::DynArray;
    };
    // Class references, nil, procedural values and dynamic arrays compare only by identity with =
    // or <>; two classes must be related by inheritance in either direction, and nil matches any
    // of them.
    if (pointerLike(lt) && pointerLike(rt) && eqOnly) {
        if (lt->kind != TK::Nil && rt->kind != TK::Nil) {
            if (lt->kind != rt->kind) bad();
            if (lt->kind == TK::Class && !lt->cls->IsA(rt->cls) && !rt->cls->IsA(lt->cls)) bad();
        }
        return kCmpInt;
    }
    // Records or arrays compared with each other get an operator error; all other pairs are
    // incompatible types.
    if (lt->kind == rt->kind && (lt->kind == TK::Record || lt->kind == TK::Array))
        Fail(pos, Fmt(msg::kOperatorNotApplicable, {OpText(op), TypeName(lt)}));
    Fail(pos, Fmt(msg::kIncompatibleTypes, {TypeName(lt), TypeName(rt)}));
}

Operand Compiler::Compare(Tok op, Operand l, Operand r, SrcPos pos) {
    int kind = CompareKind(l, r, op, pos);
    curPos_ = pos;
    // Two constants fold; c holds -1, 0 or 1 for less, equal or greater and then selects the
    // result by operator.
    if (l.kind == OK::Const && r.kind == OK::Const) {
        int c = 0;
        if (kind == kCmpFloat) {
            double a = l.type->kind == TK::Float ? l.cval.d : static_cast<double>(l.cval.i);
            double b = r.type->kind == TK::Float ? r.cval.d : static_cast<double>(r.cval.i);
            c = a < b ? -1 : (a > b ? 1 : 0);
        } else if (kind == kCmpString) {
            std::u16string a =
                l.type->kind == TK::Char ? std::u16string(1, static_cast<char16_t>(l.cval.i)) : l.cval.s;
            std::u16string b =
                r.type->kind == TK::Char ? std::u16string(1, static_cast<char16_t>(r.cval.i)) : r.cval.s;
            // Constant strings compare by UTF-16 code unit order, a Char side first widened to a
            // one-character string.
            c = a.compare(b);
            c = c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else if (kind == kCmpSet) {
            // Constant set tests: sub means every left bit is also on the right, sup the reverse;
            // <= uses sub and >= sup.
            bool eq = l.cval.set == r.cval.set;
            bool sub = true, sup = true;
            for (int k = 0; k < 4; ++k) {
                if (l.cval.set[k] & ~r.cval.set[k]) sub = false;
                if (r.cval.set[k] & ~l.cval.set[k]) sup = false;
            }
            bool v = op == Tok::Eq ? eq : op == Tok::NotEq ? !eq : op == Tok::LessEq ? sub : sup;
            return ConstOperand(eng_.t.Boolean, v ? 1 : 0);
        } else {
            c = l.cval.i < r.cval.i ? -1 : (l.cval.i > r.cval.i ? 1 : 0);
        }
        bool v = false;
        switch (op) {
        case Tok::Eq:
            v = c == 0;
            break;
        case Tok::NotEq:
            v = c != 0;
            break;
        case Tok::Less:
            v = c < 0;
            break;
        case Tok::Greater:
            v = c > 0;
            break;
        case Tok::LessEq:
            v = c <= 0;
            break;
        default:
            v = c >= 0;
            break;
        }
        return ConstOperand(eng_.t.Boolean, v ? 1 : 0);
    }
    int32_t a, b;
    int opIndex = RelationIndex(op);
    Op cop;
    if (kind == kCmpFloat) {
        if (l.type->kind != TK::Float) l = Convert(std::move(l), eng_.t.Extended, pos);
        if (r.type->kind != TK::Float) r = Convert(std::move(r), eng_.t.Extended, pos);
        // Each opcode table follows RelationIndex's order, so the relation's index picks the
        // instruction directly.
        static const Op ops[] = {Op::FEq, Op::FNe, Op::FLt, Op::FLe, Op::FGt, Op::FGe};
        cop = ops[opIndex];
        a = ToReg(l);
        b = ToReg(r);
    } else if (kind == kCmpString) {
        if (l.type->kind == TK::Char) l = Convert(std::move(l), eng_.t.String, pos);
        if (r.type->kind == TK::Char) r = Convert(std::move(r), eng_.t.String, pos);
        static const Op ops[] = {Op::SEq, Op::SNe, Op::SLt, Op::SLe, Op::SGt, Op::SGe};
        cop = ops[opIndex];
        a = ToReg(l);
        b = ToReg(r);
    } else if (kind == kCmpSet) {
        // The Nop slots belong to < and >, which CompareKind has already rejected for sets.
        static const Op ops[] = {Op::SetEq, Op::SetNe, Op::Nop, Op::SetLe, Op::Nop, Op::SetGe};
        cop = ops[opIndex];
        a = SetRegs(l);
        b = SetRegs(r);
    } else {
        static const Op ops[] = {Op::Eq, Op::Ne, Op::Lt, Op::Le, Op::Gt, Op::Ge};
        cop = ops[opIndex];
        a = ToReg(l);
        b = ToReg(r);
    }
    // Both operands are released before the Boolean result register is allocated.
    Free(l);
    Free(r);
    int32_t dst = AllocPlain();
    Emit(cop, dst, a, b);
    return RegTemp(eng_.t.Boolean, dst);
}

// ---------------------------------------------------------------- constructors

Type* Compiler::SetTypeOf(Type* elem) {
    // Set elements are limited to 0..255: a Char type reaching past 255 is cut to the subrange
    // 0..255, and an integer type outside that range becomes Byte.
    Type* base = elem;
    if (elem->kind == TK::Char && elem->hi > 255)
        base = MakeSubrange(elem, 0, 255, curPos_);
    else if (elem->kind == TK::Int && (elem->lo < 0 || elem->hi > 255))
        base = eng_.t.Byte;
    Type* t = pool_.NewType(TK::Set, u"");
    t->elem = base;
    FinishType(pool_, t);
    return t;
}

Operand Compiler::SetConstructor(vx::pascal::Expr* e, Type* expected) {
    // The element type comes from an expected set type if there is one, otherwise from the first
    // element.
    Type* setType = expected && expected->kind == TK::Set ? expected : nullptr;
    Type* elemType = setType ? setType->elem : nullptr;
    struct Part {
        Operand lo, hi;
        bool range;
    };
    std::vector<Part> parts;
    for (vx::pascal::Expr* el : e->args) {
        Part p;
        p.range = el->kind == ExprKind::Range;
        p.lo = CompileValue(p.range ? el->a : el, elemType);
        if (IsCharConst(p.lo)) p.lo = Convert(std::move(p.lo), eng_.t.Char, el->pos);
        if (!IsOrdinal(p.lo.type)) Fail(el->pos, Fmt(msg::kOrdinalExpected, {TypeName(p.lo.type)}));
        // Later elements must belong to the same family as the first, e.g. [1, 'a'] is an error.
        if (!elemType) elemType = p.lo.type;
        if (elemType->kind != TK::Nil && !SameFamily(p.lo.type->base, elemType->base))
            Fail(el->pos, Fmt(msg::kIncompatibleTypes, {TypeName(p.lo.type), TypeName(elemType)}));
        if (p.range) {
            p.hi = CompileValue(el->b, elemType);
            if (IsCharConst(p.hi)) p.hi = Convert(std::move(p.hi), eng_.t.Char, el->pos);
            if (!IsOrdinal(p.hi.type) || !SameFamily(p.hi.type->base, elemType->base))
                Fail(el->b->pos, Fmt(msg::kIncompatibleTypes, {TypeName(p.hi.type), TypeName(elemType)}));
        }
        parts.push_back(std::move(p));
    }
    // A literal with no elements and no expected type gets the empty-set type.
    if (!setType) setType = elemType ? SetTypeOf(elemType) : eng_.t.EmptySet;
    std::array<uint64_t, 4> bits{};
    bool allConst = true;
    for (auto& p : parts) {
        if (p.lo.kind != OK::Const || (p.range && p.hi.kind != OK::Const)) {
            allConst = false;
            continue;
        }
        int64_t lo = p.lo.cval.i, hi = p.range ? p.hi.cval.i : lo;
        // Constant elements must lie in 0..255, but a reversed range such as [10..5] is allowed
        // and adds nothing. Example: ['a'..'c'] sets bits 97, 98 and 99.
        if ((lo < 0 || lo > 255 || hi < 0 || hi > 255) && !(p.range && hi < lo))
            Fail(p.lo.pos, std::u16string(msg::kSetTooLarge));
        for (int64_t v = lo; v <= hi; ++v)
            bits[v >> 6] |= uint64_t(1) << (v & 63);
    }
    if (allConst) {
        Operand o = ConstOperand(setType, 0);
        o.cval.set = bits;
        return o;
    }
    // With any variable element, the constant bits are loaded first, or the set cleared, and each
    // variable element or range is added at run time.
    int32_t dst = AllocPlain(kSetSlots);
    if (bits != std::array<uint64_t, 4>{})
        Emit(Op::LdSet, dst, SetConstIndex(bits));
    else
        Emit(Op::SetClr, dst);
    for (auto& p : parts) {
        if (p.lo.kind == OK::Const && (!p.range || p.hi.kind == OK::Const)) continue;
        int32_t a = ToReg(p.lo);
        if (p.range) {
            int32_t b = ToReg(p.hi);
            Emit(Op::SetRange, dst, a, b);
            Free(p.hi);
        } else {
            Emit(Op::SetIncl, dst, a);
        }
        Free(p.lo);
    }
    return RegTemp(setType, dst);
}

Operand Compiler::ArrayConstructor(vx::pascal::Expr* e, Type* arrayType) {
    Type* elem = arrayType->elem;
    Type* dynType = arrayType;
    // An open-array target has no storage of its own, so a dynamic array type with the same
    // element type is created to hold the values.
    if (arrayType->kind == TK::OpenArray) {
        dynType = pool_.NewType(TK::DynArray, u"");
        dynType->elem = elem;
        FinishType(pool_, dynType);
    }
    int32_t arr = AllocManaged();
    // The array is created with its final length at once, then each element is converted to the
    // element type and stored at index k.
    Emit(Op::ANew, arr, static_cast<int32_t>(e->args.size()), ArrDescIndex(dynType));
    for (size_t k = 0; k < e->args.size(); ++k) {
        vx::pascal::Expr* el = e->args[k];
        // Array constructors take single values; a range element is an error.
        if (el->kind == ExprKind::Range) Fail(el->pos, Fmt(msg::kExpectedFound, {u"','", u"'..'"}));
        Operand v = Convert(CompileValue(el, elem), elem, el->pos);
        int32_t idx = AllocPlain();
        Emit(Op::LdI, idx, static_cast<int32_t>(k));
        Operand dst;
        dst.kind = OK::Elem;
        dst.type = elem;
        dst.reg = arr;
        dst.idx = idx;
        dst.lvalue = true;
        Assign(dst, v, el->pos, true);
        FreePlain(idx);
    }
    return RegTemp(dynType, arr, Own::Managed);
}

Operand Compiler::TypeCast(Type* to, vx::pascal::Expr* arg, SrcPos pos) {
    Operand v = CompileValue(arg, to);
    if (IsCharConst(v) && to->kind != TK::String) v = Convert(std::move(v), eng_.t.Char, pos);
    Type* from = v.type;
    auto bad = [&]() { Fail(pos, Fmt(msg::kInvalidTypecast, {TypeName(from), TypeName(to)})); };
    curPos_ = pos;
    // Casting to the operand's own type changes nothing.
    if (from == to) return v;
    if (IsOrdinal(to)) {
        if (!IsOrdinal(from)) bad();
        if (v.kind == OK::Const) {
            // Ordinal casts reinterpret the value: a Boolean target yields 0 or 1, a Char target
            // is narrowed as 16 unsigned bits, other ordinals to their own integer kind.
            int64_t x = to->kind == TK::Bool ? (v.cval.i != 0)
                                             : NarrowInt(v.cval.i, to->kind == TK::Char ? IntK::U16 : to->ik);
            return ConstOperand(to, x);
        }
        int32_t src = ToReg(v);
        // At run time a plain temporary is narrowed in place; otherwise a new register receives
        // the narrowed value.
        int32_t dst = v.regOwn == Own::Plain ? src : AllocPlain();
        if (to->kind == TK::Bool)
            Emit(Op::Narrow, dst, src, kNarrowBool);
        else
            Emit(Op::Narrow, dst, src, static_cast<int32_t>(to->kind == TK::Char ? IntK::U16 : to->ik));
        if (dst == src) v.regOwn = Own::None;
        Free(v);
        return RegTemp(to, dst);
    }
    if (to->kind == TK::Float) {
        // Casts to float accept only numbers, and casts to string only strings and chars; both are
        // plain conversions.
        if (from->kind != TK::Int && from->kind != TK::Float) bad();
        return Convert(std::move(v), to, pos);
    }
    if (to->kind == TK::String) {
        if (from->kind != TK::String && from->kind != TK::Char) bad();
        return Convert(std::move(v), to, pos);
    }
    if (to->kind == TK::Class) {
        if (from->kind == TK::Nil) return Convert(std::move(v), to, pos);
        if (from->kind != TK::Class) bad();
        // An upcast only relabels the operand's type; any other class cast is checked at run time
        // by AsCls into a new managed register.
        if (from->cls->IsA(to->cls)) {
            v.type = to;
            return v;
        }
        int32_t src = ToReg(v);
        int32_t dst = AllocManaged();
        Emit(Op::AsCls, dst, src, ClassIndex(to->cls));
        Free(v);
        return RegTemp(to, dst, Own::Managed);
    }
    // Any other cast is allowed only where the value is assignable to the target type.
    if (Assignable(v, to)) return Convert(std::move(v), to, pos);
    Fail(pos, Fmt(msg::kInvalidTypecast, {TypeName(from), TypeName(to)}));
}

} // namespace vx::pascal
