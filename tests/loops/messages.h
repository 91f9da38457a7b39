#pragma once
// The fixture of the loop tests: a fresh run state with the console captured,
// and what the printer shows at a given verbosity while fn runs.

#include <cstdint>
#include <string>

#include "support/captured_test.h"

class LoopsTest : public CapturedTest {
  protected:
    template <typename Fn>
    static std::string messagesAt(int32_t verbosity, Fn&& fn) {
        resetRunState();
        runState().settings.verbosity = verbosity;
        restartCapture();
        fn();
        std::string text = consoleCaptured();
        resetRunState();
        return text;
    }
};
