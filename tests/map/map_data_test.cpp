#include "map/map_data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/map_fixtures.h"

namespace {

TEST(ReleaseMap, EmptiesEveryFieldAndMayBeRepeated) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 64)}).take();
    map.areas.resize(2);
    map.areas[0].shapes.resize(1);
    map.numAreas = 2;
    map.startX = 3;
    map.startY = 4;
    map.boundsMin[0] = map.boundsMax[1] = map.boundsSize[0] = 5;
    for (int round = 0; round < 2; ++round) {
        releaseMap(map);
        EXPECT_TRUE(map.sectors.empty());
        EXPECT_TRUE(map.walls.empty());
        EXPECT_TRUE(map.areas.empty());
        EXPECT_FALSE(map.hasVersion);
        EXPECT_EQ(map.version, "");
        EXPECT_FALSE(map.hasPalette);
        EXPECT_EQ(map.palette, "");
        EXPECT_EQ(map.textureNames.count, 0u);
        EXPECT_EQ(poolFind(map.textureNames, "0"), -1);
        EXPECT_EQ(map.numSectors, 0);
        EXPECT_EQ(map.numWalls, 0);
        EXPECT_EQ(map.numAreas, 0);
        EXPECT_EQ(map.startX, 0.0);
        EXPECT_EQ(map.startY, 0.0);
        EXPECT_EQ(map.boundsMin[0], 0.0);
        EXPECT_EQ(map.boundsMax[1], 0.0);
        EXPECT_EQ(map.boundsSize[0], 0.0);
    }
}

// Placements are kept once per distinct bit pattern, so that every value a
// face writes (a "-0" too) comes back exactly; the two common ones need no
// table at all.
TEST(KeepPlacement, OneEntryPerDistinctPlacementEachReadBackExactly) {
    struct Case {
        const char* name;
        TexturePlacement placement;
        int32_t index;  // expected: a fixed one, or its place in the table
    };
    const Case cases[] = {
        {"none", {{0, 0}, {0, 0}, 0}, PLACEMENT_NONE},
        {"plain", {{1, 1}, {0, 0}, 0}, PLACEMENT_PLAIN},
        {"Build wall", {{1, 1}, {1, 1}, 0}, 0},
        {"half scale", {{0.5, 0.5}, {0, 0}, 0}, 1},
        {"Build wall again", {{1, 1}, {1, 1}, 0}, 0},
        {"negative zero offset", {{1, 1}, {-0.0, 0}, 0}, 2},
        {"turned", {{1, 1}, {0.5, 1.5}, 2}, 3},
    };
    MapData map;
    for (const Case& c : cases) {
        const int32_t index = keepPlacement(map, c.placement);
        EXPECT_EQ(index, c.index) << c.name;
        const TexturePlacement& back = placementOf(map, index);
        EXPECT_EQ(std::memcmp(&back, &c.placement, sizeof back), 0) << c.name;
    }
    EXPECT_EQ(map.placements.size(), 4u);
    // Read as values, -0 and 0 lay a texture alike.
    SurfaceTexture negative, plain;
    negative.placement = 2;
    plain.placement = PLACEMENT_PLAIN;
    EXPECT_TRUE(samePlacement(map, negative, plain));
    plain.placement = 0;
    EXPECT_FALSE(samePlacement(map, negative, plain));
    // An index the table lacks reads as no placement.
    EXPECT_EQ(placementOf(map, 4).scale[0], 0.0);
    releaseMap(map);
    EXPECT_TRUE(map.placements.empty());
    EXPECT_EQ(keepPlacement(map, cases[3].placement), 0);
}

}  // namespace
