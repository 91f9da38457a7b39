#include "area/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"
#include "area/slab.h"
#include "area/wall_brushes.h"
#include "base/string_pool.h"
#include "loops/bridge_clean.h"
#include "support/captured_test.h"
#include "support/shape_fixtures.h"

namespace {

double areaOf(const Area& area) {
    double sum = 0;
    for (const Shape& s : area.shapes)
        sum += shapeArea(s);
    return sum;
}

class ConvertMapTest : public CapturedTest {};

TEST_F(ConvertMapTest, AllSkippedLeavesNoAreas) {
    MapData map = MapFixture().sector({squareLoop(0, 0, 512)}).take();
    bridgeClean(map);
    restartCapture();
    convertMap(map, true, true, true);
    EXPECT_EQ(map.numAreas, 0);
    EXPECT_TRUE(map.areas.empty());
    EXPECT_EQ(consoleCaptured(), "\n-- convertMap --\n  0 warning(s), 0 error(s)\n");
    EXPECT_EQ(runState().indent, 0);
}

// A room with a square pillar, and a raised room beside it sharing one wall:
// floors, then ceilings, then one wall area per sector with solid walls.
TEST_F(ConvertMapTest, AreasInOrderCoveringEverySlab) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 512), holeLoop(192, 192, 128)}, 0, -16384)
                      .sector({squareLoop(512, 0, 512)}, -1024, -16384)
                      .take();
    bridgeClean(map);
    ASSERT_EQ(map.numSectors, 2);
    convertMap(map, false, false, false);
    ASSERT_EQ(map.numAreas, 6);
    ASSERT_EQ(map.areas.size(), 6u);
    const double expected[2] = {512.0 * 512 - 128 * 128, 512.0 * 512};
    for (int32_t kind = 0; kind < 2; ++kind) {
        for (int32_t s = 0; s < 2; ++s) {
            const Area& a = map.areas[kind * 2 + s];
            EXPECT_EQ(a.sector, s) << kind;
            EXPECT_NEAR(areaOf(a), expected[s], 1e-6) << "kind " << kind << " sector " << s;
            for (const Shape& shape : a.shapes) {
                if (shape.numVertices > 0) {
                    EXPECT_TRUE(shapeIsConvexClockwise(shape));
                }
            }
        }
    }
    // Sector 0: 3 outer walls and the pillar's 4; sector 1: 3 walls.
    EXPECT_EQ(map.areas[4].sector, 0);
    EXPECT_EQ(map.areas[4].numShapes, 7);
    EXPECT_EQ(map.areas[5].sector, 1);
    EXPECT_EQ(map.areas[5].numShapes, 3);
    EXPECT_EQ(runState().warningCount, 0);
    EXPECT_EQ(runState().errorCount, 0);
}

// A sector whose walls all lie on one line cannot become an area: its slots
// stay empty, the others are converted, and the count line says so.
TEST_F(ConvertMapTest, FlatSectorIsReportedAndSkipped) {
    MapData map = MapFixture()
                      .sector({squareLoop(0, 0, 512)})
                      .sector({{{0, 600}, {256, 600}, {512, 600}}})
                      .take();
    convertMap(map, true, false, false);
    ASSERT_EQ(map.numAreas, 4);
    EXPECT_EQ(map.areas[0].numShapes, 1);
    EXPECT_EQ(map.areas[1].numShapes, 0);
    EXPECT_EQ(map.areas[3].numShapes, 0);
    const std::string out = consoleCaptured();
    EXPECT_NE(out.find("  Something went wrong with sector[1]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  2 warning(s), 0 error(s)\n"), std::string::npos) << out;
}

// Every field of an area that reaches the written map, as text.
std::string describe(const Area& a) {
    std::ostringstream out;
    out.precision(17);
    auto surface = [&](const SurfaceTexture& t) {
        out << " [" << t.texture << " " << t.mapping << " " << t.flags << " " << t.placement << "]";
    };
    auto face = [&](const BrushFace& f) {
        for (const Point3& p : f.points)
            out << " (" << p.x << " " << p.y << " " << p.z << ")";
        surface(f.surface);
        out << "\n";
    };
    out << "sector " << a.sector << " kind " << a.kind << " shapes " << a.numShapes << "\n";
    face(a.top);
    face(a.bottom);
    for (const Shape& s : a.shapes) {
        out << s.numVertices << ":";
        for (const ShapeVertex& v : s.vertices) {
            out << " (" << v.x << " " << v.y << ")";
            surface(v.edge);
        }
        out << "\n";
    }
    return out.str();
}

// Two rooms whose common side is split in two on both sides, the left one
// with a pillar: the split corners are taken out when the floors are
// cleaned, and the side that remains takes a hidden half's surface. The
// halves seen from the left show steps and lintels of their own.
MapData splitSideRooms() {
    MapData map =
        MapFixture()
            .sector({{{0, 0}, {512, 0}, {512, 256}, {512, 512}, {0, 512}}, holeLoop(128, 128, 128)},
                    0, -16384)
            .sector({{{512, 0}, {1024, 0}, {1024, 512}, {512, 512}, {512, 256}}}, -64, -8192)
            .take();
    bridgeClean(map);
    const char* names[2][2] = {{"stepB", "lintelB"}, {"stepA", "lintelA"}};
    const int32_t halves[2] = {findWall(map, 1, 512, 512), findWall(map, 1, 512, 256)};
    for (int32_t h = 0; h < 2; ++h) {
        map.walls[halves[h]].lower.texture = poolAdd(map.textureNames, names[h][0]);
        map.walls[halves[h]].upper.texture = poolAdd(map.textureNames, names[h][1]);
    }
    return map;
}

// A sector narrowing to a strip a unit wide, whose cut pieces come out as
// needles, so that it is rebuilt, with a side split in two on the way; its
// walls look onto twins with steps and lintels of their own.
MapData rebuiltTwinRooms() {
    auto doomPoint = [](int32_t x, int32_t y) { return FixturePoint{x * 16, -y * 16}; };
    const FixtureLoop strip =
        cleanedOrder({doomPoint(-2184, -136), doomPoint(-1824, -248), doomPoint(-1840, -375),
                      doomPoint(-1840, -376), doomPoint(-2256, -240), doomPoint(-2220, -188)});
    MapData map = MapFixture().sector({strip}).slopes(0, 0).sector({strip}).slopes(0, 0).take();
    lookOntoTwins(map);
    return map;
}

struct SlabCase {
    const char* name;
    MapData (*rooms)();
    bool hiddenStep;  // the wall of sector 0 from step looks onto a step hidden
    FixturePoint step;
    uint32_t runFlags;
};
const SlabCase kSlabCases[] = {
    {"steps and lintels", splitSideRooms, false, {}, 0},
    {"step hidden on the floor only", splitSideRooms, true, {512, 0}, 0},
    {"aligned textures", splitSideRooms, false, {}, FLAG_ALIGN_TEXTURES},
    {"aligned, step hidden", splitSideRooms, true, {512, 0}, FLAG_ALIGN_TEXTURES},
    {"rebuilt", rebuiltTwinRooms, false, {}, 0},
    {"rebuilt, step hidden", rebuiltTwinRooms, true, {-36096, 3840}, 0},
};

// However the slabs of a sector are shared, each comes out as converting it
// alone makes it.
TEST_F(ConvertMapTest, SlabsComeOutAsConvertedAlone) {
    for (const SlabCase& c : kSlabCases) {
        resetRunState();
        runState().settings.runFlags = c.runFlags;
        MapData map = c.rooms();
        if (c.hiddenStep) {
            const int32_t wall = findWall(map, 0, c.step.first, c.step.second);
            ASSERT_GE(wall, 0) << c.name;
            map.walls[map.walls[wall].nextWall].lower.texture = -1;
        }
        std::string expected[2][2];
        const CornerMoves moves = solidCornerMoves(map);
        for (int32_t kind = 0; kind < 2; ++kind) {
            for (int32_t s = 0; s < 2; ++s) {
                Area alone;
                ASSERT_EQ(convertSlab(map, s, alone, kind), 0) << c.name;
                alone.kind = kind;
                moveSolidCorners(moves, alone);
                expected[kind][s] = describe(alone);
            }
        }
        // Kept in the map, and handed to a sink as the areas are made.
        MapData kept = map;
        restartCapture();
        convertMap(kept, true, false, false);
        ASSERT_EQ(kept.numAreas, 4) << c.name;
        std::vector<std::string> handed;
        convertMap(map, true, false, false, [&](Area& a) { handed.push_back(describe(a)); });
        ASSERT_EQ(handed.size(), 4u) << c.name;
        for (int32_t kind = 0; kind < 2; ++kind) {
            for (int32_t s = 0; s < 2; ++s) {
                EXPECT_EQ(describe(kept.areas[kind * 2 + s]), expected[kind][s])
                    << c.name << ", kind " << kind << ", sector " << s;
                EXPECT_EQ(handed[kind * 2 + s], expected[kind][s])
                    << c.name << ", handed, kind " << kind << ", sector " << s;
            }
        }
        EXPECT_EQ(consoleCaptured(),
                  "\n-- convertMap --\n  0 warning(s), 0 error(s)\n"
                  "\n-- convertMap --\n  0 warning(s), 0 error(s)\n")
            << c.name;
    }
}

// What a floor says, its ceiling says again, in the ceilings' turn.
TEST_F(ConvertMapTest, CeilingRepeatsTheFloorsMessages) {
    MapData map =
        MapFixture()
            .sector({cleanedOrder(squareLoop(0, 0, 64)), cleanedOrder(holeLoop(40, 0, 16))})
            .slopes(0, 0)
            .sector({squareLoop(64, 0, 64)})
            .take();
    runState().settings.verbosity = 1;
    convertMap(map, true, false, false);
    EXPECT_EQ(consoleCaptured(),
              "\n-- convertMap --\n"
              "  Loop[1] in sector[0] overlaps with outerLoop\n"
              "  Loop[1] in sector[0] overlaps with outerLoop\n"
              "  0 warning(s), 0 error(s)\n");
}

// Areas handed to a sink are the ones a run keeps, in the same order and
// with the same corners (the nearly straight one straightened), and the map
// keeps none of them; the console is the same.
TEST_F(ConvertMapTest, SinkGetsTheAreasTheMapWouldKeep) {
    auto fixture = [] {
        return MapFixture()
            .sector({{{0, 0}, {512, 1}, {1024, 0}, {1024, 1024}, {0, 1024}}}, 0, -8192)
            .sector({{{0, 1200}, {256, 1200}, {512, 1200}}})
            .take();
    };
    MapData kept = fixture();
    restartCapture();
    convertMap(kept, false, false, false);
    const std::string keptConsole = consoleCaptured();

    resetRunState();
    MapData streamed = fixture();
    std::vector<Area> handed;
    restartCapture();
    convertMap(streamed, false, false, false, [&handed](Area& area) { handed.push_back(area); });
    EXPECT_EQ(consoleCaptured(), keptConsole);
    EXPECT_TRUE(streamed.areas.empty());
    EXPECT_EQ(streamed.numAreas, 0);

    ASSERT_EQ(handed.size(), kept.areas.size());
    for (size_t a = 0; a < handed.size(); ++a) {
        const Area& h = handed[a];
        const Area& k = kept.areas[a];
        EXPECT_EQ(h.sector, k.sector) << a;
        EXPECT_EQ(h.kind, k.kind) << a;
        ASSERT_EQ(h.shapes.size(), k.shapes.size()) << a;
        for (size_t s = 0; s < h.shapes.size(); ++s) {
            ASSERT_EQ(h.shapes[s].vertices.size(), k.shapes[s].vertices.size()) << a;
            for (size_t v = 0; v < h.shapes[s].vertices.size(); ++v) {
                EXPECT_EQ(h.shapes[s].vertices[v].x, k.shapes[s].vertices[v].x) << a;
                EXPECT_EQ(h.shapes[s].vertices[v].y, k.shapes[s].vertices[v].y) << a;
                EXPECT_FALSE(h.shapes[s].vertices[v].x == 512 && h.shapes[s].vertices[v].y == 1)
                    << "corner left off the line in area " << a;
            }
        }
    }
}

}  // namespace
