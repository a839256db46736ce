/*
 * Runtime support behind the values of Runtime.h: fault raising, reference-counted strings,
 * dynamic arrays and objects. Strings and arrays are allocated through AllocRaw and released
 * through FreeRaw. These keep one process-wide byte counter that a per-thread limit, set by
 * DataLimitScope, caps. Release calls DestroyRep when a count reaches zero. DestroyRep frees
 * strings directly, releases array elements according to their ElemKind, and runs an object's
 * native deleter. Copies go through the Layout helpers, which retain before they release so that
 * shared representations are never freed mid-assignment.
 */
#include "pascal/Runtime.h"

#include <cmath>

#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace vx::pascal {

void ThrowFault(FaultKind kind, std::u16string message) {
    throw RuntimeFault{kind, std::move(message)};
}

// high < low means an empty range, for example low 0 and high -1 on an empty array. That case gets
// its own message without bounds.
void ThrowRange(int64_t index, int64_t low, int64_t high) {
    if (high < low) ThrowFault(FaultKind::Range, Fmt(msg::kIndexEmpty, {IntText(index)}));
    ThrowFault(FaultKind::Range, Fmt(msg::kIndexRange, {IntText(index), IntText(low), IntText(high)}));
}

// NaN is tested first, so 0 / 0 reports InvalidOp even when divisionByZero is set. Any remaining
// non-finite result is ZeroDivide for a division by zero and Overflow otherwise.
void ThrowFloatFault(double result, bool divisionByZero) {
    if (std::isnan(result)) ThrowFault(FaultKind::InvalidOp, std::u16string(msg::kInvalidOp));
    if (divisionByZero) ThrowFault(FaultKind::ZeroDivide, std::u16string(msg::kZeroDivide));
    ThrowFault(FaultKind::Overflow, std::u16string(msg::kFloatOverflow));
}

void ThrowOutOfMemory() {
    ThrowFault(FaultKind::OutOfMemory, std::u16string(msg::kOutOfMemory));
}

namespace {

// Bytes of all live strings and arrays in the process. ObjRep handles are not counted.
std::atomic<int64_t> dataBytes{0};
thread_local int64_t dataLimit = 0; // the running engine's limit on this thread; 0: none

// Reserves the bytes in the counter before allocating; fetch_add returns the prior total, so size
// is added back. Both failure paths roll the reservation back, so the counter matches live memory.
void* AllocRaw(size_t bytes) {
    const auto size = static_cast<int64_t>(bytes);
    const int64_t total = dataBytes.fetch_add(size, std::memory_order_relaxed) + size;
    if (dataLimit > 0 && total > dataLimit) {
        dataBytes.fetch_sub(size, std::memory_order_relaxed);
        ThrowOutOfMemory();
    }
    // The nothrow form turns allocation failure into a script OutOfMemory fault instead of
    // std::bad_alloc.
    void* p = ::operator new(bytes, std::nothrow);
    if (!p) {
        dataBytes.fetch_sub(size, std::memory_order_relaxed);
        ThrowOutOfMemory();
    }
    return p;
}

// bytes must equal the amount counted at allocation, which is why StrBytes and ArrBytes recompute
// it from the stored capacity and length.
void FreeRaw(void* p, size_t bytes) {
    dataBytes.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_relaxed);
    ::operator delete(p);
}

// Uses capacity, not length, matching what StrAlloc requested.
size_t StrBytes(const StrRep* s) {
    return sizeof(StrRep) + sizeof(char16_t) * static_cast<size_t>(s->capacity);
}

size_t ArrBytes(int64_t length, int32_t elemSlots) {
    return sizeof(ArrRep) + sizeof(Slot) * static_cast<size_t>(length * elemSlots);
}

// For ConstValues, each element is a pair: slot 2k holds the tag and slot 2k+1 the value. Only
// String and Object tags carry a reference to drop.
void ReleaseElements(ArrRep* a) {
    Slot* d = a->data();
    switch (a->elemKind) {
    case ElemKind::Plain:
        break;
    case ElemKind::Managed:
        for (int64_t k = 0; k < a->length; ++k)
            ReleaseWithLayout(d + k * a->elemSlots, *a->layout);
        break;
    case ElemKind::ConstValues:
        for (int64_t k = 0; k < a->length; ++k) {
            auto tag = static_cast<ConstTag>(d[2 * k].i);
            if (tag == ConstTag::String || tag == ConstTag::Object) Release(d[2 * k + 1].m);
        }
        break;
    }
}

} // namespace

int64_t ScriptDataBytes() {
    return dataBytes.load(std::memory_order_relaxed);
}

// Saves the thread's previous limit so nested scopes restore it in reverse order.
DataLimitScope::DataLimitScope(int64_t limit) : saved_(dataLimit) {
    dataLimit = limit;
}

DataLimitScope::~DataLimitScope() {
    dataLimit = saved_;
}

void DestroyRep(ManagedRep* m) {
    switch (m->kind) {
    case RepKind::String:
        FreeRaw(m, StrBytes(static_cast<StrRep*>(m)));
        break;
    case RepKind::Array: {
        auto* a = static_cast<ArrRep*>(m);
        ReleaseElements(a);
        FreeRaw(m, ArrBytes(a->length, a->elemSlots));
        break;
    }
    case RepKind::Object: {
        auto* o = static_cast<ObjRep*>(m);
        // The deleter runs only for engine-owned objects that ObjFree has not already freed. The
        // handle itself always goes with delete.
        if (o->owned && !o->freed && o->deleter && o->native) o->deleter(o->native);
        delete o;
        break;
    }
    }
}

// Example: repeat 3, stride 4, managed {1} visits slots 1, 5 and 9.
void RetainWithLayout(const Slot* data, const Layout& layout) {
    for (int32_t r = 0; r < layout.repeat; ++r) {
        const Slot* base = data + static_cast<int64_t>(r) * layout.stride;
        for (int32_t off : layout.managed)
            Retain(base[off].m);
    }
}

void CopyWithLayout(Slot* dst, const Slot* src, const Layout& layout) {
    if (dst == src) return;
    // Retaining the source before releasing the destination keeps a representation held by both
    // alive through the swap. memmove then copies the raw slots, overlap included.
    RetainWithLayout(src, layout);
    ReleaseWithLayout(dst, layout);
    std::memmove(static_cast<void*>(dst), src, sizeof(Slot) * static_cast<size_t>(layout.slots));
}

void ReleaseWithLayout(Slot* data, const Layout& layout) {
    for (int32_t r = 0; r < layout.repeat; ++r) {
        Slot* base = data + static_cast<int64_t>(r) * layout.stride;
        for (int32_t off : layout.managed) {
            ManagedRep* m = base[off].m;
            // The slot is cleared before Release, so a destroy never leaves a dangling pointer
            // behind.
            base[off].m = nullptr;
            Release(m);
        }
    }
}

// --- strings ---

StrRep* StrAlloc(int64_t length, int64_t capacity) {
    if (capacity < length) capacity = length;
    // The check runs before narrowing to int32; 2^30 fits. The characters are left uninitialised
    // for the caller to fill.
    if (length > kMaxStringLength || capacity > kMaxStringLength) ThrowOutOfMemory();
    auto* s =
        static_cast<StrRep*>(AllocRaw(sizeof(StrRep) + sizeof(char16_t) * static_cast<size_t>(capacity)));
    s->refs = 1;
    s->kind = RepKind::String;
    s->length = static_cast<int32_t>(length);
    s->capacity = static_cast<int32_t>(capacity);
    return s;
}

StrRep* StrFrom(std::u16string_view text) {
    // nullptr is the empty string, so no representation is allocated.
    if (text.empty()) return nullptr;
    StrRep* s = StrAlloc(static_cast<int64_t>(text.size()), static_cast<int64_t>(text.size()));
    std::memcpy(s->chars(), text.data(), text.size() * sizeof(char16_t));
    return s;
}

StrRep* StrImmortal(std::u16string_view text) {
    StrRep* s = StrAlloc(static_cast<int64_t>(text.size()), static_cast<int64_t>(text.size()));
    std::memcpy(s->chars(), text.data(), text.size() * sizeof(char16_t));
    // A negative count makes Retain and Release ignore the string. It stays counted in the data
    // bytes until FreeImmortal.
    s->refs = -1;
    return s;
}

void FreeImmortal(StrRep* s) {
    FreeRaw(s, StrBytes(s));
}

StrRep* StrConcat(const StrRep* a, const StrRep* b) {
    int64_t la = StrLength(a), lb = StrLength(b);
    if (la + lb == 0) return nullptr;
    StrRep* s = StrAlloc(la + lb, la + lb);
    if (la) std::memcpy(s->chars(), a->chars(), sizeof(char16_t) * la);
    if (lb) std::memcpy(s->chars() + la, b->chars(), sizeof(char16_t) * lb);
    return s;
}

StrRep* StrFromChar(char16_t c) {
    StrRep* s = StrAlloc(1, 1);
    s->chars()[0] = c;
    return s;
}

void StrAppend(Slot& dst, const char16_t* text, int64_t length) {
    if (length <= 0) return;
    StrRep* s = dst.s;
    int64_t old = StrLength(s);
    int64_t need = old + length;
    if (need > kMaxStringLength) ThrowOutOfMemory();
    // Appends in place only when this slot is the sole owner and the capacity suffices. memmove
    // tolerates text that points into s itself.
    if (s && s->refs == 1 && s->capacity >= need) {
        std::memmove(s->chars() + old, text, sizeof(char16_t) * length);
        s->length = static_cast<int32_t>(need);
        return;
    }
    // leave room for the next appends: a string built piece by piece grows in place
    int64_t cap = std::min<int64_t>(kMaxStringLength,
                                    s && s->refs == 1 ? std::max<int64_t>(need, old * 2 + 16) : need + 16);
    StrRep* n = StrAlloc(need, cap);
    if (old) std::memcpy(n->chars(), s->chars(), sizeof(char16_t) * old);
    std::memcpy(n->chars() + old, text, sizeof(char16_t) * length);
    dst.s = n;
    Release(s);
}

void StrMakeUnique(Slot& slot) {
    StrRep* s = slot.s;
    if (!s || s->refs == 1) return;
    // The private copy is trimmed to capacity equal to length.
    StrRep* n = StrAlloc(s->length, s->length);
    std::memcpy(n->chars(), s->chars(), sizeof(char16_t) * s->length);
    slot.s = n;
    Release(s);
}

int StrCompare(const StrRep* a, const StrRep* b) {
    auto va = StrView(a), vb = StrView(b);
    int r = va.compare(vb);
    // Compares by UTF-16 code units and normalises to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool StrEqual(const StrRep* a, const StrRep* b) {
    if (a == b) return true;
    return StrView(a) == StrView(b);
}

void StrSetLength(Slot& slot, int64_t length) {
    if (length <= 0) {
        ClearManaged(slot);
        return;
    }
    if (length > kMaxStringLength) ThrowOutOfMemory();
    StrRep* s = slot.s;
    int64_t old = StrLength(s);
    // Growth in place zero-fills the new characters. Shrinking in place just lowers length.
    if (s && s->refs == 1 && s->capacity >= length) {
        for (int64_t k = old; k < length; ++k)
            s->chars()[k] = 0;
        s->length = static_cast<int32_t>(length);
        return;
    }
    StrRep* n = StrAlloc(length, length);
    int64_t keep = std::min(old, length);
    if (keep) std::memcpy(n->chars(), s->chars(), sizeof(char16_t) * keep);
    for (int64_t k = keep; k < length; ++k)
        n->chars()[k] = 0;
    slot.s = n;
    Release(s);
}

StrRep* StrCopy(const StrRep* s, int64_t index, int64_t count) {
    int64_t len = StrLength(s);
    // Positions are 1-based. Example: "Hello", index 2, count 10 clips count to 4 and returns
    // "ello".
    if (index < 1) index = 1;
    if (index > len || count <= 0) return nullptr;
    count = std::min(count, len - index + 1);
    return StrFrom(std::u16string_view(s->chars() + index - 1, static_cast<size_t>(count)));
}

int64_t StrPos(const StrRep* sub, const StrRep* s) {
    auto vs = StrView(s), vsub = StrView(sub);
    if (vsub.empty()) return 0;
    size_t p = vs.find(vsub);
    // Returns the 1-based position of the first match, or 0 when there is none or sub is empty.
    return p == std::u16string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

// --- dynamic arrays ---

ArrRep* ArrAlloc(const ArrDesc& desc, int64_t length) {
    // Dividing by elemSlots checks the size without ever computing an overflowing product.
    if (length < 0 || desc.elemSlots <= 0 || length > kMaxArraySlots / desc.elemSlots) ThrowOutOfMemory();
    size_t slots = static_cast<size_t>(length * desc.elemSlots);
    auto* a = static_cast<ArrRep*>(AllocRaw(ArrBytes(length, desc.elemSlots)));
    a->refs = 1;
    a->kind = RepKind::Array;
    a->elemKind = desc.elemKind;
    a->elemSlots = desc.elemSlots;
    a->length = length;
    a->layout = desc.layout;
    // Zeroed slots make every managed element start as nil or empty.
    std::memset(static_cast<void*>(a->data()), 0, sizeof(Slot) * slots);
    return a;
}

// Copies bits first, then retains each reference in the copy, so source and copy each own their
// references.
void CopyElements(const ArrRep* a, Slot* dst, const Slot* src, int64_t count) {
    size_t slots = static_cast<size_t>(count * a->elemSlots);
    std::memcpy(static_cast<void*>(dst), src, sizeof(Slot) * slots);
    switch (a->elemKind) {
    case ElemKind::Plain:
        break;
    case ElemKind::Managed:
        for (int64_t k = 0; k < count; ++k)
            RetainWithLayout(dst + k * a->elemSlots, *a->layout);
        break;
    case ElemKind::ConstValues:
        for (int64_t k = 0; k < count; ++k) {
            auto tag = static_cast<ConstTag>(dst[2 * k].i);
            if (tag == ConstTag::String || tag == ConstTag::Object) Retain(dst[2 * k + 1].m);
        }
        break;
    }
}

void ArrSetLength(Slot& slot, const ArrDesc& desc, const int64_t* dims, int count) {
    int64_t length = dims[0];
    if (length < 0) length = 0;
    ArrRep* a = slot.a;
    // Only a one-dimensional zero length clears the slot. With more dimensions, a zero-length
    // representation is allocated instead.
    if (length == 0 && count == 1) {
        ClearManaged(slot);
        return;
    }
    // A representation is kept only when it exists, already has the requested length and is
    // unshared.
    if (!a || a->length != length || a->refs != 1) {
        ArrRep* n = ArrAlloc(desc, length);
        if (a) {
            int64_t keep = std::min(a->length, length);
            if (a->refs == 1) {
                // sole owner: move the kept elements, release the rest
                std::memcpy(static_cast<void*>(n->data()), a->data(), sizeof(Slot) * keep * a->elemSlots);
                // The moved slots are zeroed in the old array, so releasing it drops only the
                // elements cut off at the tail.
                std::memset(static_cast<void*>(a->data()), 0, sizeof(Slot) * keep * a->elemSlots);
            } else {
                CopyElements(a, n->data(), a->data(), keep);
            }
        }
        slot.a = n;
        Release(a);
        a = n;
    }
    // Every element of the outer array, kept or new, is resized to the remaining dimensions using
    // the inner descriptor.
    if (count > 1 && desc.inner) {
        for (int64_t k = 0; k < length; ++k)
            ArrSetLength(a->data()[k], *desc.inner, dims + 1, count - 1);
    }
}

ArrRep* ArrCopy(const ArrRep* a, int64_t index, int64_t count) {
    int64_t len = ArrLength(a);
    // Unlike StrCopy, the index is 0-based. Results hold their own references, and an empty result
    // is nullptr.
    if (index < 0) index = 0;
    if (!a || index >= len || count <= 0) return nullptr;
    count = std::min(count, len - index);
    ArrDesc desc{a->elemKind, a->elemSlots, a->layout, nullptr};
    ArrRep* n = ArrAlloc(desc, count);
    CopyElements(a, n->data(), a->data() + index * a->elemSlots, count);
    return n;
}

// --- objects ---

ObjRep* ObjNew(const ClassInfo* cls, void* native, NativeDeleter deleter, bool owned) {
    auto* o = new (std::nothrow) ObjRep;
    if (!o) {
        // On failure the native part is destroyed here when owned, so the caller must not delete
        // it again.
        if (owned && deleter && native) deleter(native);
        ThrowOutOfMemory();
    }
    o->refs = 1;
    o->kind = RepKind::Object;
    o->owned = owned;
    o->freed = false;
    o->cls = cls;
    o->native = native;
    o->deleter = deleter;
    return o;
}

void ObjFree(ObjRep* o) {
    // Repeated calls do nothing. Clearing native and setting freed first stop DestroyRep from
    // running the deleter a second time, while the handle lives on until its count reaches zero.
    if (!o || o->freed || !o->owned) return;
    o->freed = true;
    void* native = o->native;
    o->native = nullptr;
    if (native && o->deleter) o->deleter(native);
}

} // namespace vx::pascal
