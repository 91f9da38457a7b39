#include "base/run_state.h"

RunState& runState() {
    static RunState state;
    return state;
}

void resetRunState() {
    runState() = RunState();
}
