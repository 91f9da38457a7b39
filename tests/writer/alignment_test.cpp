// How converted Freedoom levels show their walls, measured from the written
// face lines as the Quake tools project textures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/conversion_run.h"
#include "resources/res_load.h"
#include "support/doom_alignment.h"
#include "support/freedoom.h"

namespace {

struct LevelCase {
    const char* wad;
    const char* map;
};
const LevelCase kLevels[] = {
    {"/usr/share/games/doom/freedoom2.wad", "MAP01"},
    {"/usr/share/games/doom/freedoom1.wad", "E1M1"},
};

DoomAlignment convertAndMeasure(const LevelCase& level, const std::vector<std::string>& extra) {
    TempDir dir;
    // The target is the last argument, so the options come first.
    std::vector<std::string> options = extra;
    for (const char* option : {"-ResFile", level.wad, "-Level", level.map})
        options.push_back(option);
    resetRunState();
    const ConversionRun run = runConversion(dir, options, dir.path("out"));
    EXPECT_EQ(run.status, 0) << run.output;
    return measureDoomAlignment(level.wad, level.map, dir.readText("out.map"));
}

// At least 98 % of the parts, in every respect.
void expectAligned(const DoomAlignment& f, const char* map) {
    const double least = 0.98 * f.parts;
    EXPECT_GE(f.rightName, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightDirection, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightColumn, least) << map << ": " << describe(f);
    EXPECT_GE(f.rightRow, least) << map << ": " << describe(f);
}

TEST(Alignment, FreedoomWallsShowTheirOwnSidesTextures) {
    for (const LevelCase& level : kLevels) {
        if (!std::filesystem::exists(level.wad))
            GTEST_SKIP() << level.wad << " is not installed";
        const DoomAlignment f = convertAndMeasure(level, {});
        EXPECT_GT(f.parts, 900) << level.map;
        EXPECT_GE(f.rightName, 0.98 * f.parts) << level.map << ": " << describe(f);
        // Unaligned, a side may still be merged with the one beside it in the
        // same line, and show its texture.
        EXPECT_LT(f.partsWrittenDash, 0.01 * f.parts) << level.map << ": " << describe(f);
    }
}

TEST(Alignment, AlignedFreedoomWallsLookAsInTheLevel) {
    for (const LevelCase& level : kLevels) {
        if (!std::filesystem::exists(level.wad))
            GTEST_SKIP() << level.wad << " is not installed";
        for (const char* format : {"", "-Quake1"}) {
            std::vector<std::string> extra = {"-AlignTextures"};
            if (*format)
                extra.push_back(format);
            const DoomAlignment f = convertAndMeasure(level, extra);
            expectAligned(f, level.map);
            EXPECT_EQ(f.partsWrittenDash, 0) << level.map;
        }
    }
}

// Cutting sides where their texture changes must leave every brush sound.
TEST(Alignment, EveryAlignedFreedoomMapWritesSoundBrushes) {
    for (const std::string& wad : freedoomWads()) {
        if (!std::filesystem::exists(wad))
            GTEST_SKIP() << wad << " is not installed";
        ResourceSet set;
        StringPool list;
        poolAdd(list, wad);
        resLoad(set, list);
        for (const std::string& map : wadMapNames(set)) {
            TempDir dir(true);  // and working in it
            resetRunState();
            const ConversionRun run =
                runConversion(dir, {"-AlignTextures", "-ResFile", wad, "-Level", map}, "out");
            EXPECT_EQ(run.status, 0) << map;
            EXPECT_TRUE(run.check.sound()) << map << "\n" << run.check.report();
            EXPECT_FALSE(run.check.brushes.empty()) << map;
        }
        releaseResources(set);
        poolRelease(list);
    }
}

}  // namespace
