#pragma once
// The line that closes a run: what was written, where, and how many problems
// the conversion counted.
//
//   wrote map01.map: 1,492 brushes, 0 warnings; 74 textures in map01tex.wad

#include <cstdint>
#include <string>

#include "base/run_state.h"

// The line for this run's settings and output; empty when the writer never ran.
std::string runSummary(const RunState& state);
void printRunSummary();

// 1492 -> "1,492".
std::string groupThousands(int64_t value);
