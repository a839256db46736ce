#pragma once
// What the text routines' tests check about an error: the German message, as scripts see it.

#include "common/std/ConvertError.h"
#include "common/std/TextConv.h"

#include <string>

// The message of the EConvertError that Call raises, "(kein Fehler)" when it raises none.
template <typename F> std::string ConvertErrorOf(F Call) {
    try {
        Call();
    } catch (const vx::EConvertError& e) {
        return vx::U16ToUtf8(e.Message());
    }
    return "(kein Fehler)";
}
