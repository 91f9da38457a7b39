#pragma once
// Plane geometry shared by the loop analysis, hole bridging, convex cutting and
// wall brushes. Map units, x to the right and y down; 64-bit reals throughout.

#include <cstdint>
#include <optional>

#include "map/map_data.h"

struct Segment {
    Point2 p1, p2;
    Point2 unit;   // delta / length
    Point2 delta;  // p2 - p1
    double length = 0;
    double a = 0, b = 0, c = 0;  // the line a*x + b*y + c = 0
};

bool pointsEqual(const Point2& p, const Point2& q);
Segment makeSegment(const Point2& p1, const Point2& p2);
// Only the ends and the delta, all that segmentsIntersect reads.
Segment makeSegmentEnds(const Point2& p1, const Point2& p2);
// Clockwise turn on screen (y down) from B->C to B->A, in degrees; modulus 0
// leaves it in [-360, 360], a positive modulus folds it into [0, modulus).
double angleAt(const Point2& a, const Point2& b, const Point2& c, int32_t modulus);
double segmentAngle(const Segment& s1, const Segment& s2, int32_t modulus);
// The corner tests of the decomposition, with the answers angleAt gives: the
// sign of a cross product decides every corner bent by more than about half a
// degree from straight (or from doubled back), and angleAt the rest.
// angleAt(a, b, c, 360) > 180:
bool cornerIsReflex(const Point2& a, const Point2& b, const Point2& c);
// Within a tenth of a degree of straight or of doubled back: t < 0.1 or
// t > 179.9 for t = angleAt(a, b, c, 180).
bool cornerNearlyStraight(const Point2& a, const Point2& b, const Point2& c);
bool pointInPolygon(int32_t px, int32_t py, const Point2* polygon, int32_t count);
bool segmentsIntersect(const Segment& s1, const Segment& s2, Point2* crossing = nullptr);
// Whether segmentsIntersect computes exactly for a point like this one: with
// whole numbers of at most 24 bits at all four ends, each of its products and
// differences is exact and its quotients correctly rounded, so its answers are
// those of exact arithmetic. Then two segments whose bounding boxes do not
// meet never intersect, and a test of the boxes can stand in for it.
template <typename Vertex>
bool pointIsWhole(const Vertex& p) {
    constexpr double kExactRange = 16777216.0;  // 2^24
    auto whole = [](double v) {
        return v >= -kExactRange && v <= kExactRange &&
               static_cast<double>(static_cast<int32_t>(v)) == v;
    };
    return whole(p.x) && whole(p.y);
}
bool pointInTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c);

struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// Any record that starts with x, y (Point2, ShapeVertex).
template <typename Vertex>
Bounds shapeBounds(const Vertex* points, int32_t count) {
    Bounds b;
    if (!points || count <= 0)
        return b;
    b.minX = b.maxX = points[0].x;
    b.minY = b.maxY = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x < b.minX)
            b.minX = points[i].x;
        if (points[i].y < b.minY)
            b.minY = points[i].y;
        if (points[i].x > b.maxX)
            b.maxX = points[i].x;
        if (points[i].y > b.maxY)
            b.maxY = points[i].y;
    }
    return b;
}
