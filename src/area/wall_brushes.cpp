#include "area/wall_brushes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"
#include "area/sector_heights.h"
#include "base/print.h"
#include "base/run_state.h"
#include "geometry/plane.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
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

Point2 offset(const Point2& p, double thickness, double radians) {
    return {p.x - thickness * std::cos(radians), p.y - thickness * std::sin(radians)};
}

// Past this length (in thicknesses) a mitred side would reach too far behind
// a sharp corner. Where the mitre stops short, the side square to the back
// face is then half a thickness long at least: the strict compiler rejects
// brushes with sides much shorter than a unit between corners off the grid.
constexpr double kLongestSide = 2.0;  // 1 / sin(30 degrees)

struct BackCorner {
    Point2 corner;     // on the back line
    bool tip = false;  // the mitre stops short of the back line at tipPoint
    Point2 tipPoint;
};

// The line that halves the corner at p between the walls from prev and to
// next, as a unit direction. Both walls meeting at p take it from the same
// three points the same way, so their brushes share the side plane exactly.
Point2 cornerBisector(const Point2& prev, const Point2& p, const Point2& next) {
    const double la = std::hypot(prev.x - p.x, prev.y - p.y);
    const double lb = std::hypot(next.x - p.x, next.y - p.y);
    if (la == 0 || lb == 0)
        return {0, 0};
    const Point2 sum = {(prev.x - p.x) / la + (next.x - p.x) / lb,
                        (prev.y - p.y) / la + (next.y - p.y) / lb};
    const double ls = std::hypot(sum.x, sum.y);
    if (ls < 1e-9)
        return {0, 0};  // straight on: no corner to halve
    return {sum.x / ls, sum.y / ls};
}

// The back corner at the wall's end p: where the corner's bisector meets the
// line one thickness behind the wall (backward: the unit normal towards the
// back; outward: the wall's direction leading away from p past its end).
// Straight on, or behind a corner too sharp to mitre on the inside, the
// corner is the plain offset. Behind a sharp outer corner the mitre stops a
// thickness out along the bisector and the side turns square to the back
// line there: the neighbouring wall's brush, mitred along the same line,
// still closes the corner.
BackCorner backCorner(const Point2& p, const Point2& bisector, const Point2& backward,
                      const Point2& outward, double thickness) {
    const Point2 plain = {p.x + thickness * backward.x, p.y + thickness * backward.y};
    auto alongBackLine = [&](double along) {
        return Point2{plain.x + along * outward.x, plain.y + along * outward.y};
    };
    double depth = bisector.x * backward.x + bisector.y * backward.y;
    Point2 side = bisector;
    if (depth < 0) {
        side = {-side.x, -side.y};
        depth = -depth;
    }
    if (!(depth > 1e-9))
        return {plain, false, {}};
    const double along = (side.x * outward.x + side.y * outward.y) / depth * thickness;
    if (std::hypot(along, thickness) <= kLongestSide * thickness)
        return {alongBackLine(along), false, {}};
    if (along > 0) {
        const Point2 tip = {p.x + thickness * side.x, p.y + thickness * side.y};
        return {alongBackLine(along * depth), true, tip};
    }
    return {plain, false, {}};
}

// Back faces shorter than this (map units: one output unit) are left out.
constexpr double kShortestBack = 16.0;

// Where the side from b through o1 crosses the side from c through o2, when
// that lies behind the wall, no deeper than twice the back face.
bool sidesCross(const Point2& b, const Point2& o1, const Point2& c, const Point2& o2,
                const Point2& backward, double thickness, Point2& apex) {
    const double ux = o1.x - b.x, uy = o1.y - b.y, vx = o2.x - c.x, vy = o2.y - c.y;
    const double det = ux * vy - uy * vx;
    if (det == 0)
        return false;
    const double t = ((c.x - b.x) * vy - (c.y - b.y) * vx) / det;
    apex = {b.x + ux * t, b.y + uy * t};
    const double depth = (apex.x - b.x) * backward.x + (apex.y - b.y) * backward.y;
    return depth > 0 && depth <= 2 * thickness;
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

    // The back face runs parallel to the wall, a whole thickness behind it,
    // and each side halves the corner exactly. Mitres of one length along
    // whole-degree half angles tilt the back face wherever the two mitres
    // differ, and a brush this thin whose back plane is a hair off an axis is
    // emptied by compilers that snap such planes onto the axis; and two
    // neighbours whose half angles round apart leave a wedge between their
    // sides that a compiler's fill leaks through. The back of an axial wall is
    // thus exactly axial, and whole where the wall is.
    const double length = std::hypot(c.x - b.x, c.y - b.y);
    if (length > 0) {
        const Point2 u = {(c.x - b.x) / length, (c.y - b.y) / length};
        const Point2 backward = {u.y, -u.x};
        const BackCorner atB =
            backCorner(b, cornerBisector(a, b, c), backward, {-u.x, -u.y}, thickness);
        const BackCorner atC = backCorner(c, cornerBisector(b, c, d), backward, u, thickness);
        out.o1 = atB.corner;
        out.o2 = atC.corner;
        out.tip1 = atB.tip;
        out.tip1Point = atB.tipPoint;
        out.tip2 = atC.tip;
        out.tip2Point = atC.tipPoint;
        // A back face much shorter than a unit between corners off the grid
        // makes the strict compiler give up on the whole level: the two
        // sides then meet in one corner, where they cross.
        Point2 apex;
        if (!out.tip1 && !out.tip2 &&
            std::hypot(out.o2.x - out.o1.x, out.o2.y - out.o1.y) < kShortestBack &&
            sidesCross(b, out.o1, c, out.o2, backward, thickness, apex)) {
            out.o1 = apex;
            out.o2 = {};
            out.kind = 1;
            return out;
        }
    }

    // The prism's outline, clockwise on screen like the sector's, must be
    // convex with no corner on another.
    ShapeVertex ring[6];  // at most two tips beside the four corners
    size_t corners = 0;
    auto corner = [&](const Point2& p) {
        ring[corners].x = p.x;
        ring[corners].y = p.y;
        ++corners;
    };
    corner(out.o1);
    corner(out.o2);
    if (out.tip2)
        corner(out.tip2Point);
    corner(c);
    corner(b);
    if (out.tip1)
        corner(out.tip1Point);
    if (verticesConvexClockwise(std::span<const ShapeVertex>(ring, corners), kMinCornerDistance)) {
        out.kind = 2;
        return out;
    }
    // Too short for two back corners: a triangle with its apex behind the middle.
    out.o1 = offset({(b.x + c.x) / 2, (b.y + c.y) / 2}, thickness, back);
    out.o2 = {};
    out.tip1 = out.tip2 = false;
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
    // A room's walls reach a slab's thickness past its own highest ceiling
    // and lowest floor. A sector with no room (a shut door, a raised lift)
    // gets walls too, as high and as low as its slabs reach: over its
    // neighbours' steps those slabs are all that closes the rooms off, and
    // where the sector narrows to a needle a slab is a hair thick, which a
    // compiler's fill passes through. Heights grow downward; a sloped ceiling
    // below the floor takes its slabs past each other, and the walls span both.
    int32_t ceilingLow = 0, ceilingHigh = 0, floorLow = 0, floorHigh = 0;
    sectorHeightRange(map, sector, &ceilingLow, &ceilingHigh, &floorLow, &floorHigh);
    double top = ceilingLow - AREA_SLAB_THICKNESS;
    double bottom = floorHigh + AREA_SLAB_THICKNESS;
    if (!(ceilingLow < floorHigh)) {
        if (sectorUpsideDown(map.sectors[sector]))
            floorLow = ceilingLow;  // its floor slab is written at the ceiling
        top = std::min(slabExtreme(map, sector, AREA_CEILING) - AREA_SLAB_THICKNESS,
                       double(floorLow));
        bottom = std::max(slabExtreme(map, sector, AREA_FLOOR) + AREA_SLAB_THICKNESS,
                          double(ceilingHigh));
    }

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
        shape.vertices.reserve(3 + (outline.kind == 2) + outline.tip1 + outline.tip2);
        shape.vertices.push_back(vertexAt(outline.o1, hidden));
        if (outline.kind == 2)
            shape.vertices.push_back(vertexAt(outline.o2, hidden));
        if (outline.tip2)
            shape.vertices.push_back(vertexAt(outline.tip2Point, hidden));
        shape.vertices.push_back(vertexAt(c, map.walls[w].upper));
        shape.vertices.push_back(vertexAt(b, hidden));
        if (outline.tip1)
            shape.vertices.push_back(vertexAt(outline.tip1Point, hidden));
        shape.numVertices = static_cast<int32_t>(shape.vertices.size());
        area.shapes.push_back(std::move(shape));
        ++area.numShapes;
        appended = true;
    }
    if (!appended)
        return false;

    // Ending at the sector's own heights instead of the slabs' far faces, a
    // wall would meet the slab in front of it along one edge only, and a
    // compiler's fill passes from the room to the void behind the wall there.
    area.top.points[0] = {16, -16, top};
    area.top.points[1] = {16, 0, top};
    area.top.points[2] = {0, 0, top};
    area.bottom.points[0] = {0, 0, bottom};
    area.bottom.points[1] = {16, 0, bottom};
    area.bottom.points[2] = {0, -16, bottom};
    area.top.surface = hidden;
    area.bottom.surface = hidden;
    area.sector = sector;
    return true;
}

namespace {

// Map units: a tenth of an output unit.
constexpr double kNearlyStraight = 1.6;

}  // namespace

namespace {

// How far c lies off the line b-d, and where along it (0 at b, 1 at d).
struct Offset {
    double off, t;
};

Offset offsetOf(Point2 b, Point2 c, Point2 d) {
    const double dx = d.x - b.x, dy = d.y - b.y, length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return {0, -1};
    return {std::fabs(dx * (c.y - b.y) - dy * (c.x - b.x)) / std::sqrt(length2),
            ((c.x - b.x) * dx + (c.y - b.y) * dy) / length2};
}

bool nearlyStraight(Offset o) {
    return o.off < kNearlyStraight && o.t > 0 && o.t < 1;
}

// Longest walls one run of nearly straight solid corners may span.
constexpr int32_t kMaxRun = 64;

// Every corner of a run of solid walls that stays within reach of the line
// between the run's ends goes onto that line. Straightening one corner at a
// time leaves its neighbour, once exactly in line, a hair off it.
void straightenRuns(const MapData& map, int32_t count, CornerMoves& moves) {
    std::vector<int32_t> following(static_cast<size_t>(count), -1), previous(following);
    for (int32_t w = 0; w < count; ++w) {
        if (map.walls[w].nextWall != -1)
            continue;
        const int32_t f = findFollowingWall(map, w);
        if (f >= 0 && f < count && map.walls[f].nextWall == -1) {
            following[static_cast<size_t>(w)] = f;
            previous[static_cast<size_t>(f)] = w;
        }
    }
    for (int32_t w = 0; w < count; ++w) {
        if (map.walls[w].nextWall != -1)
            continue;
        const int32_t before = previous[static_cast<size_t>(w)];
        if (before >= 0 && nextOf(map, w) >= 0 &&
            nearlyStraight(
                offsetOf(pointOf(map, before), pointOf(map, w), pointOf(map, nextOf(map, w)))))
            continue;  // not the start of a run
        std::vector<Point2> run{pointOf(map, w)};
        for (int32_t at = w; at >= 0 && static_cast<int32_t>(run.size()) <= kMaxRun;
             at = following[static_cast<size_t>(at)]) {
            const int32_t end = nextOf(map, at);
            if (end < 0)
                break;
            const Point2 next = pointOf(map, end);
            bool fits = true;
            for (size_t i = 1; i < run.size() && fits; ++i)
                fits = nearlyStraight(offsetOf(run.front(), run[i], next));
            if (!fits)
                break;
            run.push_back(next);
            if (following[static_cast<size_t>(at)] == w)
                break;
        }
        for (size_t i = 1; i + 1 < run.size(); ++i) {
            const Offset o = offsetOf(run.front(), run[i], run.back());
            if (o.off > 0)
                moves.emplace(std::pair{run[i].x, run[i].y},
                              Point2{run.front().x + o.t * (run.back().x - run.front().x),
                                     run.front().y + o.t * (run.back().y - run.front().y)});
        }
    }
}

}  // namespace

CornerMoves solidCornerMoves(const MapData& map, bool wholeRuns) {
    CornerMoves moves;
    const int32_t count = mapHasWall(map, map.numWalls - 1) ? map.numWalls : 0;
    if (wholeRuns)
        straightenRuns(map, count, moves);
    for (int32_t w = 0; w < count && !wholeRuns; ++w) {
        if (map.walls[w].nextWall != -1)
            continue;
        const int32_t corner = nextOf(map, w);
        const int32_t following = findFollowingWall(map, w);
        const int32_t farEnd = nextOf(map, following);
        if (corner < 0 || farEnd < 0)
            continue;
        const Point2 b = pointOf(map, w), c = pointOf(map, corner), d = pointOf(map, farEnd);
        const Offset o = offsetOf(b, c, d);
        if (o.off > 0 && nearlyStraight(o))
            moves.emplace(std::pair{c.x, c.y},
                          Point2{b.x + o.t * (d.x - b.x), b.y + o.t * (d.y - b.y)});
    }
    return moves;
}

void moveSolidCorners(const CornerMoves& moves, Area& area) {
    if (moves.empty())
        return;
    for (Shape& shape : area.shapes) {
        for (ShapeVertex& v : shape.vertices) {
            const auto found = moves.find({v.x, v.y});
            if (found != moves.end()) {
                v.x = found->second.x;
                v.y = found->second.y;
            }
        }
    }
}
