#include "area/clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "area/sector_area.h"
#include "geometry/plane.h"
#include "support/captured_test.h"
#include "support/shape_fixtures.h"

namespace {

class ClipTest : public CapturedTest {};

using Points = ShapePoints;

// Each vertex's edge texture is its index, so that tests can follow edges.
Shape numberedShape(const Points& points) {
    Shape s = shapeOf(points);
    for (int32_t i = 0; i < s.numVertices; ++i)
        s.vertices[static_cast<size_t>(i)].edge.texture = i;
    return s;
}

std::vector<int32_t> texturesOf(const Shape& shape) {
    std::vector<int32_t> out;
    for (const ShapeVertex& v : shape.vertices)
        out.push_back(v.edge.texture);
    return out;
}

// The lines of the captured text that contain the given word.
std::vector<std::string> linesWith(const std::string& text, const std::string& word) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(word) != std::string::npos)
            out.push_back(line.substr(line.find(word)));
    }
    return out;
}

const Points kEll = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

TEST_F(ClipTest, LShapedHexagonSplitsAtItsReflexVertex) {
    runState().settings.verbosity = 4;
    Area area;
    area.sector = 5;
    area.shapes.push_back(numberedShape(kEll));
    area.numShapes = 1;
    EXPECT_TRUE(areaClip(area));
    EXPECT_EQ(linesWith(consoleCaptured(), "areaClip::"),
              (std::vector<std::string>{
                  "areaClip:: Sector[5], Shape[0] successfully clipped",
                  "areaClip:: Sector[5], Shape[0] cannot be clipped any further",
                  "areaClip:: Sector[5], Shape[1] cannot be clipped any further",
              }));
    ASSERT_EQ(area.numShapes, 2);
    EXPECT_EQ(pointsOf(area.shapes[0]), (Points{{0, 0}, {20, 0}, {20, 10}, {10, 10}}));
    EXPECT_EQ(pointsOf(area.shapes[1]), (Points{{0, 0}, {10, 10}, {10, 20}, {0, 20}}));
    // The diagonal carries the edge of the vertex it leaves: (10,10) -> (0,0)
    // is vertex 3's, (0,0) -> (10,10) vertex 0's.
    EXPECT_EQ(texturesOf(area.shapes[0]), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(texturesOf(area.shapes[1]), (std::vector<int32_t>{0, 3, 4, 5}));
}

TEST_F(ClipTest, ConvexAndFlatShapesAreNotSplit) {
    Shape quad = numberedShape({{0, 0}, {30, 5}, {25, 20}, {5, 15}});
    Shape other;
    EXPECT_EQ(clipShape(quad, other), CLIP_NOTHING);
    EXPECT_EQ(quad.numVertices, 4);
    EXPECT_EQ(other.numVertices, 0);

    // All on one line: the shape has no area and is emptied.
    Shape flat = numberedShape({{0, 0}, {10, 10}, {20, 20}, {5, 5}});
    EXPECT_EQ(clipShape(flat, other), CLIP_NOTHING);
    EXPECT_EQ(flat.numVertices, 0);
    EXPECT_TRUE(flat.vertices.empty());
}

TEST_F(ClipTest, ShapeWithoutUsableSplitEndsTheClipping) {
    // A square walked the wrong way: every vertex is reflex, none sees a wall.
    Area area;
    area.sector = 2;
    area.shapes = {numberedShape({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), numberedShape(kEll)};
    area.numShapes = 2;
    EXPECT_FALSE(areaClip(area));
    EXPECT_EQ(consoleCaptured(), "areaClip:: Sector[2], Shape[0] failed to clip\n");
    EXPECT_EQ(runState().errorCount, 1);
    EXPECT_EQ(area.numShapes, 2);
    EXPECT_EQ(area.shapes[0].numVertices, 0);
    EXPECT_EQ(pointsOf(area.shapes[1]), kEll);  // left as it was
}

TEST_F(ClipTest, SplitIsRefusedWhenAPieceTurnsTheOtherWay) {
    runState().settings.verbosity = 3;
    const Shape ell = numberedShape(kEll);
    Shape piece0, piece1;
    // (20,10)-(10,20) runs outside the shape: piece 0 (20,10), (10,10),
    // (10,20) is counter-clockwise.
    EXPECT_FALSE(splitShape(ell, 2, 4, piece0, piece1));
    EXPECT_EQ(consoleCaptured(), "aShape[0] is counter-clockwise\n");
    EXPECT_EQ(piece0.numVertices, 0);
    EXPECT_EQ(piece1.numVertices, 0);

    EXPECT_TRUE(splitShape(ell, 1, 3, piece0, piece1));
    EXPECT_EQ(pointsOf(piece0), (Points{{20, 0}, {20, 10}, {10, 10}}));
    EXPECT_EQ(pointsOf(piece1), (Points{{20, 0}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}));
}

TEST_F(ClipTest, WindingTests) {
    struct Case {
        const char* what;
        Points points;
        bool counterClockwise, convexClockwise;
    };
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, true},
        {"counter-clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, false},
        {"L shape", kEll, false, false},
        {"a point on a straight edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, false, true},
        {"a repeated point", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false, false},
        {"a pentagram, twice around", {{0, -10}, {6, 8}, {-9, -3}, {9, -3}, {-6, 8}}, false, false},
        {"two points", {{0, 0}, {10, 0}}, false, false},
    };
    for (const Case& c : cases) {
        Shape s = numberedShape(c.points);
        EXPECT_EQ(shapeIsConvexClockwise(s), c.convexClockwise) << c.what;
        EXPECT_EQ(isCounterClockwise(s), c.counterClockwise) << c.what;
    }
}

// isCounterClockwise counts how often the sides turn around instead of adding
// up the corner angles; it must answer as the sum does, also for outlines that
// cross themselves or turn around twice (and for those that turn around
// not at all, where it takes the sum).
TEST_F(ClipTest, WindingAnswersAsTheSumOfAnglesDoes) {
    auto bySum = [](Shape shape) {
        if (!cleanArea(shape))
            return false;
        const int32_t n = shape.numVertices;
        double sum = 0;
        for (int32_t k = 0; k < n; ++k) {
            const ShapeVertex& p = shape.vertices[(k + n - 1) % n];
            const ShapeVertex& c = shape.vertices[k];
            const ShapeVertex& q = shape.vertices[(k + 1) % n];
            sum += angleAt({p.x, p.y}, {c.x, c.y}, {q.x, q.y}, 360);
        }
        return sum / n > 180.0;
    };
    const Points kFigureEight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const Points kTwiceAround = {{0, 0},   {20, 0},  {20, 20}, {-5, 20},
                                 {-5, -5}, {25, -5}, {25, 25}, {0, 25}};
    std::vector<Points> rings = {kEll, kFigureEight, kTwiceAround};
    std::mt19937 random(16);
    for (int k = 0; k < 300; ++k) {
        Points ring;
        const int32_t n = 3 + static_cast<int32_t>(random() % 12);
        for (int32_t j = 0; j < n; ++j)
            ring.push_back({double(random() % 64), double(random() % 64)});
        rings.push_back(ring);
    }
    for (const Points& ring : rings) {
        for (bool reversed : {false, true}) {
            Points points = ring;
            if (reversed)
                std::reverse(points.begin(), points.end());
            Shape shape = shapeOf(points);
            const bool expected = bySum(shape);
            EXPECT_EQ(isCounterClockwise(shape), expected);
        }
    }
}

// Every diagonal of a convex ring, both ways round, against a walk that
// switches piece at each end of the diagonal.
TEST_F(ClipTest, SplitPiecesFollowTheRing) {
    const Points kHeptagon = {{0, 0}, {40, -10}, {80, 0}, {90, 40}, {60, 70}, {20, 70}, {-10, 40}};
    const Shape ring = numberedShape(kHeptagon);
    const int32_t n = ring.numVertices;
    for (int32_t a = 0; a < n; ++a) {
        for (int32_t b = 0; b < n; ++b) {
            if (a == b)
                continue;
            Shape walked[2];
            int32_t current = b > a ? 1 : 0;
            for (int32_t h = 0; h < n; ++h) {
                const int32_t w = (a + h) % n;
                walked[current].vertices.push_back(ring.vertices[w]);
                if (w == a || w == b) {
                    current = 1 - current;
                    walked[current].vertices.push_back(ring.vertices[w]);
                }
            }
            Shape piece0, piece1;
            ASSERT_TRUE(splitShape(ring, a, b, piece0, piece1)) << a << " " << b;
            for (Shape* w : {&walked[0], &walked[1]}) {
                w->numVertices = static_cast<int32_t>(w->vertices.size());
                cleanArea(*w);
            }
            EXPECT_EQ(texturesOf(piece0), texturesOf(walked[0])) << a << " " << b;
            EXPECT_EQ(texturesOf(piece1), texturesOf(walked[1])) << a << " " << b;
        }
    }
}

// areaClip hands clipShape the piece a split kept without cleaning it again;
// clipShape on its own cleans every time. Both must give the same pieces in the
// same order, on rings whose corners are nearly straight (a circle on whole
// units, jittered walls), where cleaning removes and restarts the most.
// areaClip's order of work done with clipShape alone, each piece whole in its
// list and cleaned before every split.
bool byClipShape(Area& area) {
    for (int32_t i = 0; i < area.numShapes; ++i) {
        for (;;) {
            Shape newShape;
            const int32_t result = clipShape(area.shapes[i], newShape);
            if (result == CLIP_FAILED)
                return false;
            if (result == CLIP_NOTHING)
                break;
            area.shapes.push_back(std::move(newShape));
            area.numShapes++;
        }
    }
    return true;
}

TEST_F(ClipTest, ClippingMatchesCleaningBeforeEverySplit) {
    std::mt19937 random(1616);
    auto below = [&random](int32_t n) { return static_cast<int32_t>(random() % n); };
    std::vector<Points> rings;
    for (int k = 0; k < 60; ++k) {
        const int32_t n = 8 + below(400);
        const double radius = 20 + below(3000);
        Points ring;
        for (int32_t j = 0; j < n; ++j) {
            const double angle = 2 * 3.141592653589793 * j / n;
            ring.push_back(
                {std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
        }
        rings.push_back(ring);
    }
    for (int k = 0; k < 60; ++k) {
        // A box whose walls are runs of short steps, each off the line by a unit or none.
        const int32_t steps = 2 + below(40);
        const double size = 8.0 * steps;
        Points ring;
        const Points corners = {{0, 0}, {size, 0}, {size, size}, {0, size}};
        for (size_t c = 0; c < corners.size(); ++c) {
            const auto& [x0, y0] = corners[c];
            const auto& [x1, y1] = corners[(c + 1) % corners.size()];
            for (int32_t j = 0; j < steps; ++j) {
                const double off = j == 0 ? 0 : below(3) - 1;
                ring.push_back({x0 + (x1 - x0) * j / steps + off * (y1 - y0) / size,
                                y0 + (y1 - y0) * j / steps - off * (x1 - x0) / size});
            }
        }
        rings.push_back(ring);
    }
    for (const Points& ring : rings) {
        Area fast, plain;
        fast.shapes.push_back(numberedShape(ring));
        fast.numShapes = 1;
        plain = fast;
        const bool expected = byClipShape(plain);
        ASSERT_EQ(areaClip(fast), expected) << ring.size();
        ASSERT_EQ(fast.numShapes, plain.numShapes) << ring.size();
        for (int32_t i = 0; i < fast.numShapes; ++i) {
            EXPECT_EQ(pointsOf(fast.shapes[i]), pointsOf(plain.shapes[i])) << i;
            EXPECT_EQ(texturesOf(fast.shapes[i]), texturesOf(plain.shapes[i])) << i;
        }
    }
}

// Large shapes are cut in place, the larger piece of each split kept as runs
// of the first vertex list and only the smaller one copied out. The splits
// must be those of the whole lists, in the same order, with the same
// messages: on a circle rounded to whole units (its dents cut off one by one
// next to the last cut), a star and a comb (pieces kept on either side, many
// runs), and walls of short steps and a small circle (cut corners that
// cleaning takes out, handing hidden sides on).
TEST_F(ClipTest, LargeShapesSplitInPlaceAsTheirWholeListsDo) {
    const double kTurn = 2 * 3.141592653589793;
    auto circle = [&](int32_t n, double radius) {
        Points ring;
        for (int32_t j = 0; j < n; ++j) {
            ring.push_back({std::round(radius * std::cos(kTurn * j / n)),
                            std::round(radius * std::sin(kTurn * j / n))});
        }
        return ring;
    };
    Points star;
    for (int32_t j = 0; j < 1001; ++j) {
        const double r = j % 2 == 0 ? 3000 : 2000;
        star.push_back({std::round(r * std::cos(kTurn * j / 1001)),
                        std::round(r * std::sin(kTurn * j / 1001))});
    }
    Points comb = {{0, 0}};
    for (int32_t t = 0; t < 150; ++t) {
        const double x = 40.0 * t;
        comb.insert(comb.end(),
                    {{x + 10, 0}, {x + 10, -300 - (t % 7) * 20}, {x + 30, -300}, {x + 30, 0}});
    }
    comb.insert(comb.end(), {{6000, 0}, {6000, 200}, {0, 200}});
    Points steps;
    std::mt19937 random(1617);
    const Points corners = {{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}};
    for (size_t c = 0; c < corners.size(); ++c) {
        const auto& [x0, y0] = corners[c];
        const auto& [x1, y1] = corners[(c + 1) % corners.size()];
        for (int32_t j = 0; j < 150; ++j) {
            const double off = j == 0 ? 0 : static_cast<double>(random() % 3) - 1;
            steps.push_back({x0 + (x1 - x0) * j / 150 + off * (y1 - y0) / 1200,
                             y0 + (y1 - y0) * j / 150 - off * (x1 - x0) / 1200});
        }
    }
    const std::pair<const char*, Points> kShapes[] = {
        {"circle", circle(3000, 32000)},    {"star", star}, {"comb", comb}, {"steps", steps},
        {"small circle", circle(900, 400)},
    };
    runState().settings.verbosity = 3;
    for (const auto& [name, points] : kShapes) {
        Area inPlace, whole;
        // Some sides hidden, so that cleaning hands sides on.
        Shape shape = numberedShape(points);
        for (ShapeVertex& v : shape.vertices) {
            if (random() % 2 == 0)
                v.edge = hiddenSurface();
        }
        inPlace.shapes.push_back(shape);
        inPlace.numShapes = 1;
        whole = inPlace;
        restartCapture();
        const bool expected = byClipShape(whole);
        const std::string expectedLog = consoleCaptured();
        restartCapture();
        ASSERT_EQ(areaClip(inPlace), expected) << name;
        const std::string log = consoleCaptured();
        for (const char* word : {"observer", "visWall", "visVertex", "counter-clockwise"})
            EXPECT_EQ(linesWith(log, word), linesWith(expectedLog, word)) << name << " " << word;
        ASSERT_EQ(inPlace.numShapes, whole.numShapes) << name;
        for (int32_t i = 0; i < inPlace.numShapes; ++i) {
            EXPECT_EQ(pointsOf(inPlace.shapes[i]), pointsOf(whole.shapes[i])) << name << " " << i;
            EXPECT_EQ(texturesOf(inPlace.shapes[i]), texturesOf(whole.shapes[i]))
                << name << " " << i;
        }
    }
}

TEST_F(ClipTest, PillarRoomBecomesConvexPiecesCoveringTheFloor) {
    MapData map = MapFixture()
                      .sector({{{64, 0}, {64, 64}, {0, 64}, {0, 0}},
                               {{48, 16}, {16, 16}, {16, 48}, {48, 48}}})
                      .slopes(0, 0)
                      .take();
    Area area;
    ASSERT_EQ(sector2Area(map, 0, area, AREA_FLOOR), 0);
    EXPECT_TRUE(areaClip(area));
    double covered = 0;
    for (const Shape& s : area.shapes) {
        EXPECT_TRUE(shapeIsConvexClockwise(s));
        covered += shapeArea(s);
    }
    EXPECT_EQ(covered, 64 * 64 - 32 * 32);
    EXPECT_EQ(consoleCaptured(), "");
}

// The convexity test counts how often the sides' direction passes the x axis
// instead of adding up the turns' angles; it must answer as the sum does:
// convex rings once around, star rings that go around twice or more, rings
// with corners bent by a hair right where the direction crosses the axis,
// and all of them turned.
TEST_F(ClipTest, ConvexTestAnswersAsTheSumOfTurnsDoes) {
    auto bySum = [](const std::vector<ShapeVertex>& v, double minEdge) {
        const size_t n = v.size();
        double turning = 0;
        for (size_t i = 0; i < n; ++i) {
            const ShapeVertex& p = v[(i + n - 1) % n];
            const ShapeVertex& c = v[i];
            const ShapeVertex& q = v[(i + 1) % n];
            const double ax = c.x - p.x, ay = c.y - p.y, bx = q.x - c.x, by = q.y - c.y;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
            const double straight = CLIP_STRAIGHT_TOLERANCE * la * lb;
            if (lb < minEdge || lb == 0 || cross < -straight || (cross <= straight && dot < 0))
                return false;
            turning += std::atan2(cross, dot);
        }
        return std::fabs(turning - 2 * 3.141592653589793) < 1e-6;
    };
    std::vector<std::vector<ShapeVertex>> rings;
    std::mt19937 random(16);
    for (int32_t n = 3; n <= 40; ++n) {
        for (int32_t step = 1; step < n / 2; ++step) {
            for (double turn : {0.0, 0.3, 1.0, 2.5}) {
                std::vector<ShapeVertex> ring;
                for (int32_t j = 0; j < n; ++j) {
                    // Clockwise on screen: the angle falls as y points down.
                    const double a = turn - 2 * 3.141592653589793 * step * j / n;
                    ShapeVertex v;
                    v.x = std::round(1000 * std::cos(a));
                    v.y = std::round(-1000 * std::sin(a));
                    ring.push_back(v);
                }
                rings.push_back(ring);
            }
        }
    }
    // Sides just as long as the shortest allowed, and a hair shorter.
    for (double side : {1.5, std::nextafter(1.5, 0.0)}) {
        rings.push_back(shapeOf({{0, 0}, {side * 0.6, side * 0.8}, {0, 10}, {-5, 5}}).vertices);
        rings.push_back(shapeOf({{0, 0}, {side, 0}, {side, 10}, {0, 10}}).vertices);
    }
    // Straight sides along the axis with a point a hair off them.
    for (double hair : {1e-7, -1e-7, 1e-12, -1e-12, 0.0}) {
        rings.push_back({shapeOf({{0, 0}, {50, hair}, {100, 0}, {100, 100}, {0, 100}}).vertices});
        rings.push_back(
            {shapeOf({{0, 0}, {100, 0}, {100, 100}, {50, 100 + hair}, {0, 100}}).vertices});
        rings.push_back({shapeOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {hair, 50}}).vertices});
    }
    for (int k = 0; k < 300; ++k) {
        std::vector<ShapeVertex> ring;
        const int32_t n = 3 + static_cast<int32_t>(random() % 9);
        for (int32_t j = 0; j < n; ++j)
            ring.push_back(shapeOf({{double(random() % 64), double(random() % 64)}}).vertices[0]);
        rings.push_back(ring);
    }
    int32_t convex = 0;
    for (const auto& ring : rings) {
        for (double minEdge : {0.0, 1.0, 1.5}) {
            const bool expected = bySum(ring, minEdge);
            convex += expected;
            EXPECT_EQ(verticesConvexClockwise(ring, minEdge), expected)
                << ring.size() << " " << minEdge;
        }
    }
    EXPECT_GT(convex, 100);
}

}  // namespace
