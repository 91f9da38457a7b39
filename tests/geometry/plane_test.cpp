#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

const std::vector<Point2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(MakeSegment, FillsEveryField) {
    const Segment s = makeSegment({1, 2}, {4, 6});
    EXPECT_DOUBLE_EQ(s.delta.x, 3);
    EXPECT_DOUBLE_EQ(s.delta.y, 4);
    EXPECT_DOUBLE_EQ(s.length, 5);
    EXPECT_DOUBLE_EQ(s.unit.x, 0.6);
    EXPECT_DOUBLE_EQ(s.unit.y, 0.8);
    // The line a*x + b*y + c = 0 passes through both ends.
    EXPECT_DOUBLE_EQ(s.a, -4);
    EXPECT_DOUBLE_EQ(s.b, 3);
    EXPECT_DOUBLE_EQ(s.c, -2);
}

struct AngleCase {
    Point2 a, b, c;
    int32_t modulus;
    double expected;
};
const AngleCase kAngles[] = {
    // Clockwise square on screen: interior angles of 90, the other way 270.
    {{0, 0}, {10, 0}, {10, 10}, 360, 90},
    {{10, 10}, {10, 0}, {0, 0}, 360, 270},
    {{10, 10}, {10, 0}, {0, 0}, 0, -90},
    {{10, 10}, {10, 0}, {0, 0}, 180, 90},
    // Collinear points fold to 0 with modulus 180, whichever way the line runs.
    {{0, 0}, {5, 0}, {10, 0}, 180, 0},
    {{10, 0}, {5, 0}, {0, 0}, 180, 0},
    {{0, 0}, {5, 0}, {10, 0}, 360, 180},
    // A raw value above the modulus is brought down into range.
    {{-1, 0}, {0, 0}, {0, -1}, 0, 270},
    {{-1, 0}, {0, 0}, {0, -1}, 180, 90},
    // One direction reached from both sides of the arc tangent's cut: raw 360.
    {{-1, 0}, {0, 0}, {-1, -0.0}, 0, 360},
    {{-1, 0}, {0, 0}, {-1, -0.0}, 360, 0},
    // A point equal to the vertex has direction 0.
    {{0, 0}, {0, 0}, {0, 10}, 360, 270},
};

TEST(AngleAt, ModuliAndWinding) {
    for (const AngleCase& c : kAngles) {
        EXPECT_NEAR(angleAt(c.a, c.b, c.c, c.modulus), c.expected, 1e-9)
            << "(" << c.a.x << "," << c.a.y << ") (" << c.b.x << "," << c.b.y << ") (" << c.c.x
            << "," << c.c.y << ") mod " << c.modulus;
    }
}

TEST(SegmentAngle, IsTheAngleAtTheJoint) {
    const Segment first = makeSegment(kSquare[0], kSquare[1]);
    const Segment second = makeSegment(kSquare[1], kSquare[2]);
    EXPECT_NEAR(segmentAngle(first, second, 360), 90, 1e-9);
    EXPECT_NEAR(
        segmentAngle(makeSegment(kSquare[2], kSquare[1]), makeSegment(kSquare[1], kSquare[0]), 360),
        270, 1e-9);
}

struct InsideCase {
    int32_t x, y;
    std::vector<Point2> polygon;
    bool expected;
};

TEST(PointInPolygon, CrossingParity) {
    const std::vector<Point2> diamond = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    const std::vector<Point2> lShape = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    const InsideCase cases[] = {
        {5, 5, kSquare, true},
        {15, 5, kSquare, false},
        {-5, 5, kSquare, false},
        {5, -5, kSquare, false},
        // The ray through two vertices of the diamond is counted once.
        {5, 10, diamond, true},
        {25, 10, diamond, false},
        // The notch of a concave outline is outside.
        {15, 15, lShape, false},
        {5, 15, lShape, true},
        {15, 5, lShape, true},
    };
    for (const InsideCase& c : cases) {
        EXPECT_EQ(pointInPolygon(c.x, c.y, c.polygon.data(), int32_t(c.polygon.size())), c.expected)
            << c.x << "," << c.y;
    }
    EXPECT_FALSE(pointInPolygon(5, 5, kSquare.data(), 0));
    EXPECT_FALSE(pointInPolygon(5, 5, nullptr, 4));
}

struct CrossCase {
    Point2 a1, a2, b1, b2;
    bool expected;
    Point2 crossing;
};
const CrossCase kCrossings[] = {
    {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
    // An endpoint touching the other one's interior intersects, either way round.
    {{0, 0}, {10, 0}, {5, 0}, {5, 10}, true, {5, 0}},
    {{5, 0}, {5, 10}, {0, 0}, {10, 0}, true, {5, 0}},
    // Shared endpoints never do, in any of the four pairings.
    {{0, 0}, {10, 0}, {10, 0}, {10, 10}, false, {}},
    {{0, 0}, {10, 0}, {10, 10}, {10, 0}, false, {}},
    {{10, 0}, {0, 0}, {10, 0}, {10, 10}, false, {}},
    {{10, 0}, {0, 0}, {10, 10}, {10, 0}, false, {}},
    // Parallel segments, overlapping or not.
    {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {}},
    {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false, {}},
    // The lines cross beyond the end of one segment.
    {{0, 0}, {4, 0}, {5, -5}, {5, 5}, false, {}},
    {{0, 0}, {10, 0}, {5, 1}, {5, 10}, false, {}},
};

TEST(SegmentsIntersect, EndRules) {
    for (const CrossCase& c : kCrossings) {
        const Segment s1 = makeSegment(c.a1, c.a2);
        const Segment s2 = makeSegment(c.b1, c.b2);
        Point2 crossing{-99, -99};
        EXPECT_EQ(segmentsIntersect(s1, s2, &crossing), c.expected)
            << c.a1.x << "," << c.a1.y << "-" << c.a2.x << "," << c.a2.y << " / " << c.b1.x << ","
            << c.b1.y << "-" << c.b2.x << "," << c.b2.y;
        if (c.expected) {
            EXPECT_NEAR(crossing.x, c.crossing.x, 1e-9);
            EXPECT_NEAR(crossing.y, c.crossing.y, 1e-9);
        }
        EXPECT_EQ(segmentsIntersect(s1, s2), c.expected);
    }
}

struct TriangleCase {
    Point2 p;
    bool expected;
};

TEST(PointInTriangle, EdgesAndCorners) {
    const Point2 a{0, 0}, b{10, 0}, c{0, 10};
    const TriangleCase cases[] = {
        {{2, 2}, true},  {{5, 0}, true},  // edge A-B
        {{0, 5}, true},                   // edge A-C
        {{5, 5}, false},                  // edge B-C
        {{0, 0}, true},  {{10, 0}, true}, {{0, 10}, true}, {{-1, 1}, false}, {{6, 6}, false},
    };
    for (const TriangleCase& t : cases) {
        EXPECT_EQ(pointInTriangle(t.p, a, b, c), t.expected) << t.p.x << "," << t.p.y;
    }
    // A flat triangle holds its corners and nothing else.
    EXPECT_FALSE(pointInTriangle({2, 0}, {0, 0}, {5, 0}, {10, 0}));
    EXPECT_TRUE(pointInTriangle({10, 0}, {0, 0}, {5, 0}, {10, 0}));
}

TEST(ShapeBounds, PointsAndVertices) {
    const Bounds none = shapeBounds(kSquare.data(), 0);
    EXPECT_EQ(none.minX, 0);
    EXPECT_EQ(none.maxY, 0);
    const std::vector<Point2> points = {{3, -2}, {-4, 7}, {9, 1}};
    const Bounds b = shapeBounds(points.data(), 3);
    EXPECT_EQ(b.minX, -4);
    EXPECT_EQ(b.minY, -2);
    EXPECT_EQ(b.maxX, 9);
    EXPECT_EQ(b.maxY, 7);
    std::vector<ShapeVertex> vertices(2);
    vertices[0].x = 5;
    vertices[0].y = 6;
    vertices[1].x = 1;
    vertices[1].y = 8;
    const Bounds v = shapeBounds(vertices.data(), 2);
    EXPECT_EQ(v.minX, 1);
    EXPECT_EQ(v.minY, 6);
    EXPECT_EQ(v.maxX, 5);
    EXPECT_EQ(v.maxY, 8);
}

constexpr double kPi = 3.141592653589793;

// The corner tests decide by a cross product where the corner is clearly bent
// and by angleAt elsewhere: on corners near straight, near doubled back and
// near the tenth of a degree the cleaning uses, both must answer alike.
TEST(CornerTests, AnswerAsAngleAtDoes) {
    std::mt19937 random(16);
    std::uniform_int_distribution<int32_t> coordinate(-32768, 32767);
    std::uniform_int_distribution<int32_t> wobble(-3, 3);
    std::uniform_real_distribution<double> turn(-0.2, 0.2);
    auto check = [&](const Point2& a, const Point2& b, const Point2& c) {
        EXPECT_EQ(cornerIsReflex(a, b, c), angleAt(a, b, c, 360) > 180)
            << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << "," << c.y;
        const double t = angleAt(a, b, c, 180);
        EXPECT_EQ(cornerNearlyStraight(a, b, c), t < 0.1 || t > 179.9)
            << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << "," << c.y;
    };
    for (int k = 0; k < 20000; ++k) {
        const Point2 b{double(coordinate(random)), double(coordinate(random))};
        const double length = 1 + (random() % 40000);
        const double heading = (random() % 36000) * kPi / 18000;
        // Through b (straight), or folded back towards a (doubled back), each
        // turned by up to a fifth of a degree and put on whole units.
        const double bend = heading + (k % 2 ? kPi : 0) + turn(random) * kPi / 180;
        const Point2 a{std::round(b.x + length * std::cos(heading)),
                       std::round(b.y + length * std::sin(heading))};
        const Point2 c{std::round(b.x + length * std::cos(bend)),
                       std::round(b.y + length * std::sin(bend))};
        check(a, b, c);
        check(a, b, {c.x + wobble(random), c.y + wobble(random)});
        check(c, b, a);
    }
    // Sides of no length, whole lines, and points far apart.
    check({5, 5}, {5, 5}, {9, 1});
    check({5, 5}, {5, 5}, {5, 5});
    check({0, 0}, {10, 0}, {20, 0});
    check({0, 0}, {10, 0}, {-20, 0});
    check({-2147483648.0, 0}, {2147483647.0, 1}, {-2147483648.0, 3});
}

}  // namespace
