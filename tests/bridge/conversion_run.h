#pragma once
// Runs whole conversions in-process, in a scratch directory, and reads back
// what they wrote; shared by the end-to-end tests of the line-based families.

#include <string>
#include <vector>

#include "base/run_state.h"
#include "driver/main_sequence.h"
#include "platform/console.h"
#include "support/brush_checker.h"
#include "support/temp_dir.h"

struct ConversionRun {
    int status = -1;
    std::string output;  // the console text
    MapCheck check;      // the written .map, read back
};

// The program run with these options and the target name last, from inside dir.
inline ConversionRun runConversion(const TempDir& dir, std::vector<std::string> options,
                                   const std::string& target) {
    options.insert(options.begin(), "brushforge");
    options.push_back(target);
    std::vector<char*> argv;
    for (std::string& option : options)
        argv.push_back(option.data());
    argv.push_back(nullptr);
    ConversionRun run;
    consoleCaptureBegin();
    run.status = runMain(static_cast<int>(options.size()), argv.data());
    run.output = consoleCaptured();
    consoleCaptureEnd();
    run.check = checkMapFile(dir.path(target + ".map"));
    return run;
}

// The number after the first "label" that follows "-- block --" in the output;
// -1 when there is none.
inline long reportedNumber(const std::string& output, const std::string& block,
                           const std::string& label) {
    const size_t start = output.find("-- " + block + " --");
    if (start == std::string::npos)
        return -1;
    const size_t at = output.find(label, start);
    if (at == std::string::npos)
        return -1;
    return std::strtol(output.c_str() + at + label.size(), nullptr, 10);
}
