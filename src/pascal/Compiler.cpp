/*
 * Turns parsed declarations and statement trees into per-routine instruction lists and the
 * program-wide pools of constants, strings, layouts and descriptors. Compilation state for the
 * routine being built lives in the FuncState pointed to by fs_; when fs_ is null, any attempt to
 * emit code fails, and that is how constant contexts reject non-constant expressions. Temporary
 * registers are numbered from kTempBase while a routine is being built and moved behind its locals
 * by FinishRoutine. CompileProgram runs the global declarations first, compiling routine bodies
 * and global initialisers (the latter into the init routine), then the main block, and closes the
 * init routine last. Errors are thrown as CompileError, and hints are collected only outside
 * system mode.
 */
#include "pascal/Compiler.h"

#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>
#include <cstring>

namespace vx::pascal {

// In system mode declarations go into the engine's shared pool and system scope; otherwise the
// global scope stays null until CompileProgram creates one under the system scope.
Compiler::Compiler(EngineImpl& engine, Program& prog, std::vector<Message>& messages, bool systemMode)
    : eng_(engine), prog_(prog), messages_(messages), pool_(systemMode ? engine.sysPool : prog.pool),
      systemMode_(systemMode) {
    globalScope_ = systemMode ? &engine.sysScope : nullptr;
    curScope_ = globalScope_;
}

// Never returns: the CompileError it throws unwinds the whole compilation.
void Compiler::Fail(SrcPos pos, std::u16string text) {
    throw CompileError{pos, std::move(text)};
}

// Declarations compiled in system mode produce no hints or warnings.
void Compiler::Warn(MessageKind kind, SrcPos pos, std::u16string text) {
    if (systemMode_) return;
    messages_.push_back(Message{kind, pos.line, pos.col, std::move(text)});
}

// ---------------------------------------------------------------- emission

int32_t Compiler::Emit(Op op, int32_t a, int32_t b, int32_t c, int32_t d) {
    // No function state means a constant context, so the attempt to generate code reports
    // kConstExpected instead.
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    auto& code = fs_->code->code;
    code.push_back(Instr{op, a, b, c, d});
    // The position list runs parallel to the instruction list, one entry per instruction, so
    // runtime errors can be mapped back to source.
    fs_->code->pos.push_back(curPos_);
    return static_cast<int32_t>(code.size()) - 1;
}

// Outside a routine this is 0, which Bind and AddLive never see because they need fs_.
int32_t Compiler::Pc() const {
    return fs_ ? static_cast<int32_t>(fs_->code->code.size()) : 0;
}

// Labels are per routine; the returned number indexes fs_->labels and starts unbound (pos below
// zero), collecting fixups until Bind.
int Compiler::NewLabel() {
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    fs_->labels.emplace_back();
    return static_cast<int>(fs_->labels.size()) - 1;
}

namespace {
// Maps operand number 0..3 to the field a..d; any other number falls to d.
int32_t& OperandRef(Instr& in, int k) {
    switch (k) {
    case 0:
        return in.a;
    case 1:
        return in.b;
    case 2:
        return in.c;
    default:
        return in.d;
    }
}
} // namespace

// Binding sets the label to the next instruction and patches every jump emitted earlier towards
// it; later jumps read pos directly in EmitJump. lastBoundPc records that some jump may land here.
void Compiler::Bind(int label) {
    Label& l = fs_->labels[label];
    l.pos = Pc();
    for (auto [instr, k] : l.fixups)
        OperandRef(fs_->code->code[instr], k) = l.pos;
    l.fixups.clear();
    fs_->lastBoundPc = l.pos;
}

// The operand patched is the first one OpKinds marks 'j'. A backward jump to a bound label gets
// its target at once; a forward jump gets -1 and a fixup entry that Bind fills in.
void Compiler::EmitJump(Op op, int label, int32_t a, int32_t b) {
    int32_t pc = Emit(op, a, b);
    const char* kinds = OpKinds(op);
    int k = 0;
    while (k < 4 && kinds[k] != 'j')
        ++k;
    Label& l = fs_->labels[label];
    if (l.pos >= 0) {
        OperandRef(fs_->code->code[pc], k) = l.pos;
    } else {
        OperandRef(fs_->code->code[pc], k) = -1;
        l.fixups.emplace_back(pc, k);
    }
}

// Empty or inverted ranges are dropped, so a value whose lifetime covered no instructions leaves
// no entry.
void Compiler::AddLive(int32_t reg, int32_t start, int32_t end) {
    if (start < end) fs_->code->live.push_back(LiveRange{start, end, reg});
}

// ---------------------------------------------------------------- temporaries

int32_t Compiler::AllocPlain(int32_t n) {
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    auto& used = fs_->plainUsed;
    int32_t size = static_cast<int32_t>(used.size());
    int32_t run = 0;
    for (int32_t i = 0; i < size; ++i) {
        run = used[i] ? 0 : run + 1;
        if (run == n) {
            int32_t start = i - n + 1;
            for (int32_t k = start; k <= i; ++k)
                used[k] = true;
            // Register numbers are kTempBase-relative here; FinishRoutine moves them to just above
            // the routine's locals.
            return kTempBase + start;
        }
    }
    int32_t start = size - run;
    used.resize(static_cast<size_t>(start + n), false);
    for (int32_t k = start; k < start + n; ++k)
        used[k] = true;
    // plainMax is the high-water mark that FinishRoutine adds to the frame size.
    fs_->plainMax = std::max<int32_t>(fs_->plainMax, start + n);
    return kTempBase + start;
}

// Unlike AllocPlain this never reuses a gap: the area starts right after the highest used
// temporary, so it lies above every live temporary. The map grows by at least one entry even when
// n is 0.
int32_t Compiler::AllocArea(int32_t n) {
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    auto& used = fs_->plainUsed;
    int32_t start = static_cast<int32_t>(used.size());
    while (start > 0 && !used[start - 1])
        --start;
    used.resize(static_cast<size_t>(start + std::max(n, 1)), false);
    for (int32_t k = start; k < start + n; ++k)
        used[k] = true;
    fs_->plainMax = std::max<int32_t>(fs_->plainMax, start + n);
    return kTempBase + start;
}

// Every entry in the range must be in use, else an internal error is raised; the trailing free
// entries are then trimmed so the map's size stays one past the highest used temporary.
void Compiler::FreePlain(int32_t reg, int32_t n) {
    int32_t start = reg - kTempBase;
    auto& used = fs_->plainUsed;
    for (int32_t k = start; k < start + n; ++k) {
        if (k < 0 || k >= static_cast<int32_t>(used.size()) || !used[k])
            Fail(curPos_, u"interner Fehler: Zwischenregister doppelt freigegeben");
        used[k] = false;
    }
    while (!used.empty() && !used.back())
        used.pop_back();
}

// Managed temporaries are real locals, not kTempBase registers: a freed one is reused last-in
// first-out, and a new one takes the next local slot and joins the cleanup list once, so it is
// cleaned up however often it is reused.
int32_t Compiler::AllocManaged() {
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    if (!fs_->freeManaged.empty()) {
        int32_t r = fs_->freeManaged.back();
        fs_->freeManaged.pop_back();
        return r;
    }
    int32_t r = fs_->localsTop++;
    fs_->code->cleanup.push_back(r);
    return r;
}

// Freeing the same managed register twice is caught here as an internal error rather than handing
// it out twice later.
void Compiler::FreeManaged(int32_t reg) {
    auto& fm = fs_->freeManaged;
    if (std::find(fm.begin(), fm.end(), reg) != fm.end())
        Fail(curPos_, u"interner Fehler: Zwischenregister doppelt freigegeben");
    fm.push_back(reg);
}

// Locals grow from localsTop and are never released. Managed slots go on the cleanup list: a
// single managed value adds r, a layout adds each managed offset for each repeat; e.g. r = 10,
// repeat 3, stride 2, managed {1} adds 11, 13, 15.
int32_t Compiler::AllocLocal(Type* t) {
    if (!fs_) Fail(curPos_, std::u16string(msg::kConstExpected));
    int32_t r = fs_->localsTop;
    if (static_cast<int64_t>(r) + t->slots > kMaxTypeSlots)
        Fail(curPos_, Fmt(msg::kFrameTooLarge, {fs_->code->name}));
    fs_->localsTop += t->slots;
    if (IsManaged1(t)) {
        fs_->code->cleanup.push_back(r);
    } else if (HasLayout(t)) {
        const Layout& l = *t->layout;
        for (int32_t rep = 0; rep < l.repeat; ++rep)
            for (int32_t off : l.managed)
                fs_->code->cleanup.push_back(r + rep * l.stride + off);
    }
    return r;
}

// Reuses a freed record temporary only when its type is the very same Type object; otherwise a new
// local is allocated.
int32_t Compiler::AllocRecord(Type* t) {
    auto& fr = fs_->freeRecords;
    for (size_t k = 0; k < fr.size(); ++k) {
        if (fr[k].first == t) {
            int32_t r = fr[k].second;
            fr.erase(fr.begin() + static_cast<std::ptrdiff_t>(k));
            return r;
        }
    }
    return AllocLocal(t);
}

// Releases everything the operand owns: its main register by ownership kind, its index register,
// its pinned managed register and, recursively, its argument operands. Ownership marks are reset
// so that freeing the operand again does not release the main or index register twice.
void Compiler::Free(Operand& o) {
    if (!fs_) return;
    switch (o.regOwn) {
    case Own::Plain:
        FreePlain(o.reg, o.regCount);
        break;
    case Own::Managed:
        FreeManaged(o.reg);
        break;
    case Own::Record:
        // A record temporary goes back to the per-type free list for AllocRecord rather than to a
        // register map.
        fs_->freeRecords.emplace_back(o.ownType, o.ownReg);
        break;
    case Own::None:
        break;
    }
    o.regOwn = Own::None;
    FreeIdx(o);
    if (o.pin >= 0) {
        FreeManaged(o.pin);
        o.pin = -1;
    }
    for (auto& a : o.args)
        Free(a);
    o.args.clear();
}

// Only plain index registers are owned; any other ownership is simply forgotten.
void Compiler::FreeIdx(Operand& o) {
    if (o.idxOwn == Own::Plain) FreePlain(o.idx, 1);
    o.idxOwn = Own::None;
}

// ---------------------------------------------------------------- pools of the program

int32_t Compiler::ConstIndex(Slot value) {
    auto [it, fresh] = constIndex_.emplace(value.i, 0);
    if (fresh) {
        prog_.consts.push_back(value);
        it->second = static_cast<int32_t>(prog_.consts.size()) - 1;
    }
    return it->second;
}

// Stores a 256-bit set constant as four consecutive pool slots without deduplication and returns
// the index of the first.
int32_t Compiler::SetConstIndex(const std::array<uint64_t, 4>& bits) {
    int32_t first = static_cast<int32_t>(prog_.consts.size());
    for (uint64_t w : bits) {
        Slot s;
        s.i = static_cast<int64_t>(w);
        prog_.consts.push_back(s);
    }
    return first;
}

// Strings are deduplicated by content; each distinct text is turned into an immortal string once
// and referenced by index.
int32_t Compiler::StringIndex(const std::u16string& s) {
    auto it = stringIndex_.find(s);
    if (it != stringIndex_.end()) return it->second;
    prog_.strings.push_back(StrImmortal(s));
    int32_t idx = static_cast<int32_t>(prog_.strings.size()) - 1;
    stringIndex_.emplace(s, idx);
    return idx;
}

// One cache serves every table, keyed by the address of the object being indexed, so each layout,
// descriptor, type or class is appended to its table once and later calls return the same index.
template <class V> int32_t Compiler::CachedIndex(const void* key, std::vector<V>& table, V value) {
    auto [it, fresh] = indexCache_.emplace(key, 0);
    if (fresh) {
        table.push_back(value);
        it->second = static_cast<int32_t>(table.size()) - 1;
    }
    return it->second;
}

int32_t Compiler::LayoutIndex(Type* t) {
    return CachedIndex<const Layout*>(t->layout, prog_.layouts, t->layout);
}

int32_t Compiler::ArrDescIndex(Type* t) {
    return CachedIndex<const ArrDesc*>(t->arrDesc, prog_.arrDescs, t->arrDesc);
}

// Keyed by the array type itself; the stored descriptor holds the low index bound, the length and
// the element size in slots.
int32_t Compiler::StaticDescIndex(Type* t) {
    return CachedIndex(t, prog_.staticArrays, StaticArrDesc{t->index->lo, t->length, t->elem->slots});
}

int32_t Compiler::ClassIndex(const ClassInfo* c) {
    return CachedIndex(c, prog_.classes, c);
}

// ---------------------------------------------------------------- program

void Compiler::CompileProgram(const ProgramAst& ast) {
    // The program's global scope is a child of the system scope, so script names may shadow system
    // names but not each other.
    ownedGlobal_ = std::make_unique<Scope>(&eng_.sysScope);
    globalScope_ = ownedGlobal_.get();
    curScope_ = globalScope_;

    for (const auto& n : eng_.natives)
        prog_.natives.push_back(n.get());
    // Host objects occupy the first global slots, and each host slot is put on the global cleanup
    // list and published under its case-folded name.
    prog_.globalSlots = static_cast<int32_t>(eng_.hostObjects.size());
    for (const auto& h : eng_.hostObjects) {
        prog_.globalCleanup.push_back(h.slot);
        prog_.hostObjects.emplace_back(FoldCase(h.name), h.slot);
    }

    // The init routine receives initialisers of globals and typed constants as declarations are
    // processed; its closing Ret is emitted only after the main block has been compiled.
    auto init = std::make_unique<RoutineCode>();
    init->name = u"(Initialisierung)";
    initFs_.code = init.get();
    initFs_.scope = globalScope_;
    prog_.init = init.get();
    prog_.routines.push_back(std::move(init));

    fs_ = &initFs_;
    // Routine bodies are compiled during this call, so all routines exist before the main block is
    // compiled.
    DeclareDecls(ast.decls, true);

    // Any forward declaration still lacking a body after all global declarations is an error at
    // its own position.
    for (Symbol* s : globalScope_->Symbols())
        if (s->kind == SymKind::Routine)
            for (ScriptRoutine* r : s->overloads)
                if (r->forward && !r->defined) Fail(r->pos, Fmt(msg::kUnresolvedForward, {r->name}));

    auto mainCode = std::make_unique<RoutineCode>();
    mainCode->name = u"(Hauptprogramm)";
    FuncState mainFs;
    mainFs.code = mainCode.get();
    mainFs.scope = globalScope_;
    prog_.main = mainCode.get();
    prog_.routines.push_back(std::move(mainCode));
    fs_ = &mainFs;
    mainFs.exitLabel = NewLabel();
    // A global variable that no routine names lives only while the main block runs: it becomes a register
    // of the main block's frame, as fast as a local variable. (Routines are compiled by now.)
    for (Symbol* s : mainOnlyCandidates_) {
        // The variable's global slots stay reserved; only its location and offset change to a
        // local register of the main frame. Variables used in a routine or larger than
        // kMainRegisterSlots keep their global slot.
        if (s->usedInRoutine || s->type->slots > kMainRegisterSlots) continue;
        s->loc = VarLoc::Local;
        s->offset = AllocLocal(s->type);
    }
    // The main block's exit label is bound before its Ret, so an exit from the main block jumps to
    // that Ret.
    Statement(ast.main);
    curPos_ = ast.main->endPos;
    Bind(mainFs.exitLabel);
    Emit(Op::Ret);
    FinishRoutine(mainFs);

    // The init routine is finished last because typed constants and initialised globals may be
    // added to it up to this point.
    fs_ = &initFs_;
    Emit(Op::Ret);
    FinishRoutine(initFs_);
    fs_ = nullptr;
}

// Only untyped constants and types are accepted; fs_ is null, so any initialiser that would need
// code fails.
void Compiler::DeclareSystemDecls(const std::vector<Decl*>& decls) {
    fs_ = nullptr;
    for (Decl* d : decls) {
        if (d->kind == DeclKind::Const && !d->type)
            DeclareConst(d, true);
        else if (d->kind == DeclKind::Type)
            DeclareType(d);
        else
            Fail(d->pos, Fmt(msg::kNotSupported, {u"Hier nur const und type:"}));
    }
}

// curPos_ is set per declaration so that errors raised deep inside, such as in AllocLocal, point
// at it.
void Compiler::DeclareDecls(const std::vector<Decl*>& decls, bool global) {
    for (Decl* d : decls) {
        curPos_ = d->pos;
        switch (d->kind) {
        case DeclKind::Const:
            DeclareConst(d, global);
            break;
        case DeclKind::Type:
            DeclareType(d);
            break;
        case DeclKind::Var:
            DeclareVars(d, global);
            break;
        case DeclKind::Routine:
            DeclareRoutine(d->routine);
            break;
        }
    }
}

// Names are compared case-insensitively, and only the current scope is checked, so a local may
// shadow a global or system name.
Symbol* Compiler::AddSymbol(const std::u16string& name, SrcPos pos, SymKind kind) {
    std::u16string key = FoldCase(name);
    if (curScope_->Find(key)) Fail(pos, Fmt(msg::kDuplicateIdent, {name}));
    Symbol* s = pool_.New<Symbol>();
    s->kind = kind;
    s->name = name;
    s->pos = pos;
    curScope_->Add(key, s);
    return s;
}

// Globals are appended after all existing global slots and never freed; managed slots are
// registered for cleanup like locals are in AllocLocal.
int32_t Compiler::AllocGlobal(Type* t) {
    int64_t off = prog_.globalSlots;
    if (off + t->slots > kMaxGlobalSlots) Fail(curPos_, std::u16string(msg::kTooLarge));
    prog_.globalSlots += t->slots;
    if (IsManaged1(t)) {
        prog_.globalCleanup.push_back(static_cast<int32_t>(off));
    } else if (HasLayout(t)) {
        const Layout& l = *t->layout;
        for (int32_t rep = 0; rep < l.repeat; ++rep)
            for (int32_t m : l.managed)
                prog_.globalCleanup.push_back(static_cast<int32_t>(off) + rep * l.stride + m);
    }
    return static_cast<int32_t>(off);
}

void Compiler::DeclareConst(Decl* d, bool global) {
    // A typed constant becomes a read-only global whose initialiser is compiled into the init
    // routine, whatever routine is being compiled at the moment.
    if (d->type) {
        // a typed constant: a variable that the script cannot change, set up before the first run
        Type* t = ResolveTypeExpr(d->type);
        Symbol* s = AddSymbol(d->name, d->pos, SymKind::Var);
        s->type = t;
        s->readOnly = true;
        s->loc = VarLoc::Global;
        s->offset = AllocGlobal(t);
        // Counting one write and one read keeps the unused and uninitialised checks quiet for it.
        s->writes = 1;
        s->reads = 1;
        FuncState* saved = fs_;
        fs_ = &initFs_;
        InitVariable(s, d->value);
        fs_ = saved;
        (void)global;
        return;
    }
    // With fs_ null, the value must fold to a constant; anything that would need code fails inside
    // CompileValue.
    FuncState* saved = fs_;
    fs_ = nullptr;
    Operand v = CompileValue(d->value);
    fs_ = saved;
    if (v.kind != OK::Const) Fail(d->value->pos, std::u16string(msg::kConstExpected));
    Symbol* s = AddSymbol(d->name, d->pos, SymKind::Const);
    s->type = v.type;
    s->value = v.cval;
}

void Compiler::DeclareType(Decl* d) {
    // The symbol is added before its type is resolved, so a type that names itself finds a symbol
    // with a null type and is reported as recursive.
    Symbol* s = AddSymbol(d->name, d->pos, SymKind::Type);
    Type* t = ResolveTypeExpr(d->type);
    // An anonymous new type takes the declared name; a plain alias of a named type keeps the
    // original's name.
    if (d->type->kind != TypeExprKind::Named && t->name.empty()) t->name = d->name;
    s->type = t;
}

void Compiler::DeclareVars(Decl* d, bool global) {
    Type* t = ResolveTypeExpr(d->type);
    if (t->kind == TK::ConstArray || t->kind == TK::OpenArray)
        Fail(d->type->pos, Fmt(msg::kNotSupported, {u"Dieser Typ ist nur für Parameter erlaubt und"}));
    // An initialiser is allowed only when a single name is declared.
    if (d->value && d->names.size() > 1) Fail(d->value->pos, std::u16string(msg::kInitSeveral));
    for (size_t k = 0; k < d->names.size(); ++k) {
        Symbol* s = AddSymbol(d->names[k], d->positions[k], SymKind::Var);
        s->type = t;
        if (global) {
            s->loc = VarLoc::Global;
            s->offset = AllocGlobal(t);
            // Only uninitialised globals can later become registers of the main block in
            // CompileProgram.
            if (!d->value) mainOnlyCandidates_.push_back(s);
        } else {
            s->loc = VarLoc::Local;
            s->offset = AllocLocal(t);
            s->isLocal = true;
            // Locals are collected so EmitHints can report unused or uninitialised ones at the end
            // of the routine.
            fs_->locals.push_back(s);
        }
        if (d->value) {
            InitVariable(s, d->value);
            s->writes++;
        }
    }
}

// Builds an lvalue for the variable: a global offset, or a frame register for locals.
void Compiler::InitVariable(Symbol* sym, vx::pascal::Expr* init) {
    Operand dst;
    dst.type = sym->type;
    dst.lvalue = true;
    if (sym->loc == VarLoc::Global) {
        dst.kind = OK::Global;
        dst.off = sym->offset;
    } else {
        dst.kind = OK::Reg;
        dst.reg = sym->offset;
    }
    InitValueAt(sym->type, init, dst);
}

// Walks the initialiser together with the type, narrowing the target operand for each element or
// field and assigning each leaf value in place.
void Compiler::InitValueAt(Type* t, vx::pascal::Expr* init, const Operand& dst) {
    curPos_ = init->pos;
    if (init->kind == ExprKind::InitList) {
        if (t->kind == TK::Array) {
            if (!init->names.empty()) Fail(init->pos, Fmt(msg::kIncompatibleTypes, {u"record", TypeName(t)}));
            // The element count must equal the array length exactly; an initialiser with names is
            // rejected for arrays.
            if (static_cast<int64_t>(init->args.size()) != t->length)
                Fail(init->pos, Fmt(msg::kInitCount,
                                    {IntText(t->length), IntText(static_cast<int64_t>(init->args.size()))}));
            for (size_t k = 0; k < init->args.size(); ++k) {
                Operand e = dst;
                e.type = t->elem;
                // Element k starts k element-sizes further on; e.g. two-slot elements put k = 3 at
                // +6. For a register target the register moves instead and off stays 0.
                e.off += static_cast<int32_t>(k) * t->elem->slots;
                if (e.kind == OK::Reg) e.reg += static_cast<int32_t>(k) * t->elem->slots, e.off = 0;
                InitValueAt(t->elem, init->args[k], e);
            }
            return;
        }
        // Named fields may appear in any order and fields not named are left as they are; a record
        // initialiser without names falls through to the incompatible-types error.
        if (t->kind == TK::Record && !init->names.empty()) {
            for (size_t k = 0; k < init->args.size(); ++k) {
                const Field* f = nullptr;
                for (const auto& fld : t->fields)
                    if (SameIdent(fld.name, init->names[k])) f = &fld;
                if (!f) Fail(init->args[k]->pos, Fmt(msg::kNoMember, {TypeName(t), init->names[k]}));
                Operand e = dst;
                e.type = f->type;
                if (e.kind == OK::Reg)
                    e.reg += f->offset;
                else
                    e.off += f->offset;
                InitValueAt(f->type, init->args[k], e);
            }
            return;
        }
        Fail(init->pos, Fmt(msg::kIncompatibleTypes, {u"(...)", TypeName(t)}));
    }
    // A one-element array may be initialised without parentheses: a non-array value is assigned to
    // element 0, while an array value is assigned to the whole variable.
    if (t->kind == TK::Array && t->length == 1 && init->kind != ExprKind::InitList) {
        Operand probe = dst;
        probe.type = t->elem;
        Operand v = CompileValue(init, t->elem);
        if (v.type && v.type->kind != TK::Array) {
            Assign(probe, v, init->pos, true);
            return;
        }
        Operand d2 = dst;
        Assign(d2, v, init->pos, true);
        return;
    }
    Operand v = CompileValue(init, t);
    Operand d2 = dst;
    Assign(d2, v, init->pos, true);
}

// ---------------------------------------------------------------- types

Type* Compiler::MakeSubrange(Type* base, int64_t lo, int64_t hi, SrcPos pos) {
    if (lo > hi) Fail(pos, std::u16string(msg::kLowAboveHigh));
    Type* t = pool_.NewType(base->kind, u"");
    t->base = base->base;
    t->lo = lo;
    t->hi = hi;
    t->ik = base->kind == TK::Int ? IntKindFor(lo, hi) : base->ik;
    t->enumNames = base->enumNames;
    return t;
}

Type* Compiler::ResolveTypeExpr(TypeExpr* te) {
    curPos_ = te->pos;
    switch (te->kind) {
    // Lookup searches enclosing scopes too, unlike the duplicate check in AddSymbol.
    case TypeExprKind::Named: {
        Symbol* s = curScope_->Lookup(FoldCase(te->name));
        if (!s) Fail(te->pos, Fmt(msg::kUnknownIdent, {te->name}));
        if (s->kind != SymKind::Type) Fail(te->pos, Fmt(msg::kNotAType, {te->name}));
        if (!s->type) // used inside its own declaration
            Fail(te->pos, Fmt(msg::kRecursiveType, {te->name}));
        return s->type;
    }
    case TypeExprKind::Subrange: {
        // Bounds are folded with fs_ null, so they must be constants; the high bound is compiled
        // with the low bound's type as a hint.
        FuncState* saved = fs_;
        fs_ = nullptr;
        Operand lo = CompileValue(te->lo);
        Operand hi = CompileValue(te->hi, lo.type);
        fs_ = saved;
        if (lo.kind != OK::Const) Fail(te->lo->pos, std::u16string(msg::kConstExpected));
        if (hi.kind != OK::Const) Fail(te->hi->pos, std::u16string(msg::kConstExpected));
        // Constants that IsCharConst accepts are converted to Char, so such bounds form a Char
        // subrange.
        if (IsCharConst(lo)) lo = Convert(lo, eng_.t.Char, te->lo->pos);
        if (IsCharConst(hi)) hi = Convert(hi, eng_.t.Char, te->hi->pos);
        if (!IsOrdinal(lo.type)) Fail(te->lo->pos, Fmt(msg::kOrdinalExpected, {TypeName(lo.type)}));
        if (!Assignable(hi, lo.type) || !IsOrdinal(hi.type))
            Fail(te->hi->pos, Fmt(msg::kIncompatibleTypes, {TypeName(lo.type), TypeName(hi.type)}));
        return MakeSubrange(lo.type, lo.cval.i, hi.cval.i, te->pos);
    }
    case TypeExprKind::Enum: {
        Type* t = pool_.NewType(TK::Enum, u"");
        // Values without an explicit number continue from the previous item; e.g. (a, b = 5, c)
        // gives 0, 5, 6. Every item becomes a constant in the current scope, and lo and hi cover
        // the smallest and largest values.
        int64_t next = 0;
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        std::vector<Symbol*> syms;
        for (const auto& item : te->items) {
            int64_t v = next;
            if (item.value) {
                FuncState* saved = fs_;
                fs_ = nullptr;
                Operand c = CompileValue(item.value);
                fs_ = saved;
                if (c.kind != OK::Const || !IsOrdinal(c.type))
                    Fail(item.value->pos, std::u16string(msg::kConstExpected));
                v = c.cval.i;
            }
            if (v < 0 || v > INT32_MAX)
                Fail(item.pos, Fmt(msg::kConstOutOfRange, {IntText(v), u"0", IntText(INT32_MAX)}));
            Symbol* s = AddSymbol(item.name, item.pos, SymKind::Const);
            s->type = t;
            s->value.type = t;
            s->value.i = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            next = v + 1;
            // Item names are kept for at most the first 4096 items; later items still get values
            // and symbols.
            if (t->enumNames.size() < 4096) t->enumNames.push_back(item.name);
        }
        t->lo = lo;
        t->hi = hi;
        t->ik = IntKindFor(lo, hi);
        return t;
    }
    case TypeExprKind::Set: {
        Type* elem = ResolveTypeExpr(te->elem);
        if (!IsOrdinal(elem)) Fail(te->elem->pos, Fmt(msg::kOrdinalExpected, {TypeName(elem)}));
        // Set elements must lie in 0..255; a Char element type reaching above 255 is narrowed to a
        // subrange ending at 255 rather than rejected.
        if (elem->kind == TK::Char) {
            if (elem->hi > 255) elem = MakeSubrange(elem, std::max<int64_t>(0, elem->lo), 255, te->pos);
        } else if (elem->lo < 0 || elem->hi > 255) {
            Fail(te->elem->pos, std::u16string(msg::kSetTooLarge));
        }
        Type* t = pool_.NewType(TK::Set, u"");
        t->elem = elem;
        FinishType(pool_, t);
        return t;
    }
    case TypeExprKind::StaticArray:
        return ArrayType(te, 0);
    case TypeExprKind::DynArray: {
        // The parser marks open-array parameters with the name "open"; such types are built in
        // BuildSignature, not here.
        if (te->name == u"open")
            Fail(te->pos, Fmt(msg::kNotSupported, {u"Ein offenes Array außerhalb einer Parameterliste"}));
        Type* elem = ResolveTypeExpr(te->elem);
        Type* t = pool_.NewType(TK::DynArray, u"");
        t->elem = elem;
        FinishType(pool_, t);
        return t;
    }
    case TypeExprKind::ConstArray:
        // Fail throws, so control never falls into the record case.
        Fail(te->pos, Fmt(msg::kNotSupported, {u"'array of const' außerhalb einer Parameterliste"}));
    // Field names must be unique within the record, compared case-insensitively; offsets start at
    // 0 and FinishType sets the layout, failing when the record is too large.
    case TypeExprKind::Record: {
        Type* t = pool_.NewType(TK::Record, u"");
        std::vector<std::u16string> seen;
        for (const auto& f : te->fields) {
            Type* ft = ResolveTypeExpr(f.type);
            if (ft->kind == TK::ConstArray || ft->kind == TK::OpenArray)
                Fail(f.type->pos, Fmt(msg::kNotSupported, {u"Dieser Typ ist nur für Parameter erlaubt und"}));
            for (size_t k = 0; k < f.names.size(); ++k) {
                std::u16string key = FoldCase(f.names[k]);
                if (std::find(seen.begin(), seen.end(), key) != seen.end())
                    Fail(f.positions[k], Fmt(msg::kDuplicateIdent, {f.names[k]}));
                seen.push_back(key);
                t->fields.push_back(Field{f.names[k], ft, 0});
            }
        }
        if (!FinishType(pool_, t)) Fail(te->pos, std::u16string(msg::kTooLarge));
        return t;
    }
    // A procedural type owns its signature in the pool, built from the nested parameter
    // declaration.
    case TypeExprKind::Proc: {
        Type* t = pool_.NewType(TK::Proc, u"");
        Signature* sig = pool_.New<Signature>();
        *sig = BuildSignature(*te->sig);
        t->sig = sig;
        return t;
    }
    case TypeExprKind::Unsupported:
        break;
    }
    Fail(te->pos, Fmt(msg::kNotSupported, {te->name}));
}

// Multiple indexes nest: array[1..2, 1..3] of T becomes an array over 1..2 of arrays over 1..3 of
// T, built from the innermost out by recursion on indexPos.
Type* Compiler::ArrayType(TypeExpr* te, size_t indexPos) {
    Type* index = ResolveTypeExpr(te->indexes[indexPos]);
    if (!IsOrdinal(index)) Fail(te->indexes[indexPos]->pos, Fmt(msg::kOrdinalExpected, {TypeName(index)}));
    Type* elem = indexPos + 1 < te->indexes.size() ? ArrayType(te, indexPos + 1) : ResolveTypeExpr(te->elem);
    if (elem->kind == TK::ConstArray || elem->kind == TK::OpenArray)
        Fail(te->elem->pos, Fmt(msg::kNotSupported, {u"Dieser Typ ist nur für Parameter erlaubt und"}));
    Type* t = pool_.NewType(TK::Array, u"");
    t->index = index;
    t->elem = elem;
    // Checking hi - lo before adding one keeps the length from overflowing; e.g. 1..10 passes and
    // gives length 10.
    if (index->hi - index->lo >= kMaxTypeSlots) Fail(te->pos, std::u16string(msg::kTooLarge));
    t->length = index->hi - index->lo + 1;
    if (!FinishType(pool_, t)) Fail(te->pos, std::u16string(msg::kTooLarge));
    return t;
}

// Each parameter group yields one Param per name, all sharing the group's type and default.
Signature Compiler::BuildSignature(const SigDecl& sd) {
    Signature sig;
    bool defaults = false;
    for (const auto& pd : sd.params) {
        Type* t = nullptr;
        TypeExpr* te = pd.type;
        // An open array gets a fresh OpenArray type per parameter group, which is why
        // SameSignature compares open arrays by element type.
        if (te->kind == TypeExprKind::DynArray && te->name == u"open") {
            Type* elem = ResolveTypeExpr(te->elem);
            t = pool_.NewType(TK::OpenArray, u"");
            t->elem = elem;
            FinishType(pool_, t);
        } else if (te->kind == TypeExprKind::ConstArray) {
            t = eng_.t.ConstArray;
        } else {
            t = ResolveTypeExpr(te);
        }
        ConstVal def;
        bool hasDefault = false;
        if (pd.defaultValue) {
            // Defaults are allowed only for value-like parameters declared alone; the value must
            // fold to a constant and is converted to the parameter type.
            if (pd.mode == ParamMode::Var || pd.mode == ParamMode::Out || pd.names.size() > 1)
                Fail(pd.defaultValue->pos, std::u16string(msg::kDefaultNotConst));
            FuncState* saved = fs_;
            fs_ = nullptr;
            Operand v = CompileValue(pd.defaultValue, t);
            if (v.kind == OK::Const) v = Convert(v, t, pd.defaultValue->pos);
            fs_ = saved;
            if (v.kind != OK::Const) Fail(pd.defaultValue->pos, std::u16string(msg::kDefaultNotConst));
            def = v.cval;
            def.type = t;
            hasDefault = true;
            defaults = true;
        } else if (defaults) {
            Fail(pd.positions[0], std::u16string(msg::kMissingDefault));
        }
        for (const auto& name : pd.names) {
            Param p;
            p.name = name;
            p.type = t;
            p.mode = pd.mode;
            p.hasDefault = hasDefault;
            if (hasDefault) p.defaultValue = std::make_shared<ConstVal>(def);
            sig.params.push_back(std::move(p));
        }
    }
    if (sd.isFunction && sd.result) sig.result = ResolveTypeExpr(sd.result);
    return sig;
}

// Stricter than a parameter-list match: modes, parameter names (case-insensitive), parameter types
// and the result type must all agree; open arrays count as equal when their element types are the
// same.
bool Compiler::SameSignature(const Signature& a, const Signature& b) const {
    if (a.params.size() != b.params.size() || a.result != b.result) return false;
    for (size_t k = 0; k < a.params.size(); ++k) {
        const Param& x = a.params[k];
        const Param& y = b.params[k];
        if (x.mode != y.mode || !SameIdent(x.name, y.name)) return false;
        if (x.type != y.type &&
            !(x.type->kind == TK::OpenArray && y.type->kind == TK::OpenArray && x.type->elem == y.type->elem))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- routines

void Compiler::DeclareRoutine(RoutineDecl* d) {
    std::u16string key = FoldCase(d->name);
    Symbol* existing = curScope_->Find(key);
    if (existing && existing->kind == SymKind::Routine) {
        // the body of a forward declaration, or another overload
        bool bare = d->sig.params.empty() && !d->sig.result; // a body may leave out the parameters
        Signature sig = BuildSignature(d->sig);
        if (!d->forward) {
            ScriptRoutine* fwd = nullptr;
            // A bare body matches a pending forward declaration when that name has one declaration
            // or the forward has no parameters; otherwise the parameter lists must match. The last
            // match wins.
            for (ScriptRoutine* o : existing->overloads)
                if (o->forward && !o->defined &&
                    (bare ? existing->overloads.size() == 1 || o->sig.params.empty()
                          : SameParameters(sig, o->sig)))
                    fwd = o;
            ScriptRoutine* only = existing->overloads.size() == 1 ? existing->routine : nullptr;
            // With a single pending forward declaration the body is tied to it even when the
            // parameters differ, unless both carry overload; the check below then reports the
            // difference.
            if (!fwd && only && only->forward && !only->defined && !(d->overload && only->overload))
                fwd = only; // a body that does not fit its only forward declaration
            if (fwd) {
                if (d->sig.isFunction != (fwd->sig.result != nullptr) ||
                    (!bare && !SameSignature(sig, fwd->sig)))
                    Fail(d->pos, Fmt(msg::kDeclDiffers, {d->name}));
                CompileRoutineBody(fwd, d);
                return;
            }
        }
        // A new variant of an existing routine requires the overload directive on it and on the
        // first declaration.
        if (!d->overload || !existing->routine->overload)
            Fail(d->pos, Fmt(d->overload || existing->routine->overload ? msg::kOverloadDirectiveMissing
                                                                        : msg::kDuplicateIdent,
                             {d->name}));
        for (ScriptRoutine* o : existing->overloads)
            if (SameParameters(sig, o->sig)) Fail(d->pos, Fmt(msg::kOverloadSameParameters, {d->name}));
        for (NativeRoutine* n : existing->natives)
            if (SameParameters(sig, n->sig)) Fail(d->pos, Fmt(msg::kOverloadSameParameters, {d->name}));
        ScriptRoutine* sr = NewScriptRoutine(d, std::move(sig), key);
        existing->overloads.push_back(sr);
        if (!d->forward) CompileRoutineBody(sr, d);
        return;
    }
    Symbol* s = AddSymbol(d->name, d->pos, SymKind::Routine);
    Signature sig = BuildSignature(d->sig);
    if (d->overload) {
        // an overload of a host routine: the host's variants stay callable beside the script's
        Symbol* host = curScope_->Parent() ? curScope_->Parent()->Lookup(key) : nullptr;
        if (host && host->kind == SymKind::Natives) {
            for (NativeRoutine* n : host->natives)
                if (SameParameters(sig, n->sig)) Fail(d->pos, Fmt(msg::kOverloadSameParameters, {d->name}));
            s->natives = host->natives;
        }
    }
    ScriptRoutine* sr = NewScriptRoutine(d, std::move(sig), key);
    s->routine = sr;
    s->overloads.push_back(sr);
    if (!d->forward) CompileRoutineBody(sr, d);
}

// The routine's index is its position in prog_.routines, assigned before its code is appended.
ScriptRoutine* Compiler::NewScriptRoutine(RoutineDecl* d, Signature sig, const std::u16string& key) {
    ScriptRoutine* sr = pool_.New<ScriptRoutine>();
    sr->name = d->name;
    sr->pos = d->pos;
    sr->sig = std::move(sig);
    sr->overload = d->overload;
    sr->forward = d->forward;
    auto code = std::make_unique<RoutineCode>();
    code->name = d->name;
    code->parameterless = sr->sig.params.empty();
    sr->code = code.get();
    sr->index = static_cast<int32_t>(prog_.routines.size());
    // calls by name go to the parameterless variant
    auto [it, fresh] = prog_.byName.emplace(key, code.get());
    // The first variant registered under a name is kept unless a later one is parameterless and
    // the kept one is not.
    if (!fresh && !it->second->parameterless && code->parameterless) it->second = code.get();
    prog_.routines.push_back(std::move(code));
    return sr;
}

void Compiler::CompileRoutineBody(ScriptRoutine* sr, RoutineDecl* d) {
    FuncState fs;
    fs.code = sr->code;
    fs.routine = sr;
    // Each routine gets a scope directly under the global scope, so it sees globals and its own
    // names only; the previous function state and scope are restored at the end.
    scopes_.push_back(std::make_unique<Scope>(globalScope_));
    fs.scope = scopes_.back().get();
    FuncState* savedFs = fs_;
    Scope* savedScope = curScope_;
    fs_ = &fs;
    curScope_ = fs.scope;
    RoutineCode* code = sr->code;
    const Signature& sig = sr->sig;

    // Frame layout: the Result variable at register 0, then the parameters in order. E.g. a
    // function with a one-slot result and one-slot value parameter a, then a var parameter b, has
    // Result at 0, a at 1, b at 2 and paramSlots 2.
    int32_t off = 0;
    if (sig.result) {
        code->resultSlots = sig.result->slots;
        Symbol* r = AddSymbol(u"Result", d->pos, SymKind::Var);
        r->type = sig.result;
        r->loc = VarLoc::Local;
        r->offset = 0;
        r->isResult = true;
        r->isLocal = true;
        fs.result = r;
        // Managed parts of the result are listed separately from cleanup, since the result is
        // handed back rather than released.
        if (IsManaged1(sig.result)) {
            code->resultCounted.push_back(0);
        } else if (HasLayout(sig.result)) {
            const Layout& l = *sig.result->layout;
            for (int32_t rep = 0; rep < l.repeat; ++rep)
                for (int32_t m : l.managed)
                    code->resultCounted.push_back(rep * l.stride + m);
        }
        off = sig.result->slots;
    }
    for (const Param& p : sig.params) {
        Symbol* s = AddSymbol(p.name, d->pos, SymKind::Var);
        s->type = p.type;
        s->isParam = true;
        s->isLocal = true;
        // Parameters count as written, so they are never reported as uninitialised.
        s->writes = 1;
        s->offset = off;
        // By-reference parameters take one slot each, except open arrays, which stay inline even
        // when passed by reference.
        if (p.ByRef() && p.type->kind != TK::OpenArray) {
            s->loc = VarLoc::RefParam;
            off += 1;
        } else {
            s->loc = VarLoc::Local;
            // Const parameters and open or const arrays passed by value cannot be assigned to.
            s->readOnly = p.mode == ParamMode::Const ||
                          ((p.type->kind == TK::OpenArray || p.type->kind == TK::ConstArray) && !p.ByRef());
            std::vector<int32_t> counted;
            if (IsManaged1(p.type)) {
                counted.push_back(off);
            } else if (HasLayout(p.type)) {
                const Layout& l = *p.type->layout;
                for (int32_t rep = 0; rep < l.repeat; ++rep)
                    for (int32_t m : l.managed)
                        counted.push_back(off + rep * l.stride + m);
            }
            // Managed value parameters are cleaned up when the routine ends, like managed locals.
            for (int32_t c : counted)
                code->cleanup.push_back(c);
            off += p.type->slots;
        }
    }
    // localsTop starts after the parameters, so locals and managed temporaries follow them in the
    // frame.
    code->paramSlots = off - code->resultSlots;
    fs.localsTop = off;
    fs.exitLabel = NewLabel();
    DeclareDecls(d->locals, false);
    Statement(d->body);
    curPos_ = d->body->endPos;
    Bind(fs.exitLabel);
    Emit(Op::Ret);
    FinishRoutine(fs);
    EmitHints(fs);
    sr->defined = true;
    fs_ = savedFs;
    curScope_ = savedScope;
}

// Must run after code generation ends, because managed temporaries keep raising localsTop until
// then and temporaries are placed above the final value.
void Compiler::FinishRoutine(FuncState& fs) {
    RoutineCode* code = fs.code;
    code->localsSize = fs.localsTop;
    // Frame size is locals plus the temporary high-water mark; e.g. localsTop 5 and plainMax 3
    // give 8.
    int64_t frame = static_cast<int64_t>(fs.localsTop) + fs.plainMax;
    if (frame > kMaxTypeSlots) Fail(curPos_, Fmt(msg::kFrameTooLarge, {code->name}));
    code->frameSize = static_cast<int32_t>(frame);
    // Moves a kTempBase-relative register behind the locals; e.g. with localsTop 5, kTempBase+2
    // becomes 7.
    auto reloc = [&](int32_t& v) {
        if (v >= kTempBase) v = v - kTempBase + fs.localsTop;
    };
    // Only operands that OpKinds marks 'r' hold registers; jump targets and constant indexes are
    // left alone.
    for (Instr& in : code->code) {
        const char* kinds = OpKinds(in.op);
        if (kinds[0] == 'r') reloc(in.a);
        if (kinds[1] == 'r') reloc(in.b);
        if (kinds[2] == 'r') reloc(in.c);
        if (kinds[3] == 'r') reloc(in.d);
    }
    for (LiveRange& l : code->live)
        reloc(l.reg);
    for (Handler& h : code->handlers) {
        reloc(h.excReg);
        if (h.kindReg >= 0) reloc(h.kindReg);
    }
    // A label still holding fixups was jumped to but never bound, which is an internal error.
    for (const Label& l : fs.labels)
        if (!l.fixups.empty()) Fail(curPos_, u"interner Fehler: Sprungziel fehlt");
}

// Checks run in order, so a local gets at most one message: unused entirely, written but never
// read, or read but never written; the last is skipped for managed and layout types.
void Compiler::EmitHints(FuncState& fs) {
    for (Symbol* s : fs.locals) {
        if (s->reads == 0 && s->writes == 0)
            Warn(MessageKind::Hint, s->pos, Fmt(msg::kUnusedVar, {s->name}));
        else if (s->reads == 0)
            Warn(MessageKind::Hint, s->pos, Fmt(msg::kValueNeverUsed, {s->name}));
        else if (s->writes == 0 && !IsManaged1(s->type) && !HasLayout(s->type))
            Warn(MessageKind::Warning, s->pos, Fmt(msg::kUninitialized, {s->name}));
    }
    // The function result warning is skipped when an exit statement supplied the value.
    if (fs.result && fs.result->writes == 0 && !fs.exitWithValue)
        Warn(MessageKind::Warning, fs.routine->pos, Fmt(msg::kResultUndefined, {fs.routine->name}));
}

} // namespace vx::pascal
