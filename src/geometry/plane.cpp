#include "geometry/plane.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

bool pointsEqual(const Point2& p, const Point2& q) {
    return p.x == q.x && p.y == q.y;
}

Segment makeSegmentEnds(const Point2& p1, const Point2& p2) {
    Segment s;
    s.p1 = p1;
    s.p2 = p2;
    s.delta = {p2.x - p1.x, p2.y - p1.y};
    return s;
}

Segment makeSegment(const Point2& p1, const Point2& p2) {
    Segment s = makeSegmentEnds(p1, p2);
    s.length = std::sqrt((p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y));
    // A point-like segment has no direction; its unit stays (0, 0).
    if (s.length != 0)
        s.unit = {s.delta.x / s.length, s.delta.y / s.length};
    s.a = p1.y - p2.y;
    s.b = p2.x - p1.x;
    s.c = p1.x * p2.y - p2.x * p1.y;
    return s;
}

double angleAt(const Point2& a, const Point2& b, const Point2& c, int32_t modulus) {
    double r =
        (std::atan2(a.y - b.y, a.x - b.x) - std::atan2(c.y - b.y, c.x - b.x)) * kDegreesPerRadian;
    // r lies within [-360, 360], so these loops end after a few steps.
    if (modulus <= 0)
        return r;
    if (r >= modulus) {
        while (r >= modulus)
            r -= modulus;
    } else {
        while (r < 0)
            r += modulus;
    }
    return r;
}

double segmentAngle(const Segment& s1, const Segment& s2, int32_t modulus) {
    return angleAt(s1.p1, s1.p2, s2.p2, modulus);
}

namespace {

// Sine of the smallest bend a cross product decides: 0.57 degrees, far beyond
// the rounding of the two atan2 of angleAt.
constexpr double kClearSine = 0.01;

constexpr double kStraightLow = 0.1;
constexpr double kStraightHigh = 179.9;
// sin(0.1 degrees) squared; a corner whose squared sine is this close to it
// (relatively) is left to angleAt.
constexpr double kStraightSineSquared = 3.0461711048092607e-06;
constexpr double kStraightMargin = 1e-6;

// The cross product of b->c and b->a, and the product of the squared lengths.
struct Bend {
    double cross;
    double lengths;
};

Bend bendAt(const Point2& a, const Point2& b, const Point2& c) {
    const double ax = a.x - b.x, ay = a.y - b.y;
    const double cx = c.x - b.x, cy = c.y - b.y;
    return {cx * ay - cy * ax, (ax * ax + ay * ay) * (cx * cx + cy * cy)};
}

}  // namespace

bool cornerIsReflex(const Point2& a, const Point2& b, const Point2& c) {
    // angleAt turns from b->c to b->a anticlockwise in the frame of the
    // numbers; that turn passes half a circle when the cross product is
    // negative. A side of no length is never clearly bent.
    const Bend bend = bendAt(a, b, c);
    if (bend.cross * bend.cross > kClearSine * kClearSine * bend.lengths)
        return bend.cross < 0;
    return angleAt(a, b, c, 360) > 180;
}

bool cornerNearlyStraight(const Point2& a, const Point2& b, const Point2& c) {
    // Folded to half a circle, the corner is near 0 or 180 degrees exactly
    // when its sine is small, whichever way it turns.
    const Bend bend = bendAt(a, b, c);
    const double squared = bend.cross * bend.cross;
    const double bound = kStraightSineSquared * bend.lengths;
    if (squared < bound * (1 - kStraightMargin))
        return true;
    if (squared > bound * (1 + kStraightMargin))
        return false;
    const double t = angleAt(a, b, c, 180);
    return t < kStraightLow || t > kStraightHigh;
}

bool pointInPolygon(int32_t px, int32_t py, const Point2* polygon, int32_t count) {
    if (!polygon || count <= 0)
        return false;
    const double x = px;
    const double y = py;
    bool inside = false;
    for (int32_t i = 0, j = count - 1; i < count; j = i++) {
        const Point2& pi = polygon[i];
        const Point2& pj = polygon[j];
        if ((pi.y < y && pj.y >= y) || (pj.y < y && pi.y >= y)) {
            if (pi.x + (y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x) < x)
                inside = !inside;
        }
    }
    return inside;
}

bool segmentsIntersect(const Segment& s1, const Segment& s2, Point2* crossing) {
    if (pointsEqual(s1.p2, s2.p1) || pointsEqual(s1.p2, s2.p2) || pointsEqual(s1.p1, s2.p1) ||
        pointsEqual(s1.p1, s2.p2)) {
        return false;
    }
    const double d = s1.delta.x * s2.delta.y - s2.delta.x * s1.delta.y;
    if (d == 0)
        return false;
    const double ox = s1.p1.x - s2.p1.x;
    const double oy = s1.p1.y - s2.p1.y;
    const double s = (s1.delta.x * oy - s1.delta.y * ox) / d;
    if (s < 0 || s > 1)
        return false;
    const double t = (s2.delta.x * oy - s2.delta.y * ox) / d;
    if (t < 0 || t > 1)
        return false;
    if (crossing)
        *crossing = {s1.p1.x + s1.delta.x * t, s1.p1.y + s1.delta.y * t};
    return true;
}

bool pointInTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    if (pointsEqual(p, a) || pointsEqual(p, b) || pointsEqual(p, c))
        return true;
    const Point2 m{c.x - a.x, c.y - a.y};
    const Point2 n{b.x - a.x, b.y - a.y};
    const Point2 w{p.x - a.x, p.y - a.y};
    const double mm = m.x * m.x + m.y * m.y;
    const double mn = m.x * n.x + m.y * n.y;
    const double nn = n.x * n.x + n.y * n.y;
    const double mw = m.x * w.x + m.y * w.y;
    const double nw = n.x * w.x + n.y * w.y;
    const double denominator = mm * nn - mn * mn;
    if (denominator == 0)
        return false;  // degenerate: only the corners count
    const double inv = 1 / denominator;
    const double u = (nn * mw - mn * nw) * inv;
    const double v = (mm * nw - mn * mw) * inv;
    return u >= 0 && v >= 0 && u + v < 1;
}
