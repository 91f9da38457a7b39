#pragma once
// What the printer shows at a given verbosity while fn runs.

#include <cstdint>
#include <string>

#include "base/run_state.h"
#include "platform/console.h"

template <typename Fn>
std::string messagesAt(int32_t verbosity, Fn&& fn) {
    resetRunState();
    runState().settings.verbosity = verbosity;
    consoleCaptureBegin();
    fn();
    std::string text = consoleCaptured();
    consoleCaptureEnd();
    resetRunState();
    return text;
}
