#include "area/sector_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "area/sector_heights.h"
#include "base/print.h"
#include "base/run_state.h"
#include "geometry/plane.h"
#include "loops/loop.h"

namespace {

// A vertex adds nothing to a shape when its edge is shorter than
// AREA_MIN_EDGE or its angle this close to straight (either way round).
constexpr double kMinAngle = 0.1;
constexpr double kMaxAngle = 179.9;
constexpr double kSlabThickness = 2048.0;

void setVertexCount(Shape& shape) {
    shape.numVertices = static_cast<int32_t>(shape.vertices.size());
}

SurfaceTexture planeSurface(const Plane& plane) {
    SurfaceTexture s;
    s.scale[0] = plane.scale[0];
    s.scale[1] = plane.scale[1];
    s.offset[0] = plane.offset[0];
    s.offset[1] = plane.offset[1];
    s.rotation = plane.rotation;
    s.texture = plane.texture;
    return s;
}

// Equal slopes of the point from the edge start, as quotients: a division by
// zero gives an infinite or undefined quotient, and undefined on either side
// counts as equal.
bool quotientsEqual(double qx, double qy) {
    return std::isnan(qx) || std::isnan(qy) || qx == qy;
}

// Finds the outline edge that the hole's vertex 0 lies on. Only edges
// that run towards larger or equal x and y are found this way.
int32_t overlappingEdge(const Shape& outline, const ShapeVertex& p) {
    const int32_t n = outline.numVertices;
    for (int32_t k = 0; k < n; ++k) {
        const ShapeVertex& a = outline.vertices[k];
        const ShapeVertex& c = outline.vertices[(k + 1) % n];
        const double qx = (p.x - a.x) / (c.x - a.x);
        const double qy = (p.y - a.y) / (c.y - a.y);
        if (quotientsEqual(qx, qy) && a.x <= p.x && p.x <= c.x && a.y <= p.y && p.y <= c.y) {
            return k;
        }
    }
    return -1;
}

// Merges hole i into the outline (loop 0). Returns false when no outline vertex
// can see the hole.
bool mergeHole(std::vector<Shape>& loops, int32_t i, int32_t sector) {
    printMessage(3, "Merging loop[%i] to outer loop", i);
    Shape& outline = loops[0];
    const Shape& hole = loops[i];
    if (hole.numVertices == 0)
        return true;

    int32_t m = overlappingEdge(outline, hole.vertices[0]);
    if (m >= 0) {
        printMessage(1, "Loop[%i] in sector[%i] overlaps with outerLoop", i, sector);
    } else {
        const int32_t e = visibleWall(loops, i, 0, Point2{1, 0});
        m = visiblePoint(loops, i, 0, e);
        if (m < 0) {
            printMessage(0, "Failed to merge innerLoop[%i] in sector[%i]", i, sector);
            runState().errorCount++;
            return false;
        }
    }
    const int32_t count = outline.numVertices;
    const int32_t h = hole.numVertices;
    printMessage(3, "Connecting innerloop[%i] to outerloop starting at %i", i, m);
    printMessage(3, "     outloop: %i vertices", count);
    printMessage(3, " First split: %i vertices", m + 1);
    printMessage(3, "Second split: %i vertices", count - m - 1);
    printMessage(3, "Insert      : %i vertices", h);

    std::vector<ShapeVertex> insert(hole.vertices.begin(), hole.vertices.end());
    insert.push_back(hole.vertices[0]);
    insert.push_back(outline.vertices[m]);
    outline.vertices.insert(outline.vertices.begin() + m + 1, insert.begin(), insert.end());
    setVertexCount(outline);
    return true;
}

}  // namespace

void emptyShape(Shape& shape) {
    std::vector<ShapeVertex>().swap(shape.vertices);
    shape.numVertices = 0;
}

bool mapHasWall(const MapData& map, int64_t wall) {
    return wall >= 0 && wall < map.numWalls && wall < static_cast<int64_t>(map.walls.size());
}

SurfaceTexture wallEdgeSurface(const MapData& map, int32_t wall, int32_t kind) {
    if (!mapHasWall(map, wall))
        return hiddenSurface();
    const Wall& w = map.walls[wall];
    // A link that points nowhere is treated as a solid wall.
    if (w.nextSector == -1 || !mapHasWall(map, w.nextWall))
        return hiddenSurface();
    const Wall& other = map.walls[w.nextWall];
    return kind == AREA_FLOOR ? other.lower : other.upper;
}

int32_t sector2Area(const MapData& map, int32_t sector, Area& area, int32_t kind,
                    bool* mergeFailed) {
    if (mergeFailed)
        *mergeFailed = false;
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return 0;
    }
    printMessage(2, "[[sector2Area]]");

    LoopSet set;
    loopIsolate(map, set, sector);
    std::vector<Shape> loops(static_cast<size_t>(set.numLoops));
    for (int32_t l = 0; l < set.numLoops; ++l) {
        for (uint32_t wall : set.loops[l].walls) {
            if (!mapHasWall(map, wall))
                continue;
            ShapeVertex v;
            v.x = map.walls[wall].x;
            v.y = map.walls[wall].y;
            v.edge = wallEdgeSurface(map, static_cast<int32_t>(wall), kind);
            loops[l].vertices.push_back(v);
        }
        setVertexCount(loops[l]);
    }
    releaseLoopSet(set);
    if (loops.empty())
        loops.resize(1);

    int32_t result = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(loops.size()); ++i) {
        if (!mergeHole(loops, i, sector)) {
            if (mergeFailed)
                *mergeFailed = true;
            result = 1;
            break;
        }
    }
    if (result == 0) {
        printMessage(3, "Cleaning area for sector[%i]", sector);
        if (!cleanArea(loops[0])) {
            printMessage(0, "Sector[%i] is too small to process", sector);
            runState().warningCount++;
            result = 1;
        }
    }
    if (result == 0) {
        printMessage(3, "Copying outer loop");
        area.shapes.assign(1, loops[0]);
        area.numShapes = 1;
        area.sector = sector;
        setAreaFaces(map, sector, area, kind);
    }
    printMessage(2, "//");
    return result;
}

int32_t visibleWall(std::span<const Shape> loops, int32_t p, int32_t q, Point2 direction) {
    printMessage(2, "[[visibleWall]]");
    int32_t result = -1;
    if (!loops.empty() && p >= 0 && p < static_cast<int32_t>(loops.size()) && q >= 0 &&
        q < loops[p].numVertices) {
        const Shape& outline = loops[0];
        const int32_t n = outline.numVertices;
        const Bounds b = shapeBounds(outline.vertices.data(), n);
        const double l = std::sqrt((b.minX - b.maxX) * (b.minX - b.maxX) +
                                   (b.minY - b.maxY) * (b.minY - b.maxY));
        const Point2 pt = pointOf(loops[p].vertices[q]);
        const Segment ray = makeSegment(pt, {pt.x + direction.x * l, pt.y + direction.y * l});
        double best = l;
        for (int32_t k = 0; k < n; ++k) {
            const Point2 a = pointOf(outline.vertices[k]);
            const Point2 c = pointOf(outline.vertices[(k + 1) % n]);
            // Only edges that have the point on their inner side.
            if ((c.x - a.x) * (pt.y - a.y) - (c.y - a.y) * (pt.x - a.x) <= 0)
                continue;
            const Segment edge = makeSegment(a, c);
            if (pointsEqual(edge.unit, direction))
                continue;
            Point2 x;
            if (segmentsIntersect(ray, edge, &x)) {
                const double d =
                    std::sqrt((x.x - pt.x) * (x.x - pt.x) + (x.y - pt.y) * (x.y - pt.y));
                if (d <= best) {
                    best = d;
                    result = k;
                }
            }
        }
    }
    printMessage(2, "//");
    return result;
}

int32_t visiblePoint(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e) {
    printMessage(2, "[[visiblePoint]]");
    int32_t result = -1;
    const int32_t n = loops.empty() ? 0 : loops[0].numVertices;
    if (e >= 0 && e < n && p >= 0 && p < static_cast<int32_t>(loops.size()) && q >= 0 &&
        q < loops[p].numVertices) {
        const Shape& outline = loops[0];
        const Point2 a = pointOf(outline.vertices[e]);
        const Point2 b = pointOf(outline.vertices[(e + 1) % n]);
        const Point2 pt = pointOf(loops[p].vertices[q]);
        for (int32_t i = 0; i < n && result < 0; ++i) {
            const int32_t c = (e + i) % n;
            if (p == 0 && (c == q || c == (q + 1) % n || c == (q + n - 1) % n))
                continue;
            const Point2 v = pointOf(outline.vertices[c]);
            if (!pointInTriangle(v, a, b, pt))
                continue;
            const Segment s = makeSegment(pt, v);
            bool blocked = false;
            for (const Shape& loop : loops) {
                const int32_t count = loop.numVertices;
                for (int32_t k = 0; k < count && !blocked; ++k) {
                    const Segment edge = makeSegment(pointOf(loop.vertices[k]),
                                                     pointOf(loop.vertices[(k + 1) % count]));
                    blocked = segmentsIntersect(s, edge);
                }
                if (blocked)
                    break;
            }
            if (!blocked)
                result = c;
        }
    }
    printMessage(2, "//");
    return result;
}

bool cleanArea(Shape& shape) {
    std::vector<ShapeVertex>& v = shape.vertices;
    if (shape.numVertices < 3 || static_cast<int32_t>(v.size()) < 3) {
        emptyShape(shape);
        return false;
    }
    v.resize(static_cast<size_t>(shape.numVertices));
    bool removed = true;
    while (removed && v.size() >= 3) {
        removed = false;
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            const Point2 prev = pointOf(v[(i + n - 1) % n]);
            const Point2 cur = pointOf(v[i]);
            const Point2 next = pointOf(v[(i + 1) % n]);
            const double t = angleAt(prev, cur, next, 180);
            const double d = std::sqrt((next.x - cur.x) * (next.x - cur.x) +
                                       (next.y - cur.y) * (next.y - cur.y));
            if (!(d < AREA_MIN_EDGE || t < kMinAngle || t > kMaxAngle))
                continue;
            if (i + 1 < n) {
                // The merged edge starts at the vertex before the gap; it keeps
                // its own surface unless it has none.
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
    if (v.size() < 3) {
        emptyShape(shape);
        return false;
    }
    size_t first = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i].y < v[first].y)
            first = i;
    }
    std::rotate(v.begin(), v.begin() + static_cast<ptrdiff_t>(first), v.end());
    setVertexCount(shape);
    return true;
}

void slabFaces(const MapData& map, int32_t sector, BrushFace& top, BrushFace& bottom,
               int32_t kind) {
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return;
    }
    const Sector& s = map.sectors[sector];
    const Segment pivot =
        makeSegment(Point2{static_cast<double>(s.pivot[2]), static_cast<double>(s.pivot[3])},
                    Point2{static_cast<double>(s.pivot[0]), static_cast<double>(s.pivot[1])});
    const bool floor = kind == AREA_FLOOR;
    BrushFace& nearFace = floor ? top : bottom;
    BrushFace& farFace = floor ? bottom : top;
    const double thickness = floor ? kSlabThickness : -kSlabThickness;
    const Plane& plane = floor ? s.floor : s.ceiling;

    const int64_t firstWall = s.wallPtr;
    const int64_t endWall = static_cast<int64_t>(s.wallPtr) + s.wallNum;
    const bool wallsValid = s.wallNum > 0 && firstWall >= 0 && endWall <= map.numWalls &&
                            endWall <= static_cast<int64_t>(map.walls.size());

    // The extreme height over the sector and every neighbour it touches.
    auto extremeOf = [&](int32_t index) {
        int32_t ceilingMin = 0, floorMax = 0;
        sectorHeightRange(map, index, &ceilingMin, nullptr, nullptr, &floorMax);
        return floor ? floorMax : ceilingMin;
    };
    int32_t extreme = extremeOf(sector);
    if (wallsValid) {
        for (int64_t w = firstWall; w < endWall; ++w) {
            const int32_t next = map.walls[w].nextSector;
            if (next < 0 || next >= map.numSectors)
                continue;
            const int32_t h = extremeOf(next);
            extreme = floor ? std::max(extreme, h) : std::min(extreme, h);
        }
    }

    // The third point: the first wall point off the pivot line.
    Point2 third;
    bool found = false;
    if (wallsValid) {
        for (int64_t w = firstWall; w < endWall && !found; ++w) {
            const Point2 t{static_cast<double>(map.walls[w].x),
                           static_cast<double>(map.walls[w].y)};
            if (pointsEqual(t, pivot.p1) || pointsEqual(t, pivot.p2))
                continue;
            const int64_t degrees =
                static_cast<int64_t>(std::nearbyint(angleAt(pivot.p1, pivot.p2, t, 360)));
            if (degrees % 180 != 0) {
                third = t;
                found = true;
            }
        }
        if (!found) {
            third = Point2{static_cast<double>(map.walls[endWall - 1].x),
                           static_cast<double>(map.walls[endWall - 1].y)};
        }
    }

    const double farZ = extreme + thickness;
    farFace.points[0] = Point3{pivot.p1.x, pivot.p1.y, farZ};
    farFace.points[1] = Point3{pivot.p2.x, pivot.p2.y, farZ};
    farFace.points[2] = Point3{third.x, third.y, farZ};
    nearFace.points[0] = Point3{pivot.p1.x, pivot.p1.y, static_cast<double>(plane.z)};
    nearFace.points[1] = Point3{pivot.p2.x, pivot.p2.y, static_cast<double>(plane.z)};
    nearFace.points[2] = Point3{
        third.x, third.y, static_cast<double>(planeHeightAt(pivot, plane.z, plane.slope, third))};

    auto turn = [](const BrushFace& f) {
        return angleAt(Point2{f.points[0].x, f.points[0].y}, Point2{f.points[1].x, f.points[1].y},
                       Point2{f.points[2].x, f.points[2].y}, 360);
    };
    if (turn(top) > 180)
        std::swap(top.points[1], top.points[2]);
    if (turn(bottom) < 180)
        std::swap(bottom.points[1], bottom.points[2]);
}

void setAreaFaces(const MapData& map, int32_t sector, Area& area, int32_t kind) {
    slabFaces(map, sector, area.top, area.bottom, kind);
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return;
    }
    const Sector& s = map.sectors[sector];
    if (kind == AREA_FLOOR) {
        area.top.surface = planeSurface(s.floor);
        area.bottom.surface = hiddenSurface();
    } else {
        area.top.surface = hiddenSurface();
        area.bottom.surface = planeSurface(s.ceiling);
    }
}
