// The bytecode: typed register instructions over the slots of a frame. Operand kinds per opcode
// (for the disassembler and for placing temporaries once a routine's size is known):
//   r register of the frame, g global slot, i immediate, j jump target, k constant slot,
//   s string constant, n native routine, f script routine, l layout, y array descriptor,
//   z static array descriptor, c class, t jump table, F a Double held in c and d, - unused.
#pragma once

#include "pascal/Lexer.h"
#include "pascal/Runtime.h"
#include "pascal/Types.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx::pascal {

#define VX_PASCAL_OPS(X)                                                                                     \
    X(Nop, "----")                                                                                           \
    X(Mov, "rr--")    /* a = b (one plain slot) */                                                           \
    X(MovM, "rr--")   /* a = b (managed: counted) */                                                         \
    X(Steal, "rr--")  /* a = b, b = nil (managed move) */                                                    \
    X(MovMI, "rr--")  /* a = b counted, a held garbage before */                                             \
    X(StealI, "rr--") /* a = b, b = nil, a held garbage before */                                            \
    X(MovN, "rri-")   /* c plain slots */                                                                    \
    X(LdI, "ri--")                                                                                           \
    X(LdK, "rk--")                                                                                           \
    X(LdS, "rs--")                                                                                           \
    X(LdSet, "rk--") /* four slots from the constants */                                                     \
    X(Clr, "r---")   /* release and nil */                                                                   \
    X(ClrN, "ri--")  /* zero b plain slots */                                                                \
    X(LdF, "rf--")   /* address of a script routine */                                                       \
    X(GLd, "rg--")                                                                                           \
    X(GSt, "gr--")                                                                                           \
    X(GLdM, "rg--")                                                                                          \
    X(GStM, "gr--")                                                                                          \
    X(GAddr, "rg--")                                                                                         \
    X(LAddr, "rr--")                                                                                         \
    X(PAdd, "rri-") /* a = pointer b + c slots */                                                            \
    X(Ld, "rri-")   /* a = b^[c] */                                                                          \
    X(St, "rir-")   /* a^[b] = c */                                                                          \
    X(LdM, "rri-")                                                                                           \
    X(StM, "rir-")                                                                                           \
    X(CopyL, "rrl-")  /* a^ = b^ by layout c (records, static arrays) */                                     \
    X(CopyP, "rri-")  /* a^ = b^, c plain slots */                                                           \
    X(CopyLI, "rrl-") /* a^ = b^ by layout c, a^ held garbage before */                                      \
    X(MoveL, "rrl-")  /* a^ = b^ by layout c, taking b's references */                                       \
    X(SIdx, "rrrz")   /* a = pointer b + (c - low) * size, checked */                                        \
    X(ALd, "rrr-")    /* a = b[c] (dynamic array, one plain slot) */                                         \
    X(ALdM, "rrr-")                                                                                          \
    X(ASt, "rrr-") /* a[b] = c */                                                                            \
    X(AStM, "rrr-")                                                                                          \
    X(AAddr, "rrri") /* a = address of element c of array b, d slots each */                                 \
    X(ALen, "rr--")                                                                                          \
    X(ASetLen, "rriy") /* SetLength(a^, dims b .. b+c-1) */                                                  \
    X(ANew, "riy-")    /* a = new array of b elements */                                                     \
    X(ACopy, "rrrr")   /* a = Copy(b, c, d) */                                                               \
    X(AFromP, "rriy")  /* a = new array of c elements copied from pointer b */                               \
    X(AToP, "rri-")    /* copy c elements of array b back to pointer a */                                    \
    X(CANew, "ri--")   /* a = array of const with b elements */                                              \
    X(CASet, "riri")   /* element b of a = (tag d, value c) */                                               \
    X(SCat, "rrr-")                                                                                          \
    X(SApp, "rr--")   /* a = a + b, in place when unshared */                                                \
    X(SAppC, "rr--")  /* a = a + char b */                                                                   \
    X(SAppP, "rr--")  /* a^ = a^ + b */                                                                      \
    X(SAppCP, "rr--") /* a^ = a^ + char b */                                                                 \
    X(C2S, "rr--")                                                                                           \
    X(SLen, "rr--")                                                                                          \
    X(SChr, "rrr-")    /* a = b[c] */                                                                        \
    X(SSetC, "rrr-")   /* a^[b] = c */                                                                       \
    X(SSetLen, "rr--") /* SetLength(a^, b) */                                                                \
    X(SCopy, "rrrr")                                                                                         \
    X(SPos, "rrr-")                                                                                          \
    X(SEq, "rrr-")                                                                                           \
    X(SNe, "rrr-")                                                                                           \
    X(SLt, "rrr-")                                                                                           \
    X(SLe, "rrr-")                                                                                           \
    X(SGt, "rrr-")                                                                                           \
    X(SGe, "rrr-")                                                                                           \
    X(Add, "rrr-") /* Integer arithmetic wraps at 32 bits */                                                 \
    X(Sub, "rrr-")                                                                                           \
    X(Mul, "rrr-")                                                                                           \
    X(Div, "rrr-")                                                                                           \
    X(Mod, "rrr-")                                                                                           \
    X(AddI, "rri-")                                                                                          \
    X(Neg, "rr--")                                                                                           \
    X(Shl, "rrr-")                                                                                           \
    X(Shr, "rrr-")                                                                                           \
    X(Add64, "rrr-")                                                                                         \
    X(Sub64, "rrr-")                                                                                         \
    X(Mul64, "rrr-")                                                                                         \
    X(Div64, "rrr-")                                                                                         \
    X(Mod64, "rrr-")                                                                                         \
    X(AddI64, "rri-")                                                                                        \
    X(Neg64, "rr--")                                                                                         \
    X(Shl64, "rrr-")                                                                                         \
    X(Shr64, "rrr-")                                                                                         \
    X(And, "rrr-")                                                                                           \
    X(Or, "rrr-")                                                                                            \
    X(Xor, "rrr-")                                                                                           \
    X(Not, "rr--")    /* bitwise */                                                                          \
    X(NotB, "rr--")   /* boolean */                                                                          \
    X(Narrow, "rri-") /* a = b cut to the integer kind c */                                                  \
    X(I2F, "rr--")                                                                                           \
    X(FRound, "rri-") /* a = b rounded to Single (c=0) or Currency (c=1) */                                  \
    X(FAdd, "rrr-")                                                                                          \
    X(FSub, "rrr-")                                                                                          \
    X(FMul, "rrr-")                                                                                          \
    X(FDiv, "rrr-")                                                                                          \
    X(FNeg, "rr--")                                                                                          \
    X(FAddI, "rrr-") /* a = b + Integer c as a Double */                                                     \
    X(FSubI, "rrr-")                                                                                         \
    X(FMulI, "rrr-")                                                                                         \
    X(FDivI, "rrr-")                                                                                         \
    X(FAddK, "rrF-") /* a = b + the Double held in c and d */                                                \
    X(FSubK, "rrF-")                                                                                         \
    X(FMulK, "rrF-")                                                                                         \
    X(FDivK, "rrF-")                                                                                         \
    X(FRSubK, "rrF-") /* a = constant - b */                                                                 \
    X(FRDivK, "rrF-") /* a = constant / b */                                                                 \
    X(Eq, "rrr-")                                                                                            \
    X(Ne, "rrr-")                                                                                            \
    X(Lt, "rrr-")                                                                                            \
    X(Le, "rrr-")                                                                                            \
    X(Gt, "rrr-")                                                                                            \
    X(Ge, "rrr-")                                                                                            \
    X(FEq, "rrr-")                                                                                           \
    X(FNe, "rrr-")                                                                                           \
    X(FLt, "rrr-")                                                                                           \
    X(FLe, "rrr-")                                                                                           \
    X(FGt, "rrr-")                                                                                           \
    X(FGe, "rrr-")                                                                                           \
    X(SetClr, "r---")                                                                                        \
    X(SetIncl, "rr--")                                                                                       \
    X(SetExcl, "rr--")                                                                                       \
    X(SetRange, "rrr-")                                                                                      \
    X(SetIn, "rrr-") /* a = b in set c */                                                                    \
    X(SetInK, "rrk-")                                                                                        \
    X(SetUnion, "rrr-")                                                                                      \
    X(SetDiff, "rrr-")                                                                                       \
    X(SetInter, "rrr-")                                                                                      \
    X(SetEq, "rrr-")                                                                                         \
    X(SetNe, "rrr-")                                                                                         \
    X(SetLe, "rrr-") /* subset */                                                                            \
    X(SetGe, "rrr-")                                                                                         \
    X(Jmp, "j---")                                                                                           \
    X(JT, "rj--")                                                                                            \
    X(JF, "rj--")                                                                                            \
    X(JEq, "rrj-")                                                                                           \
    X(JNe, "rrj-")                                                                                           \
    X(JLt, "rrj-")                                                                                           \
    X(JLe, "rrj-")                                                                                           \
    X(JGt, "rrj-")                                                                                           \
    X(JGe, "rrj-")                                                                                           \
    X(JEqI, "rij-")                                                                                          \
    X(JNeI, "rij-")                                                                                          \
    X(JLtI, "rij-")                                                                                          \
    X(JLeI, "rij-")                                                                                          \
    X(JGtI, "rij-")                                                                                          \
    X(JGeI, "rij-")                                                                                          \
    X(ForInc, "rrj-") /* if a < b: a += 1, jump */                                                           \
    X(ForDec, "rrj-")                                                                                        \
    X(Call, "fr--")  /* script routine a, frame at register b */                                             \
    X(CallN, "nr--") /* native routine a */                                                                  \
    X(CallP, "rr--") /* procedural value in a */                                                             \
    X(Ret, "----")                                                                                           \
    X(IsCls, "rrc-")                                                                                         \
    X(AsCls, "rrc-")                                                                                         \
    X(Raise, "r---")                                                                                         \
    X(Reraise, "r---")                                                                                       \
    X(ExcIs, "rcj-")  /* if not (a is class b): jump c */                                                    \
    X(EndFin, "rrt-") /* end of a finally block: pending state a, exception b, jump table c */

enum class Op : uint8_t {
#define VX_OP_ENUM(name, kinds) name,
    VX_PASCAL_OPS(VX_OP_ENUM)
#undef VX_OP_ENUM
        Count
};

const char* OpName(Op op);
const char* OpKinds(Op op);

struct Instr {
    Op op = Op::Nop;
    int32_t a = 0, b = 0, c = 0, d = 0;
    // a Double immediate in c and d (operand kind F)
    double Imm() const {
        double v;
        static_assert(offsetof(Instr, d) == offsetof(Instr, c) + sizeof(int32_t));
        std::memcpy(&v, &c, sizeof v);
        return v;
    }
    void SetImm(double v) { std::memcpy(&c, &v, sizeof v); }
};

// Exception handler: an exception at a pc in [start, end) goes to target, with the exception object
// stored in excReg; for finally blocks kindReg is set to 1 (pending exception).
struct Handler {
    int32_t start = 0, end = 0, target = 0;
    int32_t excReg = 0;
    int32_t kindReg = -1; // finally blocks
};

// A frame slot that holds a counted value only for a pc range (arguments already placed for a call):
// released when an exception passes there.
struct LiveRange {
    int32_t start = 0, end = 0, reg = 0;
};

struct StaticArrDesc {
    int64_t low = 0;
    int64_t length = 0;
    int32_t elemSlots = 1;
};

struct RoutineCode {
    std::u16string name;
    std::vector<Instr> code;
    std::vector<SrcPos> pos;
    int32_t resultSlots = 0;
    int32_t paramSlots = 0;
    int32_t localsSize = 0;             // result, parameters, variables and counted temporaries
    int32_t frameSize = 0;              // plus plain temporaries
    std::vector<int32_t> cleanup;       // counted slots released at return
    std::vector<int32_t> resultCounted; // counted result slots (released only when unwinding)
    std::vector<Handler> handlers;
    std::vector<LiveRange> live;
    std::vector<std::vector<int32_t>> jumpTables;
    bool parameterless = true;
};

// A compiled script with everything its code refers to by index.
struct Program {
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    TypePool pool; // the script's own types, symbols and layouts
    std::vector<std::unique_ptr<RoutineCode>> routines;
    RoutineCode* main = nullptr;
    RoutineCode* init = nullptr; // typed constants and initialised variables
    std::vector<Slot> consts;
    std::vector<StrRep*> strings; // immortal
    std::vector<const Layout*> layouts;
    std::vector<const ArrDesc*> arrDescs;
    std::vector<StaticArrDesc> staticArrays;
    std::vector<const ClassInfo*> classes;
    std::vector<NativeRoutine*> natives;
    int32_t globalSlots = 0;
    std::vector<int32_t> globalCleanup;
    std::vector<std::pair<std::u16string, int32_t>> hostObjects; // folded name -> global slot
    std::unordered_map<std::u16string, RoutineCode*> byName;     // folded names of global routines
};

std::string Disassemble(const Program& prog, const RoutineCode& r);

} // namespace vx::pascal
