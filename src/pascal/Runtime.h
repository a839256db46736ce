// Values of the virtual machine. Every value lives in 8-byte slots whose meaning the compiler knows
// (types are resolved before the run): ordinals as int64, floating point as double, and the managed
// kinds — strings, dynamic arrays, objects — as pointers to reference-counted representations.
// Records and static arrays are laid out flat, slot after slot; their managed slots are listed in a
// Layout. Strings have value semantics with copy-on-write; nullptr is the empty string / nil.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pascal {

struct ManagedRep;
struct StrRep;
struct ArrRep;
struct ObjRep;
struct ClassInfo;

union Slot {
    int64_t i;
    double d;
    void* p;
    Slot* ref; // var parameters and addresses
    ManagedRep* m;
    StrRep* s;
    ArrRep* a;
    ObjRep* o;
};
static_assert(sizeof(Slot) == 8);

enum class RepKind : uint8_t { String, Array, Object };

struct ManagedRep {
    int32_t refs; // below zero: immortal (string constants of a compiled program)
    RepKind kind;
};

struct StrRep : ManagedRep {
    int32_t length;
    int32_t capacity;
    char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
};

// Slots that hold managed pointers inside a record, a static array or an array element.
// The offsets repeat `repeat` times, `stride` slots apart (static arrays of managed elements).
struct Layout {
    int32_t slots = 1;
    std::vector<int32_t> managed;
    int32_t repeat = 1;
    int32_t stride = 0;
};

// Element kinds of a dynamic array: plain slots, a layout with managed slots, or the tagged pairs of
// an `array of const` argument.
enum class ElemKind : uint8_t { Plain, Managed, ConstValues };

struct ArrRep : ManagedRep {
    ElemKind elemKind;
    int32_t elemSlots;
    int64_t length;
    const Layout* layout; // element layout when elemKind == Managed
    Slot* data() { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* data() const { return reinterpret_cast<const Slot*>(this + 1); }
};

using NativeDeleter = void (*)(void*);

struct ObjRep : ManagedRep {
    bool owned; // the engine frees the native part (false: the host owns the object)
    bool freed;
    const ClassInfo* cls;
    void* native;
    NativeDeleter deleter;
};

// Tags of the elements of an `array of const` argument (slot 0 of each pair).
enum class ConstTag : int64_t { Integer, Int64, Float, Currency, String, Char, Boolean, Object, Nil };

// Faults raised by the run time; the machine turns them into script exceptions of the named class.
enum class FaultKind {
    DivByZero,
    Range,
    NilAccess,
    FreedObject,
    InvalidCast,
    OutOfMemory,
    StackOverflow,
    NilCall,
    Conversion,
    ZeroDivide, // floating point: x / 0
    InvalidOp,  // floating point: 0 / 0, Sqrt(-1), a value out of an integer's reach
    Overflow,   // floating point: a result too large for a Double
    Abort,      // interrupt or instruction budget: not catchable by scripts
};

struct RuntimeFault {
    FaultKind kind;
    std::u16string message;
};

[[noreturn]] void ThrowFault(FaultKind kind, std::u16string message);
[[noreturn]] void ThrowRange(int64_t index, int64_t low, int64_t high);
[[noreturn]] void ThrowOutOfMemory();
// A floating-point result that is no finite number raises as Delphi does: EZeroDivide for x / 0,
// EInvalidOp for 0 / 0 and other undefined results, EOverflow for an infinite one.
[[noreturn]] void ThrowFloatFault(double result, bool divisionByZero);
inline double CheckedFloat(double v) {
    if (!(v <= 1.7976931348623157e308 && v >= -1.7976931348623157e308)) ThrowFloatFault(v, false);
    return v;
}

void DestroyRep(ManagedRep* m);

// --- script data: what strings and dynamic arrays take, in bytes ---
// Counted for every engine of the process together. While a run holds a limit, an allocation that
// would take the total beyond it raises EOutOfMemory at once, before the memory is asked for: a
// runaway script ends with an error instead of driving the machine into swap.
int64_t ScriptDataBytes();
class DataLimitScope {
public:
    explicit DataLimitScope(int64_t limit); // 0: no limit
    ~DataLimitScope();
    DataLimitScope(const DataLimitScope&) = delete;
    DataLimitScope& operator=(const DataLimitScope&) = delete;

private:
    int64_t saved_;
};

inline void Retain(ManagedRep* m) {
    if (m && m->refs > 0) ++m->refs;
}
inline void Release(ManagedRep* m) {
    if (m && m->refs > 0 && --m->refs == 0) DestroyRep(m);
}
// Stores a managed value into a slot that already owns one.
inline void AssignManaged(Slot& dst, ManagedRep* value) {
    Retain(value);
    ManagedRep* old = dst.m;
    dst.m = value;
    Release(old);
}
inline void ClearManaged(Slot& s) {
    ManagedRep* old = s.m;
    s.m = nullptr;
    Release(old);
}

// Copies `layout.slots` slots, keeping the reference counts of managed slots right.
void CopyWithLayout(Slot* dst, const Slot* src, const Layout& layout);
void ReleaseWithLayout(Slot* data, const Layout& layout);
void RetainWithLayout(const Slot* data, const Layout& layout);

// --- strings ---
constexpr int64_t kMaxStringLength = int64_t(1) << 30;

StrRep* StrAlloc(int64_t length, int64_t capacity);
StrRep* StrFrom(std::u16string_view text);
StrRep* StrImmortal(std::u16string_view text); // for constants; freed with FreeImmortal
void FreeImmortal(StrRep* s);
inline std::u16string_view StrView(const StrRep* s) {
    return s ? std::u16string_view(s->chars(), static_cast<size_t>(s->length)) : std::u16string_view();
}
inline int64_t StrLength(const StrRep* s) {
    return s ? s->length : 0;
}
StrRep* StrConcat(const StrRep* a, const StrRep* b);
StrRep* StrFromChar(char16_t c);
void StrAppend(Slot& dst, const char16_t* text, int64_t length); // in place when unshared
void StrMakeUnique(Slot& s);
int StrCompare(const StrRep* a, const StrRep* b);
bool StrEqual(const StrRep* a, const StrRep* b);
void StrSetLength(Slot& s, int64_t length);
StrRep* StrCopy(const StrRep* s, int64_t index, int64_t count);
int64_t StrPos(const StrRep* sub, const StrRep* s);

// --- dynamic arrays ---
constexpr int64_t kMaxArraySlots = int64_t(1) << 28;

struct ArrDesc {
    ElemKind elemKind = ElemKind::Plain;
    int32_t elemSlots = 1;
    const Layout* layout = nullptr;
    const ArrDesc* inner = nullptr; // element type for nested dynamic arrays (multi-dimensional SetLength)
};

ArrRep* ArrAlloc(const ArrDesc& desc, int64_t length);
void ArrSetLength(Slot& arr, const ArrDesc& desc, const int64_t* dims, int count);
ArrRep* ArrCopy(const ArrRep* a, int64_t index, int64_t count);
void CopyElements(const ArrRep* a, Slot* dst, const Slot* src, int64_t count);
inline int64_t ArrLength(const ArrRep* a) {
    return a ? a->length : 0;
}

// --- objects ---
ObjRep* ObjNew(const ClassInfo* cls, void* native, NativeDeleter deleter, bool owned);
void ObjFree(ObjRep* o); // the script's Free: destroys the native part, the handle lives on

// --- sets: 256 bits in four slots ---
constexpr int kSetSlots = 4;
inline bool SetHas(const Slot* set, int64_t e) {
    return e >= 0 && e < 256 && ((static_cast<uint64_t>(set[e >> 6].i) >> (e & 63)) & 1);
}
inline void SetInclude(Slot* set, int64_t e) {
    if (e >= 0 && e < 256)
        set[e >> 6].i =
            static_cast<int64_t>(static_cast<uint64_t>(set[e >> 6].i) | (uint64_t(1) << (e & 63)));
}
inline void SetExclude(Slot* set, int64_t e) {
    if (e >= 0 && e < 256)
        set[e >> 6].i =
            static_cast<int64_t>(static_cast<uint64_t>(set[e >> 6].i) & ~(uint64_t(1) << (e & 63)));
}

} // namespace vx::pascal
