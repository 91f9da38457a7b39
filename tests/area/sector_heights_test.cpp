#include "area/sector_heights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/map_fixtures.h"

namespace {

struct HeightCase {
    int32_t base, slope;
    Point2 p;
    int32_t expected;
};

TEST(PlaneHeightAt, DistanceFromPivotLine) {
    // A sector pivot (0,0)-(10,0) gives the segment from (10,0) to (0,0).
    const Segment pivot = makeSegment({10, 0}, {0, 0});
    const HeightCase cases[] = {
        {100, 0, {0, 5}, 100},
        {100, 256, {3, 0}, 100},  // on the pivot line
        {100, 256, {0, 5}, 105},
        {100, 512, {0, -5}, 90},
        {100, -256, {0, 5}, 95},
        // Halves round to even.
        {100, 128, {0, 5}, 102},
        {100, 128, {0, 3}, 102},
        {100, 128, {0, 1}, 100},
    };
    for (const HeightCase& c : cases) {
        EXPECT_EQ(planeHeightAt(pivot, c.base, c.slope, c.p), c.expected)
            << c.slope << " at " << c.p.x << "," << c.p.y;
    }
}

TEST(PlaneHeightAt, DamagedPivotOrSlopeStaysDefined) {
    // Two equal pivot points: no line to tilt about, the plane stays flat.
    EXPECT_EQ(planeHeightAt(makeSegment({4, 4}, {4, 4}), 100, 256, {0, 50}), 100);
    // A height beyond the 32-bit range is held at its end.
    const Segment pivot = makeSegment({10, 0}, {0, 0});
    EXPECT_EQ(planeHeightAt(pivot, 0, 32767, {0, 2e9}), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(planeHeightAt(pivot, 0, -32767, {0, 2e9}), std::numeric_limits<int32_t>::min());
}

struct RangeResult {
    int32_t ceilingLow = -7, ceilingHigh = -7, floorLow = -7, floorHigh = -7;
};

RangeResult heightRange(const MapData& map, int32_t sector) {
    RangeResult r;
    sectorHeightRange(map, sector, &r.ceilingLow, &r.ceilingHigh, &r.floorLow, &r.floorHigh);
    return r;
}

TEST(SectorHeightRange, FlatAndSlopedPlanes) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 64)}, 0, -1000)
                      .sector({squareLoop(0, 0, 64)}, 0, -1000)
                      .slopes(256, -256)
                      .take();
    const RangeResult flat = heightRange(map, 0);
    EXPECT_EQ(flat.ceilingLow, -1000);
    EXPECT_EQ(flat.ceilingHigh, -1000);
    EXPECT_EQ(flat.floorLow, 0);
    EXPECT_EQ(flat.floorHigh, 0);
    // Pivot (0,0)-(64,0): the floor sinks by y, the ceiling rises by y.
    const RangeResult sloped = heightRange(map, 1);
    EXPECT_EQ(sloped.ceilingLow, -1064);
    EXPECT_EQ(sloped.ceilingHigh, -1000);
    EXPECT_EQ(sloped.floorLow, 0);
    EXPECT_EQ(sloped.floorHigh, 64);
    // Any output may be left out.
    int32_t floorHigh = 0;
    sectorHeightRange(map, 1, nullptr, nullptr, nullptr, &floorHigh);
    EXPECT_EQ(floorHigh, 64);
}

TEST(SectorHeightRange, OutsideSectorsAndWallsAreNotRead) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 64)}, 0, -1000).slopes(256, 0).take();
    for (int32_t sector : {-1, 1}) {
        const RangeResult r = heightRange(map, sector);
        EXPECT_EQ(r.floorHigh, -7) << sector;
    }
    // A damaged sector claiming walls past the end of the array.
    map.sectors[0].wallNum = 400;
    EXPECT_EQ(heightRange(map, 0).floorHigh, 64);
    map.sectors[0].wallPtr = -50;
    EXPECT_EQ(heightRange(map, 0).floorHigh, 64);
}

}  // namespace
