/*
 * Puts the run's one shared state back to its defaults.
 */
#include "base/run_state.h"

void resetRunState() {
    runState() = RunState();
}
