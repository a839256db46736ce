// Built-in routines that are not compiled inline. The wider standard library joins them here.
#include "pascal/EngineImpl.h"
#include "pascal/Text.h"

namespace vx::pascal {

void DeclareBuiltins(EngineImpl& eng) {
    eng.DeclareRoutine(u"function IntToStr(Value: Int64): String",
                       [](CallContext& c) { c.Result(IntText(c.Int(0))); });
}

} // namespace vx::pascal
