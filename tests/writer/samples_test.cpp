// The bundled sample levels, converted from start to end through the
// program's own main sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/run_state.h"
#include "bridge/load_map.h"
#include "driver/families.h"
#include "driver/main_sequence.h"
#include "driver/working_mode.h"
#include "platform/console.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/brush_checker.h"
#include "support/build_map_builder.h"
#include "support/floor_coverage.h"
#include "support/sample_levels.h"
#include "support/seal_check.h"
#include "support/temp_dir.h"

namespace {

struct RunResult {
    int status = 0;
    std::string console;
};

// Runs the program in the current directory with the level's options, the
// target and the extra options.
RunResult convert(const SampleLevel& level, const std::string& target,
                  const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"brushforge"};
    args.insert(args.end(), level.options.begin(), level.options.end());
    args.push_back(target);
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    consoleCaptureBegin();
    RunResult run;
    run.status = runMain(static_cast<int>(args.size()), argv.data());
    run.console = consoleCaptured();
    consoleCaptureEnd();
    return run;
}

// The level as the converter sees it once loaded and cleaned.
MapData loadLevel(const SampleLevel& level) {
    resetRunState();
    ResourceSet set;
    StringPool resources;
    for (size_t i = 0; i + 1 < level.options.size(); ++i) {
        if (level.options[i] == "-ResFile")
            poolAdd(resources, level.options[i + 1]);
    }
    MapData map;
    consoleCaptureBegin();
    resLoad(set, resources);
    const LevelFamily* family = familyOf(detectWorkingMode(level.options.back(), resources));
    EXPECT_EQ(loadMap(set, level.options.back(), family ? family->loadSource : nullptr, map), 0)
        << level.name;
    consoleCaptureEnd();
    releaseResources(set);
    return map;
}

void expectSoundSealedAndCovered(const SampleLevel& level) {
    TempDir dir(true);
    for (const SampleFile& file : level.files)
        dir.write(file.name, file.bytes);

    const RunResult full = convert(level, "full", {"-Replace"});
    ASSERT_EQ(full.status, 0) << full.console;
    EXPECT_NE(full.console.find("  0 warning(s), 0 error(s)\n"), std::string::npos) << full.console;
    const MapCheck all = checkMapFile(dir.path("full.map"));
    EXPECT_TRUE(all.sound()) << all.report();
    EXPECT_GT(all.brushes.size(), 0u);
    const SealCheck seal = checkSeal(all, 4.0);
    EXPECT_TRUE(seal.sealed()) << seal.report();

    // A texture option is what names the texture path; the export itself
    // finds no palette, the map is still written, and the run says so.
    const RunResult quake1 = convert(level, "quake1", {"-Quake1", "-textureTGA", "tex"});
    ASSERT_EQ(quake1.status, 255) << quake1.console;
    EXPECT_NE(quake1.console.find("\nloadArt:: textures not written\n"), std::string::npos)
        << quake1.console;
    const MapCheck q1 = checkMapFile(dir.path("quake1.map"));
    EXPECT_TRUE(q1.sound()) << q1.report();
    EXPECT_FALSE(q1.quake2);
    ASSERT_EQ(q1.entities.size(), 1u);
    EXPECT_EQ(q1.entities[0].keys.at("wad"), "tex.wad");
    EXPECT_EQ(q1.brushes.size(), all.brushes.size());
    const SealCheck q1Seal = checkSeal(q1, 4.0);
    EXPECT_TRUE(q1Seal.sealed()) << q1Seal.report();

    const RunResult floorsOnly = convert(level, "floors", {"-SkipWall", "-SkipCeiling"});
    ASSERT_EQ(floorsOnly.status, 0) << floorsOnly.console;
    const MapCheck floors = checkMapFile(dir.path("floors.map"));
    EXPECT_TRUE(floors.sound()) << floors.report();

    const MapData map = loadLevel(level);
    const FloorCoverage c = measureFloorCoverage(map, floors, 16);
    const double unitArea = 1.0 / 256;  // one map unit squared in output units
    EXPECT_DOUBLE_EQ(c.sectorArea, level.floorArea * unitArea);
    EXPECT_NEAR(c.footprintArea, c.sectorArea, 1e-6 * c.sectorArea);
    EXPECT_GT(c.inside, 1000);
    EXPECT_EQ(c.coveredOnce, c.inside);
    EXPECT_EQ(c.coveredTwice, 0);
    EXPECT_EQ(c.coveredOutside, 0);
}

TEST(SampleLevels, ConvertToSoundBrushesCoveringEveryFloor) {
    for (const SampleLevel& level : sampleLevels()) {
        SCOPED_TRACE(level.name);
        expectSoundSealedAndCovered(level);
    }
}

// No Blood level comes with the samples: the Build rooms written as a Blood
// map go the same way.
TEST(SampleLevels, BloodRoomsConvertSealed) {
    expectSoundSealedAndCovered(buildRoomsSample(BuildMapBuilder::kBlood700));
}

}  // namespace
