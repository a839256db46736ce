#pragma once
// The registrations of a user script checked before it runs, where their arguments are constants: a
// procedure that is not there, an entry name that is taken or no identifier, a parent menu that does
// not exist yet, a shortcut text that does not parse, a shortcut that another entry has. Each finding
// is a compiler warning at the argument, so it reads like the engine's own messages.
//
// The main block is followed as it runs: its calls in order, a procedure it calls at that place with
// the calls of that procedure. Procedures it does not reach (those of menu entries and trigger
// characters) run later, each on its own, after the main block and the window's managers. Every call
// counts once, as if each branch ran; an argument that is not a constant is not checked, and what it
// may create keeps the check from claiming a menu is missing.

#include <vector>

namespace vx::pascal {
class Engine;
struct Message;
} // namespace vx::pascal

// The warnings for the script last compiled by Engine, which recorded its calls (RecordCalls), in
// source order. None when the compile failed.
std::vector<vx::pascal::Message> CheckRegistrations(const vx::pascal::Engine& Engine);

// The engine's messages and Warnings together, in source order.
std::vector<vx::pascal::Message> WithRegistrationWarnings(const vx::pascal::Engine& Engine,
                                                          const std::vector<vx::pascal::Message>& Warnings);
