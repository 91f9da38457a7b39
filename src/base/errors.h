#pragma once
// The error code table and its one reporter. reportError prints nothing for 0
// and one line "context:: message" for any other code; it never stops the run.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/print.h"

// Text of a code with its %s / %i placeholders filled in order.
std::string errorText(int32_t code, std::initializer_list<MsgArg> args);
int32_t reportErrorArgs(std::string_view context, int32_t code, std::initializer_list<MsgArg> args);

// 0 when code is 0, -1 otherwise.
template <typename... Args>
int32_t reportError(std::string_view context, int32_t code, const Args&... args) {
    return reportErrorArgs(context, code, {MsgArg(args)...});
}
