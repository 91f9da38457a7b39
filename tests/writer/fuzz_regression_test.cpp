// Faults the fuzz targets found in the writer, each with the smallest fixture
// that shows it.
#include <gtest/gtest.h>

#include <string>

#include "area/convert.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "loops/bridge_clean.h"
#include "platform/console.h"
#include "support/brush_checker.h"
#include "support/map_fixtures.h"
#include "support/temp_dir.h"
#include "writer/map_format.h"

namespace {

// A damaged Doom map can name its textures with any bytes: an 8-byte name
// field of zeros gives an empty name, others hold line breaks, tabs or spaces.
// Each face line must still be one line with one texture word, or the map
// compilers read the file wrongly from there on.
struct NameCase {
    const char* name;
    bool quake1;
};
const NameCase kDamagedNames[] = {
    {"", true},          {"", false},          {"line\nbreak", false}, {"line\rbreak", true},
    {"two words", true}, {"tab\there", false},
};

TEST(FuzzRegression, DamagedTextureNamesKeepFaceLinesWhole) {
    for (const NameCase& c : kDamagedNames) {
        resetRunState();
        runState().settings.runFlags |= FLAG_REPLACE;
        MapData map = MapFixture().sector({squareLoop(0, 0, 256)}, 0, -8192).take();
        const int32_t texture = poolAdd(map.textureNames, c.name);
        map.sectors[0].floor.texture = texture;
        map.sectors[0].ceiling.texture = texture;
        for (Wall& wall : map.walls)
            wall.upper.texture = wall.middle.texture = texture;

        TempDir dir;
        consoleCaptureBegin();
        bridgeClean(map);
        convertMap(map, false, false, false);
        const int32_t code = mapFormat(dir.path("out.map"), "tex", map, c.quake1);
        consoleCaptureEnd();
        releaseMap(map);

        ASSERT_EQ(code, 0);
        const MapCheck check = checkMapText(dir.readText("out.map"));
        EXPECT_TRUE(check.sound()) << "name \"" << c.name << "\"\n" << check.report();
        EXPECT_FALSE(check.brushes.empty());
    }
}

}  // namespace
