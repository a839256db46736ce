/*
 * The base class gets a UTF-8 copy for what() before FMessage takes the moved original, because
 * base classes are initialised before members.
 */
#include "common/std/ConvertError.h"

#include "common/std/TextConv.h"

namespace vx {

EConvertError::EConvertError(std::u16string Message)
    : std::runtime_error(U16ToUtf8(Message)), FMessage(std::move(Message)) {}

} // namespace vx
