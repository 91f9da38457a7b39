#include "map/map_data.h"

#include <gtest/gtest.h>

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

}  // namespace
