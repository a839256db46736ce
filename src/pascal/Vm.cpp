#include "pascal/Vm.h"

#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <cmath>
#include <cstring>
#include <new>

namespace vx::pascal {

namespace {

constexpr size_t kStackSlots = size_t(1) << 22; // 32 MB of address space, touched only as used
constexpr int32_t kTickInterval = 1024;
constexpr int kMaxNesting = 64; // host -> script -> host -> script ...

const ArrDesc kConstArrayDesc{ElemKind::ConstValues, 2, nullptr, nullptr};

inline int64_t Wrap32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

struct TopGuard {
    Slot*& top;
    Slot* saved;
    TopGuard(Slot*& t, Slot* now) : top(t), saved(t) { top = now; }
    ~TopGuard() { top = saved; }
};

} // namespace

Vm::Vm(EngineImpl& engine) : eng_(engine) {
    stackSlots_ = kStackSlots;
    stack_.reset(new Slot[stackSlots_]);
    top_ = stack_.get();
}

Vm::~Vm() { Detach(); }

void Vm::Attach(Program* prog) {
    Detach();
    prog_ = prog;
    globals_.assign(static_cast<size_t>(prog->globalSlots), Slot{0});
    for (const auto& h : eng_.hostObjects) {
        if (h.slot < prog->globalSlots) {
            globals_[h.slot].o = h.rep;
            Retain(h.rep);
        }
    }
}

void Vm::Detach() {
    if (!prog_)
        return;
    for (int32_t off : prog_->globalCleanup)
        ClearManaged(globals_[off]);
    globals_.clear();
    prog_ = nullptr;
}

void Vm::Poll() {
    tick_ = kTickInterval;
    if (interrupt.load(std::memory_order_relaxed)) {
        interrupt.store(false, std::memory_order_relaxed);
        throw ScriptAbort{std::u16string(msg::kAborted)};
    }
    if (stepLimit) {
        steps_ += kTickInterval;
        if (steps_ >= stepLimit)
            throw ScriptAbort{std::u16string(msg::kBudgetExhausted)};
    }
}

void Vm::CallNative(NativeRoutine* n, Slot* area) {
    if (n->hasSelf) {
        ObjRep* o = area[n->selfOffset].o;
        if (!o)
            ThrowFault(FaultKind::NilAccess, std::u16string(msg::kNilAccess));
        if (o->freed)
            ThrowFault(FaultKind::FreedObject, std::u16string(msg::kFreedAccess));
    }
    if (n->sig.result || n->isConstructor)
        area[0].i = 0;
    if (!n->fn)
        throw HostException(Fmt(msg::kHostError, {n->name}));
    {
        TopGuard guard(top_, area + n->areaSlots);
        CallContext ctx(eng_, *n, area);
        n->fn(ctx);
    }
    for (int32_t off : n->managedArgs)
        ClearManaged(area[off]);
}

ScriptRaise Vm::Convert(std::exception_ptr ep, bool& abort, std::u16string& abortText) {
    abort = false;
    try {
        std::rethrow_exception(ep);
    } catch (const ScriptRaise& r) {
        return r;
    } catch (const ScriptAbort& a) {
        abort = true;
        abortText = a.message;
    } catch (const RuntimeFault& f) {
        if (f.kind == FaultKind::Abort) {
            abort = true;
            abortText = f.message;
        } else {
            return ScriptRaise(eng_.NewException(eng_.faultClasses[static_cast<size_t>(f.kind)], f.message));
        }
    } catch (const HostException& h) {
        ClassInfo* cls = eng_.FindClass(h.ClassName());
        if (!eng_.IsException(cls))
            cls = eng_.clsException;
        return ScriptRaise(eng_.NewException(cls, h.Message()));
    } catch (const std::bad_alloc&) {
        return ScriptRaise(eng_.NewException(eng_.faultClasses[static_cast<size_t>(FaultKind::OutOfMemory)],
                                             std::u16string(msg::kOutOfMemory)));
    } catch (const std::exception& e) {
        return ScriptRaise(eng_.NewException(eng_.clsException, FromUtf8(e.what())));
    } catch (...) {
        return ScriptRaise(eng_.NewException(eng_.clsException, Fmt(msg::kHostError, {u"?"})));
    }
    return ScriptRaise(nullptr);
}

RunResult Vm::ResultFrom(ObjRep* exc) {
    RunResult r;
    r.ok = false;
    if (ExceptionData* d = EngineImpl::ExcData(exc)) {
        r.message = d->message;
        r.line = d->line;
        r.column = d->col;
    }
    if (exc)
        r.exceptionClass = exc->cls->name;
    return r;
}

RunResult Vm::Run(RoutineCode* r) {
    RunResult res;
    if (nesting_ >= kMaxNesting || top_ + r->frameSize > stack_.get() + stackSlots_ ||
        frames_.size() + 1 >= static_cast<size_t>(maxDepth)) {
        res.ok = false;
        res.message = std::u16string(msg::kStackOverflow);
        res.exceptionClass = u"EStackOverflow";
        return res;
    }
    if (nesting_ == 0) {
        steps_ = 0;
        tick_ = kTickInterval;
        if (frames_.capacity() < static_cast<size_t>(maxDepth) + 2)
            frames_.reserve(static_cast<size_t>(maxDepth) + 2);
    }
    ++nesting_;
    try {
        Execute(r, top_);
    } catch (const ScriptRaise& ex) {
        res = ResultFrom(ex.Obj());
    } catch (const ScriptAbort& a) {
        res.ok = false;
        res.aborted = true;
        res.message = a.message;
        res.line = abortPos_.line;
        res.column = abortPos_.col;
    }
    --nesting_;
    return res;
}

[[noreturn]] static void DivZero() { ThrowFault(FaultKind::DivByZero, std::u16string(msg::kDivByZero)); }

void Vm::Execute(RoutineCode* entryRoutine, Slot* base) {
    const size_t entry = frames_.size();
    std::memset(static_cast<void*>(base), 0, sizeof(Slot) * static_cast<size_t>(entryRoutine->localsSize));
    frames_.push_back(Frame{entryRoutine, base, nullptr});

    RoutineCode* rt = entryRoutine;
    const Instr* code = rt->code.data();
    const Instr* pc = code;
    Slot* fp = base;
    Slot* const gp = globals_.data();
    Slot* const stackEnd = stack_.get() + stackSlots_;
    const Program& prog = *prog_;

#define R(x) fp[x]
#define JUMP(target)                                                                                                \
    do {                                                                                                            \
        const Instr* to_ = code + (target);                                                                         \
        if (to_ < pc && --tick_ <= 0)                                                                               \
            Poll();                                                                                                 \
        pc = to_;                                                                                                   \
    } while (0)

    for (;;) {
        try {
            for (;;) {
                const Instr& in = *pc++;
                switch (in.op) {
                case Op::Nop: break;
                case Op::Mov: R(in.a) = R(in.b); break;
                case Op::MovM: AssignManaged(R(in.a), R(in.b).m); break;
                case Op::Steal: {
                    ManagedRep* v = R(in.b).m;
                    R(in.b).m = nullptr;
                    ManagedRep* old = R(in.a).m;
                    R(in.a).m = v;
                    Release(old);
                    break;
                }
                case Op::MovMI:
                    Retain(R(in.b).m);
                    R(in.a).m = R(in.b).m;
                    break;
                case Op::StealI: {
                    ManagedRep* v = R(in.b).m;
                    R(in.b).m = nullptr;
                    R(in.a).m = v;
                    break;
                }
                case Op::MovN:
                    std::memmove(static_cast<void*>(&R(in.a)), &R(in.b), sizeof(Slot) * static_cast<size_t>(in.c));
                    break;
                case Op::LdI: R(in.a).i = in.b; break;
                case Op::LdK: R(in.a) = prog.consts[in.b]; break;
                case Op::LdS: AssignManaged(R(in.a), prog.strings[in.b]); break;
                case Op::LdSet: std::memcpy(static_cast<void*>(&R(in.a)), &prog.consts[in.b], sizeof(Slot) * kSetSlots); break;
                case Op::Clr: ClearManaged(R(in.a)); break;
                case Op::ClrN: std::memset(static_cast<void*>(&R(in.a)), 0, sizeof(Slot) * static_cast<size_t>(in.b)); break;
                case Op::LdF: R(in.a).p = prog.routines[in.b].get(); break;
                case Op::GLd: R(in.a) = gp[in.b]; break;
                case Op::GSt: gp[in.a] = R(in.b); break;
                case Op::GLdM: AssignManaged(R(in.a), gp[in.b].m); break;
                case Op::GStM: AssignManaged(gp[in.a], R(in.b).m); break;
                case Op::GAddr: R(in.a).ref = gp + in.b; break;
                case Op::LAddr: R(in.a).ref = &R(in.b); break;
                case Op::PAdd: R(in.a).ref = R(in.b).ref + in.c; break;
                case Op::Ld: R(in.a) = R(in.b).ref[in.c]; break;
                case Op::St: R(in.a).ref[in.b] = R(in.c); break;
                case Op::LdM: AssignManaged(R(in.a), R(in.b).ref[in.c].m); break;
                case Op::StM: AssignManaged(R(in.a).ref[in.b], R(in.c).m); break;
                case Op::CopyL: CopyWithLayout(R(in.a).ref, R(in.b).ref, *prog.layouts[in.c]); break;
                case Op::CopyP:
                    std::memmove(static_cast<void*>(R(in.a).ref), R(in.b).ref, sizeof(Slot) * static_cast<size_t>(in.c));
                    break;
                case Op::CopyLI: {
                    const Layout& l = *prog.layouts[in.c];
                    RetainWithLayout(R(in.b).ref, l);
                    std::memmove(static_cast<void*>(R(in.a).ref), R(in.b).ref, sizeof(Slot) * static_cast<size_t>(l.slots));
                    break;
                }
                case Op::MoveL: {
                    const Layout& l = *prog.layouts[in.c];
                    ReleaseWithLayout(R(in.a).ref, l);
                    std::memmove(static_cast<void*>(R(in.a).ref), R(in.b).ref, sizeof(Slot) * static_cast<size_t>(l.slots));
                    break;
                }
                case Op::SIdx: {
                    const StaticArrDesc& d = prog.staticArrays[in.d];
                    int64_t i = R(in.c).i;
                    uint64_t k = static_cast<uint64_t>(i) - static_cast<uint64_t>(d.low);
                    if (k >= static_cast<uint64_t>(d.length))
                        ThrowRange(i, d.low, d.low + d.length - 1);
                    R(in.a).ref = R(in.b).ref + static_cast<int64_t>(k) * d.elemSlots;
                    break;
                }
                case Op::ALd:
                case Op::ALdM:
                case Op::AAddr: {
                    ArrRep* arr = R(in.b).a;
                    int64_t i = R(in.c).i;
                    if (!arr || static_cast<uint64_t>(i) >= static_cast<uint64_t>(arr->length))
                        ThrowRange(i, 0, ArrLength(arr) - 1);
                    if (in.op == Op::ALd)
                        R(in.a) = arr->data()[i];
                    else if (in.op == Op::ALdM)
                        AssignManaged(R(in.a), arr->data()[i].m);
                    else
                        R(in.a).ref = arr->data() + i * in.d;
                    break;
                }
                case Op::ASt:
                case Op::AStM: {
                    ArrRep* arr = R(in.a).a;
                    int64_t i = R(in.b).i;
                    if (!arr || static_cast<uint64_t>(i) >= static_cast<uint64_t>(arr->length))
                        ThrowRange(i, 0, ArrLength(arr) - 1);
                    if (in.op == Op::ASt)
                        arr->data()[i] = R(in.c);
                    else
                        AssignManaged(arr->data()[i], R(in.c).m);
                    break;
                }
                case Op::ALen: R(in.a).i = ArrLength(R(in.b).a); break;
                case Op::ASetLen: {
                    int64_t dims[32];
                    int count = in.c > 32 ? 32 : in.c;
                    for (int k = 0; k < count; ++k)
                        dims[k] = R(in.b + k).i;
                    ArrSetLength(*R(in.a).ref, *prog.arrDescs[in.d], dims, count);
                    break;
                }
                case Op::ANew: {
                    ArrRep* n = ArrAlloc(*prog.arrDescs[in.c], in.b);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).a = n;
                    Release(old);
                    break;
                }
                case Op::ACopy: {
                    ArrRep* n = ArrCopy(R(in.b).a, R(in.c).i, R(in.d).i);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).a = n;
                    Release(old);
                    break;
                }
                case Op::AFromP: {
                    const ArrDesc& d = *prog.arrDescs[in.d];
                    ArrRep* n = ArrAlloc(d, in.c);
                    CopyElements(n, n->data(), R(in.b).ref, in.c);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).a = n;
                    Release(old);
                    break;
                }
                case Op::AToP: {
                    ArrRep* arr = R(in.b).a;
                    int64_t count = std::min<int64_t>(in.c, ArrLength(arr));
                    Slot* dst = R(in.a).ref;
                    for (int64_t k = 0; k < count; ++k) {
                        Slot* d = dst + k * arr->elemSlots;
                        Slot* s = arr->data() + k * arr->elemSlots;
                        if (arr->elemKind == ElemKind::Managed)
                            CopyWithLayout(d, s, *arr->layout);
                        else
                            std::memmove(static_cast<void*>(d), s, sizeof(Slot) * static_cast<size_t>(arr->elemSlots));
                    }
                    break;
                }
                case Op::CANew: {
                    ArrRep* n = ArrAlloc(kConstArrayDesc, in.b);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).a = n;
                    Release(old);
                    break;
                }
                case Op::CASet: {
                    Slot* e = R(in.a).a->data() + 2 * in.b;
                    auto tag = static_cast<ConstTag>(in.d);
                    e[0].i = in.d;
                    e[1] = R(in.c);
                    if (tag == ConstTag::String || tag == ConstTag::Object)
                        Retain(e[1].m);
                    break;
                }
                case Op::SCat: {
                    StrRep* s = StrConcat(R(in.b).s, R(in.c).s);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).s = s;
                    Release(old);
                    break;
                }
                case Op::SApp: {
                    StrRep* add = R(in.b).s;
                    if (add)
                        StrAppend(R(in.a), add->chars(), add->length);
                    break;
                }
                case Op::SAppC: {
                    char16_t c = static_cast<char16_t>(R(in.b).i);
                    StrAppend(R(in.a), &c, 1);
                    break;
                }
                case Op::SAppP: {
                    StrRep* add = R(in.b).s;
                    if (add)
                        StrAppend(*R(in.a).ref, add->chars(), add->length);
                    break;
                }
                case Op::SAppCP: {
                    char16_t c = static_cast<char16_t>(R(in.b).i);
                    StrAppend(*R(in.a).ref, &c, 1);
                    break;
                }
                case Op::C2S: {
                    StrRep* s = StrFromChar(static_cast<char16_t>(R(in.b).i));
                    ManagedRep* old = R(in.a).m;
                    R(in.a).s = s;
                    Release(old);
                    break;
                }
                case Op::SLen: R(in.a).i = StrLength(R(in.b).s); break;
                case Op::SChr: {
                    const StrRep* s = R(in.b).s;
                    int64_t i = R(in.c).i;
                    int64_t len = StrLength(s);
                    if (i < 1 || i > len)
                        ThrowRange(i, 1, len);
                    R(in.a).i = s->chars()[i - 1];
                    break;
                }
                case Op::SSetC: {
                    Slot& str = *R(in.a).ref;
                    int64_t i = R(in.b).i;
                    int64_t len = StrLength(str.s);
                    if (i < 1 || i > len)
                        ThrowRange(i, 1, len);
                    StrMakeUnique(str);
                    str.s->chars()[i - 1] = static_cast<char16_t>(R(in.c).i);
                    break;
                }
                case Op::SSetLen: StrSetLength(*R(in.a).ref, R(in.b).i); break;
                case Op::SCopy: {
                    StrRep* s = StrCopy(R(in.b).s, R(in.c).i, R(in.d).i);
                    ManagedRep* old = R(in.a).m;
                    R(in.a).s = s;
                    Release(old);
                    break;
                }
                case Op::SPos: R(in.a).i = StrPos(R(in.b).s, R(in.c).s); break;
                case Op::SEq: R(in.a).i = StrEqual(R(in.b).s, R(in.c).s); break;
                case Op::SNe: R(in.a).i = !StrEqual(R(in.b).s, R(in.c).s); break;
                case Op::SLt: R(in.a).i = StrCompare(R(in.b).s, R(in.c).s) < 0; break;
                case Op::SLe: R(in.a).i = StrCompare(R(in.b).s, R(in.c).s) <= 0; break;
                case Op::SGt: R(in.a).i = StrCompare(R(in.b).s, R(in.c).s) > 0; break;
                case Op::SGe: R(in.a).i = StrCompare(R(in.b).s, R(in.c).s) >= 0; break;
                case Op::Add: R(in.a).i = Wrap32(static_cast<uint64_t>(R(in.b).i) + static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Sub: R(in.a).i = Wrap32(static_cast<uint64_t>(R(in.b).i) - static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Mul: R(in.a).i = Wrap32(static_cast<uint64_t>(R(in.b).i) * static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Div: {
                    int64_t d = R(in.c).i;
                    if (d == 0)
                        DivZero();
                    R(in.a).i = Wrap32(static_cast<uint64_t>(R(in.b).i / d));
                    break;
                }
                case Op::Mod: {
                    int64_t d = R(in.c).i;
                    if (d == 0)
                        DivZero();
                    R(in.a).i = R(in.b).i % d;
                    break;
                }
                case Op::AddI: R(in.a).i = Wrap32(static_cast<uint64_t>(R(in.b).i) + static_cast<uint64_t>(static_cast<int64_t>(in.c))); break;
                case Op::Neg: R(in.a).i = Wrap32(0 - static_cast<uint64_t>(R(in.b).i)); break;
                case Op::Shl: R(in.a).i = Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(R(in.b).i) << (R(in.c).i & 31))); break;
                case Op::Shr: R(in.a).i = Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(R(in.b).i) >> (R(in.c).i & 31))); break;
                case Op::Add64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) + static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Sub64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) - static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Mul64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) * static_cast<uint64_t>(R(in.c).i)); break;
                case Op::Div64: {
                    int64_t d = R(in.c).i, n = R(in.b).i;
                    if (d == 0)
                        DivZero();
                    R(in.a).i = (n == INT64_MIN && d == -1) ? INT64_MIN : n / d;
                    break;
                }
                case Op::Mod64: {
                    int64_t d = R(in.c).i, n = R(in.b).i;
                    if (d == 0)
                        DivZero();
                    R(in.a).i = d == -1 ? 0 : n % d;
                    break;
                }
                case Op::AddI64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) + static_cast<uint64_t>(static_cast<int64_t>(in.c))); break;
                case Op::Neg64: R(in.a).i = static_cast<int64_t>(0 - static_cast<uint64_t>(R(in.b).i)); break;
                case Op::Shl64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) << (R(in.c).i & 63)); break;
                case Op::Shr64: R(in.a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in.b).i) >> (R(in.c).i & 63)); break;
                case Op::And: R(in.a).i = R(in.b).i & R(in.c).i; break;
                case Op::Or: R(in.a).i = R(in.b).i | R(in.c).i; break;
                case Op::Xor: R(in.a).i = R(in.b).i ^ R(in.c).i; break;
                case Op::Not: R(in.a).i = ~R(in.b).i; break;
                case Op::NotB: R(in.a).i = R(in.b).i == 0; break;
                case Op::Narrow:
                    R(in.a).i = in.c == 100 ? (R(in.b).i != 0) : NarrowInt(R(in.b).i, static_cast<IntK>(in.c));
                    break;
                case Op::I2F: R(in.a).d = static_cast<double>(R(in.b).i); break;
                case Op::FRound:
                    R(in.a).d = in.c == 0 ? static_cast<double>(static_cast<float>(R(in.b).d))
                                          : std::round(R(in.b).d * 10000.0) / 10000.0;
                    break;
                case Op::FAdd: R(in.a).d = R(in.b).d + R(in.c).d; break;
                case Op::FSub: R(in.a).d = R(in.b).d - R(in.c).d; break;
                case Op::FMul: R(in.a).d = R(in.b).d * R(in.c).d; break;
                case Op::FDiv:
                    if (R(in.c).d == 0)
                        DivZero();
                    R(in.a).d = R(in.b).d / R(in.c).d;
                    break;
                case Op::FNeg: R(in.a).d = -R(in.b).d; break;
                case Op::Eq: R(in.a).i = R(in.b).i == R(in.c).i; break;
                case Op::Ne: R(in.a).i = R(in.b).i != R(in.c).i; break;
                case Op::Lt: R(in.a).i = R(in.b).i < R(in.c).i; break;
                case Op::Le: R(in.a).i = R(in.b).i <= R(in.c).i; break;
                case Op::Gt: R(in.a).i = R(in.b).i > R(in.c).i; break;
                case Op::Ge: R(in.a).i = R(in.b).i >= R(in.c).i; break;
                case Op::FEq: R(in.a).i = R(in.b).d == R(in.c).d; break;
                case Op::FNe: R(in.a).i = R(in.b).d != R(in.c).d; break;
                case Op::FLt: R(in.a).i = R(in.b).d < R(in.c).d; break;
                case Op::FLe: R(in.a).i = R(in.b).d <= R(in.c).d; break;
                case Op::FGt: R(in.a).i = R(in.b).d > R(in.c).d; break;
                case Op::FGe: R(in.a).i = R(in.b).d >= R(in.c).d; break;
                case Op::SetClr: std::memset(static_cast<void*>(&R(in.a)), 0, sizeof(Slot) * kSetSlots); break;
                case Op::SetIncl: SetInclude(&R(in.a), R(in.b).i); break;
                case Op::SetExcl: SetExclude(&R(in.a), R(in.b).i); break;
                case Op::SetRange: {
                    int64_t lo = std::max<int64_t>(R(in.b).i, 0), hi = std::min<int64_t>(R(in.c).i, 255);
                    for (int64_t v = lo; v <= hi; ++v)
                        SetInclude(&R(in.a), v);
                    break;
                }
                case Op::SetIn: R(in.a).i = SetHas(&R(in.c), R(in.b).i); break;
                case Op::SetInK: R(in.a).i = SetHas(&prog.consts[in.c], R(in.b).i); break;
                case Op::SetUnion:
                case Op::SetDiff:
                case Op::SetInter: {
                    Slot r[kSetSlots];
                    for (int k = 0; k < kSetSlots; ++k) {
                        uint64_t x = static_cast<uint64_t>(R(in.b + k).i), y = static_cast<uint64_t>(R(in.c + k).i);
                        r[k].i = static_cast<int64_t>(in.op == Op::SetUnion ? (x | y) : in.op == Op::SetDiff ? (x & ~y) : (x & y));
                    }
                    std::memcpy(static_cast<void*>(&R(in.a)), r, sizeof r);
                    break;
                }
                case Op::SetEq:
                case Op::SetNe:
                case Op::SetLe:
                case Op::SetGe: {
                    bool eq = true, sub = true, sup = true;
                    for (int k = 0; k < kSetSlots; ++k) {
                        uint64_t x = static_cast<uint64_t>(R(in.b + k).i), y = static_cast<uint64_t>(R(in.c + k).i);
                        eq = eq && x == y;
                        sub = sub && (x & ~y) == 0;
                        sup = sup && (y & ~x) == 0;
                    }
                    R(in.a).i = in.op == Op::SetEq ? eq : in.op == Op::SetNe ? !eq : in.op == Op::SetLe ? sub : sup;
                    break;
                }
                case Op::Jmp: JUMP(in.a); break;
                case Op::JT: if (R(in.a).i) JUMP(in.b); break;
                case Op::JF: if (!R(in.a).i) JUMP(in.b); break;
                case Op::JEq: if (R(in.a).i == R(in.b).i) JUMP(in.c); break;
                case Op::JNe: if (R(in.a).i != R(in.b).i) JUMP(in.c); break;
                case Op::JLt: if (R(in.a).i < R(in.b).i) JUMP(in.c); break;
                case Op::JLe: if (R(in.a).i <= R(in.b).i) JUMP(in.c); break;
                case Op::JGt: if (R(in.a).i > R(in.b).i) JUMP(in.c); break;
                case Op::JGe: if (R(in.a).i >= R(in.b).i) JUMP(in.c); break;
                case Op::JEqI: if (R(in.a).i == in.b) JUMP(in.c); break;
                case Op::JNeI: if (R(in.a).i != in.b) JUMP(in.c); break;
                case Op::JLtI: if (R(in.a).i < in.b) JUMP(in.c); break;
                case Op::JLeI: if (R(in.a).i <= in.b) JUMP(in.c); break;
                case Op::JGtI: if (R(in.a).i > in.b) JUMP(in.c); break;
                case Op::JGeI: if (R(in.a).i >= in.b) JUMP(in.c); break;
                case Op::ForInc:
                    if (R(in.a).i < R(in.b).i) {
                        ++R(in.a).i;
                        JUMP(in.c);
                    }
                    break;
                case Op::ForDec:
                    if (R(in.a).i > R(in.b).i) {
                        --R(in.a).i;
                        JUMP(in.c);
                    }
                    break;
                case Op::Call:
                case Op::CallP: {
                    RoutineCode* callee;
                    if (in.op == Op::Call) {
                        callee = prog.routines[in.a].get();
                    } else {
                        callee = static_cast<RoutineCode*>(R(in.a).p);
                        if (!callee)
                            ThrowFault(FaultKind::NilCall, std::u16string(msg::kNilCall));
                    }
                    Slot* nb = fp + in.b;
                    if (nb + callee->frameSize > stackEnd || frames_.size() >= static_cast<size_t>(maxDepth))
                        ThrowFault(FaultKind::StackOverflow, std::u16string(msg::kStackOverflow));
                    std::memset(static_cast<void*>(nb), 0, sizeof(Slot) * static_cast<size_t>(callee->resultSlots));
                    int32_t from = callee->resultSlots + callee->paramSlots;
                    std::memset(static_cast<void*>(nb + from), 0, sizeof(Slot) * static_cast<size_t>(callee->localsSize - from));
                    frames_.push_back(Frame{callee, nb, pc});
                    fp = nb;
                    rt = callee;
                    code = pc = callee->code.data();
                    if (--tick_ <= 0)
                        Poll();
                    break;
                }
                case Op::CallN: CallNative(prog.natives[in.a], fp + in.b); break;
                case Op::Ret: {
                    for (int32_t s : rt->cleanup)
                        ClearManaged(fp[s]);
                    const Instr* ret = frames_.back().ret;
                    frames_.pop_back();
                    if (frames_.size() == entry)
                        return;
                    const Frame& caller = frames_.back();
                    fp = caller.base;
                    rt = caller.routine;
                    code = rt->code.data();
                    pc = ret;
                    break;
                }
                case Op::IsCls: {
                    ObjRep* o = R(in.b).o;
                    R(in.a).i = o && o->cls->IsA(prog.classes[in.c]);
                    break;
                }
                case Op::AsCls: {
                    ObjRep* o = R(in.b).o;
                    const ClassInfo* cls = prog.classes[in.c];
                    if (o && !o->cls->IsA(cls))
                        ThrowFault(FaultKind::InvalidCast, Fmt(msg::kCastFailed, {o->cls->name, cls->name}));
                    AssignManaged(R(in.a), o);
                    break;
                }
                case Op::Raise:
                case Op::Reraise: {
                    ObjRep* o = R(in.a).o;
                    if (!o)
                        ThrowFault(FaultKind::NilAccess, std::u16string(msg::kNilAccess));
                    Retain(o);
                    throw ScriptRaise(o);
                }
                case Op::ExcIs: {
                    ObjRep* o = R(in.a).o;
                    if (!(o && o->cls->IsA(prog.classes[in.b])))
                        JUMP(in.c);
                    break;
                }
                case Op::EndFin: {
                    int64_t k = R(in.a).i;
                    if (k == 0)
                        break;
                    if (k == 1) {
                        ObjRep* o = R(in.b).o;
                        R(in.b).o = nullptr;
                        throw ScriptRaise(o);
                    }
                    pc = code + rt->jumpTables[in.c][static_cast<size_t>(k - 2)];
                    break;
                }
                case Op::Count: break;
                }
            }
        } catch (...) {
            bool abort = false;
            std::u16string abortText;
            ScriptRaise ex = Convert(std::current_exception(), abort, abortText);
            // the position of the error: where it happened first
            {
                int32_t at = static_cast<int32_t>(pc - code) - 1;
                SrcPos pos = at >= 0 && at < static_cast<int32_t>(rt->pos.size()) ? rt->pos[at] : SrcPos{};
                if (abort) {
                    abortPos_ = pos;
                } else if (ExceptionData* d = EngineImpl::ExcData(ex.Obj()); d && d->line == 0) {
                    d->line = pos.line;
                    d->col = pos.col;
                }
            }
            const Instr* cur = pc;
            bool handled = false;
            while (frames_.size() > entry) {
                Frame& f = frames_.back();
                RoutineCode* fr = f.routine;
                int32_t at = static_cast<int32_t>(cur - fr->code.data()) - 1;
                for (const LiveRange& l : fr->live)
                    if (l.start <= at && at < l.end)
                        ClearManaged(f.base[l.reg]);
                if (!abort) {
                    const Handler* h = nullptr;
                    for (const Handler& cand : fr->handlers)
                        if (cand.start <= at && at < cand.end) {
                            h = &cand;
                            break;
                        }
                    if (h) {
                        AssignManaged(f.base[h->excReg], ex.Obj());
                        if (h->kindReg >= 0)
                            f.base[h->kindReg].i = 1;
                        fp = f.base;
                        rt = fr;
                        code = rt->code.data();
                        pc = code + h->target;
                        handled = true;
                        break;
                    }
                }
                for (int32_t s : fr->cleanup)
                    ClearManaged(f.base[s]);
                for (int32_t s : fr->resultCounted)
                    ClearManaged(f.base[s]);
                cur = f.ret;
                frames_.pop_back();
            }
            if (!handled) {
                if (abort)
                    throw ScriptAbort{abortText};
                throw ex;
            }
        }
    }
#undef R
#undef JUMP
}

} // namespace vx::pascal
