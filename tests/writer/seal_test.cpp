// Levels converted from fixtures, written, read back and filled from inside
// every sector: the fill must never reach the void around them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/convert.h"
#include "base/run_settings.h"
#include "base/run_state.h"
#include "loops/bridge_clean.h"
#include "support/brush_checker.h"
#include "support/captured_test.h"
#include "support/map_fixtures.h"
#include "support/seal_check.h"
#include "support/temp_dir.h"
#include "writer/map_format.h"

namespace {

class SealTest : public CapturedTest {
  protected:
    // The fixture cleaned, converted and written as the program does it.
    MapCheck convertAndWrite(MapData map, bool skipWalls = false) {
        resetRunState();
        runState().settings.runFlags = FLAG_REPLACE;
        bridgeClean(map);
        convertMap(map, skipWalls, false, false);
        EXPECT_EQ(mapFormat(dir.path("level.map"), "tex", map, false), 0);
        return checkMapFile(dir.path("level.map"));
    }
    TempDir dir;
};

// A loop walked the way a hole runs (counter-clockwise on screen).
FixtureLoop asHole(FixtureLoop loop) {
    double twice = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const FixturePoint& a = loop[i];
        const FixturePoint& b = loop[(i + 1) % loop.size()];
        twice += double(a.first) * b.second - double(b.first) * a.second;
    }
    return twice > 0 ? reversedLoop(loop) : loop;
}

// Doom units to map units: 16 to one, y turned to point down.
FixturePoint doomPoint(int32_t x, int32_t y) {
    return {x * 16, -y * 16};
}

TEST_F(SealTest, RoomWithAPillarIsSealedAndWithoutWallsLeaks) {
    const MapData room =
        MapFixture().sector({squareLoop(0, 0, 1024), holeLoop(384, 384, 256)}, 0, -16384).take();
    const MapCheck sealed = convertAndWrite(room);
    ASSERT_TRUE(sealed.sound()) << sealed.report();
    const SealCheck seal = checkSeal(sealed, 1.0);
    EXPECT_TRUE(seal.sealed()) << seal.report();
    EXPECT_EQ(seal.seeds, 1);

    const MapCheck open = convertAndWrite(room, true);
    const SealCheck leak = checkSeal(open, 1.0);
    EXPECT_TRUE(leak.leaked) << leak.report();
    EXPECT_EQ(leak.leakSector, 0);
}

// A closed door: its ceiling on its floor. Its floor gives the fill no place
// to start, so what lies above its ceiling is never taken for the level.
TEST_F(SealTest, ClosedDoorGivesNoStart) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 512)}, 0, -16384)
                      .sector({squareLoop(512, 0, 512)}, 0, 0)
                      .take();
    const MapCheck check = convertAndWrite(std::move(map));
    const SealCheck seal = checkSeal(check, 1.0);
    EXPECT_TRUE(seal.sealed()) << seal.report();
    EXPECT_EQ(seal.seeds, 1);
}

// A thin triangular pillar: its 16-unit side ran between slanted neighbours
// whose mitred back corners, floored to whole units, turned the wall brush
// concave, and the writer dropped it.
TEST_F(SealTest, ShortWallBetweenSlantedNeighboursKeepsItsBrush) {
    const FixtureLoop pillar =
        asHole({doomPoint(1312, 1600), doomPoint(1328, 1600), doomPoint(1312, 1616)});
    MapData map =
        MapFixture().sector({squareLoop(20480, -26240, 1280), pillar}, 0, -128 * 256).take();
    const MapCheck check = convertAndWrite(std::move(map));
    ASSERT_TRUE(check.sound()) << check.report();
    const SealCheck seal = checkSeal(check, 2.0);
    EXPECT_TRUE(seal.sealed()) << seal.report();
}

// Sloped floors and ceilings, in Build units that are no whole output units:
// the slabs still close on the walls all round.
TEST_F(SealTest, SlopedBuildRoomsAreSealed) {
    MapData map = MapFixture()
                      .sector({{{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}}, 0, -20000)
                      .slopes(-300, 200)
                      .sector({{{1000, 0}, {1700, 100}, {1700, 500}, {1000, 600}}}, -3000, -18000)
                      .slopes(400, 0)
                      .take();
    const MapCheck check = convertAndWrite(std::move(map));
    ASSERT_TRUE(check.sound()) << check.report();
    const SealCheck seal = checkSeal(check, 0.5);
    EXPECT_TRUE(seal.sealed()) << seal.report();
    EXPECT_EQ(seal.seeds, 2);
}

}  // namespace
