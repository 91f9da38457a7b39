/*
 * Reads the steady clock, which changes to the system time never turn back.
 */
#include "platform/clock.h"

#include <chrono>

double clockSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
