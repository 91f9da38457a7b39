/*
 * Compares the one-line report that runSummary builds from a RunState, and the digit grouping of
 * groupThousands. Every summary case starts from the same finished run made by stateWith, and its
 * lambda changes just the fields that matter to it. The expected line therefore shows the effect
 * of those fields alone.
 */
#include "driver/run_summary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

RunState stateWith(const std::function<void(RunState&)>& change) {
    RunState state;
    state.settings.targetName = "map01.map";
    state.output.map = MapOutcome::Written;
    state.output.brushes = 1492;
    // Runs last, so a case can override any of the defaults set above.
    change(state);
    return state;
}

void textures(RunState& state, uint32_t kind, const char* path) {
    // The bits are added to those already set, and the general texture bit always goes with the
    // format bit.
    state.settings.runFlags |= FLAG_TEXTURES | kind;
    state.settings.texturePath = path;
}

TEST(RunSummary, WhatWasWrittenAndWhatWasKept) {
    struct SummaryCase {
        std::function<void(RunState&)> change;
        const char* line;
    };
    // A WAD format is reported as one file, so .wad is added to the path; WAL and TGA are reported
    // as a folder with a closing slash and a count of files.
    const SummaryCase kSummaries[] = {
        {[](RunState&) {}, "wrote map01.map: 1,492 brushes, 0 warnings"},
        {[](RunState& s) {
             textures(s, FLAG_WAD2, "map01tex");
             s.output.texturesWritten = 74;
         },
         "wrote map01.map: 1,492 brushes, 0 warnings; 74 textures in map01tex.wad"},
        {[](RunState& s) {
             // A count of 1 takes the singular. Errors appear here because there are some, while
             // warnings are printed even at 0.
             s.output.brushes = 1;
             s.warningCount = 1;
             s.errorCount = 2;
         },
         "wrote map01.map: 1 brush, 1 warning, 2 errors"},
        {[](RunState& s) {
             // A kept map drops the brush and warning counts, since no new map was written.
             s.output.map = MapOutcome::Kept;
             textures(s, FLAG_WAD3, "tex");
             s.output.textureFilesKept = 1;
         },
         "kept the old file map01.map; kept the old file tex.wad"},
        {[](RunState& s) {
             textures(s, FLAG_WAL, "e1/tex");
             s.output.texturesWritten = 70;
             s.output.textureFilesKept = 4;
         },
         "wrote map01.map: 1,492 brushes, 0 warnings; 70 textures in e1/tex/, kept 4 old files"},
        {[](RunState& s) {
             textures(s, FLAG_TGA, "tex");
             s.output.textureFilesKept = 1;
         },
         "wrote map01.map: 1,492 brushes, 0 warnings; kept 1 old file in tex/"},
        {[](RunState& s) { textures(s, FLAG_MIP, "tex"); },
         "wrote map01.map: 1,492 brushes, 0 warnings; no textures written"},
        {[](RunState& s) { s.output.map = MapOutcome::NothingToWrite; },
         "wrote no map: the level left nothing to write"},
        {[](RunState& s) { s.output.map = MapOutcome::Failed; },
         "wrote no map: map01.map could not be written"},
        {[](RunState& s) { s.output.map = MapOutcome::NotWritten; }, ""},
    };
    for (const auto& c : kSummaries)
        EXPECT_EQ(runSummary(stateWith(c.change)), c.line);
}

TEST(RunSummary, ThousandsAreGrouped) {
    // The sign is not counted as a digit: -40000 becomes -40,000, and 999 gets no comma.
    const std::pair<int64_t, const char*> kNumbers[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-40000, "-40,000"}};
    for (const auto& [value, text] : kNumbers)
        EXPECT_EQ(groupThousands(value), text);
}

}  // namespace
