#include "area/sector_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/plane.h"
#include "loops/loop.h"
#include "support/captured_test.h"
#include "support/shape_fixtures.h"

namespace {

class SectorAreaTest : public CapturedTest {};

using Points = ShapePoints;

// Links wall `from` to wall `to` of another sector, as linkWalls would.
void link(MapData& map, int32_t from, int32_t to, int32_t toSector) {
    map.walls[from].nextWall = to;
    map.walls[from].nextSector = toSector;
}

TEST_F(SectorAreaTest, SquareRoomIsOneShapeStartingAtSmallestY) {
    MapData map =
        MapFixture().sector({cleanedOrder(squareLoop(0, 0, 64))}, 512, -1024).slopes(0, 0).take();
    Area area;
    EXPECT_EQ(sector2Area(map, 0, area, AREA_FLOOR), 0);
    ASSERT_EQ(area.numShapes, 1);
    EXPECT_EQ(pointsOf(area.shapes[0]), (Points{{64, 0}, {64, 64}, {0, 64}, {0, 0}}));
    EXPECT_EQ(area.shapes[0].numVertices, 4);
    EXPECT_EQ(area.sector, 0);
    EXPECT_EQ(area.top.surface.texture, map.sectors[0].floor.texture);
    EXPECT_EQ(area.bottom.surface.texture, -1);
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(SectorAreaTest, PillarIsBridgedFromItsRightmostVertex) {
    // Room 0 with a pillar; its right wall is shared with room 1.
    MapData map =
        MapFixture()
            .sector({cleanedOrder(squareLoop(0, 0, 64)), cleanedOrder(holeLoop(16, 16, 32))})
            .slopes(0, 0)
            .sector({cleanedOrder(squareLoop(64, 0, 64))})
            .slopes(0, 0)
            .take();
    const int32_t right = findWall(map, 0, 64, 0);
    const int32_t shared = findWall(map, 1, 64, 64);
    link(map, right, shared, 1);
    link(map, shared, right, 0);
    map.walls[shared].lower.texture = poolAdd(map.textureNames, "step");
    map.walls[shared].upper.texture = poolAdd(map.textureNames, "lintel");

    runState().settings.verbosity = 3;
    Area floor;
    ASSERT_EQ(sector2Area(map, 0, floor, AREA_FLOOR), 0);
    const std::string trace = consoleCaptured();
    EXPECT_NE(trace.find("Merging loop[1] to outer loop\n"), std::string::npos);
    EXPECT_NE(trace.find("Connecting innerloop[1] to outerloop starting at 0\n"),
              std::string::npos);
    EXPECT_NE(trace.find("     outloop: 4 vertices\n"), std::string::npos);
    EXPECT_NE(trace.find("Insert      : 4 vertices\n"), std::string::npos);

    // 4 + 4 + 2 vertices: the bridge runs out along (64,0)-(48,16) and back.
    ASSERT_EQ(floor.numShapes, 1);
    const Shape& s = floor.shapes[0];
    EXPECT_EQ(pointsOf(s), (Points{{64, 0},
                                   {48, 16},
                                   {16, 16},
                                   {16, 48},
                                   {48, 48},
                                   {48, 16},
                                   {64, 0},
                                   {64, 64},
                                   {0, 64},
                                   {0, 0}}));
    // The bridge out keeps the right wall's surface (the neighbour's lower
    // step for a floor), the bridge back the hole vertex's (a solid wall).
    const int32_t step = map.walls[shared].lower.texture;
    EXPECT_EQ(s.vertices[0].edge.texture, step);
    EXPECT_EQ(s.vertices[5].edge.texture, -1);
    EXPECT_EQ(s.vertices[6].edge.texture, step);
    EXPECT_EQ(s.vertices[7].edge.texture, -1);

    Area ceiling;
    ASSERT_EQ(sector2Area(map, 0, ceiling, AREA_CEILING), 0);
    EXPECT_EQ(ceiling.shapes[0].vertices[6].edge.texture, map.walls[shared].upper.texture);
    EXPECT_EQ(ceiling.top.surface.texture, -1);
    EXPECT_EQ(ceiling.bottom.surface.texture, map.sectors[0].ceiling.texture);
}

TEST_F(SectorAreaTest, HoleOnAnOutlineEdgeIsBridgedAtTheEdgeStart) {
    // The hole's vertex 0, (56,0), lies on the top wall (0,0)-(64,0).
    MapData touching =
        MapFixture()
            .sector({cleanedOrder(squareLoop(0, 0, 64)), cleanedOrder(holeLoop(40, 0, 16))})
            .slopes(0, 0)
            .take();
    runState().settings.verbosity = 1;
    Area area;
    ASSERT_EQ(sector2Area(touching, 0, area, AREA_FLOOR), 0);
    EXPECT_EQ(consoleCaptured(), "Loop[1] in sector[0] overlaps with outerLoop\n");
    EXPECT_EQ(pointsOf(area.shapes[0]),
              (Points{{64, 0}, {64, 64}, {0, 64}, {0, 0}, {40, 0}, {40, 16}, {56, 16}, {56, 0}}));

    // On an edge running towards smaller x the test does not see it: the
    // hole goes through the visibility search instead.
    restartCapture();
    MapData bottom =
        MapFixture()
            .sector({cleanedOrder(squareLoop(0, 0, 64)), {{40, 64}, {24, 48}, {24, 64}}})
            .slopes(0, 0)
            .take();
    Area other;
    EXPECT_EQ(sector2Area(bottom, 0, other, AREA_FLOOR), 0);
    EXPECT_EQ(consoleCaptured(), "");
}

TEST_F(SectorAreaTest, HoleNoOutlineVertexSeesFailsToMerge) {
    // The hole pokes out through the right wall: its vertex 0 lies outside.
    MapData map =
        MapFixture()
            .sector({cleanedOrder(squareLoop(0, 0, 64)), cleanedOrder(holeLoop(48, 16, 32))})
            .slopes(0, 0)
            .take();
    Area area;
    bool mergeFailed = false;
    EXPECT_EQ(sector2Area(map, 0, area, AREA_FLOOR, &mergeFailed), 1);
    EXPECT_TRUE(mergeFailed);
    EXPECT_EQ(consoleCaptured(), "Failed to merge innerLoop[1] in sector[0]\n");
    EXPECT_EQ(runState().errorCount, 1);
    EXPECT_EQ(runState().warningCount, 0);
    EXPECT_EQ(area.numShapes, 0);
    EXPECT_TRUE(area.shapes.empty());
}

TEST_F(SectorAreaTest, SectorOnOneLineIsTooSmall) {
    MapData map = MapFixture().sector({{{0, 0}, {10, 0}, {20, 0}}}).slopes(0, 0).take();
    Area area;
    bool mergeFailed = true;
    EXPECT_EQ(sector2Area(map, 0, area, AREA_FLOOR, &mergeFailed), 1);
    EXPECT_FALSE(mergeFailed);
    EXPECT_EQ(consoleCaptured(), "Sector[0] is too small to process\n");
    EXPECT_EQ(runState().warningCount, 1);
    EXPECT_EQ(runState().errorCount, 0);
    EXPECT_EQ(area.numShapes, 0);
}

TEST_F(SectorAreaTest, SectorOutsideTheMapDoesNothing) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 64)}).take();
    Area area;
    area.sector = 7;
    EXPECT_EQ(sector2Area(map, 1, area, AREA_FLOOR), 0);
    EXPECT_EQ(sector2Area(map, -1, area, AREA_FLOOR), 0);
    EXPECT_EQ(area.numShapes, 0);
    EXPECT_EQ(area.sector, 7);
    EXPECT_EQ(consoleCaptured(), "");
}

struct RayCase {
    const char* what;
    Points outline;
    Point2 from, direction;
    int32_t expected;
};
const RayCase kRays[] = {
    {"nearest edge", {{64, 0}, {64, 64}, {0, 64}, {0, 0}}, {48, 16}, {1, 0}, 0},
    {"through a vertex: the later edge wins",
     {{100, 0}, {100, 40}, {100, 100}, {0, 100}, {0, 0}},
     {60, 40},
     {1, 0},
     1},
    {"edges facing away are passed through",
     {{100, 0}, {100, 100}, {0, 100}, {0, 0}},
     {-20, 50},
     {1, 0},
     0},
    {"nothing ahead", {{64, 0}, {64, 64}, {0, 64}, {0, 0}}, {80, 16}, {1, 0}, -1},
};

TEST_F(SectorAreaTest, VisibleWallFindsTheFirstEdgeFacingTheRay) {
    for (const RayCase& c : kRays) {
        std::vector<Shape> loops{shapeOf(c.outline), shapeOf({{c.from.x, c.from.y}})};
        EXPECT_EQ(visibleWall(loops, 1, 0, c.direction), c.expected) << c.what;
    }
}

// From every vertex along its incoming edge turned inwards, as clipping
// looks: the shortcuts for whole outlines must find what the full scans find.
// The comb's rays run through its teeth's corners, which lie on the ray's
// line and so must not be passed over; the circle's near-straight corners
// make rays that nearly graze many edges.
TEST_F(SectorAreaTest, ClippingRaysFindWhatTheFullScansFind) {
    Points comb{{0, 0}, {400, 0}, {400, 200}};
    for (int32_t x = 360; x > 0; x -= 40) {
        comb.push_back({x, 200});
        comb.push_back({x, x % 80 == 0 ? 40 : 120});
        comb.push_back({x - 20, 200});
    }
    comb.push_back({0, 200});
    std::reverse(comb.begin(), comb.end());  // clockwise on screen, y down
    Points circle, star;
    for (int32_t k = 0; k < 720; ++k) {
        const double angle = 2 * 3.141592653589793 * k / 720;
        circle.push_back(
            {std::round(30000 * std::cos(angle)), std::round(30000 * std::sin(angle))});
        const double r = k % 2 == 0 ? 3000 : 2000;
        star.push_back({std::round(r * std::cos(angle)), std::round(r * std::sin(angle))});
    }
    int32_t walls = 0;
    for (const Points& points : {comb, circle, star}) {
        const Shape shape = shapeOf(points);
        const std::span<const Shape> list(&shape, 1);
        const WholeOutline whole{shapeBounds(shape.vertices.data(), shape.numVertices), true};
        const int32_t n = shape.numVertices;
        for (int32_t i = 0; i < n; ++i) {
            const Segment in =
                makeSegment(pointOf(shape.vertices[(i + n - 1) % n]), pointOf(shape.vertices[i]));
            const Point2 direction{-in.unit.y, in.unit.x};
            const int32_t e = visibleWall(list, 0, i, direction);
            ASSERT_EQ(visibleWallAcross(list, 0, i, direction, {-in.delta.y, in.delta.x}, whole), e)
                << points.size() << " corners, vertex " << i;
            walls += e >= 0;
            if (e >= 0) {
                ASSERT_EQ(visiblePointOfWhole(list, 0, i, e, true), visiblePoint(list, 0, i, e))
                    << points.size() << " corners, vertex " << i;
            }
        }
    }
    EXPECT_GT(walls, 1000);
}

TEST_F(SectorAreaTest, VisiblePointSkipsBlockedCandidates) {
    const Shape outline = shapeOf({{64, 0}, {64, 64}, {0, 64}, {0, 0}});
    const Shape hole = shapeOf({{48, 16}, {16, 16}, {16, 48}, {48, 48}});
    // A small hole across the sight line from (48,16) to (64,0).
    const Shape blocker = shapeOf({{58, 6}, {54, 6}, {54, 10}, {58, 10}});
    EXPECT_EQ(visiblePoint(std::vector<Shape>{outline, hole}, 1, 0, 0), 0);
    EXPECT_EQ(visiblePoint(std::vector<Shape>{outline, hole, blocker}, 1, 0, 0), 1);
    EXPECT_EQ(visiblePoint(std::vector<Shape>{outline, hole}, 1, 0, -1), -1);

    // On the outline itself the vertex and its neighbours are never chosen.
    const Shape ell = shapeOf({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    EXPECT_EQ(visiblePoint(std::vector<Shape>{ell}, 0, 3, 0), 0);
    EXPECT_EQ(visiblePoint(std::vector<Shape>{ell}, 0, 3, 2), -1);
}

struct CleanVertex {
    double x, y;
    int32_t texture;
};
struct CleanCase {
    const char* what;
    std::vector<CleanVertex> in, out;
};
const CleanCase kCleans[] = {
    {"a point in a straight edge passes its surface to an untextured predecessor",
     {{0, 0, -1}, {5, 0, 7}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}},
     {{0, 0, 7}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}}},
    {"a textured predecessor keeps its own surface",
     {{0, 0, 3}, {5, 0, 7}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}},
     {{0, 0, 3}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}}},
    {"a removed last vertex passes nothing on",
     {{0, 0, -1}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}, {0, 5, 7}},
     {{0, 0, -1}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}}},
    {"a removed first vertex passes its surface round to the last",
     {{5, 0, 7}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}, {0, 0, -1}},
     {{10, 0, -1}, {10, 10, -1}, {0, 10, -1}, {0, 0, 7}}},
    {"repeated points and a spike go",
     {{0, 0, -1},
      {10, 0, -1},
      {10, 0, -1},
      {10, 10, -1},
      {5, 10, -1},
      {5, 15, -1},
      {5, 10, -1},
      {0, 10, -1}},
     {{0, 0, -1}, {10, 0, -1}, {10, 10, -1}, {0, 10, -1}}},
    {"starts at the earliest vertex of smallest y",
     {{10, 10, 1}, {0, 10, 2}, {0, 0, 3}, {10, 0, 4}},
     {{0, 0, 3}, {10, 0, 4}, {10, 10, 1}, {0, 10, 2}}},
    {"three points on a line leave nothing", {{0, 0, -1}, {5, 0, -1}, {10, 0, -1}}, {}},
    // Within the angle tolerance, but taking the corner out would uncover
    // floor: a fan piece of MAP29 (0.05 degrees at its tip, 32 map units
    // wide at its end; Doom units reach the area 16 times larger) and a wall
    // bent 3 units off straight over 8000.
    {"a long needle stays",
     {{2560, -2816, -1}, {3072, 23552, -1}, {3072, 22528, -1}},
     {{2560, -2816, -1}, {3072, 23552, -1}, {3072, 22528, -1}}},
    {"a slight bend on a long side stays",
     {{0, 0, -1}, {4000, 3, -1}, {8000, 0, -1}, {8000, 100, -1}, {0, 100, -1}},
     {{0, 0, -1}, {4000, 3, -1}, {8000, 0, -1}, {8000, 100, -1}, {0, 100, -1}}},
    {"a bend one unit off straight goes",
     {{0, 0, -1}, {2000, 1, -1}, {4000, 0, -1}, {4000, 100, -1}, {0, 100, -1}},
     {{0, 0, -1}, {4000, 0, -1}, {4000, 100, -1}, {0, 100, -1}}},
};

TEST_F(SectorAreaTest, CleanAreaRemovesWhatAddsNothing) {
    for (const CleanCase& c : kCleans) {
        Shape s;
        for (const CleanVertex& v : c.in) {
            ShapeVertex sv;
            sv.x = v.x;
            sv.y = v.y;
            sv.edge.texture = v.texture;
            s.vertices.push_back(sv);
        }
        s.numVertices = static_cast<int32_t>(s.vertices.size());
        EXPECT_EQ(cleanArea(s), !c.out.empty()) << c.what;
        std::vector<CleanVertex> got;
        for (const ShapeVertex& v : s.vertices)
            got.push_back({v.x, v.y, v.edge.texture});
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        EXPECT_EQ(s.numVertices, static_cast<int32_t>(c.out.size())) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.out[i].x) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].y, c.out[i].y) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].texture, c.out[i].texture) << c.what << " vertex " << i;
        }
    }
}

// cleanArea goes on from where it removed a vertex instead of starting over;
// the removals, and the surfaces the merged edges keep, must be those of the
// search that starts over. Random rings full of repeated points, collinear
// runs and spikes, against that search written out plainly.
TEST_F(SectorAreaTest, CleanAreaRemovesAsTheSearchThatStartsOverDoes) {
    auto startingOver = [](std::vector<ShapeVertex> v) {
        for (bool removed = true; removed && v.size() >= 3;) {
            removed = false;
            const size_t n = v.size();
            for (size_t i = 0; i < n; ++i) {
                const ShapeVertex &p = v[(i + n - 1) % n], &c = v[i], &q = v[(i + 1) % n];
                const double t = angleAt({p.x, p.y}, {c.x, c.y}, {q.x, q.y}, 180);
                const double d = std::hypot(q.x - c.x, q.y - c.y);
                if (!(d < AREA_MIN_EDGE || t < 0.1 || t > 179.9))
                    continue;
                if (i + 1 < n) {
                    const SurfaceTexture saved = v[i].edge;
                    v.erase(v.begin() + static_cast<ptrdiff_t>(i));
                    ShapeVertex& before = v[(i + v.size() - 1) % v.size()];
                    if (before.edge.texture == -1)
                        before.edge = saved;
                } else {
                    v.pop_back();
                }
                removed = true;
                break;
            }
        }
        return v;
    };
    std::mt19937 random(16);
    for (int ring = 0; ring < 400; ++ring) {
        Shape s;
        const int32_t n = 3 + static_cast<int32_t>(random() % 60);
        for (int32_t k = 0; k < n; ++k) {
            ShapeVertex v;
            // Few distinct places on a few lines: repeats, runs and spikes.
            const int32_t along = static_cast<int32_t>(random() % 6);
            switch (random() % 3) {
                case 0:
                    v.x = along * 16, v.y = 0;
                    break;
                case 1:
                    v.x = 80, v.y = along * 16;
                    break;
                default:
                    v.x = along * 16, v.y = along * 16;
                    break;
            }
            v.edge.texture = random() % 2 ? -1 : k;
            s.vertices.push_back(v);
        }
        s.numVertices = n;
        std::vector<ShapeVertex> expected = startingOver(s.vertices);
        const bool kept = cleanArea(s);
        ASSERT_EQ(kept, expected.size() >= 3) << "ring " << ring;
        if (!kept)
            continue;
        ASSERT_EQ(s.vertices.size(), expected.size()) << "ring " << ring;
        // cleanArea also starts the ring at its smallest y.
        size_t first = 0;
        for (size_t i = 1; i < expected.size(); ++i) {
            if (expected[i].y < expected[first].y)
                first = i;
        }
        std::rotate(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(first),
                    expected.end());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(s.vertices[i].x, expected[i].x) << "ring " << ring << " vertex " << i;
            EXPECT_EQ(s.vertices[i].y, expected[i].y) << "ring " << ring << " vertex " << i;
            EXPECT_EQ(s.vertices[i].edge.texture, expected[i].edge.texture)
                << "ring " << ring << " vertex " << i;
        }
    }
}

// Holes are merged with an index of the edges near each sight line; the
// outline must be the one the full scans of visibleWall and visiblePoint give.
// The reference merges as sector2Area does, with the public scans.
TEST_F(SectorAreaTest, HolesMergeAsTheFullScansMergeThem) {
    auto mergedByScans = [](const MapData& map) {
        LoopSet set;
        loopIsolate(map, set, 0);
        std::vector<Shape> loops(static_cast<size_t>(set.numLoops));
        for (int32_t l = 0; l < set.numLoops; ++l) {
            for (uint32_t wall : set.loops[l].walls) {
                ShapeVertex v;
                v.x = map.walls[wall].x;
                v.y = map.walls[wall].y;
                v.edge = wallEdgeSurface(map, static_cast<int32_t>(wall), AREA_FLOOR);
                loops[l].vertices.push_back(v);
            }
            loops[l].numVertices = static_cast<int32_t>(loops[l].vertices.size());
        }
        for (size_t i = 1; i < loops.size(); ++i) {
            Shape& outline = loops[0];
            const Shape& hole = loops[i];
            const ShapeVertex& p = hole.vertices[0];
            int32_t m = -1;
            for (int32_t k = 0; k < outline.numVertices && m < 0; ++k) {
                const ShapeVertex& a = outline.vertices[k];
                const ShapeVertex& c = outline.vertices[(k + 1) % outline.numVertices];
                const double qx = (p.x - a.x) / (c.x - a.x), qy = (p.y - a.y) / (c.y - a.y);
                if ((std::isnan(qx) || std::isnan(qy) || qx == qy) && a.x <= p.x && p.x <= c.x &&
                    a.y <= p.y && p.y <= c.y) {
                    m = k;
                }
            }
            if (m < 0) {
                const int32_t e = visibleWall(loops, static_cast<int32_t>(i), 0, Point2{1, 0});
                m = visiblePoint(loops, static_cast<int32_t>(i), 0, e);
            }
            if (m < 0)
                return Points{};
            std::vector<ShapeVertex> insert(hole.vertices.begin(), hole.vertices.end());
            insert.push_back(hole.vertices[0]);
            insert.push_back(outline.vertices[m]);
            outline.vertices.insert(outline.vertices.begin() + m + 1, insert.begin(), insert.end());
            outline.numVertices = static_cast<int32_t>(outline.vertices.size());
        }
        return cleanArea(loops[0]) ? pointsOf(loops[0]) : Points{};
    };
    std::mt19937 random(16);
    for (int round = 0; round < 80; ++round) {
        // Pillars on a coarse lattice, of random sizes, so that sight lines
        // graze corners. In
        // every other round the pillars, squares and diamonds, stand in rows
        // of a few sizes, so that the ray from a pillar's corner meets the
        // corners of the pillars beside it: a diamond's side corner is where
        // two edges are met at the same distance.
        const bool rows = round % 2 == 1;
        // The outline has a corner every 16 units along its top and down its
        // sides, so that most holes find one in sight; pillars in the top
        // row may stand against the top, a corner on one of its corners or
        // edges.
        FixtureLoop outline;
        for (int32_t x = 0; x < 512; x += 16)
            outline.push_back({x, 0});
        for (int32_t y = 0; y <= 512; y += 16)
            outline.push_back({512, y});
        for (int32_t y = 512; y > 0; y -= 16)
            outline.push_back({0, y});
        std::vector<FixtureLoop> loops = {cleanedOrder(outline)};
        // The holes are joined in their order: from the right, each one
        // looks towards those joined before it.
        for (int32_t x = 448; x >= 0; x -= 64) {
            for (int32_t y = 0; y < 512; y += 64) {
                if (random() % 3 == 0)
                    continue;
                const int32_t size = rows ? 16 * (1 + static_cast<int32_t>(random() % 3))
                                          : 8 + static_cast<int32_t>(random() % 33);
                const int32_t shift = rows ? 8 * static_cast<int32_t>(random() % 2) : 0;
                const int32_t px =
                    std::min(x + (rows ? shift : static_cast<int32_t>(random() % 16)), 511 - size);
                const int32_t py =
                    std::min(y + (rows ? shift : static_cast<int32_t>(random() % 16)), 511 - size);
                const bool againstTop = !rows && y == 0 && random() % 2 == 0;
                const int32_t left = std::max(px, 1), r = size / 2;
                const int32_t top = againstTop ? 0 : std::max(py, 1);
                if (rows && random() % 2 == 0) {
                    loops.push_back(cleanedOrder(reversedLoop({{left + r, top},
                                                               {left + size, top + r},
                                                               {left + r, top + size},
                                                               {left, top + r}})));
                } else {
                    loops.push_back(cleanedOrder(holeLoop(left, top, size)));
                }
            }
        }
        const MapData map = MapFixture().sector(loops).slopes(0, 0).take();
        Area area;
        const int32_t code = sector2Area(map, 0, area, AREA_FLOOR);
        const Points expected = mergedByScans(map);
        if (expected.empty()) {
            EXPECT_EQ(code, 1) << "round " << round;
            continue;
        }
        ASSERT_EQ(code, 0) << "round " << round;
        EXPECT_EQ(pointsOf(area.shapes[0]), expected) << "round " << round;
    }
}

using Face = std::vector<std::vector<double>>;
Face faceOf(const BrushFace& f) {
    Face out;
    for (const Point3& p : f.points)
        out.push_back({p.x, p.y, p.z});
    return out;
}

TEST_F(SectorAreaTest, SlabFacesCloseTheSlabBeyondTheNeighbours) {
    // Room 0 (floor 512, ceiling -1024) next to room 1, whose floor is lower
    // (1024) and ceiling higher (-2048): the far faces go 2048 beyond those.
    MapData map = MapFixture()
                      .sector({cleanedOrder(squareLoop(0, 0, 64))}, 512, -1024)
                      .slopes(0, 0)
                      .sector({cleanedOrder(squareLoop(64, 0, 64))}, 1024, -2048)
                      .slopes(0, 0)
                      .take();
    link(map, findWall(map, 0, 64, 0), findWall(map, 1, 64, 64), 1);

    BrushFace top, bottom;
    slabFaces(map, 0, top, bottom, AREA_FLOOR);
    // Pivot (64,64)-(64,0); the third point is the first one off that line.
    EXPECT_EQ(faceOf(top), (Face{{64, 64, 512}, {0, 64, 512}, {64, 0, 512}}));
    EXPECT_EQ(faceOf(bottom), (Face{{64, 64, 3072}, {64, 0, 3072}, {0, 64, 3072}}));

    slabFaces(map, 0, top, bottom, AREA_CEILING);
    EXPECT_EQ(faceOf(top), (Face{{64, 64, -4096}, {0, 64, -4096}, {64, 0, -4096}}));
    EXPECT_EQ(faceOf(bottom), (Face{{64, 64, -1024}, {64, 0, -1024}, {0, 64, -1024}}));
}

TEST_F(SectorAreaTest, SlopedFloorTiltsTheNearFaceOnly) {
    // Slope 256 falls one height unit per map unit away from the pivot line
    // x = 64: the far side, x = 0, lies at 512 + 64.
    MapData map =
        MapFixture().sector({cleanedOrder(squareLoop(0, 0, 64))}, 512, -1024).slopes(256, 0).take();
    BrushFace top, bottom;
    slabFaces(map, 0, top, bottom, AREA_FLOOR);
    EXPECT_EQ(faceOf(top), (Face{{64, 64, 512}, {0, 64, 576}, {64, 0, 512}}));
    EXPECT_EQ(faceOf(bottom), (Face{{64, 64, 2624}, {64, 0, 2624}, {0, 64, 2624}}));
}

TEST_F(SectorAreaTest, SlabFacesOfASectorOnOneLineUseTheLastPoint) {
    MapData map = MapFixture().sector({{{0, 0}, {10, 0}, {20, 0}}}, 0, -256).slopes(0, 0).take();
    BrushFace top, bottom;
    slabFaces(map, 0, top, bottom, AREA_FLOOR);
    EXPECT_EQ(faceOf(top), (Face{{10, 0, 0}, {0, 0, 0}, {20, 0, 0}}));
    EXPECT_EQ(faceOf(bottom), (Face{{10, 0, 2048}, {20, 0, 2048}, {0, 0, 2048}}));
}

}  // namespace
