/*
 * Builds the opcode name and operand-kind tables from the shared op list, frees a program's
 * immortal strings on destruction, and renders a routine's code as text. Disassemble prints each
 * instruction's name, then formats each operand by its kind letter. String, routine and native
 * operands are looked up in the program's tables, and out-of-range indices print as "?".
 */
#include "pascal/Bytecode.h"

#include "pascal/Text.h"

#include <sstream>

namespace vx::pascal {

namespace {
// Both tables expand the same list in the same order, so an Op's integer value indexes either one.
const char* const kOpNames[] = {
#define VX_OP_NAME(name, kinds) #name,
    VX_PASCAL_OPS(VX_OP_NAME)
#undef VX_OP_NAME
};
const char* const kOpKinds[] = {
#define VX_OP_KINDS(name, kinds) kinds,
    VX_PASCAL_OPS(VX_OP_KINDS)
#undef VX_OP_KINDS
};
} // namespace

const char* OpName(Op op) {
    return kOpNames[static_cast<int>(op)];
}
const char* OpKinds(Op op) {
    return kOpKinds[static_cast<int>(op)];
}

Program::~Program() {
    // Program cannot be copied, so each immortal string is freed exactly once here.
    for (StrRep* s : strings)
        FreeImmortal(s);
}

std::string Disassemble(const Program& prog, const RoutineCode& r) {
    std::ostringstream out;
    out << ToUtf8(r.name) << " (locals " << r.localsSize << ", frame " << r.frameSize << ")\n";
    for (size_t pc = 0; pc < r.code.size(); ++pc) {
        const Instr& in = r.code[pc];
        out << "  " << pc << "\t" << OpName(in.op);
        const char* kinds = OpKinds(in.op);
        // Operand position k pairs with kind letter k, so the four fields are gathered into one
        // indexable array.
        const int32_t ops[4] = {in.a, in.b, in.c, in.d};
        for (int k = 0; k < 4; ++k) {
            char kind = kinds[k];
            if (kind == '-') continue;
            // For example, Ld with kinds "rri-" and a=1, b=2, c=3 prints "Ld r1, r2, 3".
            out << (k ? ", " : " ");
            switch (kind) {
            case 'r':
                out << "r" << ops[k];
                break;
            case 'g':
                out << "g" << ops[k];
                break;
            case 'j':
                out << "@" << ops[k];
                break;
            // The Double fills both c and d, and its kind string marks d unused, so the value
            // prints only once.
            case 'F':
                out << in.Imm();
                break;
            case 's':
                out << "'"
                    << (ops[k] >= 0 && ops[k] < static_cast<int32_t>(prog.strings.size())
                            ? ToUtf8(StrView(prog.strings[ops[k]]))
                            : std::string("?"))
                    << "'";
                break;
            case 'f':
                out << (ops[k] >= 0 && ops[k] < static_cast<int32_t>(prog.routines.size())
                            ? ToUtf8(prog.routines[ops[k]]->name)
                            : std::string("?"));
                break;
            case 'n':
                out << (ops[k] >= 0 && ops[k] < static_cast<int32_t>(prog.natives.size())
                            ? ToUtf8(prog.natives[ops[k]]->name)
                            : std::string("?"));
                break;
            default:
                out << ops[k];
                break;
            }
        }
        // Source positions are printed only when pos has an entry for this pc.
        if (pc < r.pos.size()) out << "\t; " << r.pos[pc].line << ":" << r.pos[pc].col;
        out << "\n";
    }
    return out.str();
}

} // namespace vx::pascal
