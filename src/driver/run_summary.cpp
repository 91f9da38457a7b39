/*
 * Words the line that closes a run from the run state and prints it. The map outcome comes first
 * and decides whether there is a line at all: if it yields no text, the texture clause is dropped
 * too and nothing is printed.
 */
#include "driver/run_summary.h"

#include "base/print.h"

namespace {

std::string counted(int64_t count, const char* one, const char* many) {
    return groupThousands(count) + " " + (count == 1 ? one : many);
}

std::string mapPart(const RunState& state) {
    const RunOutput& output = state.output;
    const std::string& target = state.settings.targetName;
    switch (output.map) {
        case MapOutcome::Written: {
            std::string text = "wrote " + target + ": " +
                               counted(output.brushes, "brush", "brushes") + ", " +
                               counted(state.warningCount, "warning", "warnings");
            if (state.errorCount > 0)
                text += ", " + counted(state.errorCount, "error", "errors");
            return text;
        }
        case MapOutcome::Kept:
            return "kept the old file " + target;
        case MapOutcome::NothingToWrite:
            return "wrote no map: the level left nothing to write";
        case MapOutcome::Failed:
            return "wrote no map: " + target + " could not be written";
        case MapOutcome::NotWritten:
            break;
    }
    // NotWritten ends in an empty text, which runSummary takes to mean that there is no line.
    return {};
}

// With either wad flag the output is one file, and a kept one is reported without looking at the
// texture count. In a folder some files may be written and others kept, so both counts can appear.
std::string texturePart(const RunState& state) {
    const RunSettings& settings = state.settings;
    const RunOutput& output = state.output;
    const bool package = settings.runFlags & (FLAG_WAD2 | FLAG_WAD3);
    if (package) {
        const std::string file = settings.texturePath + ".wad";
        if (output.textureFilesKept > 0)
            return "kept the old file " + file;
        if (output.texturesWritten > 0)
            return counted(output.texturesWritten, "texture", "textures") + " in " + file;
        return "no textures written";
    }
    const std::string folder = settings.texturePath + "/";
    const std::string kept = counted(output.textureFilesKept, "old file", "old files");
    if (output.texturesWritten > 0) {
        std::string text = counted(output.texturesWritten, "texture", "textures") + " in " + folder;
        return output.textureFilesKept > 0 ? text + ", kept " + kept : text;
    }
    if (output.textureFilesKept > 0)
        return "kept " + kept + " in " + folder;
    return "no textures written";
}

}  // namespace

std::string groupThousands(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: in 1492 that is the 4. Testing i keeps 492 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return value < 0 ? "-" + text : text;
}

std::string runSummary(const RunState& state) {
    std::string text = mapPart(state);
    if (text.empty())
        return text;
    if (state.settings.runFlags & FLAG_TEXTURES)
        text += "; " + texturePart(state);
    return text;
}

void printRunSummary() {
    std::string text = runSummary(runState());
    // The line is passed as an argument, not as the format, because a file name in it may contain
    // a percent sign.
    if (!text.empty())
        printMessage(0, "%s", text);
}
