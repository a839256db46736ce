// The virtual machine: runs bytecode on a stack of 8-byte slots. One interpreter loop per entry from
// the host (re-entrant: a host callable may call back into the script).
#pragma once

#include "pascal/Bytecode.h"
#include "pascal/Engine.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vx::pascal {

class EngineImpl;

// The native part of every object of class Exception and its descendants.
struct ExceptionData {
    std::u16string message;
    int line = 0;
    int col = 0;
};

// A script exception in flight through C++ frames; holds one reference to the exception object.
class ScriptRaise {
public:
    explicit ScriptRaise(ObjRep* adopted) : obj_(adopted) {}
    ScriptRaise(const ScriptRaise& other) : obj_(other.obj_) { Retain(obj_); }
    ScriptRaise& operator=(const ScriptRaise&) = delete;
    ~ScriptRaise() { Release(obj_); }
    ObjRep* Obj() const { return obj_; }

private:
    ObjRep* obj_;
};

// Ends a run without giving the script a chance to catch it.
struct ScriptAbort {
    std::u16string message;
};

struct Frame {
    RoutineCode* routine;
    Slot* base;
    const Instr* ret; // where the caller goes on
};

class Vm {
public:
    explicit Vm(EngineImpl& engine);
    ~Vm();

    void Attach(Program* prog);
    void Detach();
    Slot* Globals() { return globals_.empty() ? nullptr : globals_.data(); }
    bool Running() const { return nesting_ > 0; }

    RunResult Run(RoutineCode* r);

    std::atomic<bool> interrupt{false};
    uint64_t stepLimit = 0;
    int maxDepth = 20000;

private:
    void Execute(RoutineCode* r, Slot* base);
    void Poll();
    void CallNative(NativeRoutine* n, Slot* area);
    ScriptRaise Convert(std::exception_ptr ep, bool& abort, std::u16string& abortText);
    RunResult ResultFrom(ObjRep* exc);

    EngineImpl& eng_;
    Program* prog_ = nullptr;
    std::vector<Slot> globals_;
    std::unique_ptr<Slot[]> stack_;
    size_t stackSlots_ = 0;
    Slot* top_ = nullptr;             // first free slot (for a re-entrant run)
    std::unique_ptr<Frame[]> frames_; // the call stack, maxDepth frames
    Frame* framesTop_ = nullptr;      // first free frame
    size_t framesCap_ = 0;
    int32_t tick_ = 1024;
    uint64_t steps_ = 0;
    int nesting_ = 0;
    SrcPos abortPos_;
};

} // namespace vx::pascal
