// The virtual machine: runs bytecode on a stack of 8-byte slots. One interpreter loop per entry from
// the host (re-entrant: a host callable may call back into the script).
#pragma once

#include "pascal/Bytecode.h"
#include "pascal/Engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// Address space for a stack that grows as it is used: the system supplies a page when it is first
// touched, so a deep recursion costs memory only while it runs; Trim gives the pages back.
class StackMemory {
public:
    StackMemory() = default;
    StackMemory(const StackMemory&) = delete;
    StackMemory& operator=(const StackMemory&) = delete;
    ~StackMemory();
    // Reserves up to `bytes` (less when the system refuses so much); false when not even a little.
    bool Reserve(size_t bytes);
    void* Base() const { return base_; }
    size_t Size() const { return size_; }
    void Trim(size_t keepBytes);

private:
    void* base_ = nullptr;
    size_t size_ = 0;
};

// Raises a flag every few milliseconds while a run is on, so that the machine calls the host's poll
// handler in time also when the script spends long in few loop turns (each turn working on a large
// string, say). The thread sleeps while nothing runs.
class PollClock {
public:
    explicit PollClock(std::atomic<bool>& request) : request_(request) {}
    ~PollClock();
    PollClock(const PollClock&) = delete;
    PollClock& operator=(const PollClock&) = delete;
    void Start(std::chrono::milliseconds interval);
    void Stop();

private:
    void Loop();
    std::atomic<bool>& request_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::chrono::milliseconds interval_{5};
    bool running_ = false;
    bool quit_ = false;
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

    // Asks the running script to stop at its next loop turn or call (any thread).
    void RequestInterrupt() {
        interrupt.store(true, std::memory_order_relaxed);
        pollRequest_.store(true, std::memory_order_relaxed);
    }

    std::atomic<bool> interrupt{false};
    uint64_t stepLimit = 0;
    int maxDepth = 250000; // script calls on the stack at once
    std::function<void()> pollHandler;
    std::chrono::milliseconds pollInterval{5};
    int64_t memoryLimit = static_cast<int64_t>(Engine::kDefaultMemoryLimit); // 0: no limit

private:
    void Execute(RoutineCode* r, Slot* base);
    void Poll();
    void CallNative(NativeRoutine* n, Slot* area);
    ScriptRaise Convert(std::exception_ptr ep, bool& abort, std::u16string& abortText);
    RunResult ResultFrom(ObjRep* exc);

    EngineImpl& eng_;
    Program* prog_ = nullptr;
    std::vector<Slot> globals_;
    StackMemory stackMem_;
    Slot* stack_ = nullptr;
    size_t stackSlots_ = 0;
    Slot* top_ = nullptr; // first free slot (for a re-entrant run)
    StackMemory framesMem_;
    Frame* frames_ = nullptr;    // the call stack, maxDepth frames
    Frame* framesTop_ = nullptr; // first free frame
    size_t framesCap_ = 0;
    int32_t tick_ = 1024;
    std::atomic<bool> pollRequest_{false}; // Poll at the next loop turn or call
    std::chrono::steady_clock::time_point nextPoll_;
    bool polling_ = false; // the poll handler runs: no script may
    std::unique_ptr<PollClock> pollClock_;
    uint64_t steps_ = 0;
    int nesting_ = 0;
    bool deep_ = false; // a run went beyond the stack pages that are kept
    SrcPos abortPos_;
};

} // namespace vx::pascal
