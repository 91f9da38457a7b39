#include "area/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "area/clip.h"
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
