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
    return a.texture == b.texture && a.flags == b.flags && a.rotation == b.rotation &&
           a.offset[0] == b.offset[0] && a.offset[1] == b.offset[1] && a.scale[0] == b.scale[0] &&
           a.scale[1] == b.scale[1];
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

// Corners exactly on a straight line through their neighbours go: pieces
// joined on either side of such a corner then share one whole edge. The side
// before it keeps a texture if either of the two had one.
void dropStraightCorners(std::vector<ShapeVertex>& corners) {
    for (size_t i = 0; corners.size() > 3 && i < corners.size();) {
        const size_t n = corners.size();
        ShapeVertex& prev = corners[(i + n - 1) % n];
        const ShapeVertex& cur = corners[i];
        const ShapeVertex& next = corners[(i + 1) % n];
        const double ax = cur.x - prev.x, ay = cur.y - prev.y;
        const double bx = next.x - cur.x, by = next.y - cur.y;
        if (ax * by - ay * bx != 0 || ax * bx + ay * by <= 0) {
            ++i;
            continue;
        }
        if (prev.edge.texture < 0 && cur.edge.texture >= 0)
            prev.edge = cur.edge;
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int32_t mergeAreaPieces(Area& area) {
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
            Shape& a = shapes[s];
            const size_t n = a.vertices.size();
            const ShapeVertex& p = a.vertices[i];
            const ShapeVertex& q = a.vertices[(i + 1) % n];
            auto found = edges.find(edgeKey(q, p));
            const int32_t other = found == edges.end() ? -1 : found->second;
            if (other < 0 || static_cast<size_t>(other) == s || !alive[other]) {
                ++i;
                continue;
            }
            Shape& b = shapes[other];
            const int32_t j = findEdge(b, q, p);
            if (j < 0) {
                ++i;
                continue;
            }
            std::vector<ShapeVertex> candidate = joined(a, i, b, static_cast<size_t>(j));
            if (!writableConvex(candidate)) {
                ++i;
                continue;
            }
            dropStraightCorners(candidate);
            a.vertices = std::move(candidate);
            a.numVertices = static_cast<int32_t>(a.vertices.size());
            b.vertices.clear();
            b.numVertices = 0;
            alive[other] = false;
            ++saved;
            const size_t m = a.vertices.size();
            for (size_t k = 0; k < m; ++k)
                edges[edgeKey(a.vertices[k], a.vertices[(k + 1) % m])] = static_cast<int32_t>(s);
            i = 0;
        }
    }
    // Emptied pieces go; the writer would skip them, but they count nowhere.
    std::vector<Shape> kept;
    for (size_t s = 0; s < count; ++s) {
        if (alive[s])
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
            mergeAreaPieces(area);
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
