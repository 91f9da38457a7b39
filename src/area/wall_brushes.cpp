#include "area/wall_brushes.h"

#include <cmath>

#include "area/sector_area.h"
#include "area/sector_heights.h"
#include "base/print.h"
#include "base/run_state.h"
#include "geometry/plane.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Past this angle between the wall and the bisector the mitred corner would
// reach far out; the corner then falls back to the plain perpendicular offset.
constexpr double kMitreLimit = 140.0;
// Back corners closer than this make no quadrilateral.
constexpr double kMinCornerDistance = 0.0001;

// pt2 of a wall, or -1 when it leads outside the wall array.
int32_t nextOf(const MapData& map, int32_t w) {
    if (!mapHasWall(map, w))
        return -1;
    const int32_t next = map.walls[w].pt2;
    return mapHasWall(map, next) ? next : -1;
}

// nextWall of a wall, or -1 when it has none or it leads outside the wall array.
int32_t linkOf(const MapData& map, int32_t w) {
    if (!mapHasWall(map, w))
        return -1;
    const int32_t link = map.walls[w].nextWall;
    return mapHasWall(map, link) ? link : -1;
}

Point2 pointOf(const MapData& map, int32_t w) {
    return {static_cast<double>(map.walls[w].x), static_cast<double>(map.walls[w].y)};
}

// Half of an angle in whole degrees, the way the mitre takes it.
int32_t halfAngle(double degrees) {
    return static_cast<int32_t>(std::nearbyint(degrees)) / 2;
}

Point2 offset(const Point2& p, double thickness, double radians) {
    return {p.x - thickness * std::cos(radians), p.y - thickness * std::sin(radians)};
}

ShapeVertex vertexAt(const Point2& p, const SurfaceTexture& edge) {
    ShapeVertex v;
    v.x = p.x;
    v.y = p.y;
    v.edge = edge;
    return v;
}

}  // namespace

WallOutline wallOutline(const Point2& a, const Point2& b, const Point2& c, const Point2& d,
                        double thickness) {
    WallOutline out;
    // Direction from C to B in whole degrees, 0 to 359.
    const int32_t theta = static_cast<int32_t>(std::nearbyint(
                              std::atan2(b.y - c.y, b.x - c.x) * 180.0 / kPi + 360.0)) %
                          360;
    // From the wall towards its back, away from the sector.
    const double back = (theta - 90) * kRadiansPerDegree;

    const int32_t halfB = halfAngle(angleAt(c, b, a, 360));
    out.o1 = offset(b, thickness, (theta - halfB) * kRadiansPerDegree);
    if (angleAt(c, b, out.o1, 360) > kMitreLimit)
        out.o1 = offset(b, thickness, back);

    const int32_t halfC = halfAngle(angleAt(b, c, d, 360));
    out.o2 = offset(c, thickness, (theta - halfC) * kRadiansPerDegree);
    if (angleAt(out.o2, c, b, 360) > kMitreLimit)
        out.o2 = offset(c, thickness, back);

    const double gap = std::hypot(out.o1.x - out.o2.x, out.o1.y - out.o2.y);
    // B, C, O2, O1 runs the other way round from the sector's outline, so every
    // corner of a convex quadrilateral measures at least 180 here.
    if (gap >= kMinCornerDistance && angleAt(b, c, out.o2, 360) >= 180 &&
        angleAt(c, out.o2, out.o1, 360) >= 180 && angleAt(out.o2, out.o1, b, 360) >= 180 &&
        angleAt(out.o1, b, c, 360) >= 180) {
        out.kind = 2;
        return out;
    }
    // Too short for two back corners: a triangle with its apex behind the middle.
    out.o1 = offset({(b.x + c.x) / 2, (b.y + c.y) / 2}, thickness, back);
    out.o2 = {};
    out.kind = 1;
    return out;
}

std::vector<int32_t> wallPredecessors(const MapData& map) {
    const int32_t count = mapHasWall(map, map.numWalls - 1) ? map.numWalls : 0;
    std::vector<int32_t> predecessors(static_cast<size_t>(count), -1);
    for (int32_t w = 0; w < count; ++w) {
        const int32_t next = nextOf(map, w);
        if (next >= 0 && predecessors[next] < 0)
            predecessors[next] = w;
    }
    return predecessors;
}

int32_t findPrecedingWall(const MapData& map, const std::vector<int32_t>& predecessors,
                          int32_t wall) {
    auto predecessorOf = [&](int32_t w) {
        return w >= 0 && w < static_cast<int32_t>(predecessors.size()) ? predecessors[w] : -1;
    };
    const int32_t first = predecessorOf(wall);
    if (first < 0)
        return -1;  // not in a closed loop: a malformed map
    const int32_t firstLink = linkOf(map, first);
    if (firstLink < 0)
        return first;
    int32_t cur = firstLink;
    for (int32_t passes = 1;; ++passes) {
        const int32_t before = predecessorOf(cur);
        if (before >= 0) {
            cur = before;
            const int32_t link = linkOf(map, before);
            if (link >= 0)
                cur = link;
        }
        if (passes >= map.numWalls)
            return -1;
        if (linkOf(map, cur) < 0)
            return cur;
    }
}

int32_t findFollowingWall(const MapData& map, int32_t wall) {
    int32_t r = nextOf(map, wall);
    if (r < 0)
        return -1;
    for (int32_t passes = 0; linkOf(map, r) >= 0; ++passes) {
        if (passes >= map.numWalls)
            return -1;
        r = nextOf(map, linkOf(map, r));
        if (r < 0)
            return -1;
    }
    return r;
}

bool wallBrushes(const MapData& map, const std::vector<int32_t>& predecessors, int32_t sector,
                 Area& area) {
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return false;
    }
    int32_t ceilingLow = 0, ceilingHigh = 0, floorLow = 0, floorHigh = 0;
    sectorHeightRange(map, sector, &ceilingLow, &ceilingHigh, &floorLow, &floorHigh);
    // Heights grow downward: the highest ceiling point must lie above the lowest floor point.
    if (!(ceilingLow < floorHigh))
        return false;

    const SurfaceTexture hidden = hiddenSurface();
    const Sector& s = map.sectors[sector];
    const int64_t end = static_cast<int64_t>(s.wallPtr) + s.wallNum;
    bool appended = false;
    for (int64_t i = s.wallPtr; i < end; ++i) {
        const int32_t w = static_cast<int32_t>(i);
        if (!mapHasWall(map, w) || map.walls[w].nextWall != -1)
            continue;
        const int32_t end1 = nextOf(map, w);
        if (end1 < 0)
            continue;

        int32_t p = findPrecedingWall(map, predecessors, w);
        if (p < 0) {
            printMessage(1, "failed to find wall[%i]'s preceding wall", w);
            ++runState().warningCount;
            p = w;
        }
        int32_t f = findFollowingWall(map, w);
        if (f < 0) {
            printMessage(1, "failed to find wall[%i]'s following wall", w);
            ++runState().warningCount;
            f = end1;
        }
        const int32_t farEnd = nextOf(map, f);
        const Point2 a = pointOf(map, p);
        const Point2 b = pointOf(map, w);
        const Point2 c = pointOf(map, end1);
        const Point2 d = farEnd >= 0 ? pointOf(map, farEnd) : c;
        const WallOutline outline = wallOutline(a, b, c, d, WALL_THICKNESS);

        // The side from C to B is the one seen from the sector.
        Shape shape;
        shape.vertices.push_back(vertexAt(outline.o1, hidden));
        if (outline.kind == 2)
            shape.vertices.push_back(vertexAt(outline.o2, hidden));
        shape.vertices.push_back(vertexAt(c, map.walls[w].upper));
        shape.vertices.push_back(vertexAt(b, hidden));
        shape.numVertices = static_cast<int32_t>(shape.vertices.size());
        area.shapes.push_back(std::move(shape));
        ++area.numShapes;
        appended = true;
    }
    if (!appended)
        return false;

    area.top.points[0] = {16, -16, static_cast<double>(ceilingLow)};
    area.top.points[1] = {16, 0, static_cast<double>(ceilingLow)};
    area.top.points[2] = {0, 0, static_cast<double>(ceilingLow)};
    area.bottom.points[0] = {0, 0, static_cast<double>(floorHigh)};
    area.bottom.points[1] = {16, 0, static_cast<double>(floorHigh)};
    area.bottom.points[2] = {0, -16, static_cast<double>(floorHigh)};
    area.top.surface = hidden;
    area.bottom.surface = hidden;
    area.sector = sector;
    return true;
}
