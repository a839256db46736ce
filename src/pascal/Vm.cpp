/*
 * Runs compiled Pascal routines on a register-based bytecode interpreter and maps every failure
 * into script exceptions or aborts. Run is the entry point: it lazily reserves a slot stack and a
 * frame stack in memory that is committed only when touched, checks nesting and depth, resets the
 * step budget and poll clock for the outermost run, then hands over to Execute. Execute decodes
 * instructions against the current frame's slots, pushes a Frame for each script call, sends
 * native calls to CallNative and polls on backward jumps and calls. Any C++ exception is turned by
 * Convert into a script exception or an abort, and frames are unwound, releasing managed slots,
 * until a handler is found or the exception leaves the run. PollClock is a helper thread that sets
 * pollRequest_ at an interval so Poll can run the host's handler, honour interrupt and enforce
 * stepLimit; Attach must come before Run, since Execute reads globals_ and prog_.
 */
#include "pascal/Vm.h"
#include "common/std/ConvertError.h"

#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

namespace vx::pascal {

namespace {

// Reserve halves a request that mmap refuses, down to 1 MB, so the real stack can be smaller than
// this; Run takes the real size from stackMem_.Size().
constexpr size_t kStackSlots = size_t(1) << 24;     // 128 MB of address space, touched only as used
// Below this depth a run only touches pages that stay committed; crossing it sets deep_, and the
// outermost Run then trims both stacks back to this many bytes.
constexpr size_t kKeptStackBytes = size_t(1) << 20; // what stays after a deep run
// Poll runs after this many backward jumps and calls. steps_ grows by this amount per Poll, so the
// step limit has this granularity: a limit of 1000 trips at the first Poll, after 1024 ticks.
constexpr int32_t kTickInterval = 1024;
// Once nesting_ reaches this, Run returns the stack-overflow result instead of starting another
// run.
constexpr int kMaxNesting = 64; // host -> script -> host -> script ...

// Descriptor for arrays built by CANew: each element spans two slots, a tag followed by the value,
// as CASet writes them.
const ArrDesc kConstArrayDesc{ElemKind::ConstValues, 2, nullptr, nullptr};

// Keeps the low 32 bits and sign-extends them, so 32-bit integer ops wrap: 0x7FFFFFFF + 1 gives
// 0x80000000, which comes back as -2147483648. Callers add or multiply in uint64_t so the C++
// arithmetic itself never overflows a signed type.
inline int64_t Wrap32(uint64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Puts a freshly made value (one reference) into an owned slot.
inline void StoreNew(Slot& dst, ManagedRep* value) {
    // The slot gets the new value before the old one is released, so whatever Release sets off
    // already finds the slot holding the new value.
    ManagedRep* old = dst.m;
    dst.m = value;
    Release(old);
}

// Frames are small: a loop beats a call to memset.
inline void ZeroSlots(Slot* p, int32_t n) {
    // A zero or negative count writes nothing.
    for (int32_t k = 0; k < n; ++k)
        p[k].i = 0;
}

// Points top at a new position and restores the old one when the scope ends, also when an
// exception passes. CallNative uses it so that a native which starts a nested Run places that
// run's frame above the native's argument area.
struct TopGuard {
    Slot*& top;
    Slot* saved;
    TopGuard(Slot*& t, Slot* now) : top(t), saved(t) { top = now; }
    ~TopGuard() { top = saved; }
};

} // namespace

// Returns the whole mapping; a StackMemory that never reserved holds a null base and does nothing.
StackMemory::~StackMemory() {
    if (base_) munmap(base_, size_);
}

// Drops any earlier mapping first, so pointers into it become invalid. The size is rounded up to
// whole pages and mapped with MAP_NORESERVE, so pages cost memory only when touched. On failure
// the size is halved and tried again: 128 MB, 64 MB, and so on down to 1 MB. Once it falls below 1
// MB the loop stops and the result is false, with base_ null and size_ zero.
bool StackMemory::Reserve(size_t bytes) {
    if (base_) munmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    for (; bytes >= (size_t(1) << 20); bytes /= 2) {
        void* p =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            base_ = p;
            size_ = bytes;
            return true;
        }
    }
    return false;
}

// MADV_DONTNEED on a private anonymous mapping gives the pages back while keeping the address
// range; the next touch reads zeros. Nothing happens when the mapping is no larger than keepBytes.
void StackMemory::Trim(size_t keepBytes) {
    if (base_ && size_ > keepBytes)
        madvise(static_cast<char*>(base_) + keepBytes, size_ - keepBytes, MADV_DONTNEED);
}

Vm::Vm(EngineImpl& engine) : eng_(engine) {}

Vm::~Vm() {
    Detach();
}

// Drops any program attached before, then gives the new one zeroed globals. Host objects are
// planted at their slots, each with its own reference; a host object whose slot lies past this
// program's globals is skipped.
void Vm::Attach(Program* prog) {
    Detach();
    globals_.assign(static_cast<size_t>(prog->globalSlots), Slot{0});
    prog_ = prog;
    for (const auto& h : eng_.hostObjects) {
        if (h.slot < prog->globalSlots) {
            globals_[h.slot].o = h.rep;
            Retain(h.rep);
        }
    }
}

// Releases the managed globals that the program's globalCleanup list names, then empties the
// globals. Nothing happens when no program is attached, so calling it twice is harmless.
void Vm::Detach() {
    if (!prog_) return;
    for (int32_t off : prog_->globalCleanup)
        ClearManaged(globals_[off]);
    globals_.clear();
    prog_ = nullptr;
}

// quit_ is set under the lock and the thread is woken, so a thread parked in either wait sees it;
// joining keeps the thread from outliving the members it reads.
PollClock::~PollClock() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The first Start creates the thread. Later Starts only wake it, so a thread parked while stopped
// resumes, and a timed wait ends early and picks up the new interval.
void PollClock::Start(std::chrono::milliseconds interval) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interval_ = interval;
        running_ = true;
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { Loop(); });
    else
        wake_.notify_all();
}

// The thread is not woken here; its current timed wait runs out, the running_ check keeps it from
// setting the flag, and it then parks on wake_.
void PollClock::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

// The lock is held except while waiting. Each timed wait that ends, whether by timeout or by a
// wake-up from Start, sets the request flag while running. Relaxed order is enough because the
// flag only makes the interpreter call Poll early.
void PollClock::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!running_) {
            wake_.wait(lock);
            continue;
        }
        wake_.wait_for(lock, interval_);
        if (running_ && !quit_) request_.store(true, std::memory_order_relaxed);
    }
}

// Resets the tick count and the request flag, runs the host handler at most once per pollInterval
// and never inside itself, then checks interrupt and the step budget. The handler runs first, so
// an interrupt it sets ends the run in this same call.
void Vm::Poll() {
    tick_ = kTickInterval;
    pollRequest_.store(false, std::memory_order_relaxed);
    if (pollHandler && !polling_) {
        const auto now = std::chrono::steady_clock::now();
        // Poll is also reached every kTickInterval ticks, which can be far more often than the
        // interval; this time check throttles the handler.
        if (now >= nextPoll_) {
            nextPoll_ = now + pollInterval;
            // The handler may run the host's event loop; no script runs meanwhile (Run refuses).
            polling_ = true;
            try {
                pollHandler();
            } catch (...) {
                // a handler must not throw; what it threw is no business of the script's
            }
            polling_ = false;
        }
    }
    if (interrupt.load(std::memory_order_relaxed)) {
        // The flag is cleared before throwing, so the request ends only this run and not the next
        // one.
        interrupt.store(false, std::memory_order_relaxed);
        throw ScriptAbort{std::u16string(msg::kAborted)};
    }
    // A zero stepLimit means no budget. With stepLimit 5000, steps_ reaches 1024, 2048, 3072, 4096
    // and then 5120, so the fifth Poll aborts.
    if (stepLimit) {
        steps_ += kTickInterval;
        if (steps_ >= stepLimit) throw ScriptAbort{std::u16string(msg::kBudgetExhausted)};
    }
}

// Arguments sit in area at offsets the NativeRoutine gives, with the result, if any, in area[0].
// On a normal return the managed arguments are released here, not by the caller.
void Vm::CallNative(NativeRoutine* n, Slot* area) {
    if (n->hasSelf) {
        ObjRep* o = area[n->selfOffset].o;
        // With nilSelfIsNoOp a nil self makes the call do nothing, but the managed arguments are
        // still released, as they would be after a real call.
        if (!o && n->nilSelfIsNoOp) {
            for (int32_t off : n->managedArgs)
                ClearManaged(area[off]);
            return;
        }
        if (!o) ThrowFault(FaultKind::NilAccess, std::u16string(msg::kNilAccess));
        // A self whose object was already freed raises FreedObject rather than reaching the
        // native.
        if (o->freed) ThrowFault(FaultKind::FreedObject, std::u16string(msg::kFreedAccess));
    }
    // A native that never sets its result leaves 0 or nil in it.
    if (n->sig.result || n->isConstructor) area[0].i = 0;
    // A missing function surfaces as a HostException, which Convert turns into a script exception.
    if (!n->fn) throw HostException(Fmt(msg::kHostError, {n->name}));
    try {
        // The guard lives only inside the try, so top_ is back at its old value before the catch
        // clause or the cleanup below runs.
        TopGuard guard(top_, area + n->areaSlots);
        CallContext ctx(eng_, *n, area);
        n->fn(ctx);
    } catch (...) {
        // a result set before the failure is dropped (the arguments go with the live ranges)
        const Type* t = n->isConstructor ? n->owner->type : n->sig.result;
        if (t && IsManaged1(t)) ClearManaged(area[0]);
        throw;
    }
    for (int32_t off : n->managedArgs)
        ClearManaged(area[off]);
}

// Maps any exception to a script exception or an abort. ScriptRaise passes through unchanged.
// ScriptAbort and Abort faults set abort and the text and return a null raise. Other faults become
// instances of faultClasses indexed by the fault kind. A HostException uses the class it names
// when that is an exception class, else the base exception class. The order of the catch clauses
// matters: bad_alloc must come before std::exception, from which it derives.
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
        if (!eng_.IsException(cls)) cls = eng_.clsException;
        return ScriptRaise(eng_.NewException(cls, h.Message()));
    } catch (const vx::EConvertError& e) {
        return ScriptRaise(
            eng_.NewException(eng_.faultClasses[static_cast<size_t>(FaultKind::Conversion)], e.Message()));
    } catch (const std::bad_alloc&) {
        return ScriptRaise(eng_.NewException(eng_.faultClasses[static_cast<size_t>(FaultKind::OutOfMemory)],
                                             std::u16string(msg::kOutOfMemory)));
    } catch (const std::exception& e) {
        return ScriptRaise(eng_.NewException(eng_.clsException, FromUtf8(e.what())));
    } catch (...) {
        return ScriptRaise(eng_.NewException(eng_.clsException, Fmt(msg::kHostError, {u"?"})));
    }
    // Reached only on the abort paths; callers check abort before they use the result.
    return ScriptRaise(nullptr);
}

// Message and position are copied only when the object carries ExceptionData, and the class name
// only when exc is not null, so a null exc gives just ok = false.
RunResult Vm::ResultFrom(ObjRep* exc) {
    RunResult r;
    r.ok = false;
    if (ExceptionData* d = EngineImpl::ExcData(exc)) {
        r.message = d->message;
        r.line = d->line;
        r.column = d->col;
    }
    if (exc) r.exceptionClass = exc->cls->name;
    return r;
}

// Runs a routine as a new run on top of whatever is already executing: the outermost run or one
// nested through a native. It fails as a stack overflow when memory can't be reserved or the depth
// is too great. Every failure comes back in the RunResult rather than as an exception.
RunResult Vm::Run(RoutineCode* r) {
    RunResult res;
    auto overflow = [&res]() {
        res.ok = false;
        res.message = std::u16string(msg::kStackOverflow);
        res.exceptionClass = u"EStackOverflow";
        return res;
    };
    if (!stack_) { // made at the first run: an engine that only compiles never needs it
        // A failed reservation is reported like a stack overflow.
        if (!stackMem_.Reserve(kStackSlots * sizeof(Slot))) return overflow();
        stack_ = static_cast<Slot*>(stackMem_.Base());
        stackSlots_ = stackMem_.Size() / sizeof(Slot);
        top_ = stack_;
    }
    // The frame stack is rebuilt only when no run is active, because nested runs keep live frames
    // in it, and only when maxDepth has changed. For example, a maxDepth of 100 gives room for 102
    // frames.
    if (nesting_ == 0 && framesCap_ != static_cast<size_t>(maxDepth) + 2) {
        framesCap_ = 0;
        frames_ = framesTop_ = nullptr;
        if (!framesMem_.Reserve((static_cast<size_t>(maxDepth) + 2) * sizeof(Frame))) return overflow();
        frames_ = framesTop_ = static_cast<Frame*>(framesMem_.Base());
        // Reserve rounds up to whole pages, so the mapping can hold more frames than asked; the
        // min keeps maxDepth as the limit. A halved mapping can also make it fewer.
        framesCap_ = std::min(framesMem_.Size() / sizeof(Frame), static_cast<size_t>(maxDepth) + 2);
    }
    // Frames already held by the runs around this one.
    size_t depth = static_cast<size_t>(framesTop_ - frames_);
    // The entry frame must fit in the slot stack, and the frame stack must keep room for it and
    // one more.
    if (nesting_ >= kMaxNesting || top_ + r->frameSize > stack_ + stackSlots_ || depth + 1 >= framesCap_)
        return overflow();
    // If the entry frame already starts past the pages that stay, the run is marked deep, so those
    // pages go back to the system when the outermost run ends.
    if (top_ + r->frameSize > stack_ + kKeptStackBytes / sizeof(Slot) ||
        (depth + 1) * sizeof(Frame) > kKeptStackBytes)
        deep_ = true;
    if (polling_) { // the poll handler runs inside a script: another run would tread on its frame
        // This refusal sets neither aborted nor an exception class.
        res.ok = false;
        res.message = std::u16string(msg::kRunWhilePolling);
        return res;
    }
    const bool outermost = nesting_ == 0;
    if (outermost) { // an interrupt asked for while nothing ran must not end this run
        // The step budget and tick count start fresh only for the outermost run; nested runs draw
        // on the same counters.
        steps_ = 0;
        tick_ = kTickInterval;
        interrupt.store(false, std::memory_order_relaxed);
        pollRequest_.store(false, std::memory_order_relaxed);
        if (pollHandler) {
            // The first handler call waits a full interval.
            nextPoll_ = std::chrono::steady_clock::now() + pollInterval;
            // Made once and then reused; it sets pollRequest_, the flag Execute reads on jumps and
            // calls.
            if (!pollClock_) pollClock_ = std::make_unique<PollClock>(pollRequest_);
            pollClock_->Start(pollInterval);
        }
    }
    // The limit holds for the outermost run and everything it calls.
    std::optional<DataLimitScope> limit;
    // The scope ends when Run returns, so only the outermost run installs the limit.
    if (outermost) limit.emplace(memoryLimit);
    ++nesting_;
    try {
        // Execute converts everything else itself, so only these two kinds leave it.
        Execute(r, top_);
    } catch (const ScriptRaise& ex) {
        res = ResultFrom(ex.Obj());
    } catch (const ScriptAbort& a) {
        res.ok = false;
        res.aborted = true;
        res.message = a.message;
        // Execute's catch stores the position of the abort in abortPos_ before it rethrows.
        res.line = abortPos_.line;
        res.column = abortPos_.col;
    }
    // Trimming waits until no run remains, since inner runs still use the pages above the kept
    // region.
    if (--nesting_ == 0 && deep_) { // a deep recursion's pages go back to the system
        stackMem_.Trim(kKeptStackBytes);
        framesMem_.Trim(kKeptStackBytes);
        deep_ = false;
    }
    // Stopping the clock between runs keeps it from setting the request flag while nothing runs.
    if (outermost && pollClock_) pollClock_->Stop();
    return res;
}

// Being noreturn, the call lets the division cases go on straight after the zero check.
[[noreturn]] static void DivZero() {
    ThrowFault(FaultKind::DivByZero, std::u16string(msg::kDivByZero));
}

// Runs entryRoutine with its frame at base until that routine's Ret pops back to the entry mark.
// Script calls push frames and stay in this same loop, while native calls go through CallNative
// and can start nested runs. The try wraps a single dispatch, so after an exception is handled the
// loop goes round and dispatch resumes at the handler's target.
void Vm::Execute(RoutineCode* entryRoutine, Slot* base) {
    // Frames below this mark belong to enclosing runs; Ret and unwinding both stop here.
    Frame* const entry = framesTop_;
    // One frame short of capacity.
    Frame* const framesEnd = frames_ + framesCap_ - 1;
    // The entry routine gets no arguments, so its whole locals area is zeroed; calls zero only the
    // result slots and the locals that follow the parameters.
    ZeroSlots(base, entryRoutine->localsSize);
    *framesTop_++ = Frame{entryRoutine, base, nullptr};

    RoutineCode* rt = entryRoutine;
    const Instr* code = rt->code.data();
    const Instr* pc = code;
    Slot* fp = base;
    // gp is taken once, so globals_ must keep its buffer for the whole run.
    Slot* const gp = globals_.data();
    Slot* const stackEnd = stack_ + stackSlots_;
    // below these marks a run touches only the pages that stay: one comparison per call for both limits
    Slot* stackLimit = deep_ ? stackEnd : std::min(stackEnd, stack_ + kKeptStackBytes / sizeof(Slot));
    // At most one crossing raises these to the real ends; from then on each call still costs one
    // comparison.
    Frame* framesLimit = deep_ ? framesEnd : std::min(framesEnd, frames_ + kKeptStackBytes / sizeof(Frame));
    const Program& prog = *prog_;

    const Instr* in = nullptr;
#if defined(__GNUC__)
    // threaded dispatch: every handler ends in its own indirect jump, which predicts far better
    static const void* const kLabels[] = {
#define VX_OP_LABEL(name, kinds) &&L_##name,
        VX_PASCAL_OPS(VX_OP_LABEL)
#undef VX_OP_LABEL
    };
// Computed goto: kLabels is indexed by the op's integer value, so its entries must follow the
// order of Op.
#define CASE(name) L_##name:
#define DISPATCH()                                                                                           \
    do {                                                                                                     \
        in = pc++;                                                                                           \
        goto* kLabels[static_cast<int>(in->op)];                                                             \
    } while (0)
#define NEXT DISPATCH()
#define LOOP_TOP
#else
// Portable form: each handler jumps back to the label before the switch.
#define CASE(name) case Op::name:
#define DISPATCH()                                                                                           \
    in = pc++;                                                                                               \
    switch (in->op)
#define NEXT goto next_instruction
#define LOOP_TOP                                                                                             \
    next_instruction:
#endif
#define R(x) fp[x]
// Only a backward jump counts a tick and checks the request flag, so straight-line code never
// polls but every loop does: ten iterations of a loop ending in one backward jump take ten ticks.
#define JUMP(target)                                                                                         \
    do {                                                                                                     \
        const Instr* to_ = code + (target);                                                                  \
        if (to_ < pc && (--tick_ <= 0 || pollRequest_.load(std::memory_order_relaxed))) Poll();              \
        pc = to_;                                                                                            \
    } while (0)

    for (;;) {
        try {
            LOOP_TOP
            DISPATCH();
            {
                CASE(Nop) NEXT;
                // A plain slot copy, with no reference counting.
                CASE(Mov) R(in->a) = R(in->b);
                NEXT;
                // Assigns with reference counting: the new value gains a reference and the old one
                // is released.
                CASE(MovM) AssignManaged(R(in->a), R(in->b).m);
                NEXT;
                // Moves ownership: the source is nulled and the reference passes to the
                // destination without a count change; only the destination's old value is
                // released.
                CASE(Steal) {
                    ManagedRep* v = R(in->b).m;
                    R(in->b).m = nullptr;
                    StoreNew(R(in->a), v);
                    NEXT;
                }
                CASE(MovMI)
                Retain(R(in->b).m);
                R(in->a).m = R(in->b).m;
                NEXT;
                CASE(StealI) {
                    ManagedRep* v = R(in->b).m;
                    R(in->b).m = nullptr;
                    R(in->a).m = v;
                    NEXT;
                }
                // memmove, because source and destination ranges may overlap; the copy is raw, so
                // c slots of unmanaged data only.
                CASE(MovN)
                std::memmove(static_cast<void*>(&R(in->a)), &R(in->b),
                             sizeof(Slot) * static_cast<size_t>(in->c));
                NEXT;
                CASE(LdI) R(in->a).i = in->b;
                NEXT;
                CASE(LdK) R(in->a) = prog.consts[in->b];
                NEXT;
                // The program's string constant gains a reference, so the register can later be
                // released like any other string.
                CASE(LdS) AssignManaged(R(in->a), prog.strings[in->b]);
                NEXT;
                CASE(LdSet)
                std::memcpy(static_cast<void*>(&R(in->a)), &prog.consts[in->b], sizeof(Slot) * kSetSlots);
                NEXT;
                CASE(Clr) ClearManaged(R(in->a));
                NEXT;
                CASE(ClrN)
                std::memset(static_cast<void*>(&R(in->a)), 0, sizeof(Slot) * static_cast<size_t>(in->b));
                NEXT;
                // A routine pointer as a procedural value, which CallP calls.
                CASE(LdF) R(in->a).p = prog.routines[in->b].get();
                NEXT;
                CASE(GLd) R(in->a) = gp[in->b];
                NEXT;
                CASE(GSt) gp[in->a] = R(in->b);
                NEXT;
                CASE(GLdM) AssignManaged(R(in->a), gp[in->b].m);
                NEXT;
                CASE(GStM) AssignManaged(gp[in->a], R(in->b).m);
                NEXT;
                CASE(GAddr) R(in->a).ref = gp + in->b;
                NEXT;
                CASE(LAddr) R(in->a).ref = &R(in->b);
                NEXT;
                // References are Slot pointers, so offsets count slots, not bytes.
                CASE(PAdd) R(in->a).ref = R(in->b).ref + in->c;
                NEXT;
                CASE(Ld) R(in->a) = R(in->b).ref[in->c];
                NEXT;
                CASE(St) R(in->a).ref[in->b] = R(in->c);
                NEXT;
                CASE(LdM) AssignManaged(R(in->a), R(in->b).ref[in->c].m);
                NEXT;
                CASE(StM) AssignManaged(R(in->a).ref[in->b], R(in->c).m);
                NEXT;
                // A record copy by layout, which handles the managed fields; CopyP copies raw.
                CASE(CopyL) CopyWithLayout(R(in->a).ref, R(in->b).ref, *prog.layouts[in->c]);
                NEXT;
                CASE(CopyP)
                std::memmove(static_cast<void*>(R(in->a).ref), R(in->b).ref,
                             sizeof(Slot) * static_cast<size_t>(in->c));
                NEXT;
                CASE(CopyLI) {
                    const Layout& l = *prog.layouts[in->c];
                    RetainWithLayout(R(in->b).ref, l);
                    std::memmove(static_cast<void*>(R(in->a).ref), R(in->b).ref,
                                 sizeof(Slot) * static_cast<size_t>(l.slots));
                    NEXT;
                }
                CASE(MoveL) {
                    const Layout& l = *prog.layouts[in->c];
                    // The destination's old fields are released, then the bytes move over. The
                    // source is not cleared, so its references now belong to the destination and
                    // must not be released again through the source.
                    ReleaseWithLayout(R(in->a).ref, l);
                    std::memmove(static_cast<void*>(R(in->a).ref), R(in->b).ref,
                                 sizeof(Slot) * static_cast<size_t>(l.slots));
                    NEXT;
                }
                CASE(SIdx) {
                    const StaticArrDesc& d = prog.staticArrays[in->d];
                    int64_t i = R(in->c).i;
                    // The unsigned subtraction turns an index below low into a huge number, so one
                    // comparison checks both ends. With low 5 and length 3, index 4 gives 2^64-1
                    // and a range error naming 5..7; index 6 gives 1 and the address base plus one
                    // element's slots.
                    uint64_t k = static_cast<uint64_t>(i) - static_cast<uint64_t>(d.low);
                    if (k >= static_cast<uint64_t>(d.length)) ThrowRange(i, d.low, d.low + d.length - 1);
                    R(in->a).ref = R(in->b).ref + static_cast<int64_t>(k) * d.elemSlots;
                    NEXT;
                }
                CASE(ALd)
                CASE(ALdM)
                CASE(AAddr) {
                    ArrRep* arr = R(in->b).a;
                    int64_t i = R(in->c).i;
                    // A nil array fails the bounds check, and a negative index becomes huge as an
                    // unsigned value; the three ops share this check and then branch on the op.
                    if (!arr || static_cast<uint64_t>(i) >= static_cast<uint64_t>(arr->length))
                        ThrowRange(i, 0, ArrLength(arr) - 1);
                    if (in->op == Op::ALd)
                        R(in->a) = arr->data()[i];
                    else if (in->op == Op::ALdM)
                        AssignManaged(R(in->a), arr->data()[i].m);
                    else
                        R(in->a).ref = arr->data() + i * in->d;
                    NEXT;
                }
                CASE(ASt)
                CASE(AStM) {
                    // The array is in a, the index in b and the value in c.
                    ArrRep* arr = R(in->a).a;
                    int64_t i = R(in->b).i;
                    if (!arr || static_cast<uint64_t>(i) >= static_cast<uint64_t>(arr->length))
                        ThrowRange(i, 0, ArrLength(arr) - 1);
                    if (in->op == Op::ASt)
                        arr->data()[i] = R(in->c);
                    else
                        AssignManaged(arr->data()[i], R(in->c).m);
                    NEXT;
                }
                CASE(ALen) R(in->a).i = ArrLength(R(in->b).a);
                NEXT;
                CASE(ASetLen) {
                    int64_t dims[32];
                    // The dimensions are read from consecutive registers starting at b, at most 32
                    // of them; with c = 2 they come from R(b) and R(b+1).
                    int count = in->c > 32 ? 32 : in->c;
                    for (int k = 0; k < count; ++k)
                        dims[k] = R(in->b + k).i;
                    // The array is changed in place through the reference in a.
                    ArrSetLength(*R(in->a).ref, *prog.arrDescs[in->d], dims, count);
                    NEXT;
                }
                CASE(ANew) StoreNew(R(in->a), ArrAlloc(*prog.arrDescs[in->c], in->b));
                NEXT;
                // The three register values go to ArrCopy unchanged, and the new array replaces
                // a's old value.
                CASE(ACopy) StoreNew(R(in->a), ArrCopy(R(in->b).a, R(in->c).i, R(in->d).i));
                NEXT;
                CASE(AFromP) {
                    const ArrDesc& d = *prog.arrDescs[in->d];
                    // A new array of c elements filled from the slots at the reference in b.
                    ArrRep* n = ArrAlloc(d, in->c);
                    CopyElements(n, n->data(), R(in->b).ref, in->c);
                    StoreNew(R(in->a), n);
                    NEXT;
                }
                CASE(AToP) {
                    ArrRep* arr = R(in->b).a;
                    // Copies at most c elements into fixed storage, fewer when the array is
                    // shorter. Managed elements go through their layout, so the reference counts
                    // follow; other elements are copied raw.
                    int64_t count = std::min<int64_t>(in->c, ArrLength(arr));
                    Slot* dst = R(in->a).ref;
                    for (int64_t k = 0; k < count; ++k) {
                        Slot* d = dst + k * arr->elemSlots;
                        Slot* s = arr->data() + k * arr->elemSlots;
                        if (arr->elemKind == ElemKind::Managed)
                            CopyWithLayout(d, s, *arr->layout);
                        else
                            std::memmove(static_cast<void*>(d), s,
                                         sizeof(Slot) * static_cast<size_t>(arr->elemSlots));
                    }
                    NEXT;
                }
                // b is the number of entries; each one takes two slots.
                CASE(CANew) StoreNew(R(in->a), ArrAlloc(kConstArrayDesc, in->b));
                NEXT;
                CASE(CASet) {
                    // Entry b starts at slot 2*b, so entry 3 uses slots 6 and 7: the tag, then the
                    // value. A string or object gains a reference, since the array now holds one
                    // too.
                    Slot* e = R(in->a).a->data() + 2 * in->b;
                    auto tag = static_cast<ConstTag>(in->d);
                    e[0].i = in->d;
                    e[1] = R(in->c);
                    if (tag == ConstTag::String || tag == ConstTag::Object) Retain(e[1].m);
                    NEXT;
                }
                CASE(SCat) StoreNew(R(in->a), StrConcat(R(in->b).s, R(in->c).s));
                NEXT;
                CASE(SApp) {
                    StrRep* add = R(in->b).s;
                    // A nil string appends nothing; the P forms append through a reference instead
                    // of to a register.
                    if (add) StrAppend(R(in->a), add->chars(), add->length);
                    NEXT;
                }
                CASE(SAppC) {
                    char16_t c = static_cast<char16_t>(R(in->b).i);
                    StrAppend(R(in->a), &c, 1);
                    NEXT;
                }
                CASE(SAppP) {
                    StrRep* add = R(in->b).s;
                    if (add) StrAppend(*R(in->a).ref, add->chars(), add->length);
                    NEXT;
                }
                CASE(SAppCP) {
                    char16_t c = static_cast<char16_t>(R(in->b).i);
                    StrAppend(*R(in->a).ref, &c, 1);
                    NEXT;
                }
                CASE(C2S) StoreNew(R(in->a), StrFromChar(static_cast<char16_t>(R(in->b).i)));
                NEXT;
                CASE(SLen) R(in->a).i = StrLength(R(in->b).s);
                NEXT;
                CASE(SChr) {
                    const StrRep* s = R(in->b).s;
                    int64_t i = R(in->c).i;
                    int64_t len = StrLength(s);
                    // Indexing starts at 1: for "abc", index 3 reads chars()[2], and index 0
                    // raises a range error naming 1..3.
                    if (i < 1 || i > len) ThrowRange(i, 1, len);
                    R(in->a).i = s->chars()[i - 1];
                    NEXT;
                }
                CASE(SSetC) {
                    Slot& str = *R(in->a).ref;
                    int64_t i = R(in->b).i;
                    int64_t len = StrLength(str.s);
                    if (i < 1 || i > len) ThrowRange(i, 1, len);
                    // StrMakeUnique runs before the write and only after the bounds check has
                    // passed.
                    StrMakeUnique(str);
                    str.s->chars()[i - 1] = static_cast<char16_t>(R(in->c).i);
                    NEXT;
                }
                CASE(SSetLen) StrSetLength(*R(in->a).ref, R(in->b).i);
                NEXT;
                CASE(SCopy) StoreNew(R(in->a), StrCopy(R(in->b).s, R(in->c).i, R(in->d).i));
                NEXT;
                CASE(SPos) R(in->a).i = StrPos(R(in->b).s, R(in->c).s);
                NEXT;
                // The comparisons store 0 or 1.
                CASE(SEq) R(in->a).i = StrEqual(R(in->b).s, R(in->c).s);
                NEXT;
                CASE(SNe) R(in->a).i = !StrEqual(R(in->b).s, R(in->c).s);
                NEXT;
                CASE(SLt) R(in->a).i = StrCompare(R(in->b).s, R(in->c).s) < 0;
                NEXT;
                CASE(SLe) R(in->a).i = StrCompare(R(in->b).s, R(in->c).s) <= 0;
                NEXT;
                CASE(SGt) R(in->a).i = StrCompare(R(in->b).s, R(in->c).s) > 0;
                NEXT;
                CASE(SGe) R(in->a).i = StrCompare(R(in->b).s, R(in->c).s) >= 0;
                NEXT;
                CASE(Add)
                R(in->a).i = Wrap32(static_cast<uint64_t>(R(in->b).i) + static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Sub)
                R(in->a).i = Wrap32(static_cast<uint64_t>(R(in->b).i) - static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Mul)
                R(in->a).i = Wrap32(static_cast<uint64_t>(R(in->b).i) * static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Div) {
                    int64_t d = R(in->c).i;
                    if (d == 0) DivZero();
                    // The division runs in 64 bits, so -2147483648 / -1 gives 2147483648 without
                    // trapping, and the wrap turns it back into -2147483648.
                    R(in->a).i = Wrap32(static_cast<uint64_t>(R(in->b).i / d));
                    NEXT;
                }
                CASE(Mod) {
                    int64_t d = R(in->c).i;
                    if (d == 0) DivZero();
                    // In 64 bits -2147483648 % -1 is simply 0. The result takes the sign of the
                    // dividend: -7 % 3 gives -1.
                    R(in->a).i = R(in->b).i % d;
                    NEXT;
                }
                CASE(AddI)
                R(in->a).i = Wrap32(static_cast<uint64_t>(R(in->b).i) +
                                    static_cast<uint64_t>(static_cast<int64_t>(in->c)));
                NEXT;
                CASE(Neg) R(in->a).i = Wrap32(0 - static_cast<uint64_t>(R(in->b).i));
                NEXT;
                CASE(Shl)
                R(in->a).i =
                    Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(R(in->b).i) << (R(in->c).i & 31)));
                NEXT;
                CASE(Shr)
                R(in->a).i =
                    Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(R(in->b).i) >> (R(in->c).i & 31)));
                NEXT;
                CASE(Add64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) +
                                                  static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Sub64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) -
                                                  static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Mul64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) *
                                                  static_cast<uint64_t>(R(in->c).i));
                NEXT;
                CASE(Div64) {
                    int64_t d = R(in->c).i, n = R(in->b).i;
                    if (d == 0) DivZero();
                    // INT64_MIN / -1 would trap in C++, so it gives INT64_MIN, the value wrapping
                    // would give.
                    R(in->a).i = (n == INT64_MIN && d == -1) ? INT64_MIN : n / d;
                    NEXT;
                }
                CASE(Mod64) {
                    int64_t d = R(in->c).i, n = R(in->b).i;
                    if (d == 0) DivZero();
                    // Any value modulo -1 is 0; the branch avoids the INT64_MIN % -1 trap.
                    R(in->a).i = d == -1 ? 0 : n % d;
                    NEXT;
                }
                CASE(AddI64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) +
                                                  static_cast<uint64_t>(static_cast<int64_t>(in->c)));
                NEXT;
                CASE(Neg64) R(in->a).i = static_cast<int64_t>(0 - static_cast<uint64_t>(R(in->b).i));
                NEXT;
                CASE(Shl64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) << (R(in->c).i & 63));
                NEXT;
                CASE(Shr64)
                R(in->a).i = static_cast<int64_t>(static_cast<uint64_t>(R(in->b).i) >> (R(in->c).i & 63));
                NEXT;
                CASE(And) R(in->a).i = R(in->b).i & R(in->c).i;
                NEXT;
                CASE(Or) R(in->a).i = R(in->b).i | R(in->c).i;
                NEXT;
                CASE(Xor) R(in->a).i = R(in->b).i ^ R(in->c).i;
                NEXT;
                CASE(Not) R(in->a).i = ~R(in->b).i;
                NEXT;
                // NotB gives 0 or 1, whereas Not flips all 64 bits.
                CASE(NotB) R(in->a).i = R(in->b).i == 0;
                NEXT;
                CASE(Narrow)
                R(in->a).i =
                    in->c == 100 ? (R(in->b).i != 0) : NarrowInt(R(in->b).i, static_cast<IntK>(in->c));
                NEXT;
                CASE(I2F) R(in->a).d = static_cast<double>(R(in->b).i);
                NEXT;
                CASE(FRound) {
                    double v = R(in->b).d;
                    if (in->c == 0) {
                        // c == 0 rounds through float to single precision, and that result is
                        // checked like any other.
                        R(in->a).d = CheckedFloat(static_cast<double>(static_cast<float>(v)));
                    } else {
                        // Currency is a 64-bit integer of ten-thousandths
                        if (!(std::fabs(v) < 922337203685477.5807))
                            ThrowFault(FaultKind::InvalidOp, std::u16string(msg::kInvalidOp));
                        R(in->a).d = std::round(v * 10000.0) / 10000.0;
                    }
                    NEXT;
                }
                // floating-point results are checked: no script ever sees an infinity or not-a-number
                CASE(FAdd) R(in->a).d = CheckedFloat(R(in->b).d + R(in->c).d);
                NEXT;
                CASE(FSub) R(in->a).d = CheckedFloat(R(in->b).d - R(in->c).d);
                NEXT;
                CASE(FMul) R(in->a).d = CheckedFloat(R(in->b).d * R(in->c).d);
                NEXT;
                CASE(FDiv) {
                    double d = R(in->c).d, v = R(in->b).d / d;
                    // NaN fails both comparisons and infinity fails one. ThrowFloatFault is told
                    // whether the divisor was zero: 1/0 and 0/0 both report a zero divisor.
                    if (!(v <= 1.7976931348623157e308 && v >= -1.7976931348623157e308))
                        ThrowFloatFault(v, d == 0);
                    R(in->a).d = v;
                    NEXT;
                }
                CASE(FAddI) R(in->a).d = CheckedFloat(R(in->b).d + static_cast<double>(R(in->c).i));
                NEXT;
                CASE(FSubI) R(in->a).d = CheckedFloat(R(in->b).d - static_cast<double>(R(in->c).i));
                NEXT;
                CASE(FMulI) R(in->a).d = CheckedFloat(R(in->b).d * static_cast<double>(R(in->c).i));
                NEXT;
                CASE(FDivI) {
                    double d = static_cast<double>(R(in->c).i), v = R(in->b).d / d;
                    if (!(v <= 1.7976931348623157e308 && v >= -1.7976931348623157e308))
                        ThrowFloatFault(v, d == 0);
                    R(in->a).d = v;
                    NEXT;
                }
                // The K forms take the immediate stored in the instruction; FRSubK computes
                // immediate minus register.
                CASE(FAddK) R(in->a).d = CheckedFloat(R(in->b).d + in->Imm());
                NEXT;
                CASE(FSubK) R(in->a).d = CheckedFloat(R(in->b).d - in->Imm());
                NEXT;
                CASE(FMulK) R(in->a).d = CheckedFloat(R(in->b).d * in->Imm());
                NEXT;
                CASE(FRSubK) R(in->a).d = CheckedFloat(in->Imm() - R(in->b).d);
                NEXT;
                CASE(FDivK)
                CASE(FRDivK) {
                    // FDivK divides the register by the immediate and FRDivK divides the immediate
                    // by the register; d is whichever of them is the divisor.
                    double d = in->op == Op::FDivK ? in->Imm() : R(in->b).d;
                    double v = (in->op == Op::FDivK ? R(in->b).d : in->Imm()) / d;
                    if (!(v <= 1.7976931348623157e308 && v >= -1.7976931348623157e308))
                        ThrowFloatFault(v, d == 0);
                    R(in->a).d = v;
                    NEXT;
                }
                // No check is needed: the negation of a finite value stays finite.
                CASE(FNeg) R(in->a).d = -R(in->b).d;
                NEXT;
#define VX_COMPARE(name, field, cmp)                                                                         \
    CASE(name) R(in->a).i = R(in->b).field cmp R(in->c).field;                                               \
    NEXT;
                VX_COMPARE(Eq, i, ==)
                VX_COMPARE(Ne, i, !=)
                VX_COMPARE(Lt, i, <)
                VX_COMPARE(Le, i, <=)
                VX_COMPARE(Gt, i, >)
                VX_COMPARE(Ge, i, >=)
                VX_COMPARE(FEq, d, ==)
                VX_COMPARE(FNe, d, !=)
                VX_COMPARE(FLt, d, <)
                VX_COMPARE(FLe, d, <=)
                VX_COMPARE(FGt, d, >)
                VX_COMPARE(FGe, d, >=)
#undef VX_COMPARE
                CASE(SetClr) std::memset(static_cast<void*>(&R(in->a)), 0, sizeof(Slot) * kSetSlots);
                NEXT;
                CASE(SetIncl) SetInclude(&R(in->a), R(in->b).i);
                NEXT;
                CASE(SetExcl) SetExclude(&R(in->a), R(in->b).i);
                NEXT;
                CASE(SetRange) {
                    // Only elements 0..255 are kept: a range of 250..300 includes 250..255, and lo
                    // > hi includes nothing.
                    int64_t lo = std::max<int64_t>(R(in->b).i, 0), hi = std::min<int64_t>(R(in->c).i, 255);
                    for (int64_t v = lo; v <= hi; ++v)
                        SetInclude(&R(in->a), v);
                    NEXT;
                }
                // The element is in b and the set starts at c; SetInK tests against a constant
                // set.
                CASE(SetIn) R(in->a).i = SetHas(&R(in->c), R(in->b).i);
                NEXT;
                CASE(SetInK) R(in->a).i = SetHas(&prog.consts[in->c], R(in->b).i);
                NEXT;
                CASE(SetUnion)
                CASE(SetDiff)
                CASE(SetInter) {
                    // The result goes into a temporary first, so a destination that overlaps an
                    // operand still reads the original words.
                    Slot r[kSetSlots];
                    for (int k = 0; k < kSetSlots; ++k) {
                        uint64_t x = static_cast<uint64_t>(R(in->b + k).i),
                                 y = static_cast<uint64_t>(R(in->c + k).i);
                        r[k].i = static_cast<int64_t>(in->op == Op::SetUnion  ? (x | y)
                                                      : in->op == Op::SetDiff ? (x & ~y)
                                                                              : (x & y));
                    }
                    std::memcpy(static_cast<void*>(&R(in->a)), r, sizeof r);
                    NEXT;
                }
                CASE(SetEq)
                CASE(SetNe)
                CASE(SetLe)
                CASE(SetGe) {
                    bool eq = true, sub = true, sup = true;
                    for (int k = 0; k < kSetSlots; ++k) {
                        uint64_t x = static_cast<uint64_t>(R(in->b + k).i),
                                 y = static_cast<uint64_t>(R(in->c + k).i);
                        eq = eq && x == y;
                        // sub holds when b has no bit outside c, so SetLe is subset; sup is the
                        // reverse, for SetGe.
                        sub = sub && (x & ~y) == 0;
                        sup = sup && (y & ~x) == 0;
                    }
                    R(in->a).i = in->op == Op::SetEq   ? eq
                                 : in->op == Op::SetNe ? !eq
                                 : in->op == Op::SetLe ? sub
                                                       : sup;
                    NEXT;
                }
                CASE(Jmp) JUMP(in->a);
                NEXT;
                // conditional jumps: on two registers, or a register and an immediate
#define VX_BRANCH(name, cmp)                                                                                 \
    CASE(name)                                                                                               \
    if (R(in->a).i cmp R(in->b).i) JUMP(in->c);                                                              \
    NEXT;                                                                                                    \
    CASE(name##I)                                                                                            \
    if (R(in->a).i cmp in->b) JUMP(in->c);                                                                   \
    NEXT;
                // JT and JF test a register; the macro gives each comparison a register-register
                // form and an immediate form, the latter ending in I.
                CASE(JT) if (R(in->a).i) JUMP(in->b);
                NEXT;
                CASE(JF) if (!R(in->a).i) JUMP(in->b);
                NEXT;
                VX_BRANCH(JEq, ==)
                VX_BRANCH(JNe, !=)
                VX_BRANCH(JLt, <)
                VX_BRANCH(JLe, <=)
                VX_BRANCH(JGt, >)
                VX_BRANCH(JGe, >=)
#undef VX_BRANCH
                CASE(ForInc)
                if (R(in->a).i < R(in->b).i) {
                    ++R(in->a).i;
                    JUMP(in->c);
                }
                NEXT;
                CASE(ForDec)
                if (R(in->a).i > R(in->b).i) {
                    --R(in->a).i;
                    JUMP(in->c);
                }
                NEXT;
                CASE(Call)
                CASE(CallP) {
                    // The callee's frame starts at fp + b, where the caller has already placed the
                    // arguments.
                    RoutineCode* callee;
                    if (in->op == Op::Call) {
                        callee = prog.routines[in->a].get();
                    } else {
                        callee = static_cast<RoutineCode*>(R(in->a).p);
                        if (!callee) ThrowFault(FaultKind::NilCall, std::u16string(msg::kNilCall));
                    }
                    Slot* nb = fp + in->b;
                    // The common check compares against the kept-region limits only; the true ends
                    // are tested only past them. Crossing widens the limits, so later calls again
                    // need one comparison.
                    if (nb + callee->frameSize > stackLimit || framesTop_ >= framesLimit) {
                        if (nb + callee->frameSize > stackEnd || framesTop_ >= framesEnd)
                            ThrowFault(FaultKind::StackOverflow, std::u16string(msg::kStackOverflow));
                        deep_ = true; // the pages beyond the first ones go back after the run
                        stackLimit = stackEnd;
                        framesLimit = framesEnd;
                    }
                    // Results and the locals after the parameters are zeroed; parameters keep what
                    // the caller wrote. With 1 result slot, 2 parameter slots and localsSize 6,
                    // slot 0 and slots 3..5 are zeroed.
                    ZeroSlots(nb, callee->resultSlots);
                    int32_t from = callee->resultSlots + callee->paramSlots;
                    ZeroSlots(nb + from, callee->localsSize - from);
                    *framesTop_++ = Frame{callee, nb, pc};
                    fp = nb;
                    rt = callee;
                    code = pc = callee->code.data();
                    // Calls tick like backward jumps, so recursion with no loops still polls.
                    if (--tick_ <= 0 || pollRequest_.load(std::memory_order_relaxed)) Poll();
                    NEXT;
                }
                // The native's argument area starts at fp + b.
                CASE(CallN) CallNative(prog.natives[in->a], fp + in->b);
                NEXT;
                // Releases the routine's cleanup slots and pops its frame. Returning from the
                // entry frame leaves Execute. Otherwise the caller resumes after its call and
                // finds the results in the slots it passed as the callee's base.
                CASE(Ret) {
                    for (int32_t s : rt->cleanup)
                        ClearManaged(fp[s]);
                    const Instr* ret = (--framesTop_)->ret;
                    if (framesTop_ == entry) return;
                    const Frame& caller = framesTop_[-1];
                    fp = caller.base;
                    rt = caller.routine;
                    code = rt->code.data();
                    pc = ret;
                    NEXT;
                }
                CASE(IsCls) {
                    ObjRep* o = R(in->b).o;
                    // nil is not an instance of any class, so the result is 0.
                    R(in->a).i = o && o->cls->IsA(prog.classes[in->c]);
                    NEXT;
                }
                CASE(AsCls) {
                    ObjRep* o = R(in->b).o;
                    const ClassInfo* cls = prog.classes[in->c];
                    // nil passes the cast; a mismatch raises InvalidCast naming both classes.
                    if (o && !o->cls->IsA(cls))
                        ThrowFault(FaultKind::InvalidCast, Fmt(msg::kCastFailed, {o->cls->name, cls->name}));
                    AssignManaged(R(in->a), o);
                    NEXT;
                }
                CASE(Raise)
                CASE(Reraise) {
                    ObjRep* o = R(in->a).o;
                    if (!o) ThrowFault(FaultKind::NilAccess, std::u16string(msg::kNilAccess));
                    // The thrown ScriptRaise carries its own reference, while the register keeps
                    // its one. Raising nil is a nil access.
                    Retain(o);
                    throw ScriptRaise(o);
                }
                CASE(ExcIs) {
                    ObjRep* o = R(in->a).o;
                    // A jump happens when the exception is not of the class, to the test for the
                    // next clause.
                    if (!(o && o->cls->IsA(prog.classes[in->b]))) JUMP(in->c);
                    NEXT;
                }
                CASE(EndFin) {
                    // The state in a: 0 continues, 1 rethrows the pending exception held in b, and
                    // 2 or more picks an entry from the routine's jump table, so 2 selects entry
                    // 0. Handlers set it to 1 when they are entered.
                    int64_t k = R(in->a).i;
                    if (k == 0) NEXT;
                    if (k == 1) {
                        ObjRep* o = R(in->b).o;
                        // Ownership passes to the thrown object, so the register is nulled and not
                        // released a second time.
                        R(in->b).o = nullptr;
                        throw ScriptRaise(o);
                    }
                    pc = code + rt->jumpTables[in->c][static_cast<size_t>(k - 2)];
                    NEXT;
                }
            }
        } catch (...) {
            bool abort = false;
            std::u16string abortText;
            // Convert keeps an abort apart from a script exception; only the latter can reach a
            // handler.
            ScriptRaise ex = Convert(std::current_exception(), abort, abortText);
            // the position of the error: where it happened first
            {
                // pc has already moved past the failing instruction, hence the -1. An exception
                // keeps the position it got first, so a line already set survives as it passes
                // through outer frames; an abort stores its position in abortPos_ for Run.
                int32_t at = static_cast<int32_t>(pc - code) - 1;
                SrcPos pos = at >= 0 && at < static_cast<int32_t>(rt->pos.size()) ? rt->pos[at] : SrcPos{};
                if (abort) {
                    abortPos_ = pos;
                } else if (ExceptionData* d = EngineImpl::ExcData(ex.Obj()); d && d->line == 0) {
                    d->line = pos.line;
                    d->col = pos.col;
                }
            }
            // cur is the resume point of the frame being examined: pc for the top frame, then each
            // caller's saved return point.
            const Instr* cur = pc;
            bool handled = false;
            while (framesTop_ > entry) {
                Frame& f = framesTop_[-1];
                RoutineCode* fr = f.routine;
                // For a caller, at is the index of the call it is waiting on.
                int32_t at = static_cast<int32_t>(cur - fr->code.data()) - 1;
                for (const LiveRange& l : fr->live)
                    if (l.start <= at && at < l.end) ClearManaged(f.base[l.reg]);
                // An abort skips every handler, so no try block stops it; every frame of this run
                // is unwound.
                if (!abort) {
                    const Handler* h = nullptr;
                    // The first range in list order that covers at wins, so an inner handler must
                    // come before the ones that enclose it.
                    for (const Handler& cand : fr->handlers)
                        if (cand.start <= at && at < cand.end) {
                            h = &cand;
                            break;
                        }
                    if (h) {
                        // The handler's register gets its own reference to the exception. A kind
                        // register is set to 1, which makes its EndFin rethrow. The frame stays on
                        // the stack and runs on from the handler's target.
                        AssignManaged(f.base[h->excReg], ex.Obj());
                        if (h->kindReg >= 0) f.base[h->kindReg].i = 1;
                        fp = f.base;
                        rt = fr;
                        code = rt->code.data();
                        pc = code + h->target;
                        handled = true;
                        break;
                    }
                }
                // A frame without a handler releases its cleanup slots and its counted result
                // slots, then is popped; the frame that found a handler keeps its slots.
                for (int32_t s : fr->cleanup)
                    ClearManaged(f.base[s]);
                for (int32_t s : fr->resultCounted)
                    ClearManaged(f.base[s]);
                cur = f.ret;
                --framesTop_;
            }
            // By now every frame this Execute pushed, the entry frame included, is gone. The error
            // goes to Run, or through a native to an enclosing Execute.
            if (!handled) {
                if (abort) throw ScriptAbort{abortText};
                throw ex;
            }
        }
    }
#undef R
#undef JUMP
#undef CASE
#undef DISPATCH
#undef NEXT
#undef LOOP_TOP
}

} // namespace vx::pascal
