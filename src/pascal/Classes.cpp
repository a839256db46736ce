// The classes every script has: TObject, Exception and the exceptions of run-time errors.
#include "pascal/EngineImpl.h"
#include "pascal/Messages.h"

namespace vx::pascal {

// TObject has no parent class. It is kept in eng.clsObject, and EmitNativeCall compares against
// that field to refuse an inherited TObject.Create on other classes.
void DeclareBaseClasses(EngineImpl& eng) {
    ClassInfo* obj = eng.NewClass(u"TObject", nullptr);
    eng.clsObject = obj;
    HostClass& o = *obj->handle;
    // Construct gets no host data and no deleter, so a plain TObject carries no native part.
    o.Method(u"constructor Create", [](CallContext& c) { c.Construct(nullptr, nullptr); });
    o.Method(u"procedure Free", [](CallContext& c) { ObjFree(c.SelfRef().Rep()); });
    // The methods map is keyed by lower-case name, and back() is the Free overload just added. The
    // flag makes a call on a nil reference do nothing.
    obj->methods[u"free"].back()->nilSelfIsNoOp = true;
    o.Method(u"function ClassName: String", [](CallContext& c) { c.Result(c.SelfRef().ClassName()); });

    ClassInfo* exc = eng.NewClass(u"Exception", obj);
    eng.clsException = exc;
    HostClass& e = *exc->handle;
    // Exception classes get their constructor here, not through HostClass::Method, which refuses them.
    Signature ctor;
    // The constructor takes one const String parameter named Msg and returns the Exception class's
    // own type.
    Param msgParam;
    msgParam.name = u"Msg";
    msgParam.type = eng.t.String;
    msgParam.mode = ParamMode::Const;
    ctor.params.push_back(msgParam);
    ctor.result = exc->type;
    // Each construction attaches a new ExceptionData holding the Msg argument, together with a
    // deleter for that data.
    NativeRoutine* create = eng.AddNativeSig(
        u"Create", ctor,
        [](CallContext& c) {
            c.Construct(new ExceptionData{c.Str(0), 0, 0},
                        [](void* p) { delete static_cast<ExceptionData*>(p); });
        },
        exc, false, true);
    // Appended under the lower-case key "create", so lookup finds it the same way as methods added
    // through HostClass::Method.
    exc->methods[u"create"].push_back(create);
    e.Property(
        u"property Message: String",
        [](CallContext& c) {
            // When the object carries no ExceptionData, the getter yields an empty string and the
            // setter does nothing.
            ExceptionData* d = EngineImpl::ExcData(c.SelfRef().Rep());
            c.Result(d ? std::u16string_view(d->message) : std::u16string_view());
        },
        [](CallContext& c) {
            if (ExceptionData* d = EngineImpl::ExcData(c.SelfRef().Rep())) d->message = c.Str(0);
        });

    // the classes of Delphi's hierarchy: integer and floating-point errors under EExternal
    ClassInfo* external = eng.NewClass(u"EExternal", exc);
    ClassInfo* intError = eng.NewClass(u"EIntError", external);
    ClassInfo* mathError = eng.NewClass(u"EMathError", external);
    // Ties each FaultKind to the class raised for that run-time fault. A name may repeat:
    // EAccessViolation serves NilAccess, FreedObject and NilCall.
    const struct {
        const char16_t* name;
        FaultKind kind;
        ClassInfo* parent;
    } faults[] = {
        {u"EDivByZero", FaultKind::DivByZero, intError},
        {u"ERangeError", FaultKind::Range, intError},
        {u"EAccessViolation", FaultKind::NilAccess, external},
        {u"EAccessViolation", FaultKind::FreedObject, external},
        {u"EInvalidCast", FaultKind::InvalidCast, exc},
        {u"EOutOfMemory", FaultKind::OutOfMemory, exc},
        {u"EStackOverflow", FaultKind::StackOverflow, external},
        {u"EAccessViolation", FaultKind::NilCall, external},
        {u"EConvertError", FaultKind::Conversion, exc},
        {u"EZeroDivide", FaultKind::ZeroDivide, mathError},
        {u"EInvalidOp", FaultKind::InvalidOp, mathError},
        {u"EOverflow", FaultKind::Overflow, mathError},
    };
    for (const auto& f : faults) {
        // Looking the name up first makes repeated entries share one class, created with the
        // parent given in the first of them.
        ClassInfo* cls = eng.FindClass(f.name);
        if (!cls) cls = eng.NewClass(f.name, f.parent);
        // faultClasses is indexed by the FaultKind's numeric value.
        eng.faultClasses[static_cast<size_t>(f.kind)] = cls;
    }
    eng.NewClass(u"EIntOverflow", intError);
    eng.NewClass(u"EUnderflow", mathError);
    // raised by the standard routines and classes
    for (const char16_t* name :
         {u"EListError", u"EStringListError", u"EBitsError", u"EStreamError", u"EParserError"})
        eng.NewClass(name, exc);
    // Fetches the EStreamError made by the loop above, to be the parent of the file open, create,
    // read and write errors.
    ClassInfo* stream = eng.FindClass(u"EStreamError");
    eng.NewClass(u"EFOpenError", stream);
    eng.NewClass(u"EFCreateError", stream);
    eng.NewClass(u"EReadError", stream);
    eng.NewClass(u"EWriteError", stream);
}

} // namespace vx::pascal
