#include "loops/loop.h"

#include <algorithm>

#include "base/dyn_array.h"
#include "base/print.h"
#include "base/rounding.h"
#include "geometry/plane.h"

namespace {

Point2 wallPoint(const MapData& map, uint32_t wall) {
    return {static_cast<double>(map.walls[wall].x), static_cast<double>(map.walls[wall].y)};
}

bool loopValid(const Loop& loop) {
    return loop.numWalls >= 3;
}

// The point lies on an edge of the polygon, ends included (exact: wall points
// are whole, and halfway points are exact in doubles).
bool onOutline(const std::vector<Point2>& polygon, const Point2& p) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) == 0 &&
            std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
            p.y <= std::max(a.y, b.y)) {
            return true;
        }
    }
    return false;
}

// Crossing parity for a point off the polygon's edges.
bool insideOutline(const std::vector<Point2>& polygon, const Point2& p) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
            inside = !inside;
    }
    return inside;
}

Bounds loopBounds(const MapData& map, const Loop& loop) {
    Bounds b;
    b.minX = b.maxX = map.walls[loop.walls[0]].x;
    b.minY = b.maxY = map.walls[loop.walls[0]].y;
    for (uint32_t wall : loop.walls) {
        const Wall& w = map.walls[wall];
        b.minX = std::min<double>(b.minX, w.x);
        b.minY = std::min<double>(b.minY, w.y);
        b.maxX = std::max<double>(b.maxX, w.x);
        b.maxY = std::max<double>(b.maxY, w.y);
    }
    return b;
}

// The walls a sector may use: its run must lie inside the wall array, however
// the counts of a damaged map disagree with the arrays.
bool sectorRunInsideMap(const MapData& map, int32_t sector) {
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return false;
    }
    const Sector& s = map.sectors[sector];
    const int64_t wallCount = heldCount(map.numWalls, map.walls);
    return s.wallNum > 0 && s.wallPtr >= 0 && int64_t(s.wallPtr) + s.wallNum <= wallCount;
}

}  // namespace

void appendLoopWall(LoopSet& set, int32_t loopIndex, uint32_t wallIndex) {
    if (loopIndex < 0)
        return;
    if (loopIndex >= set.numLoops) {
        set.loops.resize(static_cast<size_t>(loopIndex) + 1);
        set.numLoops = loopIndex + 1;
    }
    Loop& loop = set.loops[loopIndex];
    loop.walls.push_back(wallIndex);
    ++loop.numWalls;
}

void releaseLoopSet(LoopSet& set) {
    set = LoopSet();
}

void loopIsolate(const MapData& map, LoopSet& set, int32_t sector) {
    printMessage(2, "[[loopIsolate]]");
    if (!sectorRunInsideMap(map, sector)) {
        printMessage(2, "//");
        return;
    }
    const Sector& s = map.sectors[sector];
    printMessage(2, "sector[%i], wallNum=%i, wallPtr=%i", sector, s.wallNum, s.wallPtr);

    const int64_t first = s.wallPtr;
    const int64_t end = first + s.wallNum;
    // A pt2 outside the sector's own walls breaks the chain: nothing past it
    // is read.
    auto ownWall = [&](int64_t w) { return w >= first && w < end; };

    const Wall& firstWall = map.walls[s.wallPtr];
    const Wall& pivotEnd = ownWall(firstWall.pt2) ? map.walls[firstWall.pt2] : firstWall;
    set.pivot[0] = firstWall.x;
    set.pivot[1] = firstWall.y;
    set.pivot[2] = pivotEnd.x;
    set.pivot[3] = pivotEnd.y;

    // The loops of a sector are stored one after another: a closed loop is
    // followed by the first wall of the next one. That start is wallPtr plus
    // the walls taken so far, so it stays inside the run while any remain.
    int32_t closed = 0;
    int64_t current = first;
    for (int32_t remaining = s.wallNum; remaining > 0; --remaining) {
        appendLoopWall(set, closed, static_cast<uint32_t>(current));
        const int64_t next = map.walls[current].pt2;
        const Loop& loop = set.loops[closed];
        if (next == loop.walls[0]) {
            current = int64_t(loop.walls[0]) + loop.numWalls;
            ++closed;
        } else if (ownWall(next)) {
            current = next;
        } else {
            break;  // the open chain stays as the last loop
        }
    }

    printMessage(2, "Pivot (%i, %i) to (%i, %i)", set.pivot[0], set.pivot[1], set.pivot[2],
                 set.pivot[3]);
    printMessage(2, "Found %i loop(s) in sector[%i]", closed, sector);
    for (int32_t j = 0; j < closed; ++j) {
        printMessage(2, "Loop[%i] has %i walls", j, set.loops[j].numWalls);
    }
    printMessage(2, "//");
}

void loopCycleWall(const MapData& map, LoopSet& set) {
    printMessage(2, "[[loopCycleWall]]");
    if (set.numLoops > 0) {
        printMessage(2, "Processing %i loop(s)", set.numLoops);
        for (Loop& loop : set.loops) {
            if (!loopValid(loop))
                continue;
            uint32_t b = 0;
            for (uint32_t k = 1; k < loop.numWalls; ++k) {
                const Wall& candidate = map.walls[loop.walls[k]];
                const Wall& best = map.walls[loop.walls[b]];
                if (candidate.x > best.x || (candidate.x == best.x && candidate.y < best.y))
                    b = k;
            }
            if (b != 0)
                std::rotate(loop.walls.begin(), loop.walls.begin() + b, loop.walls.end());
        }
    }
    printMessage(2, "//");
}

void loopRange(const MapData& map, LoopSet& set) {
    printMessage(2, "[[loopRange]]");
    if (set.numLoops > 0 && map.numWalls >= 2) {
        printMessage(2, "Processing %i loop(s)", set.numLoops);
        for (int32_t i = 0; i < set.numLoops; ++i) {
            Loop& loop = set.loops[i];
            if (!loopValid(loop))
                continue;
            const Bounds b = loopBounds(map, loop);
            loop.range[0] = b.minX;
            loop.range[1] = b.minY;
            loop.range[2] = b.maxX;
            loop.range[3] = b.maxY;
            printMessage(2, "Loop[%i].range=(%i, %i)(%i, %i)", i, roundToInt32(b.minX),
                         roundToInt32(b.minY), roundToInt32(b.maxX), roundToInt32(b.maxY));
            set.numWalls += static_cast<int32_t>(loop.numWalls);
        }
        printMessage(2, "sp->numWalls = %i", set.numWalls);
    }
    printMessage(2, "//");
}

void loopClockOrder(const MapData& map, LoopSet& set) {
    printMessage(2, "[[loopClockOrder]]");
    if (set.numLoops > 0) {
        printMessage(2, "Processing %i loop(s)", set.numLoops);
        for (int32_t i = 0; i < set.numLoops; ++i) {
            Loop& loop = set.loops[i];
            if (!loopValid(loop))
                continue;
            const uint32_t n = loop.numWalls;
            // Interior angles of a simple polygon average below 180 degrees,
            // exterior ones above: the mean tells the winding.
            double sum = 0;
            Segment previous =
                makeSegment(wallPoint(map, loop.walls[n - 1]), wallPoint(map, loop.walls[0]));
            for (uint32_t k = 0; k < n; ++k) {
                const Segment current = makeSegment(wallPoint(map, loop.walls[k]),
                                                    wallPoint(map, loop.walls[(k + 1) % n]));
                sum += segmentAngle(previous, current, 360);
                previous = current;
            }
            loop.clockwise = sum / n < 180.0;
            printMessage(2, "Loop[%i].clockwise=%i (.numWalls=%i)", i, loop.clockwise ? 255 : 0, n);
        }
    }
    printMessage(2, "//");
}

namespace {

// The valid loops of the set by index; the others are reported and left out.
std::vector<uint32_t> validLoops(const LoopSet& set) {
    std::vector<uint32_t> candidates;
    for (int32_t i = 0; i < set.numLoops; ++i) {
        if (loopValid(set.loops[i])) {
            candidates.push_back(static_cast<uint32_t>(i));
        } else {
            printMessage(2, "Rejecting loop[%i] (.numWalls = %i)", i, set.loops[i].numWalls);
        }
    }
    return candidates;
}

// Orders two or more valid loops: each outer loop, followed by the inner
// loops inside it that no earlier outer loop took and no outer loop inside
// it holds. Returns how many loops
// were placed.
int32_t placeLoops(const MapData& map, LoopSet& set, std::vector<uint32_t>& candidates) {
    int32_t placed = 0;
    printMessage(2, "Sorting %i loop(s)", static_cast<int32_t>(candidates.size()));
    // Largest maxX first, then smallest minY; ties keep index order, as a
    // pass-until-no-swap exchange of neighbours leaves them.
    std::stable_sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) {
        const double* ra = set.loops[a].range;
        const double* rb = set.loops[b].range;
        return ra[2] > rb[2] || (ra[2] == rb[2] && ra[1] < rb[1]);
    });

    // A point beyond a polygon's bounding box is never inside it, so an
    // inner loop reaching past the box of an outer loop is passed over
    // without testing its points one by one.
    std::vector<Bounds> box(set.loops.size());
    for (uint32_t c : candidates)
        box[c] = loopBounds(map, set.loops[c]);

    // Whether loop c lies inside loop o: none of its points outside, and
    // some of it off o's walls. Real holes touch the outline at a corner
    // or run along part of it; a loop lying on o's walls all round (the
    // same lines walked back) is not inside.
    std::vector<std::vector<Point2>> polygons(set.loops.size());
    auto contains = [&](uint32_t o, uint32_t c) {
        if (box[c].minX < box[o].minX || box[c].minY < box[o].minY || box[c].maxX > box[o].maxX ||
            box[c].maxY > box[o].maxY) {
            return false;
        }
        std::vector<Point2>& polygon = polygons[o];
        if (polygon.empty()) {
            for (uint32_t wall : set.loops[o].walls)
                polygon.push_back(wallPoint(map, wall));
        }
        const Loop& inner = set.loops[c];
        bool offWalls = false;
        for (uint32_t k = 0; k < inner.numWalls; ++k) {
            const Point2 p = wallPoint(map, inner.walls[k]);
            const Point2 q = wallPoint(map, inner.walls[(k + 1) % inner.numWalls]);
            const Point2 middle = {(p.x + q.x) / 2, (p.y + q.y) / 2};
            if (!onOutline(polygon, p) &&
                !pointInPolygon(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                                polygon.data(), static_cast<int32_t>(polygon.size())))
                return false;
            if (!offWalls && !onOutline(polygon, middle))
                offWalls = insideOutline(polygon, middle);
        }
        return offWalls;
    };
    // A hole inside several outer loops belongs to the innermost of them:
    // an island of the sector standing in one of its holes may have a
    // hole of its own, which the outline around everything also holds.
    // The outer loops inside o are found once, when o's first hole asks:
    // a sector of thousands of holes has them all asking.
    std::vector<uint32_t> outers;
    for (uint32_t c : candidates) {
        if (set.loops[c].clockwise)
            outers.push_back(c);
    }
    std::vector<uint32_t> outersInside;
    uint32_t outersInsideOf = UINT32_MAX;
    auto nearerOuter = [&](uint32_t o, uint32_t c) {
        if (outersInsideOf != o) {
            outersInside.clear();
            for (uint32_t other : outers) {
                if (other != o && contains(o, other))
                    outersInside.push_back(other);
            }
            outersInsideOf = o;
        }
        return std::any_of(outersInside.begin(), outersInside.end(),
                           [&](uint32_t other) { return contains(other, c); });
    };

    printMessage(2, "Moving outerloops ahead");
    for (uint32_t o : candidates) {
        Loop& outer = set.loops[o];
        if (!outer.clockwise)
            continue;
        printMessage(2, "Adding loop[%i] (as outer) to final ordering list (rank %i)", o, placed);
        set.ordering[placed++] = o;
        ++set.numOuter;
        outer.placed = true;

        for (uint32_t c : candidates) {
            Loop& inner = set.loops[c];
            if (inner.clockwise || inner.placed || !contains(o, c) || nearerOuter(o, c))
                continue;
            printMessage(2, "Adding loop[%i] (as inner) to final ordering list (rank %i)", c,
                         placed);
            set.ordering[placed++] = c;
            inner.placed = true;
        }
    }

    return placed;
}

}  // namespace

void loopOrderingList(const MapData& map, LoopSet& set) {
    printMessage(2, "[[loopOrderingList]]");
    if (set.numLoops <= 0) {
        printMessage(2, "//");
        return;
    }
    std::vector<uint32_t> candidates = validLoops(set);
    if (candidates.empty()) {
        printMessage(2, "//");
        return;
    }
    const int32_t valid = static_cast<int32_t>(candidates.size());
    set.ordering.assign(candidates.size(), 0);
    printMessage(2, "Found %i valid loop(s) out of %i", valid, set.numLoops);

    int32_t placed = 0;
    if (valid == 1) {
        const uint32_t only = candidates[0];
        if (set.loops[only].clockwise) {
            set.ordering[0] = only;
            set.numOuter = 1;
        } else {
            releaseLoopSet(set);
        }
        placed = 1;
    } else {
        placed = placeLoops(map, set, candidates);
    }

    printMessage(2, "Ofst=%i, sp->numLoops=%i", placed, set.numLoops);
    if (placed > set.numLoops) {
        printMessage(0, "loopOrderingList:: something went terribly wrong");
        set.numUnordered = 0;
    } else {
        set.numUnordered = set.numLoops - placed;
    }
    printMessage(2, "//");
}
