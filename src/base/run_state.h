#pragma once
// Everything that lives for the whole run in one place, so that a test can
// start from a clean slate with resetRunState().

#include <cstdint>
#include <string>

#include "base/run_settings.h"

struct RunState {
    RunSettings settings;
    int32_t indent = 0;       // spaces before each message line; +2 per open block
    bool logStarted = false;  // debug.log created in this run
    bool logRefused = false;  // debug.log is no regular file: nothing is logged
    std::string logPath = "debug.log";
    int32_t warningCount = 0;  // problems counted by the conversion
    int32_t errorCount = 0;
};

RunState& runState();
void resetRunState();
