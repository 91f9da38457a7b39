#include "area/clip.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "area/sector_area.h"
#include "base/print.h"
#include "base/run_state.h"
#include "geometry/plane.h"

namespace {

constexpr double kPi = 3.141592653589793;

// clipShape; clean tells that the shape is already as cleanArea leaves it, as
// the piece a split keeps is (splitShape cleaned it for its winding test).
// Cleaning again would find nothing to remove and no other vertex to start at,
// yet cost a corner test per vertex on every split of a large shape. whole
// tells whether every vertex is whole (see pointIsWhole), or is -1 when that
// is not known yet; then it is found and set. A split's pieces are made of
// the shape's own vertices, so they are whole when it is.
int32_t clipShapeOf(Shape& shape, Shape& newShape, bool clean, int8_t& whole);

// splitShape; shapeClean tells that the shape is as cleanArea leaves it, so
// that only the pieces' cut corners need to be looked at when they are
// cleaned for their winding test.
bool splitShapeOf(const Shape& shape, int32_t a, int32_t b, Shape& piece0, Shape& piece1,
                  bool shapeClean);

// Whether a shape, cleaned already, runs counter-clockwise on screen.
bool windsCounterClockwise(const Shape& shape);

}  // namespace

bool areaClip(Area& area) {
    printMessage(4, "[[areaClip]]");
    // The shapes from firstSplit on are pieces a split made, cleaned already.
    // Without aligned textures cleaning one again changes nothing: no vertex
    // is left that adds nothing, and the first of the lowest stays first.
    // With them whether a corner stays depends on its place in the list.
    const size_t firstSplit = area.shapes.size();
    const bool piecesClean = !(runState().settings.runFlags & FLAG_ALIGN_TEXTURES);
    std::vector<int8_t> whole(area.shapes.size(), -1);
    for (int32_t i = 0; i < area.numShapes && i < static_cast<int32_t>(area.shapes.size()); ++i) {
        printMessage(4, "Clipping shape %i", i);
        const bool split = static_cast<size_t>(i) >= firstSplit;
        for (bool clean = split && piecesClean;; clean = true) {
            Shape newShape;
            const int32_t result = clipShapeOf(area.shapes[i], newShape, clean, whole[i]);
            if (result == CLIP_SPLIT) {
                printMessage(4, "areaClip:: Sector[%i], Shape[%i] successfully clipped",
                             area.sector, i);
                whole.push_back(whole[i]);
                area.shapes.push_back(std::move(newShape));
                area.numShapes++;
                continue;
            }
            if (result == CLIP_NOTHING) {
                printMessage(4, "areaClip:: Sector[%i], Shape[%i] cannot be clipped any further",
                             area.sector, i);
                break;
            }
            printMessage(0, "areaClip:: Sector[%i], Shape[%i] failed to clip", area.sector, i);
            runState().errorCount++;
            printMessage(4, "//");
            return false;
        }
    }
    printMessage(4, "//");
    return true;
}

int32_t clipShape(Shape& shape, Shape& newShape) {
    int8_t whole = -1;
    return clipShapeOf(shape, newShape, false, whole);
}

namespace {

int32_t clipShapeOf(Shape& shape, Shape& newShape, bool clean, int8_t& whole) {
    if (shape.numVertices < 3)
        return CLIP_NOTHING;
    if (!clean)
        cleanArea(shape);
    const Bounds b = shapeBounds(shape.vertices.data(), shape.numVertices);
    if (b.minX == b.maxX || b.minY == b.maxY) {
        emptyShape(shape);
        return CLIP_NOTHING;
    }
    const int32_t n = shape.numVertices;
    if (whole < 0) {
        whole = std::all_of(shape.vertices.begin(), shape.vertices.begin() + n,
                            [](const ShapeVertex& v) { return pointIsWhole(v); });
    }
    const WholeOutline outline{b, whole == 1};
    const std::span<const Shape> list(&shape, 1);
    bool reflexFound = false;
    for (int32_t i = 0; i < n; ++i) {
        const Point2 before = pointOf(shape.vertices[(i + n - 1) % n]);
        const Point2 corner = pointOf(shape.vertices[i]);
        if (!cornerIsReflex(before, corner, pointOf(shape.vertices[(i + 1) % n])))
            continue;
        const Segment previous = makeSegment(before, corner);
        reflexFound = true;
        printMessage(3, " observer: %i", i);
        // The incoming edge turned a quarter towards the inside.
        const Point2 direction{-previous.unit.y, previous.unit.x};
        const Point2 across{-previous.delta.y, previous.delta.x};
        const int32_t e = visibleWallAcross(list, 0, i, direction, across, outline);
        printMessage(3, "  visWall: %i", e);
        if (e == -1)
            continue;
        const int32_t m = visiblePointOfWhole(list, 0, i, e, outline.whole);
        printMessage(3, "visVertex: %i", m);
        if (m == -1)
            continue;
        Shape piece0, piece1;
        if (splitShapeOf(shape, i, m, piece0, piece1, true)) {
            shape = std::move(piece0);
            newShape = std::move(piece1);
            return CLIP_SPLIT;
        }
    }
    if (!reflexFound)
        return CLIP_NOTHING;
    emptyShape(shape);
    emptyShape(newShape);
    return CLIP_FAILED;
}

}  // namespace

bool splitShape(const Shape& shape, int32_t a, int32_t b, Shape& piece0, Shape& piece1) {
    return splitShapeOf(shape, a, b, piece0, piece1, false);
}

namespace {

bool splitShapeOf(const Shape& shape, int32_t a, int32_t b, Shape& piece0, Shape& piece1,
                  bool shapeClean) {
    emptyShape(piece0);
    emptyShape(piece1);
    const int32_t n = shape.numVertices;
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return false;
    // One piece runs from a round to b, the other is a followed by b round
    // to a - 1; the one that holds the start of the list is piece0.
    auto appendRun = [&shape, n](std::vector<ShapeVertex>& out, int32_t from, int32_t count) {
        const auto begin = shape.vertices.begin();
        const int32_t first = std::min(count, n - from);
        out.insert(out.end(), begin + from, begin + from + first);
        out.insert(out.end(), begin, begin + (count - first));
    };
    const int32_t chain = (b - a + n) % n + 1;
    Shape& forward = b > a ? piece0 : piece1;
    Shape& back = b > a ? piece1 : piece0;
    forward.vertices.reserve(static_cast<size_t>(chain));
    appendRun(forward.vertices, a, chain);
    back.vertices.reserve(static_cast<size_t>(n - chain + 2));
    back.vertices.push_back(shape.vertices[a]);
    appendRun(back.vertices, b, n - chain + 1);
    piece0.numVertices = static_cast<int32_t>(piece0.vertices.size());
    piece1.numVertices = static_cast<int32_t>(piece1.vertices.size());

    // The forward piece's cut corners are its first and last vertex, the
    // other piece's its first two.
    auto counterClockwise = [&](Shape& piece) {
        if (!shapeClean)
            return isCounterClockwise(piece);
        const int32_t last = &piece == &forward ? piece.numVertices - 1 : 1;
        return cleanCutPiece(piece, 0, last) && windsCounterClockwise(piece);
    };
    const bool ccw0 = counterClockwise(piece0);
    const bool ccw1 = counterClockwise(piece1);
    if (ccw0)
        printMessage(3, "aShape[0] is counter-clockwise");
    if (ccw1)
        printMessage(3, "aShape[1] is counter-clockwise");
    if (ccw0 || ccw1) {
        emptyShape(piece0);
        emptyShape(piece1);
        return false;
    }
    return true;
}

// How many times the sides' direction turns once around, anticlockwise in the
// frame of the numbers: the winding of the direction vectors about the
// origin. Exact here, as every corner is bent (cleanArea took out those within
// a tenth of a degree of straight or doubled back), so consecutive directions
// are never opposite and the cross product that decides each crossing is far
// from zero.
int32_t turningNumber(const Shape& shape) {
    const int32_t n = shape.numVertices;
    auto direction = [&](int32_t k) {
        const ShapeVertex& p = shape.vertices[k];
        const ShapeVertex& q = shape.vertices[(k + 1) % n];
        return Point2{q.x - p.x, q.y - p.y};
    };
    int32_t winding = 0;
    Point2 d = direction(n - 1);
    for (int32_t k = 0; k < n; ++k) {
        const Point2 e = direction(k);
        const double cross = d.x * e.y - d.y * e.x;
        if (d.y <= 0 && e.y > 0 && cross > 0) {
            ++winding;
        } else if (e.y <= 0 && d.y > 0 && cross < 0) {
            --winding;
        }
        d = e;
    }
    return winding;
}

bool windsCounterClockwise(const Shape& shape) {
    const int32_t n = shape.numVertices;
    // The corner angles add up to 180 n - 360 w for a turning number w, so
    // the average passes 180 exactly when w is negative. Only when w is 0 does
    // the rounding of the sum decide, and the sum is made.
    const int32_t turns = turningNumber(shape);
    if (turns != 0)
        return turns < 0;
    double sum = 0;
    Segment previous = makeSegment(pointOf(shape.vertices[n - 1]), pointOf(shape.vertices[0]));
    for (int32_t k = 0; k < n; ++k) {
        const Segment current =
            makeSegment(pointOf(shape.vertices[k]), pointOf(shape.vertices[(k + 1) % n]));
        sum += segmentAngle(previous, current, 360);
        previous = current;
    }
    return sum / n > 180.0;
}

}  // namespace

bool isCounterClockwise(Shape& shape) {
    return cleanArea(shape) && windsCounterClockwise(shape);
}

bool shapeIsConvexClockwise(const Shape& shape) {
    if (shape.numVertices < 0 || static_cast<size_t>(shape.numVertices) > shape.vertices.size()) {
        return false;
    }
    return verticesConvexClockwise(
        std::span<const ShapeVertex>(shape.vertices.data(), static_cast<size_t>(shape.numVertices)),
        AREA_MIN_EDGE);
}

bool verticesConvexClockwise(std::span<const ShapeVertex> vertices, double minEdgeLength) {
    const size_t n = vertices.size();
    if (n < 3)
        return false;
    // With y down, a clockwise turn on screen has a positive cross product.
    auto turnOf = [&](size_t i, double* cross, double* dot) {
        const ShapeVertex& p = vertices[(i + n - 1) % n];
        const ShapeVertex& c = vertices[i];
        const ShapeVertex& q = vertices[(i + 1) % n];
        const double ax = c.x - p.x, ay = c.y - p.y;
        const double bx = q.x - c.x, by = q.y - c.y;
        *cross = ax * by - ay * bx;
        *dot = ax * bx + ay * by;
    };
    // Every corner is checked before the turns are counted: most shapes that
    // fail, fail at a corner. The sides' lengths are needed only for the
    // shortest side and for corners that turn back or the wrong way.
    const double shortest = minEdgeLength * minEdgeLength * (1 + 1e-9);
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& p = vertices[(i + n - 1) % n];
        const ShapeVertex& c = vertices[i];
        const ShapeVertex& q = vertices[(i + 1) % n];
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
        const double ax = c.x - p.x, ay = c.y - p.y;
        const double bx = q.x - c.x, by = q.y - c.y;
        if (minEdgeLength > 0 && !(bx * bx + by * by > shortest)) {
            const double lb = std::hypot(bx, by);
            if (lb < minEdgeLength || lb == 0)
                return false;
        } else if (bx == 0 && by == 0) {
            return false;  // a side of no length
        }
        double cross = 0, dot = 0;
        turnOf(i, &cross, &dot);
        if (cross >= 0 && dot >= 0)
            continue;  // neither test below can refuse it
        const double straight = CLIP_STRAIGHT_TOLERANCE * std::hypot(ax, ay) * std::hypot(bx, by);
        if (cross < -straight)
            return false;
        if (cross <= straight && dot < 0)
            return false;  // a spike doubling back
    }
    // Once around: the turns add up to one full circle, not to two or more.
    // Each turn's angle, summed, is off by a few units in the last place at
    // most, and the exact turns add up to a whole number of circles: so below
    // millions of corners the sum is near one circle exactly when the side's
    // direction passes the positive x axis once, counted with its sense.
    constexpr size_t kCountedCorners = size_t(1) << 24;
    if (n >= kCountedCorners) {
        double turning = 0;
        for (size_t i = 0; i < n; ++i) {
            double cross = 0, dot = 0;
            turnOf(i, &cross, &dot);
            turning += std::atan2(cross, dot);
        }
        return std::fabs(turning - 2 * kPi) < 1e-6;
    }
    int32_t passes = 0;
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& p = vertices[(i + n - 1) % n];
        const ShapeVertex& c = vertices[i];
        const ShapeVertex& q = vertices[(i + 1) % n];
        const double ax = c.x - p.x, ay = c.y - p.y;
        const double bx = q.x - c.x, by = q.y - c.y;
        const bool up = ay < 0 && by >= 0;
        if (!up && !(ay >= 0 && by < 0))
            continue;
        // Where the turn from a to b meets the x axis: beyond the origin when
        // both lie to its right, before it when both lie to its left, else
        // as the cross product says (the turn is then clearly bent, as spikes
        // and turns the wrong way were refused above).
        double cross = 0, dot = 0;
        turnOf(i, &cross, &dot);
        const bool right = ax > 0 && bx > 0   ? true
                           : ax < 0 && bx < 0 ? false
                                              : (up ? cross > 0 : cross < 0);
        if (right)
            passes += up ? 1 : -1;
    }
    return passes == 1;
}
