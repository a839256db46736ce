// Statements, including loops, case, exceptions and with.
#include "pascal/Compiler.h"
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>

namespace vx::pascal {

// Compiles the statements in source order; each one sets and restores the current position through
// Statement.
void Compiler::Statements(const std::vector<Stmt*>& list) {
    for (Stmt* s : list)
        Statement(s);
}

// Dispatches one statement on its kind. A null statement produces no code.
void Compiler::Statement(Stmt* s) {
    if (!s) return;
    // The statement's position is in effect while its code is emitted, and the enclosing position
    // is restored afterwards, so code emitted later by a caller (such as a loop's back jump)
    // carries the caller's position.
    SrcPos saved = curPos_;
    curPos_ = s->pos;
    switch (s->kind) {
    case StmtKind::Empty:
        break;
    case StmtKind::Assign:
        AssignStmt(s);
        break;
    case StmtKind::Call:
        CallStmt(s);
        break;
    case StmtKind::Compound:
        Statements(s->list);
        break;
    case StmtKind::If:
        IfStmt(s);
        break;
    case StmtKind::Case:
        CaseStmt(s);
        break;
    case StmtKind::For:
        ForStmt(s);
        break;
    case StmtKind::While:
        WhileStmt(s);
        break;
    case StmtKind::Repeat:
        RepeatStmt(s);
        break;
    case StmtKind::TryExcept:
        TryExceptStmt(s);
        break;
    case StmtKind::TryFinally:
        TryFinallyStmt(s);
        break;
    case StmtKind::Raise:
        RaiseStmt(s);
        break;
    case StmtKind::With:
        WithStmt(s);
        break;
    }
    curPos_ = saved;
}

void Compiler::AssignStmt(Stmt* s) {
    Operand dst = Designator(s->a, true);
    // These operand kinds name no storage, so an assignment to a routine, method, intrinsic, type
    // name or void result is rejected.
    switch (dst.kind) {
    case OK::Routine:
    case OK::Natives:
    case OK::Method:
    case OK::Intrinsic:
    case OK::TypeRef:
    case OK::Void:
        Fail(s->a->pos, std::u16string(msg::kAssignNotVariable));
    default:
        break;
    }
    CheckWritable(dst, s->a->pos);
    // "s := s + ..." is compiled as in-place appends. TryAppendAssign then emits every instruction
    // itself, so only the destination needs freeing.
    if (TryAppendAssign(dst, s->b)) {
        Free(dst);
        return;
    }
    // The destination type is passed as a hint for the right side. Assign gets init=true because
    // CheckWritable has already run above.
    Operand src = CompileValue(s->b, dst.type);
    Assign(dst, src, s->b->pos, true);
}

void Compiler::DiscardResult(Operand& o) {
    // A counted value held in a register this operand owns is cleared before the register is
    // freed, so an unused result is released here.
    if (o.kind == OK::Reg && o.regOwn == Own::Managed) Emit(Op::Clr, o.reg);
    Free(o);
}

void Compiler::CallStmt(Stmt* s) {
    vx::pascal::Expr* e = s->a;
    Operand o;
    // A call written with parentheses goes through CallExpr. A bare name is resolved first and
    // then called with no arguments according to its kind.
    if (e->kind == ExprKind::Call) {
        o = CallExpr(e, true);
    } else {
        o = Designator(e, false);
        switch (o.kind) {
        case OK::Intrinsic:
            o = CallIntrinsic(o.intrinsic, {}, e->pos, true, o.name);
            break;
        case OK::Routine:
        case OK::Natives:
        case OK::Method:
            ImplicitCall(o);
            break;
        default:
            // A procedure-typed value is called through EmitProcVarCall. Constants, properties and
            // values that are already call results are excluded.
            if (o.type && o.type->kind == TK::Proc && o.kind != OK::Const && o.kind != OK::Prop &&
                !o.fromCall) {
                o = EmitProcVarCall(o, {}, e->pos);
                break;
            }
            // Anything else that is neither a call's result nor void does nothing as a statement
            // and is reported with its type.
            if (!o.fromCall && o.kind != OK::Void)
                Fail(e->pos, Fmt(msg::kStatementNoEffect, {TypeName(o.type)}));
        }
    }
    DiscardResult(o);
}

void Compiler::IfStmt(Stmt* s) {
    int elseL = NewLabel();
    // The jump goes to elseL when the condition is false, so the then-branch is reached by falling
    // through.
    Cond(s->a, false, elseL);
    Statement(s->s1);
    // With an else part, the then-branch jumps over it to endL. Without one, elseL is bound
    // directly after the then-branch and no extra jump is emitted.
    if (s->s2) {
        int endL = NewLabel();
        EmitJump(Op::Jmp, endL);
        Bind(elseL);
        Statement(s->s2);
        Bind(endL);
    } else {
        Bind(elseL);
    }
}

void Compiler::CaseStmt(Stmt* s) {
    // The selector is evaluated once into register sr. All tests are emitted first, in source
    // order, and the branch bodies follow them.
    Operand sel = CompileValue(s->a);
    // A one-character string constant becomes a Char, so it can be tested as an ordinal.
    if (IsCharConst(sel)) sel = Convert(std::move(sel), eng_.t.Char, s->a->pos);
    bool isString = sel.type->kind == TK::String;
    if (!IsOrdinal(sel.type) && !isString) Fail(s->a->pos, Fmt(msg::kOrdinalExpected, {TypeName(sel.type)}));
    int32_t sr = ToReg(sel);
    int endL = NewLabel();
    std::vector<int> labels;
    std::vector<std::pair<int64_t, int64_t>> seen;
    std::vector<std::u16string> seenStr;
    // Compiles one label, using the selector type as a hint. The label must be a constant. For a
    // string selector, a Char label is widened to String. Otherwise the label must be an ordinal
    // of the selector's kind, and for enumerations it must also share the same base.
    auto constLabel = [&](vx::pascal::Expr* x) {
        Operand v = CompileValue(x, sel.type);
        if (v.kind != OK::Const) Fail(x->pos, std::u16string(msg::kConstExpected));
        if (isString) {
            if (v.type->kind == TK::Char) v = Convert(std::move(v), eng_.t.String, x->pos);
            if (v.type->kind != TK::String)
                Fail(x->pos, Fmt(msg::kIncompatibleTypes, {TypeName(v.type), TypeName(sel.type)}));
            return v;
        }
        if (IsCharConst(v)) v = Convert(std::move(v), eng_.t.Char, x->pos);
        if (!IsOrdinal(v.type) || v.type->kind != sel.type->kind ||
            (v.type->kind == TK::Enum && v.type->base != sel.type->base))
            Fail(x->pos, Fmt(msg::kIncompatibleTypes, {TypeName(v.type), TypeName(sel.type)}));
        return v;
    };
    // Uses the immediate-compare form when the value fits in 32 bits. Otherwise the constant is
    // first loaded into a temporary register.
    auto jumpIfEqual = [&](int64_t v, int label) {
        if (FitsInt32(v)) {
            EmitJump(Op::JEqI, label, sr, static_cast<int32_t>(v));
        } else {
            Operand c = Materialize(ConstOperand(sel.type, v).cval, curPos_);
            EmitJump(Op::JEq, label, sr, c.reg);
            Free(c);
        }
    };
    for (const CaseBranch& br : s->branches) {
        int l = NewLabel();
        labels.push_back(l);
        for (vx::pascal::Expr* x : br.labels) {
            // Code and errors for a test point at its label. Statement restores the outer position
            // when the case ends.
            curPos_ = x->pos;
            bool range = x->kind == ExprKind::Range;
            Operand lo = constLabel(range ? x->a : x);
            // String selectors allow only single labels, no ranges. A duplicate is found by exact
            // equality with an earlier label. Each label is compared with SEq and then tested with
            // JT.
            if (isString) {
                if (range) Fail(x->pos, Fmt(msg::kOrdinalExpected, {u"String"}));
                if (std::find(seenStr.begin(), seenStr.end(), lo.cval.s) != seenStr.end())
                    Fail(x->pos, std::u16string(msg::kDuplicateCase));
                seenStr.push_back(lo.cval.s);
                Operand c = Materialize(lo.cval, x->pos);
                int32_t b = AllocPlain();
                Emit(Op::SEq, b, sr, c.reg);
                EmitJump(Op::JT, l, b);
                FreePlain(b);
                Free(c);
                continue;
            }
            int64_t a = lo.cval.i, z = a;
            if (range) {
                Operand hi = constLabel(x->b);
                z = hi.cval.i;
                if (z < a) Fail(x->pos, std::u16string(msg::kLowAboveHigh));
            }
            // Two ranges overlap when each one starts at or before the other's end. For example,
            // 1..5 against 5..7 gives 1<=7 and 5<=5, which is a duplicate.
            for (auto [p, q] : seen)
                if (a <= q && p <= z) Fail(x->pos, std::u16string(msg::kDuplicateCase));
            seen.emplace_back(a, z);
            if (a == z) {
                jumpIfEqual(a, l);
            } else if (FitsInt32(a) && FitsInt32(z)) {
                int skip = NewLabel();
                EmitJump(Op::JLtI, skip, sr, static_cast<int32_t>(a));
                EmitJump(Op::JLeI, l, sr, static_cast<int32_t>(z));
                Bind(skip);
            } else {
                Operand ca = Materialize(ConstOperand(sel.type, a).cval, x->pos);
                Operand cz = Materialize(ConstOperand(sel.type, z).cval, x->pos);
                int skip = NewLabel();
                EmitJump(Op::JLt, skip, sr, ca.reg);
                EmitJump(Op::JLe, l, sr, cz.reg);
                Bind(skip);
                Free(cz);
                Free(ca);
            }
        }
    }
    // The selector register is freed after the last test that reads it.
    Free(sel);
    // The else statements sit directly after the tests, so they run only when no test jumped. Each
    // body then ends with its own jump to endL.
    if (s->hasElse) Statements(s->list);
    EmitJump(Op::Jmp, endL);
    for (size_t k = 0; k < s->branches.size(); ++k) {
        Bind(labels[k]);
        Statement(s->branches[k].body);
        EmitJump(Op::Jmp, endL);
    }
    Bind(endL);
}

void Compiler::ForStmt(Stmt* s) {
    bool hasWith = !fs_->withs.empty();
    Operand var = Ident(s->a, true);
    // The counter must be a local register or a global, must be an ordinal, and must not be
    // Result. While a with is open, the operand's type must equal the symbol's own type.
    if ((var.kind != OK::Reg && var.kind != OK::Global) || !var.sym || var.sym->isResult ||
        !IsOrdinal(var.type) || (hasWith && var.sym->type != var.type))
        Fail(s->a->pos, std::u16string(msg::kForVarInvalid));
    // A local counter must be the variable's own register, because the loop increments var.reg
    // directly.
    if (var.sym->loc == VarLoc::Local && var.reg != var.sym->offset)
        Fail(s->a->pos, std::u16string(msg::kForVarInvalid));
    CheckWritable(var, s->a->pos);
    Symbol* sym = var.sym;
    sym->reads++;
    Operand from = CompileValue(s->b, var.type);
    Operand target = var;
    // The start value is stored before the limit is evaluated. The limit is then computed once
    // into a plain register and does not change while the loop runs.
    Assign(target, from, s->b->pos, true);
    Operand to = Convert(CompileValue(s->c, var.type), var.type, s->c->pos);
    int32_t limit = AllocPlain();
    MoveInto(to, limit);
    Free(to);
    int endL = NewLabel(), bodyL = NewLabel(), contL = NewLabel();
    // Break leaves through endL and continue goes to contL. The recorded finally depth tells
    // JumpOut which try-finally blocks a break or continue must run first.
    fs_->loops.push_back(LoopCtx{endL, contL, fs_->finallys.size()});
    curPos_ = s->pos;
    // a local counter counts in its register, a global one is loaded for each test
    int32_t counter = var.kind == OK::Reg ? var.reg : AllocPlain();
    if (var.kind == OK::Global) Emit(Op::GLd, counter, var.off);
    // The entry test skips the whole loop when the range is empty: counter > limit counting up, or
    // counter < limit counting down.
    EmitJump(s->downto ? Op::JLt : Op::JGt, endL, counter, limit);
    Bind(bodyL);
    // While the body is compiled, loopActive makes CheckWritable reject assignments to the
    // counter.
    sym->loopActive = true;
    Statement(s->s1);
    sym->loopActive = false;
    Bind(contL);
    curPos_ = s->pos;
    if (var.kind == OK::Reg) {
        EmitJump(s->downto ? Op::ForDec : Op::ForInc, bodyL, var.reg, limit);
    } else {
        int32_t t = counter;
        Emit(Op::GLd, t, var.off);
        // A global counter is compared before it steps, so it never passes the limit. For "for i
        // := 1 to 3", after the body runs with i=3 the test 3>=3 leaves the loop and i stays 3.
        EmitJump(s->downto ? Op::JLe : Op::JGe, endL, t, limit);
        Emit(Op::AddI64, t, t, s->downto ? -1 : 1);
        Emit(Op::GSt, var.off, t);
        EmitJump(Op::Jmp, bodyL);
        // Frees the temporary allocated for the global counter. A local counter uses its own
        // register, and that register is not freed.
        FreePlain(t);
    }
    Bind(endL);
    fs_->loops.pop_back();
    FreePlain(limit);
}

void Compiler::WhileStmt(Stmt* s) {
    int condL = NewLabel(), bodyL = NewLabel(), endL = NewLabel();
    fs_->loops.push_back(LoopCtx{endL, condL, fs_->finallys.size()});
    // The condition is placed after the body. The entry jump reaches it first, and each iteration
    // then needs only one conditional jump back to bodyL. Continue goes to the test.
    EmitJump(Op::Jmp, condL);
    Bind(bodyL);
    Statement(s->s1);
    Bind(condL);
    Cond(s->a, true, bodyL);
    Bind(endL);
    fs_->loops.pop_back();
}

void Compiler::RepeatStmt(Stmt* s) {
    int bodyL = NewLabel(), contL = NewLabel(), endL = NewLabel();
    fs_->loops.push_back(LoopCtx{endL, contL, fs_->finallys.size()});
    Bind(bodyL);
    Statements(s->list);
    Bind(contL);
    // The until test is attributed to the end position. Jumping back while the condition is false
    // makes the loop stop once it holds.
    curPos_ = s->endPos;
    Cond(s->a, false, bodyL);
    Bind(endL);
    fs_->loops.pop_back();
}

void Compiler::TryExceptStmt(Stmt* s) {
    // exc is the managed register that receives the raised exception.
    int32_t exc = AllocManaged();
    int afterL = NewLabel();
    int32_t start = Pc();
    Statements(s->list);
    int32_t end = Pc();
    curPos_ = s->endPos;
    EmitJump(Op::Jmp, afterL);
    // The handler covers the protected range [start, end) and starts at the current Pc, which is
    // just after the normal path's jump to afterL. No entry is added when the protected part
    // emitted no code.
    if (start < end) fs_->code->handlers.push_back(Handler{start, end, Pc(), exc, -1});
    // Pushed after the protected part, so a bare raise resolves to exc only within the handlers
    // and the else part.
    fs_->exceptRegs.push_back(exc);
    if (!s->handlers.empty()) {
        for (const ExceptHandler& h : s->handlers) {
            Symbol* ts = curScope_->Lookup(FoldCase(h.typeName));
            if (!ts) Fail(h.typePos, Fmt(msg::kUnknownIdent, {h.typeName}));
            if (ts->kind != SymKind::Type || ts->type->kind != TK::Class)
                Fail(h.typePos, Fmt(msg::kClassExpected, {h.typeName}));
            int nextL = NewLabel();
            curPos_ = h.typePos;
            // The ExcIs jump to nextL bypasses this handler's body. A handled exception ends with
            // a jump to afterL.
            EmitJump(Op::ExcIs, nextL, exc, ClassIndex(ts->type->cls));
            if (!h.varName.empty()) {
                // A named handler variable gets its own scope and a managed local that holds a
                // counted copy of exc. The previous scope is restored after the body.
                scopes_.push_back(std::make_unique<Scope>(curScope_));
                Scope* saved = curScope_;
                curScope_ = scopes_.back().get();
                Symbol* v = AddSymbol(h.varName, h.varPos, SymKind::Var);
                v->type = ts->type;
                v->loc = VarLoc::Local;
                v->offset = AllocManaged();
                v->writes = 1;
                Emit(Op::MovM, v->offset, exc);
                Statement(h.body);
                FreeManaged(v->offset);
                curScope_ = saved;
            } else {
                Statement(h.body);
            }
            EmitJump(Op::Jmp, afterL);
            Bind(nextL);
        }
        curPos_ = s->endPos;
        if (s->hasElse) {
            Statements(s->list2);
            EmitJump(Op::Jmp, afterL);
        } else {
            // When no handler applies and there is no else part, the exception is raised again
            // from exc.
            Emit(Op::Reraise, exc);
        }
    } else {
        // An except part without "on" handlers runs its statements for every exception.
        Statements(s->list2);
    }
    fs_->exceptRegs.pop_back();
    Bind(afterL);
    curPos_ = s->endPos;
    // Both the normal path and the handled path reach afterL, where the exception reference is
    // cleared before the register is freed.
    Emit(Op::Clr, exc);
    FreeManaged(exc);
}

void Compiler::TryFinallyStmt(Stmt* s) {
    // kind records how the finally block was entered: 0 after normal completion, or a resume
    // number written by JumpOut. The handler entry also receives this register. The per-statement
    // jump table holds the resume addresses.
    int32_t kind = AllocPlain();
    int32_t exc = AllocManaged();
    int32_t table = static_cast<int32_t>(fs_->code->jumpTables.size());
    fs_->code->jumpTables.emplace_back();
    int finL = NewLabel();
    fs_->finallys.push_back(FinallyCtx{kind, finL, table});
    int32_t start = Pc();
    Statements(s->list);
    int32_t end = Pc();
    // The context is popped before the finally block is compiled, so a jump out of the finally
    // block itself does not run it again.
    fs_->finallys.pop_back();
    curPos_ = s->endPos;
    Emit(Op::LdI, kind, 0);
    // Normal completion, jumps out through JumpOut, and the exception handler all enter the
    // finally block at finL.
    Bind(finL);
    if (start < end) fs_->code->handlers.push_back(Handler{start, end, Pc(), exc, kind});
    Statements(s->list2);
    curPos_ = s->endPos;
    // EndFin is given kind, exc and the table. Its kind operand is 0 on the normal path or one of
    // the resume numbers from JumpOut.
    Emit(Op::EndFin, kind, exc, table);
    FreeManaged(exc);
    FreePlain(kind);
}

void Compiler::JumpOut(int targetLabel, size_t finallyDepth) {
    // Walks outward from the innermost try-finally down to finallyDepth. For each one it sets that
    // block's kind register, jumps into the finally, and records the address just after that jump
    // as where the finally must resume.
    for (size_t i = fs_->finallys.size(); i > finallyDepth; --i) {
        const FinallyCtx& f = fs_->finallys[i - 1];
        auto& table = fs_->code->jumpTables[f.table];
        // Resume numbers start at 2. The first exit through a given finally gets k=2 and its
        // address goes into table[0].
        int32_t k = static_cast<int32_t>(table.size()) + 2;
        table.push_back(-1);
        Emit(Op::LdI, f.kindReg, k);
        EmitJump(Op::Jmp, f.finLabel);
        // The address recorded here is that of the next outer finally's LdI, or of the final jump
        // to the target.
        fs_->code->jumpTables[f.table][k - 2] = Pc(); // the finally block goes on here
    }
    EmitJump(Op::Jmp, targetLabel);
}

void Compiler::ExitStmt(const std::vector<vx::pascal::Expr*>& args, SrcPos pos) {
    if (args.size() > 1) Fail(pos, Fmt(msg::kTooManyArgs, {u"Exit"}));
    if (args.size() == 1) {
        // Exit with a value is allowed only in a function. The value is assigned to register 0 as
        // Result, and its write is counted.
        if (!fs_->result) Fail(pos, std::u16string(msg::kExitValueInProcedure));
        Operand r;
        r.kind = OK::Reg;
        r.reg = 0;
        r.type = fs_->result->type;
        r.lvalue = true;
        r.sym = fs_->result;
        Operand v = CompileValue(args[0], r.type);
        Assign(r, v, args[0]->pos, true);
        fs_->exitWithValue = true;
        fs_->result->writes++;
    }
    curPos_ = pos;
    // Depth 0 means every enclosing try-finally in the routine runs before the exit label is
    // reached.
    JumpOut(fs_->exitLabel, 0);
}

void Compiler::RaiseStmt(Stmt* s) {
    // A bare raise rethrows the innermost except block's exception register.
    if (!s->a) {
        if (fs_->exceptRegs.empty()) Fail(s->pos, std::u16string(msg::kReraiseOutsideExcept));
        Emit(Op::Reraise, fs_->exceptRegs.back());
        return;
    }
    Operand v = CompileValue(s->a);
    // Only an object of an exception class can be raised.
    if (v.type->kind != TK::Class || !eng_.IsException(v.type->cls))
        Fail(s->a->pos, std::u16string(msg::kRaiseNeedsObject));
    int32_t r = ToReg(v);
    curPos_ = s->pos;
    Emit(Op::Raise, r);
    Free(v);
}

void Compiler::WithStmt(Stmt* s) {
    size_t depth = fs_->withs.size();
    for (vx::pascal::Expr* e : s->exprs) {
        // Each with expression is evaluated once into a WithEntry and stays in effect for the
        // whole body.
        Operand base = Designator(e, false);
        ImplicitCall(base);
        Type* t = base.type;
        if (!t || (t->kind != TK::Record && t->kind != TK::Class))
            Fail(e->pos, Fmt(msg::kWithNeedsRecord, {TypeName(t)}));
        if (t->kind == TK::Class) {
            // A class reference is loaded into a register, so the body accesses fields through the
            // same object.
            if (base.kind != OK::Reg || base.regOwn == Own::Plain) Load(base);
        } else if (base.kind == OK::Elem) {
            // An array element becomes a memory location whose address is computed once.
            ElemToMem(base);
        } else if (base.kind == OK::Const) {
            Fail(e->pos, Fmt(msg::kWithNeedsRecord, {TypeName(t)}));
        }
        fs_->withs.push_back(WithEntry{std::move(base)});
    }
    Statement(s->s1);
    // Pops only the entries this statement pushed, so the entries of enclosing with statements
    // remain.
    while (fs_->withs.size() > depth) {
        Free(fs_->withs.back().base);
        fs_->withs.pop_back();
    }
}

} // namespace vx::pascal
