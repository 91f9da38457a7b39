#include "area/wall_brushes.h"

#include <gtest/gtest.h>

#include <string>

#include "area/clip.h"
#include "area/convert.h"
#include "area/sector_area.h"
#include "support/captured_test.h"
#include "support/map_fixtures.h"

namespace {

constexpr double kNear = 1e-9;

struct OutlineCase {
    const char* name;
    Point2 a, b, c, d;
    int32_t kind;
    Point2 o1, o2;
    bool tip1 = false;  // the mitre at B stops at tip, short of o1
    Point2 tip = {};
};

// The wall runs from B to C with the sector on its y > 0 side (y down, the
// outline clockwise on screen); its back is towards smaller y.
const OutlineCase kOutlines[] = {
    // Straight neighbours: half-angles of 90, so plain offsets up to the
    // rounding of cos(90 degrees).
    {"straight wall", {-100, 0}, {0, 0}, {100, 0}, {200, 0}, 2, {0, -32}, {100, -32}},
    // A room's 90-degree corners: the back corners lie on the bisectors, a
    // whole thickness behind the wall.
    {"room corners", {0, 100}, {0, 0}, {100, 0}, {100, 100}, 2, {-32, -32}, {132, -32}},
    // A 90-degree corner at B and a 225-degree one at C: the back face still
    // runs at y = -32 exactly, parallel to the wall, where mitres of one
    // length would tilt it.
    {"unequal mitres",
     {0, 100},
     {0, 0},
     {100, 0},
     {200, -100},
     2,
     {-32, -32},
     {100 - 32 * 0.41421356237309503, -32}},  // tan(22.5 degrees)
    // 30 degrees between the walls at B: a full mitre would reach 124 units
    // out, so it stops 32 out along the bisector, at 15 degrees, and the side
    // turns square to the back there.
    {"sharp corner",
     {86.60254037844386, 50},
     {0, 0},
     {100, 0},
     {200, 0},
     2,
     {-30.909626441250182, -32},
     {100, -32},
     true,
     {-30.909626441250182, -8.282209443280664}},
    // A short wall between two reflex corners: the mitred back corners cross,
    // so the brush is a triangle with its apex 32 behind the middle.
    {"short wall", {0, -100}, {0, 0}, {4, 0}, {4, -100}, 1, {2, -32}, {0, 0}},
};

TEST(WallOutline, Corners) {
    for (const OutlineCase& c : kOutlines) {
        const WallOutline out = wallOutline(c.a, c.b, c.c, c.d, WALL_THICKNESS);
        EXPECT_EQ(out.kind, c.kind) << c.name;
        EXPECT_NEAR(out.o1.x, c.o1.x, kNear) << c.name;
        EXPECT_NEAR(out.o1.y, c.o1.y, kNear) << c.name;
        if (c.kind == 2) {
            EXPECT_NEAR(out.o2.x, c.o2.x, kNear) << c.name;
            EXPECT_NEAR(out.o2.y, c.o2.y, kNear) << c.name;
        }
        EXPECT_EQ(out.tip1, c.tip1) << c.name;
        EXPECT_FALSE(out.tip2) << c.name;
        if (c.tip1) {
            EXPECT_NEAR(out.tip1Point.x, c.tip.x, kNear) << c.name;
            EXPECT_NEAR(out.tip1Point.y, c.tip.y, kNear) << c.name;
        }
    }
}

class WallBrushesTest : public CapturedTest {};

// Two square rooms side by side, joined by the wall x = 512: wall 1 runs
// (512,0)->(512,512) in room 0, wall 7 (512,512)->(512,0) in room 1.
MapData roomsSideBySide(int32_t floor0, int32_t ceiling0, int32_t floor1, int32_t ceiling1) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 512)}, floor0, ceiling0, "7")
                      .sector({squareLoop(512, 0, 512)}, floor1, ceiling1, "9")
                      .take();
    map.walls[1].nextWall = 7;
    map.walls[1].nextSector = 1;
    map.walls[7].nextWall = 1;
    map.walls[7].nextSector = 0;
    return map;
}

// The shared wall gets no brush, and the walls that run into it are mitred
// against the solid walls of the other room, which continue them in a
// straight line.
TEST_F(WallBrushesTest, NeighbourSearchCrossesSharedWalls) {
    MapData map = roomsSideBySide(0, -8192, 0, -8192);

    EXPECT_EQ(findPrecedingWall(map, wallPredecessors(map), 2),
              6);                             // (1024,512)->(512,512), through wall 7
    EXPECT_EQ(findFollowingWall(map, 0), 4);  // (512,0)->(1024,0), through wall 7
    EXPECT_EQ(findPrecedingWall(map, wallPredecessors(map), 0), 3);
    EXPECT_EQ(findFollowingWall(map, 3), 0);

    Area area;
    ASSERT_TRUE(wallBrushes(map, wallPredecessors(map), 0, area));
    ASSERT_EQ(area.numShapes, 3);  // walls 0, 2 and 3
    ASSERT_EQ(area.shapes.size(), 3u);
    const Shape& top = area.shapes[0];  // wall 0, (0,0) -> (512,0)
    ASSERT_EQ(top.numVertices, 4);
    EXPECT_NEAR(top.vertices[0].x, -32, kNear);  // O1: mitred with wall 3
    EXPECT_EQ(top.vertices[0].y, -32);           // the back exactly axial
    EXPECT_EQ(top.vertices[1].y, -32);
    EXPECT_NEAR(top.vertices[1].x, 512, kNear);  // O2: straight on into room 1
    EXPECT_NEAR(top.vertices[1].y, -32, kNear);
    EXPECT_EQ(top.vertices[2].x, 512);  // C, carrying the wall's own surface
    EXPECT_EQ(top.vertices[3].x, 0);    // B
    EXPECT_EQ(top.vertices[2].edge.texture, map.walls[0].upper.texture);
    for (int k : {0, 1, 3})
        EXPECT_EQ(top.vertices[k].edge.texture, -1) << k;
    for (const Shape& s : area.shapes)
        EXPECT_TRUE(shapeIsConvexClockwise(s));

    // Faces: a slab's thickness past the highest ceiling and the lowest floor
    // point of the sector, overlapping the slabs.
    EXPECT_EQ(area.sector, 0);
    EXPECT_EQ(area.top.points[0].x, 16);
    EXPECT_EQ(area.top.points[0].y, -16);
    EXPECT_EQ(area.top.points[2].z, -8192 - 2048);
    EXPECT_EQ(area.bottom.points[2].y, -16);
    EXPECT_EQ(area.bottom.points[0].z, 2048);
    EXPECT_EQ(area.top.surface.texture, -1);
    EXPECT_EQ(area.bottom.surface.texture, -1);
    EXPECT_EQ(runState().warningCount, 0);
}

struct HeightCase {
    const char* name;
    int32_t floor1, ceiling1;  // room 1's heights; room 0 runs from 0 up to -8192
    double top, bottom;        // room 1's wall brushes
    double floorTop;           // room 1's floor slab
};
const HeightCase kHeights[] = {
    // A shut door beside the room: over the step its ceiling slab alone
    // closes the room off, and where such a sector narrows to a needle (a
    // hair wide at its tip) a compiler's fill passes through the slab.
    {"closed beside a taller room", 1024, 1024, -8192 - 2048, 1024 + 2048, 1024},
    // A room: its own heights.
    {"lower ceiling, higher floor", -1024, -4096, -4096 - 2048, -1024 + 2048, -1024},
    // A ceiling below the floor: no room, so the floor is written at the
    // ceiling, not standing out of the level into the void.
    {"ceiling below its floor", -2048, 4096, -8192 - 2048, 4096 + 2048, 4096},
};

// A room's wall brushes reach a slab's thickness past its own heights; a
// sector with no room gets them as high and as low as its slabs reach, so no
// slab edge of it along a solid wall stands over the void without a wall.
TEST_F(WallBrushesTest, WallsReachAsFarAsTheSlabs) {
    for (const HeightCase& c : kHeights) {
        SCOPED_TRACE(c.name);
        const MapData map = roomsSideBySide(0, -8192, c.floor1, c.ceiling1);
        Area walls, floor, ceiling;
        ASSERT_TRUE(wallBrushes(map, wallPredecessors(map), 1, walls));
        EXPECT_EQ(walls.numShapes, 3);
        EXPECT_EQ(walls.top.points[0].z, c.top);
        EXPECT_EQ(walls.bottom.points[0].z, c.bottom);
        setAreaFaces(map, 1, floor, AREA_FLOOR);
        setAreaFaces(map, 1, ceiling, AREA_CEILING);
        EXPECT_EQ(floor.top.points[0].z, c.floorTop);
        EXPECT_LE(floor.top.points[0].z, floor.bottom.points[0].z);
        if (c.ceiling1 >= c.floor1) {  // no room: the walls end with the slabs
            EXPECT_EQ(walls.top.points[0].z, ceiling.top.points[0].z);
            EXPECT_EQ(walls.bottom.points[0].z, floor.bottom.points[0].z);
        }
    }
    const MapData map = roomsSideBySide(0, -8192, 0, -8192);
    Area area;
    EXPECT_FALSE(wallBrushes(map, wallPredecessors(map), 2, area));  // no such sector
    EXPECT_EQ(area.numShapes, 0);
}

struct CornerCase {
    const char* name;
    int32_t off;       // the corner on the top wall, map units below the line
    double writtenAt;  // where every shape has it
};
const CornerCase kCorners[] = {
    // A tenth of an output unit is 1.6 map units.
    {"a hair off the line", 1, 0},
    {"a corner", 2, 2},
};

// The top wall of a room, drawn straight with its middle corner a hair off:
// the floor, the ceiling and both wall brushes there take the corner on the
// straight line.
TEST_F(WallBrushesTest, NearlyStraightCornersAreStraightened) {
    for (const CornerCase& c : kCorners) {
        SCOPED_TRACE(c.name);
        MapData map =
            MapFixture()
                .sector({{{0, 0}, {512, c.off}, {1024, 0}, {1024, 1024}, {0, 1024}}}, 0, -8192)
                .take();
        convertMap(map, false, false, false);
        int32_t found = 0;
        for (const Area& area : map.areas) {
            for (const Shape& shape : area.shapes) {
                for (const ShapeVertex& v : shape.vertices) {
                    EXPECT_FALSE(v.x == 512 && v.y == c.off && c.writtenAt != c.off);
                    found += v.x == 512 && v.y == c.writtenAt;
                }
            }
        }
        EXPECT_GE(found, 4);  // floor, ceiling, two walls at least
    }
}

// Wall 0 is nobody's pt2: it has no preceding wall, and its brush is mitred
// as if it continued itself.
TEST_F(WallBrushesTest, MissingPrecedingWallIsAWarning) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 512)}).take();
    map.walls[3].pt2 = 1;
    runState().settings.verbosity = 1;
    Area area;
    EXPECT_TRUE(wallBrushes(map, wallPredecessors(map), 0, area));
    EXPECT_NE(consoleCaptured().find("failed to find wall[0]'s preceding wall\n"),
              std::string::npos);
    EXPECT_EQ(runState().warningCount, 1);
}

// The walk from wall 1 through its neighbour comes back to wall 1 forever:
// the search gives up after as many passes as there are walls.
TEST_F(WallBrushesTest, EndlessFollowingWalkIsAWarning) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 512)}).take();
    map.walls[1].nextWall = 0;  // wall 0 leads back to wall 1
    map.walls[1].nextSector = 0;
    runState().settings.verbosity = 1;
    EXPECT_EQ(findFollowingWall(map, 0), -1);
    Area area;
    EXPECT_TRUE(wallBrushes(map, wallPredecessors(map), 0, area));
    EXPECT_NE(consoleCaptured().find("failed to find wall[0]'s following wall\n"),
              std::string::npos);
    EXPECT_GE(runState().warningCount, 1);
}

}  // namespace
