#pragma once
// The exception of the text and number routines: a German message, as scripts and users see it.

#include <stdexcept>
#include <string>

namespace vx {

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(std::u16string Message);
    const std::u16string& Message() const noexcept { return FMessage; }

private:
    std::u16string FMessage;
};

} // namespace vx
