#include "playable/merge.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"

namespace {

// The compilers keep at most 64 points on a face; a joined top face stays
// well below that.
constexpr size_t kMaxCorners = 32;

bool samePoint(const ShapeVertex& a, const ShapeVertex& b) {
    return a.x == b.x && a.y == b.y;
}

bool sameSurface(const SurfaceTexture& a, const SurfaceTexture& b) {
    return a.texture == b.texture && a.mapping == b.mapping && a.flags == b.flags &&
           a.rotation == b.rotation && a.offset[0] == b.offset[0] && a.offset[1] == b.offset[1] &&
           a.scale[0] == b.scale[0] && a.scale[1] == b.scale[1];
}

bool horizontal(const BrushFace& face);

// The same plane with the same surface: level faces at one height are the
// same plane whichever three points name them.
bool sameFace(const BrushFace& a, const BrushFace& b) {
    if (horizontal(a) && horizontal(b))
        return a.points[0].z == b.points[0].z && sameSurface(a.surface, b.surface);
    for (int k = 0; k < 3; ++k) {
        if (a.points[k].x != b.points[k].x || a.points[k].y != b.points[k].y ||
            a.points[k].z != b.points[k].z)
            return false;
    }
    return sameSurface(a.surface, b.surface);
}

bool horizontal(const BrushFace& face) {
    return face.points[0].z == face.points[1].z && face.points[1].z == face.points[2].z;
}

// Convex and clockwise, with corners few enough for the compilers; the
// writer writes corners where they are, so what is convex here is convex in
// the file.
bool writableConvex(const std::vector<ShapeVertex>& corners) {
    return corners.size() <= kMaxCorners && verticesConvexClockwise(corners, 1e-9);
}

struct EdgeHash {
    size_t operator()(const std::array<double, 4>& key) const {
        uint64_t h = 1469598103934665603ull;
        for (double d : key) {
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

using EdgeMap = std::unordered_map<std::array<double, 4>, int32_t, EdgeHash>;

std::array<double, 4> edgeKey(const ShapeVertex& a, const ShapeVertex& b) {
    return {a.x, a.y, b.x, b.y};
}

// The index of the edge from a to b in the shape, or -1.
int32_t findEdge(const Shape& shape, const ShapeVertex& a, const ShapeVertex& b) {
    const size_t n = shape.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        if (samePoint(shape.vertices[i], a) && samePoint(shape.vertices[(i + 1) % n], b))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The two pieces joined across A's edge i, which is B's edge j reversed:
// A from the edge's end round to its start, then B's corners between.
std::vector<ShapeVertex> joined(const Shape& a, size_t i, const Shape& b, size_t j) {
    const size_t na = a.vertices.size(), nb = b.vertices.size();
    std::vector<ShapeVertex> out;
    out.reserve(na + nb - 2);
    for (size_t k = 1; k <= na; ++k)
        out.push_back(a.vertices[(i + k) % na]);
    // The edge's start now leads into B: it takes B's side from that point.
    out.back().edge = b.vertices[(j + 1) % nb].edge;
    for (size_t k = 2; k < nb; ++k)
        out.push_back(b.vertices[(j + k) % nb]);
    return out;
}

// Whether r lies on the open segment from p to q, straight enough that the
// convex test takes it as a straight corner.
bool insideEdge(const ShapeVertex& p, const ShapeVertex& q, const ShapeVertex& r) {
    const double ax = r.x - p.x, ay = r.y - p.y;
    const double bx = q.x - r.x, by = q.y - r.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0 || ax * bx + ay * by <= 0)
        return false;
    return std::abs(ax * by - ay * bx) <= CLIP_STRAIGHT_TOLERANCE * la * lb;
}

// Where a corner of one piece sits inside an edge of its neighbour, the
// neighbour gets that corner too, so the two share a whole edge the join can
// find. Corners that no join used go again at the end.
void splitAtNeighbourCorners(std::vector<Shape>& shapes, const std::vector<bool>& alive) {
    constexpr double kCell = 64;
    auto cellOf = [](double v) { return static_cast<int64_t>(std::floor(v / kCell)); };
    struct CellHash {
        size_t operator()(const std::pair<int64_t, int64_t>& c) const {
            return static_cast<size_t>(static_cast<uint64_t>(c.first) * 0x9E3779B97F4A7C15ull ^
                                       static_cast<uint64_t>(c.second));
        }
    };
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<ShapeVertex>, CellHash> grid;
    for (size_t s = 0; s < shapes.size(); ++s) {
        if (!alive[s])
            continue;
        for (const ShapeVertex& v : shapes[s].vertices)
            grid[{cellOf(v.x), cellOf(v.y)}].push_back(v);
    }
    for (size_t s = 0; s < shapes.size(); ++s) {
        if (!alive[s])
            continue;
        std::vector<ShapeVertex> out;
        const std::vector<ShapeVertex>& in = shapes[s].vertices;
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            const ShapeVertex& p = in[i];
            const ShapeVertex& q = in[(i + 1) % n];
            out.push_back(p);
            std::vector<std::pair<double, ShapeVertex>> between;
            const double dx = q.x - p.x, dy = q.y - p.y;
            for (int64_t cx = cellOf(std::min(p.x, q.x)); cx <= cellOf(std::max(p.x, q.x)); ++cx) {
                for (int64_t cy = cellOf(std::min(p.y, q.y)); cy <= cellOf(std::max(p.y, q.y));
                     ++cy) {
                    auto cell = grid.find({cx, cy});
                    if (cell == grid.end())
                        continue;
                    for (const ShapeVertex& r : cell->second) {
                        if (insideEdge(p, q, r))
                            between.push_back({(r.x - p.x) * dx + (r.y - p.y) * dy, r});
                    }
                }
            }
            std::sort(between.begin(), between.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t k = 0; k < between.size(); ++k) {
                if (k > 0 && samePoint(between[k].second, between[k - 1].second))
                    continue;
                ShapeVertex corner = between[k].second;
                corner.edge = p.edge;
                out.push_back(corner);
            }
        }
        shapes[s].vertices = std::move(out);
        shapes[s].numVertices = static_cast<int32_t>(shapes[s].vertices.size());
    }
}

// Drops corner i when it lies straight between its neighbours; the side
// before it keeps a texture if either of the two had one. A corner between
// two seen sides that look different stays: the writer cuts the piece there,
// so that each keeps its own face.
bool dropStraightCorner(std::vector<ShapeVertex>& corners, size_t i, int32_t hiddenTexture) {
    const size_t n = corners.size();
    if (n <= 3 || i >= n || !insideEdge(corners[(i + n - 1) % n], corners[(i + 1) % n], corners[i]))
        return false;
    ShapeVertex& prev = corners[(i + n - 1) % n];
    auto seen = [&](const SurfaceTexture& s) {
        return s.texture >= 0 && s.texture != hiddenTexture;
    };
    if (seen(prev.edge) && seen(corners[i].edge) && !sameSurface(prev.edge, corners[i].edge))
        return false;
    if (prev.edge.texture < 0 && corners[i].edge.texture >= 0)
        prev.edge = corners[i].edge;
    corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

// Corners on a straight line through their neighbours, as the convex test
// sees them, go where one face can show both sides: they would give a brush
// two sides in one plane.
void dropNearlyStraightCorners(std::vector<ShapeVertex>& corners, int32_t hiddenTexture) {
    for (size_t i = 0; i < corners.size();) {
        if (!dropStraightCorner(corners, i, hiddenTexture))
            ++i;
    }
}

// Pieces that share more than one edge in a row come out of the join with
// the rest of the run there and back (P, Y, P): both go, the way out of P
// stays.
void cancelDoubledEdges(std::vector<ShapeVertex>& corners) {
    for (size_t i = 0; corners.size() > 3 && i < corners.size();) {
        const size_t n = corners.size();
        const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
        if (!samePoint(corners[prev], corners[next])) {
            ++i;
            continue;
        }
        // Erase the first P and Y, the higher index first.
        const size_t first = std::max(prev, i), second = std::min(prev, i);
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(first));
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(second));
        i = second > 0 ? second - 1 : 0;
    }
}

// Joins piece s with the neighbour across its edge i when the two stay
// convex; returns the neighbour's index, or -1.
int32_t joinAcross(std::vector<Shape>& shapes, std::vector<bool>& alive, EdgeMap& edges, size_t s,
                   size_t i) {
    Shape& a = shapes[s];
    const size_t n = a.vertices.size();
    const ShapeVertex& p = a.vertices[i];
    const ShapeVertex& q = a.vertices[(i + 1) % n];
    auto found = edges.find(edgeKey(q, p));
    const int32_t other = found == edges.end() ? -1 : found->second;
    if (other < 0 || static_cast<size_t>(other) == s || !alive[other])
        return -1;
    Shape& b = shapes[other];
    const int32_t j = findEdge(b, q, p);
    if (j < 0)
        return -1;
    std::vector<ShapeVertex> candidate = joined(a, i, b, static_cast<size_t>(j));
    cancelDoubledEdges(candidate);
    if (!writableConvex(candidate))
        return -1;
    // Straight corners stay until the end: they may be the ends of another
    // neighbour's edge.
    a.vertices = std::move(candidate);
    a.numVertices = static_cast<int32_t>(a.vertices.size());
    b.vertices.clear();
    b.numVertices = 0;
    alive[other] = false;
    const size_t m = a.vertices.size();
    for (size_t k = 0; k < m; ++k)
        edges[edgeKey(a.vertices[k], a.vertices[(k + 1) % m])] = static_cast<int32_t>(s);
    return other;
}

int32_t mergeAreaPieces(Area& area, int32_t hiddenTexture) {
    std::vector<Shape>& shapes = area.shapes;
    const size_t count = std::min<size_t>(shapes.size(), static_cast<size_t>(area.numShapes));
    std::vector<bool> alive(count, false);
    EdgeMap edges;
    for (size_t s = 0; s < count; ++s) {
        Shape& shape = shapes[s];
        shape.vertices.resize(static_cast<size_t>(std::max(shape.numVertices, 0)));
        if (shape.vertices.size() < 3)
            continue;
        alive[s] = true;
    }
    splitAtNeighbourCorners(shapes, alive);
    for (size_t s = 0; s < count; ++s) {
        if (!alive[s])
            continue;
        const Shape& shape = shapes[s];
        const size_t n = shape.vertices.size();
        for (size_t i = 0; i < n; ++i)
            edges[edgeKey(shape.vertices[i], shape.vertices[(i + 1) % n])] =
                static_cast<int32_t>(s);
    }
    int32_t saved = 0;
    for (size_t s = 0; s < count; ++s) {
        if (!alive[s])
            continue;
        for (size_t i = 0; i < shapes[s].vertices.size();) {
            if (joinAcross(shapes, alive, edges, s, i) >= 0) {
                ++saved;
                i = 0;
            } else {
                ++i;
            }
        }
    }
    // Emptied pieces go; the writer would skip them, but they count nowhere.
    std::vector<Shape> kept;
    for (size_t s = 0; s < count; ++s) {
        if (!alive[s])
            continue;
        dropNearlyStraightCorners(shapes[s].vertices, hiddenTexture);
        shapes[s].numVertices = static_cast<int32_t>(shapes[s].vertices.size());
        kept.push_back(std::move(shapes[s]));
    }
    shapes = std::move(kept);
    area.numShapes = static_cast<int32_t>(shapes.size());
    return saved;
}

// Floors by their top face, ceilings by their bottom face: areas showing the
// same plane with the same surface become one.
int32_t joinSlabAreas(MapData& map) {
    int32_t joinedAreas = 0;
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    std::vector<int32_t> heads;
    for (int32_t a = 0; a < count; ++a) {
        Area& area = map.areas[a];
        if (area.numShapes <= 0 || (area.kind != AREA_FLOOR && area.kind != AREA_CEILING))
            continue;
        const bool floor = area.kind == AREA_FLOOR;
        BrushFace& hidden = floor ? area.bottom : area.top;
        if (!horizontal(hidden))
            continue;
        int32_t head = -1;
        for (int32_t h : heads) {
            const Area& other = map.areas[h];
            if (other.kind == area.kind &&
                sameFace(floor ? other.top : other.bottom, floor ? area.top : area.bottom)) {
                head = h;
                break;
            }
        }
        if (head < 0) {
            heads.push_back(a);
            continue;
        }
        Area& into = map.areas[head];
        BrushFace& intoHidden = floor ? into.bottom : into.top;
        // Heights grow downward: a floor's bottom goes down, a ceiling's top up.
        const double z = hidden.points[0].z;
        const double intoZ = intoHidden.points[0].z;
        const double farther = floor ? std::max(z, intoZ) : std::min(z, intoZ);
        for (Point3& p : intoHidden.points)
            p.z = farther;
        const int32_t shapeCount =
            std::min<int32_t>(area.numShapes, static_cast<int32_t>(area.shapes.size()));
        into.shapes.resize(static_cast<size_t>(into.numShapes));
        for (int32_t s = 0; s < shapeCount; ++s)
            into.shapes.push_back(std::move(area.shapes[s]));
        into.numShapes = static_cast<int32_t>(into.shapes.size());
        area.shapes.clear();
        area.numShapes = 0;
        ++joinedAreas;
    }
    return joinedAreas;
}

}  // namespace

int32_t mergeSlabPieces(MapData& map) {
    const BrushCount before = countBrushes(map);
    joinSlabAreas(map);
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    for (int32_t a = 0; a < count; ++a) {
        Area& area = map.areas[a];
        if (area.kind == AREA_FLOOR || area.kind == AREA_CEILING)
            mergeAreaPieces(area, map.play.hiddenTexture);
    }
    return static_cast<int32_t>(before.brushes - countBrushes(map).brushes);
}

int32_t mergeWallBrushes(MapData& map) {
    int32_t saved = 0;
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    for (int32_t a = 0; a < count; ++a) {
        Area& area = map.areas[a];
        if (area.kind != AREA_WALL)
            continue;
        std::vector<Shape>& shapes = area.shapes;
        const size_t n = std::min<size_t>(shapes.size(), static_cast<size_t>(area.numShapes));
        // A wall brush is O1, O2, C, B: back corners, then the visible side
        // from C to B. Brushes by the start B of their visible side.
        std::map<std::pair<double, double>, size_t> byStart;
        for (size_t s = 0; s < n; ++s) {
            if (shapes[s].numVertices == 4 && shapes[s].vertices.size() == 4)
                byStart[{shapes[s].vertices[3].x, shapes[s].vertices[3].y}] = s;
        }
        std::vector<bool> gone(n, false);
        for (size_t s = 0; s < n; ++s) {
            if (gone[s] || shapes[s].numVertices != 4 || shapes[s].vertices.size() != 4)
                continue;
            for (;;) {
                Shape& w1 = shapes[s];
                const ShapeVertex& c1 = w1.vertices[2];
                auto next = byStart.find({c1.x, c1.y});
                if (next == byStart.end() || next->second == s || gone[next->second])
                    break;
                Shape& w2 = shapes[next->second];
                if (w2.numVertices != 4 || w2.vertices.size() != 4)
                    break;
                const ShapeVertex& b1 = w1.vertices[3];
                const ShapeVertex& c2 = w2.vertices[2];
                const double cross = (c1.x - b1.x) * (c2.y - c1.y) - (c1.y - b1.y) * (c2.x - c1.x);
                const double dot = (c1.x - b1.x) * (c2.x - c1.x) + (c1.y - b1.y) * (c2.y - c1.y);
                if (cross != 0 || dot <= 0 || !samePoint(w1.vertices[1], w2.vertices[0]) ||
                    !sameSurface(c1.edge, c2.edge))
                    break;
                std::vector<ShapeVertex> candidate = {w1.vertices[0], w2.vertices[1],
                                                      w2.vertices[2], w1.vertices[3]};
                if (!writableConvex(candidate))
                    break;
                gone[next->second] = true;
                byStart.erase(next);
                w2.vertices.clear();
                w2.numVertices = 0;
                w1.vertices = std::move(candidate);
                ++saved;
            }
        }
        std::vector<Shape> kept;
        for (size_t s = 0; s < n; ++s) {
            if (!gone[s])
                kept.push_back(std::move(shapes[s]));
        }
        shapes = std::move(kept);
        area.numShapes = static_cast<int32_t>(shapes.size());
    }
    return saved;
}

BrushCount countBrushes(const MapData& map) {
    BrushCount count;
    forEachPiece(map, [&](const Area&, const Shape& shape) {
        if (shape.numVertices >= 3) {
            ++count.brushes;
            count.sides += 2 + shape.numVertices;
        }
    });
    return count;
}
