#include "area/fallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"
#include "area/slab.h"
#include "bridge/load_map.h"
#include "resources/res_load.h"
#include "support/captured_test.h"
#include "support/freedoom.h"
#include "support/shape_fixtures.h"

namespace {

class FallbackTest : public CapturedTest {};

FixtureLoop rectHole(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return cleanedOrder(reversedLoop({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
}

struct Room {
    const char* name;
    std::vector<FixtureLoop> loops;
    double floorArea;  // inside the outline and outside the holes
    bool rebuilt;      // the ordinary conversion fails on it
};

const FixtureLoop kSquare = cleanedOrder(squareLoop(0, 0, 64));

const std::vector<Room> kRooms = {
    {"HoleCornerOnOutlineVertex",
     {cleanedOrder({{0, 0}, {40, 0}, {64, 0}, {64, 64}, {0, 64}}),
      cleanedOrder(holeLoop(24, 0, 16))},
     64 * 64 - 16 * 16,
     false},
    {"FigureEight",
     {cleanedOrder({{0, 0}, {32, 16}, {64, 0}, {64, 32}, {32, 16}, {0, 32}})},
     1024,
     true},
    {"HoleTouchingOutline", {kSquare, {{16, 32}, {8, 24}, {0, 32}, {8, 40}}}, 64 * 64 - 128, true},
    {"HolesTouchingEachOther",
     {kSquare, rectHole(24, 24, 48, 40), rectHole(8, 8, 32, 24)},
     64 * 64 - 2 * 24 * 16,
     true},
    // The part of the hole outside the outline lies outside the sector too.
    {"HolePokingThroughOutline",
     {kSquare, cleanedOrder(holeLoop(48, 16, 32))},
     64 * 64 - 16 * 32,
     true},
    // A hole inside a hole: another sector's floor, which an even-odd count
    // would take for this one's.
    {"HoleInsideHole",
     {kSquare, rectHole(8, 8, 56, 56), rectHole(24, 24, 40, 40)},
     64 * 64 - 48 * 48,
     true},
};

TEST_F(FallbackTest, EveryRoomIsCoveredByConvexClockwiseShapes) {
    for (const Room& room : kRooms) {
        resetRunState();
        runState().settings.verbosity = 1;
        restartCapture();
        MapData map = MapFixture().sector(room.loops).slopes(0, 0).take();
        Area area;
        ASSERT_EQ(convertSlab(map, 0, area, AREA_FLOOR), 0) << room.name;
        double covered = 0;
        for (const Shape& s : area.shapes) {
            if (s.numVertices == 0)
                continue;
            EXPECT_TRUE(shapeIsConvexClockwise(s)) << room.name;
            covered += shapeArea(s);
        }
        EXPECT_NEAR(covered, room.floorArea, 1e-9) << room.name;
        const std::string out = consoleCaptured();
        const bool rebuilt =
            out.find("rebuildArea:: Sector[0], floor rebuilt as ") != std::string::npos;
        EXPECT_EQ(rebuilt, room.rebuilt) << room.name << "\n" << out;
        // The failure is still reported and counted as the ordinary step does.
        EXPECT_EQ(runState().errorCount, room.rebuilt ? 1 : 0) << room.name;
    }
}

struct NeedleCase {
    const char* name;
    ShapePoints points;  // map units, clockwise on screen
    bool needle;
};
const NeedleCase kNeedles[] = {
    // 16 map units (one output unit) wide at its end and 437 output units
    // long: thinner than a fifth of a unit over its last 87 units.
    {"needle", {{0, 0}, {6992, 2160}, {6992, 2176}}, true},
    // Sharp, but thin only over its first unit.
    {"ten-degree corner", {{0, 0}, {1600, 0}, {1600, 282}}, false},
    {"long thin rectangle", {{0, 0}, {6992, 0}, {6992, 16}, {0, 16}}, false},
};

TEST_F(FallbackTest, NeedlesAreTheirSharpCorners) {
    for (const NeedleCase& c : kNeedles) {
        Shape shape = shapeOf(c.points);
        ASSERT_TRUE(shapeIsConvexClockwise(shape)) << c.name;
        EXPECT_EQ(shapesHaveNeedles(std::span<const Shape>(&shape, 1)), c.needle) << c.name;
    }
}

// A sector narrowing to a strip a unit wide (freedoom2 MAP20): the cut from
// its reflex corner to the far end gives a needle whose tip the compilers
// lose, and their fill leaks through the ceiling there. The rebuild's
// pieces replace the cut's, covering the same floor.
TEST_F(FallbackTest, NeedlesAreRebuilt) {
    auto doomPoint = [](int32_t x, int32_t y) { return FixturePoint{x * 16, -y * 16}; };
    const FixtureLoop strip =
        cleanedOrder({doomPoint(-2184, -136), doomPoint(-1824, -248), doomPoint(-1840, -375),
                      doomPoint(-1840, -376), doomPoint(-2256, -240)});
    MapData map = MapFixture().sector({strip}).slopes(0, 0).take();
    Area cut;
    ASSERT_EQ(sector2Area(map, 0, cut, AREA_FLOOR), 0);
    ASSERT_TRUE(areaClip(cut));
    EXPECT_TRUE(shapesHaveNeedles(cut.shapes));
    double cutArea = 0;
    for (const Shape& s : cut.shapes)
        cutArea += shapeArea(s);

    for (int32_t kind : {AREA_FLOOR, AREA_CEILING}) {
        Area area;
        ASSERT_EQ(convertSlab(map, 0, area, kind), 0);
        EXPECT_FALSE(shapesHaveNeedles(area.shapes));
        double covered = 0;
        for (const Shape& s : area.shapes) {
            EXPECT_TRUE(shapeIsConvexClockwise(s));
            covered += shapeArea(s);
        }
        EXPECT_NEAR(covered, cutArea, 1e-6);
    }
    EXPECT_EQ(runState().errorCount, 0);
}

TEST_F(FallbackTest, RebuildReportsTheFailureThenTheRebuild) {
    MapData map = MapFixture().sector(kRooms[1].loops).slopes(0, 0).take();
    runState().settings.verbosity = 1;
    Area area;
    ASSERT_EQ(convertSlab(map, 0, area, AREA_CEILING), 0);
    EXPECT_EQ(consoleCaptured(),
              "areaClip:: Sector[0], Shape[0] failed to clip\n"
              "rebuildArea:: Sector[0], ceiling rebuilt as 2 convex shape(s)\n");
    EXPECT_EQ(area.numShapes, 2);
}

// Surfaces of one map: the same placement index is the same placement.
bool sameSurface(const SurfaceTexture& a, const SurfaceTexture& b) {
    return a.placement == b.placement && a.texture == b.texture;
}

bool sameFace(const BrushFace& a, const BrushFace& b) {
    for (int p = 0; p < 3; ++p) {
        if (a.points[p].x != b.points[p].x || a.points[p].y != b.points[p].y ||
            a.points[p].z != b.points[p].z) {
            return false;
        }
    }
    return sameSurface(a.surface, b.surface);
}

void expectSameArea(const Area& a, const Area& b, const char* name) {
    EXPECT_EQ(a.sector, b.sector) << name;
    EXPECT_TRUE(sameFace(a.top, b.top)) << name;
    EXPECT_TRUE(sameFace(a.bottom, b.bottom)) << name;
    ASSERT_EQ(a.numShapes, b.numShapes) << name;
    ASSERT_EQ(a.shapes.size(), b.shapes.size()) << name;
    for (size_t i = 0; i < a.shapes.size(); ++i) {
        const Shape& s = a.shapes[i];
        const Shape& t = b.shapes[i];
        ASSERT_EQ(s.numVertices, t.numVertices) << name << " shape " << i;
        ASSERT_EQ(s.vertices.size(), t.vertices.size()) << name << " shape " << i;
        for (size_t k = 0; k < s.vertices.size(); ++k) {
            const ShapeVertex& v = s.vertices[k];
            const ShapeVertex& w = t.vertices[k];
            EXPECT_TRUE(v.x == w.x && v.y == w.y && sameSurface(v.edge, w.edge))
                << name << " shape " << i << " vertex " << k;
        }
    }
}

TEST_F(FallbackTest, SectorsTheOrdinaryStepsConvertKeepTheirShapes) {
    const std::vector<Room> rooms = {
        {"Pillar", {kSquare, cleanedOrder(holeLoop(16, 16, 32))}, 0, false},
        kRooms[0],
    };
    for (const Room& room : rooms) {
        MapData map = MapFixture().sector(room.loops).slopes(0, 0).take();
        for (int32_t kind : {AREA_FLOOR, AREA_CEILING}) {
            Area ordinary, withFallback;
            ASSERT_EQ(sector2Area(map, 0, ordinary, kind), 0);
            ASSERT_TRUE(areaClip(ordinary));
            ASSERT_EQ(convertSlab(map, 0, withFallback, kind), 0);
            expectSameArea(ordinary, withFallback, room.name);
        }
    }
}

bool onSegment(double px, double py, const Wall& a, const Wall& b) {
    const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    const double dot = (px - a.x) * (b.x - a.x) + (py - a.y) * (b.y - a.y);
    const double len2 = double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y);
    return std::fabs(cross) < 1e-9 && dot >= -1e-9 && dot <= len2 + 1e-9;
}

TEST_F(FallbackTest, RebuiltEdgesTakeTheirWallsSurfaces) {
    for (const Room& room : {kRooms[1], kRooms[2]}) {
        MapData map =
            MapFixture().sector(room.loops).slopes(0, 0).sector(room.loops).slopes(0, 0).take();
        lookOntoTwins(map);
        const int32_t n = map.sectors[0].wallNum;
        for (int32_t kind : {AREA_FLOOR, AREA_CEILING}) {
            Area area;
            ASSERT_EQ(convertSlab(map, 0, area, kind), 0) << room.name;
            ASSERT_GT(area.numShapes, 1) << room.name;
            for (const Shape& s : area.shapes) {
                for (int32_t i = 0; i < s.numVertices; ++i) {
                    const ShapeVertex& u = s.vertices[i];
                    const ShapeVertex& v = s.vertices[(i + 1) % s.numVertices];
                    int32_t expected = -1;  // inside the region
                    for (int32_t w = 0; w < n; ++w) {
                        const Wall& a = map.walls[w];
                        const Wall& b = map.walls[a.pt2];
                        if (onSegment(u.x, u.y, a, b) && onSegment(v.x, v.y, a, b)) {
                            const Wall& twin = map.walls[n + w];
                            expected = kind == AREA_FLOOR ? twin.lower.texture : twin.upper.texture;
                        }
                    }
                    EXPECT_EQ(u.edge.texture, expected)
                        << room.name << " kind " << kind << " edge (" << u.x << "," << u.y << ")-("
                        << v.x << "," << v.y << ")";
                }
            }
            // The faces are the ordinary ones of the slab.
            Area faces;
            setAreaFaces(map, 0, faces, kind);
            EXPECT_TRUE(sameFace(area.top, faces.top)) << room.name;
            EXPECT_TRUE(sameFace(area.bottom, faces.bottom)) << room.name;
        }
    }
}

TEST_F(FallbackTest, SectorTooComplexIsNotRebuilt) {
    // A comb of 200 teeth over 200 bars that each span the whole room: every
    // bar crosses every slab, far beyond what the walls warrant.
    FixtureLoop outline;
    for (int32_t t = 0; t < 200; ++t) {
        outline.push_back({16 * t, 0});
        outline.push_back({16 * t + 8, -8});
    }
    outline.push_back({3200, 0});
    outline.push_back({3200, 1000});
    outline.push_back({0, 1000});
    std::vector<FixtureLoop> loops{cleanedOrder(outline)};
    for (int32_t k = 0; k < 200; ++k)
        loops.push_back(rectHole(4, 10 + 4 * k, 3196, 12 + 4 * k));
    MapData map = MapFixture().sector(loops).slopes(0, 0).take();
    runState().settings.verbosity = 1;
    // What the ordinary steps kept before they failed stays as it was.
    Area area;
    area.shapes.push_back(shapeOf({{0, 0}, {8, 0}, {8, 8}}));
    area.numShapes = 1;
    EXPECT_EQ(rebuildArea(map, 0, area, AREA_FLOOR), 0);
    EXPECT_EQ(consoleCaptured(),
              "rebuildArea:: Sector[0], floor too complex to rebuild (1203 walls)\n");
    ASSERT_EQ(area.numShapes, 1);
    EXPECT_EQ(pointsOf(area.shapes[0]), (ShapePoints{{0, 0}, {8, 0}, {8, 8}}));
}

// Every Freedoom level: the floor shapes of each map cover its sectors'
// floor area and are all convex and clockwise.
TEST_F(FallbackTest, FreedoomFloorsAreCoveredByConvexShapes) {
    for (const std::string& wad : freedoomWads()) {
        if (!std::filesystem::exists(wad))
            GTEST_SKIP() << wad << " is not installed";
    }
    for (const std::string& wad : freedoomWads()) {
        ResourceSet set;
        ASSERT_EQ(appendContainer(set, wad), 0);
        for (const std::string& level : wadMapNames(set)) {
            MapData map;
            ASSERT_EQ(loadMap(set, level, loadDoomSource, map), 0) << level;
            double floor = 0, covered = 0;
            for (int32_t s = 0; s < map.numSectors; ++s) {
                const Sector& sector = map.sectors[s];
                for (int32_t w = sector.wallPtr; w < sector.wallPtr + sector.wallNum; ++w) {
                    const Wall& a = map.walls[w];
                    const Wall& b = map.walls[a.pt2];
                    floor += (double(a.x) * b.y - double(b.x) * a.y) / 2;
                }
                Area area;
                convertSlab(map, s, area, AREA_FLOOR);
                for (const Shape& shape : area.shapes) {
                    if (shape.numVertices == 0)
                        continue;
                    EXPECT_TRUE(shapeIsConvexClockwise(shape)) << level << " sector " << s;
                    covered += shapeArea(shape);
                }
            }
            EXPECT_GE(covered, 0.99 * floor) << level;
        }
    }
}

// Shapes as the cutting leaves them, merged back while they stay convex.
struct MergeCase {
    const char* name;
    std::vector<std::vector<std::array<double, 2>>> shapes;  // clockwise on screen
    size_t merged;
};

const MergeCase kMerges[] = {
    {"a square cut along its diagonal",
     {{{0, 0}, {100, 0}, {100, 100}}, {{0, 0}, {100, 100}, {0, 100}}},
     1},
    // A corner that looks across a side with a point on it cuts a fan.
    {"a fan from one corner",
     {{{0, 0}, {100, 0}, {100, 50}},
      {{0, 0}, {100, 50}, {100, 100}},
      {{0, 0}, {100, 100}, {0, 100}}},
     1},
    {"an L of three squares stays two pieces",
     {{{0, 0}, {50, 0}, {50, 50}, {0, 50}},
      {{50, 0}, {100, 0}, {100, 50}, {50, 50}},
      {{0, 50}, {50, 50}, {50, 100}, {0, 100}}},
     2},
};

// The case's shapes as an area, the edges' surfaces numbered in order.
Area mergeArea(const MergeCase& c) {
    Area area;
    int32_t texture = 0;
    for (const auto& points : c.shapes) {
        Shape shape;
        for (const auto& p : points) {
            ShapeVertex v;
            v.x = p[0];
            v.y = p[1];
            v.edge.texture = texture++;
            shape.vertices.push_back(v);
        }
        shape.numVertices = static_cast<int32_t>(shape.vertices.size());
        area.shapes.push_back(shape);
    }
    area.numShapes = static_cast<int32_t>(area.shapes.size());
    return area;
}

TEST_F(FallbackTest, MergedShapesStayConvexAndCoverTheSame) {
    for (const MergeCase& c : kMerges) {
        Area area = mergeArea(c);
        double before = 0;
        for (const Shape& shape : area.shapes)
            before += shapeArea(shape);
        mergeAreaShapes(area);
        ASSERT_EQ(area.shapes.size(), c.merged) << c.name;
        EXPECT_EQ(area.numShapes, static_cast<int32_t>(c.merged)) << c.name;
        double after = 0;
        for (const Shape& shape : area.shapes) {
            EXPECT_TRUE(shapeIsConvexClockwise(shape)) << c.name;
            after += shapeArea(shape);
        }
        EXPECT_DOUBLE_EQ(after, before) << c.name;
    }
    // The outer edges keep their surfaces, each side of the fan's far side
    // too: edges 0, 1 and 4, 7, 8 of the fan; the cuts (2, 3, 5, 6) go.
    Area fan = mergeArea(kMerges[1]);
    mergeAreaShapes(fan);
    ASSERT_EQ(fan.shapes.size(), 1u);
    std::vector<int32_t> textures;
    for (const ShapeVertex& v : fan.shapes[0].vertices)
        textures.push_back(v.edge.texture);
    std::sort(textures.begin(), textures.end());
    EXPECT_EQ(textures, (std::vector<int32_t>{0, 1, 4, 7, 8}));
}

// Pieces are compared only where their boxes overlap, taken from left to
// right: an overlap must be found however far apart the two pieces lie in
// the list and in that order, and pieces that only touch never overlap.
TEST_F(FallbackTest, OverlappingPiecesAreFoundWhereverTheyLie) {
    struct Case {
        MergeCase pieces;
        bool overlap;
    };
    const Case cases[] = {
        {{"a fan from one corner", kMerges[1].shapes, 0}, false},
        {{"a row of squares side by side",
          {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
           {{10, 0}, {20, 0}, {20, 10}, {10, 10}},
           {{20, 0}, {30, 0}, {30, 10}, {20, 10}}},
          0},
         false},
        // A long strip spans the boxes of the squares between; the last
        // square lies on the strip's right end.
        {{"the first piece under the last, others between",
          {{{0, 0}, {100, 0}, {100, 10}, {0, 10}},
           {{10, 20}, {20, 20}, {20, 30}, {10, 30}},
           {{40, 20}, {50, 20}, {50, 30}, {40, 30}},
           {{90, 5}, {110, 5}, {110, 30}, {90, 30}}},
          0},
         true},
        {{"a sliver of overlap is rounding",
          {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{9.95, 0}, {20, 0}, {20, 10}, {9.95, 10}}},
          0},
         false},
        // Whole corners: overlaps no edge crossing shows, and some no sweep
        // sees at a corner.
        {{"a square of one unit in common is rounding",
          {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {{9, 0}, {19, 0}, {19, 1}, {9, 1}}},
          0},
         false},
        {{"two triangles touching at one corner",
          {{{0, 0}, {10, 5}, {0, 10}}, {{10, 5}, {20, 0}, {20, 10}}},
          0},
         false},
        {{"a triangle on three corners of a square",
          {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
          0},
         true},
        {{"a square inside another",
          {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}},
          0},
         true},
        {{"a piece laid twice in a fan",
          {{{0, 0}, {100, 0}, {100, 50}},
           {{0, 0}, {100, 50}, {100, 100}},
           {{0, 0}, {100, 50}, {100, 100}},
           {{0, 0}, {100, 100}, {0, 100}}},
          0},
         true},
        // Apart at both ends, crossing between their corners.
        {{"two strips crossing",
          {{{0, 0}, {100, 90}, {100, 100}, {0, 10}}, {{0, 90}, {100, 0}, {100, 10}, {0, 100}}},
          0},
         true},
        // The strip between the two squares ends before they meet.
        {{"pieces that overlap once the one between them ends",
          {{{0, 0}, {100, 0}, {100, 50}, {0, 40}},
           {{0, 41}, {10, 41}, {10, 44}, {0, 44}},
           {{0, 45}, {100, 45}, {100, 100}, {0, 100}}},
          0},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piecesOverlap(mergeArea(c.pieces)), c.overlap) << c.pieces.name;
        // The same pieces in the other order.
        MergeCase reversed = c.pieces;
        std::reverse(reversed.shapes.begin(), reversed.shapes.end());
        EXPECT_EQ(piecesOverlap(mergeArea(reversed)), c.overlap) << c.pieces.name;
    }
}

// A fan of thousands of needles from one corner of a circle, as the cutting
// gives a round sector, lies apart; laying any one of its pieces again, or
// moving one corner a unit into its neighbour, makes an overlap.
TEST_F(FallbackTest, FanOfNeedlesOverlapsOnlyWhereAPieceIsMoved) {
    constexpr int32_t kCorners = 3000;
    std::vector<std::array<double, 2>> ring;
    for (int32_t k = 0; k < kCorners; ++k) {
        const double angle = 2 * 3.141592653589793 * k / kCorners;
        const std::array<double, 2> p{std::round(500000 * std::cos(angle)),
                                      std::round(500000 * std::sin(angle))};
        if (ring.empty() || p != ring.back())
            ring.push_back(p);
    }
    MergeCase fan{"fan", {}, 0};
    for (size_t k = 1; k + 1 < ring.size(); ++k)
        fan.shapes.push_back({ring[0], ring[k], ring[k + 1]});
    EXPECT_FALSE(piecesOverlap(mergeArea(fan)));
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        const size_t k = 1 + random() % (fan.shapes.size() - 2);
        MergeCase twice = fan;
        twice.shapes.push_back(fan.shapes[k]);
        EXPECT_TRUE(piecesOverlap(mergeArea(twice))) << "piece " << k;
        // The needle's far corner pushed along the rim into the next needle.
        MergeCase moved = fan;
        const std::array<double, 2>& next = fan.shapes[k + 1][2];
        std::array<double, 2>& corner = moved.shapes[k][2];
        corner = {corner[0] + (next[0] - corner[0]) / 2, corner[1] + (next[1] - corner[1]) / 2};
        corner = {std::round(corner[0]), std::round(corner[1])};
        EXPECT_TRUE(piecesOverlap(mergeArea(moved))) << "piece " << k;
    }
}

}  // namespace
