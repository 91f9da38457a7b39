#pragma once
// Everything that lives for the whole run in one place, so that a test can
// start from a clean slate with resetRunState().

#include <cstdint>
#include <string>

#include "base/run_settings.h"

// What became of the target map, for the line that closes the run.
enum class MapOutcome : int32_t {
    NotWritten,  // the writer never ran
    Written,
    Kept,            // the user chose to keep the existing file
    NothingToWrite,  // the conversion left no area
    Failed,          // the file could not be written
};

// What the run put on disk.
struct RunOutput {
    MapOutcome map = MapOutcome::NotWritten;
    int32_t brushes = 0;           // brushes of the written map
    int32_t texturesWritten = 0;   // textures in the files written; a package counts its entries
    int32_t textureFilesKept = 0;  // existing texture files or packages the user chose to keep
};

struct RunState {
    RunSettings settings;
    int32_t indent = 0;       // spaces before each message line; +2 per open block
    bool logStarted = false;  // debug.log created in this run
    bool logRefused = false;  // debug.log is no regular file: nothing is logged
    std::string logPath = "debug.log";
    int32_t warningCount = 0;  // problems counted by the conversion
    int32_t errorCount = 0;
    // Messages shown so far (block openings and closings too): a step that
    // is repeated by reusing its result must have shown none.
    int64_t messagesShown = 0;
    RunOutput output;
};

// The one run state; inline, as every message asks it for the verbosity.
inline RunState& runState() {
    static RunState state;
    return state;
}
void resetRunState();
