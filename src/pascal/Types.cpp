/*
 * Looks up methods and properties along a host class's parent chain, derives each type's slot
 * count and managed-slot layout, and names, sizes and compares types and signatures. FinishType
 * reads the slots, layout and descriptor of a type's parts, so those parts must be finished before
 * it. AppendManaged flattens nested layouts into offset lists, and FinishType returns false once a
 * type passes kMaxTypeSlots or 2^20 offsets.
 */
#include "pascal/Types.h"

#include "pascal/Text.h"

#include <algorithm>

namespace vx::pascal {

const std::vector<NativeRoutine*>* ClassInfo::FindMethod(const std::u16string& folded) const {
    // The nearest class that declares the name wins, and only its overloads are returned; an
    // ancestor's methods of that name are not merged in.
    for (const ClassInfo* c = this; c; c = c->parent) {
        auto it = c->methods.find(folded);
        if (it != c->methods.end()) return &it->second;
    }
    return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(std::u16string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent)
        for (const auto& p : c->props)
            if (SameIdent(p.name, name)) return &p;
    return nullptr;
}

const PropertyInfo* ClassInfo::DefaultProperty() const {
    for (const ClassInfo* c = this; c; c = c->parent)
        for (const auto& p : c->props)
            if (p.isDefault) return &p;
    return nullptr;
}

namespace {

constexpr size_t kMaxLayoutOffsets = size_t(1) << 20;

// Expanded managed offsets of a value of type t placed at base.
bool AppendManaged(std::vector<int32_t>& out, const Type* t, int32_t base) {
    if (IsManaged1(t)) {
        out.push_back(base);
    } else if (HasLayout(t)) {
        const Layout& l = *t->layout;
        // Checked before expanding: an array of 1000 elements with 3 managed offsets each would
        // add 3000 entries.
        if (out.size() + l.managed.size() * static_cast<size_t>(l.repeat) > kMaxLayoutOffsets) return false;
        // Stride 3, element offsets {1}, base 0 and repeat 3 give 1, 4, 7.
        for (int32_t r = 0; r < l.repeat; ++r)
            for (int32_t off : l.managed)
                out.push_back(base + r * l.stride + off);
    }
    return out.size() <= kMaxLayoutOffsets;
}

} // namespace

bool FinishType(TypePool& pool, Type* t) {
    switch (t->kind) {
    case TK::Record: {
        int64_t off = 0;
        std::vector<int32_t> managed;
        // Fields follow one another in declaration order without padding, each at the sum of the
        // slots before it; nested managed offsets are expanded flat.
        for (auto& f : t->fields) {
            f.offset = static_cast<int32_t>(off);
            if (!AppendManaged(managed, f.type, f.offset)) return false;
            off += f.type->slots;
            // Checked after each field so the int32 casts stay in range.
            if (off > kMaxTypeSlots) return false;
        }
        t->slots = static_cast<int32_t>(off);
        // A record without managed fields keeps a null layout, so HasLayout is false for it.
        if (!managed.empty()) {
            t->layout = pool.New<Layout>();
            t->layout->slots = t->slots;
            t->layout->managed = std::move(managed);
        }
        return true;
    }
    case TK::Array: {
        // Compared as a division so length times element slots cannot overflow; max(1, ...) avoids
        // dividing by zero.
        if (t->length < 0 || t->length > kMaxTypeSlots / std::max<int32_t>(1, t->elem->slots)) return false;
        t->slots = static_cast<int32_t>(t->length * t->elem->slots);
        if (IsManaged1(t->elem) || HasLayout(t->elem)) {
            std::vector<int32_t> one;
            if (!AppendManaged(one, t->elem, 0)) return false;
            // An array keeps one element's offsets with repeat and stride instead of expanding
            // them; AppendManaged expands them when the array sits inside another type.
            t->layout = pool.New<Layout>();
            t->layout->slots = t->slots;
            t->layout->managed = std::move(one);
            t->layout->repeat = static_cast<int32_t>(t->length);
            t->layout->stride = t->elem->slots;
        }
        return true;
    }
    case TK::Set:
        t->slots = kSetSlots;
        return true;
    case TK::DynArray:
    case TK::OpenArray: {
        ArrDesc* d = pool.New<ArrDesc>();
        d->elemSlots = t->elem->slots;
        // A single managed element gets its own one-slot layout at offset 0; a composite element
        // shares the element type's layout.
        if (IsManaged1(t->elem)) {
            d->elemKind = ElemKind::Managed;
            Layout* l = pool.New<Layout>();
            l->slots = 1;
            l->managed = {0};
            d->layout = l;
        } else if (HasLayout(t->elem)) {
            d->elemKind = ElemKind::Managed;
            d->layout = t->elem->layout;
        }
        // Only a dynamic-array element links its descriptor as inner.
        if (t->elem->kind == TK::DynArray) d->inner = t->elem->arrDesc;
        t->arrDesc = d;
        t->slots = 1;
        return true;
    }
    case TK::ConstArray: {
        ArrDesc* d = pool.New<ArrDesc>();
        d->elemKind = ElemKind::ConstValues;
        d->elemSlots = 2;
        t->arrDesc = d;
        t->slots = 1;
        return true;
    }
    default:
        t->slots = 1;
        return true;
    }
}

std::u16string TypeName(const Type* t) {
    if (!t) return u"?";
    // A named type shows its name; anonymous ones are spelled from their parts, a subrange as
    // "1..10".
    if (!t->name.empty()) return t->name;
    switch (t->kind) {
    case TK::Set:
        return u"set of " + TypeName(t->elem);
    case TK::Array:
        return u"array[" + TypeName(t->index) + u"] of " + TypeName(t->elem);
    case TK::DynArray:
    case TK::OpenArray:
        return u"array of " + TypeName(t->elem);
    case TK::ConstArray:
        return u"array of const";
    case TK::Record:
        return u"record";
    case TK::Proc:
        return t->sig && t->sig->result ? u"function" : u"procedure";
    case TK::Int:
    case TK::Char:
    case TK::Enum:
        return IntText(t->lo) + u".." + IntText(t->hi);
    default:
        return u"?";
    }
}

int64_t OrdinalLow(const Type* t) {
    return t->lo;
}
int64_t OrdinalHigh(const Type* t) {
    return t->hi;
}

IntK IntKindFor(int64_t lo, int64_t hi) {
    // Takes the first kind that holds both bounds, signed before unsigned at each width: 0..200
    // gives U8, -1..200 gives S16.
    if (lo >= -128 && hi <= 127) return IntK::S8;
    if (lo >= 0 && hi <= 255) return IntK::U8;
    if (lo >= -32768 && hi <= 32767) return IntK::S16;
    if (lo >= 0 && hi <= 65535) return IntK::U16;
    if (lo >= INT32_MIN && hi <= INT32_MAX) return IntK::S32;
    if (lo >= 0 && hi <= UINT32_MAX) return IntK::U32;
    return IntK::S64;
}

int64_t NarrowInt(int64_t v, IntK k) {
    switch (k) {
    case IntK::S8:
        // Wraps to the kind's width: 300 as U8 gives 44, 200 as S8 gives -56.
        return static_cast<int8_t>(v);
    case IntK::U8:
        return static_cast<uint8_t>(v);
    case IntK::S16:
        return static_cast<int16_t>(v);
    case IntK::U16:
        return static_cast<uint16_t>(v);
    case IntK::S32:
        return static_cast<int32_t>(v);
    case IntK::U32:
        return static_cast<uint32_t>(v);
    case IntK::S64:
        return v;
    }
    return v;
}

int32_t ParamSlots(const Param& p) {
    // var and out pass a one-slot reference; const and value parameters take the type's full
    // slots.
    if (p.ByRef()) return 1;
    return p.type->slots;
}

bool SameProcSignature(const Signature* a, const Signature* b) {
    // The result must be the same Type object and modes must match exactly, unlike SameParameters.
    if (!a || !b || a->params.size() != b->params.size() || a->result != b->result) return false;
    for (size_t k = 0; k < a->params.size(); ++k) {
        if (a->params[k].mode != b->params[k].mode) return false;
        if (!SameParamType(a->params[k].type, b->params[k].type)) return false;
    }
    return true;
}

bool SameParamType(const Type* x, const Type* y) {
    // Identical Type objects, or two dynamic arrays or two open arrays with the same element
    // object; a dynamic and an open array never match.
    return x == y || (x->kind == y->kind && (x->kind == TK::OpenArray || x->kind == TK::DynArray) &&
                      x->elem == y->elem);
}

bool SameParameters(const Signature& a, const Signature& b) {
    if (a.params.size() != b.params.size()) return false;
    for (size_t k = 0; k < a.params.size(); ++k) {
        // Only by-reference versus by-value matters, so value and const compare equal, and the
        // result type is ignored.
        if (a.params[k].ByRef() != b.params[k].ByRef()) return false;
        if (!SameParamType(a.params[k].type, b.params[k].type)) return false;
    }
    return true;
}

std::u16string SignatureText(std::u16string_view name, const Signature& sig) {
    std::u16string s(name);
    s += u'(';
    for (size_t k = 0; k < sig.params.size(); ++k) {
        if (k) s += u"; ";
        const Param& p = sig.params[k];
        if (p.mode == ParamMode::Var) s += u"var ";
        if (p.mode == ParamMode::Out) s += u"out ";
        if (p.mode == ParamMode::Const) s += u"const ";
        s += TypeName(p.type);
    }
    s += u')';
    if (sig.result) s += u": " + TypeName(sig.result);
    return s;
}

} // namespace vx::pascal
