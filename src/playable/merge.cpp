#include "playable/merge.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "area/clip.h"
#include "area/sector_area.h"

namespace {

// The compilers keep at most 64 points on a face; a joined face stays well
// below that.
constexpr size_t kMaxCorners = 32;
// Overlap smaller than this (square map units) is rounding, not overlap.
constexpr double kAreaTolerance = 0.01;
// A face lies on a side when it is this near its line (map units).
constexpr double kLineTolerance = 1e-6;
// How far beyond a face the room it faces is looked for (map units).
constexpr double kProbe = 1.0 / 16;
// Pieces are tried with others whose bounds come this near (map units: 256
// Doom units), those that waste the least room first, a few at a time.
constexpr double kReach = 4096;
constexpr size_t kTries = 24;
constexpr int kPasses = 4;
// Grid cells for finding pieces and faces near a place (map units).
constexpr double kCell = 4096;

using Corners = std::vector<ShapeVertex>;

struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    Box grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

Box boxOf(const Corners& corners) {
    Box box;
    for (const ShapeVertex& v : corners)
        box.add(v.x, v.y);
    return box;
}

double cross(const ShapeVertex& o, const ShapeVertex& a, const ShapeVertex& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Positive for a piece clockwise on screen (y down).
double areaOf(const Corners& corners) {
    double twice = 0;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& a = corners[i];
        const ShapeVertex& b = corners[(i + 1) % n];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2;
}

// The convex hull of the corners, wound as the pieces are, without corners
// the convex test would take for straight ones.
Corners convexHull(Corners points) {
    std::sort(points.begin(), points.end(), [](const ShapeVertex& a, const ShapeVertex& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const ShapeVertex& a, const ShapeVertex& b) {
                                 return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    if (points.size() < 3)
        return {};
    auto turnsLeft = [](const ShapeVertex& o, const ShapeVertex& a, const ShapeVertex& b) {
        const double lengths = std::hypot(a.x - o.x, a.y - o.y) * std::hypot(b.x - a.x, b.y - a.y);
        return cross(o, a, b) > CLIP_STRAIGHT_TOLERANCE * lengths;
    };
    Corners hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && !turnsLeft(hull[k - 2], hull[k - 1], points[i]))
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && !turnsLeft(hull[k - 2], hull[k - 1], points[i]))
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : Corners{};
}

// The area two convex pieces have in common: a clipped by each side of b.
double overlapArea(const Corners& a, const Corners& b) {
    Corners poly = a, next;
    const size_t n = b.size();
    for (size_t i = 0; i < n && poly.size() >= 3; ++i) {
        const ShapeVertex& p = b[i];
        const ShapeVertex& q = b[(i + 1) % n];
        next.clear();
        const size_t m = poly.size();
        for (size_t k = 0; k < m; ++k) {
            const ShapeVertex& u = poly[k];
            const ShapeVertex& w = poly[(k + 1) % m];
            const double su = cross(p, q, u), sw = cross(p, q, w);
            if (su >= 0)
                next.push_back(u);
            if ((su >= 0) != (sw >= 0)) {
                const double t = su / (su - sw);
                ShapeVertex cut;
                cut.x = u.x + (w.x - u.x) * t;
                cut.y = u.y + (w.y - u.y) * t;
                next.push_back(cut);
            }
        }
        poly.swap(next);
    }
    return poly.size() >= 3 ? std::max(0.0, areaOf(poly)) : 0.0;
}

bool inside(const Corners& piece, double x, double y, bool onEdge = false) {
    ShapeVertex p;
    p.x = x;
    p.y = y;
    const size_t n = piece.size();
    for (size_t i = 0; i < n; ++i) {
        const double side = cross(piece[i], piece[(i + 1) % n], p);
        if (!(side > 0 || (onEdge && side == 0)))
            return false;
    }
    return n >= 3;
}

// Ids of what lies in each cell of a square grid; a visit calls each id that
// meets the box once.
class Grid {
  public:
    void add(const Box& box, int32_t id) {
        if (!cellRange(box)) {
            everywhere_.push_back(id);
            return;
        }
        for (int64_t x = cx0_; x <= cx1_; ++x) {
            for (int64_t y = cy0_; y <= cy1_; ++y)
                cells_[key(x, y)].push_back(id);
        }
    }
    template <typename Visit>
    void visit(const Box& box, Visit visit) {
        ++stamp_;
        auto once = [&](int32_t id) {
            if (static_cast<size_t>(id) >= seen_.size())
                seen_.resize(static_cast<size_t>(id) + 1, 0);
            if (seen_[static_cast<size_t>(id)] == stamp_)
                return;
            seen_[static_cast<size_t>(id)] = stamp_;
            visit(id);
        };
        for (int32_t id : everywhere_)
            once(id);
        if (!cellRange(box)) {
            for (const auto& cell : cells_) {
                for (int32_t id : cell.second)
                    once(id);
            }
            return;
        }
        for (int64_t x = cx0_; x <= cx1_; ++x) {
            for (int64_t y = cy0_; y <= cy1_; ++y) {
                auto found = cells_.find(key(x, y));
                if (found == cells_.end())
                    continue;
                for (int32_t id : found->second)
                    once(id);
            }
        }
    }

  private:
    // Damaged levels reach far: a box over more cells than this is kept
    // apart and visited always.
    static constexpr int64_t kMaxSpan = 256;
    bool cellRange(const Box& box) {
        if (!(std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
              std::isfinite(box.y1)) ||
            std::fabs(box.x0) > 1e12 || std::fabs(box.y0) > 1e12 || std::fabs(box.x1) > 1e12 ||
            std::fabs(box.y1) > 1e12)
            return false;
        cx0_ = static_cast<int64_t>(std::floor(box.x0 / kCell));
        cy0_ = static_cast<int64_t>(std::floor(box.y0 / kCell));
        cx1_ = static_cast<int64_t>(std::floor(box.x1 / kCell));
        cy1_ = static_cast<int64_t>(std::floor(box.y1 / kCell));
        return cx1_ - cx0_ < kMaxSpan && cy1_ - cy0_ < kMaxSpan;
    }
    static uint64_t key(int64_t x, int64_t y) {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffull);
    }
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> everywhere_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    int64_t cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;
};

bool horizontal(const BrushFace& face) {
    return face.points[0].z == face.points[1].z && face.points[1].z == face.points[2].z;
}

// Two surfaces that the writer writes alike on one plane: the same texture
// and flags, laid by the same mapping.
bool sameLook(const MapData& map, const SurfaceTexture& a, const SurfaceTexture& b) {
    if (a.texture != b.texture || a.flags != b.flags)
        return false;
    const int32_t count = static_cast<int32_t>(map.textureMappings.size());
    const bool aMapped = a.mapping >= 0 && a.mapping < count;
    const bool bMapped = b.mapping >= 0 && b.mapping < count;
    if (aMapped != bMapped)
        return false;
    if (aMapped) {
        const TextureMapping& m = map.textureMappings[static_cast<size_t>(a.mapping)];
        const TextureMapping& n = map.textureMappings[static_cast<size_t>(b.mapping)];
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(m.u[i] - n.u[i]) > 1e-9 || std::fabs(m.v[i] - n.v[i]) > 1e-9)
                return false;
        }
    }
    return samePlacement(map, a, b);
}

// One piece as it stands, with how much of it lies where it may not.
struct Piece {
    Corners corners;
    Box box;
    double area = 0;
    double blocked = 0;  // over rooms it may not cover
    int32_t sector = -1;
};

// Damaged levels can leave a corner that is no number; such a piece is
// left as it is.
bool finite(const Corners& corners) {
    return std::all_of(corners.begin(), corners.end(), [](const ShapeVertex& v) {
        return std::isfinite(v.x) && std::isfinite(v.y);
    });
}

Piece pieceOf(Corners corners, int32_t sector) {
    Piece piece;
    piece.corners = std::move(corners);
    piece.box = boxOf(piece.corners);
    piece.area = areaOf(piece.corners);
    piece.sector = sector;
    return piece;
}

// The height of a room's floor or ceiling where it is level; NaN where it
// slopes or the room has none.
struct Room {
    double floorZ = NAN, ceilingZ = NAN;
    int32_t floorGroup = -1, ceilingGroup = -1;
    bool sky = false;
    bool skyWalls = false;  // a raised sky sector: its walls show sky
};

// A face some room sees: from a to b as its piece runs, the room on the
// outside of that side.
struct SeenFace {
    ShapeVertex a, b;
    SurfaceTexture surface;
    int32_t room = -1;
    int32_t kind = AREA_WALL;  // of the piece it is a side of
    bool sky = false;          // a side of a sky ceiling or of a sky wall
};

// The level as converted, before anything is joined: where each room lies
// and what it sees along its edges.
struct Level {
    const MapData& map;
    std::vector<Piece> floors, ceilings;
    Grid floorGrid, ceilingGrid;
    std::vector<Room> rooms;
    std::vector<SeenFace> faces;
    Grid faceGrid;
};

bool isHiddenSurface(const MapData& map, const SurfaceTexture& s) {
    return s.texture < 0 || s.texture == map.play.hiddenTexture;
}

// The room whose floor holds the point, or else whose ceiling does; -1 for
// the void.
int32_t roomAt(Level& level, double x, double y) {
    int32_t found = -1;
    Box box;
    box.add(x, y);
    for (const bool ceiling : {false, true}) {
        const std::vector<Piece>& rooms = ceiling ? level.ceilings : level.floors;
        (ceiling ? level.ceilingGrid : level.floorGrid).visit(box, [&](int32_t id) {
            const Piece& piece = rooms[static_cast<size_t>(id)];
            if (found < 0 && inside(piece.corners, x, y))
                found = piece.sector;
        });
    }
    return found;
}

template <typename Visit>
void forEachShape(const Area& area, Visit visit) {
    const int32_t shapes =
        std::min<int32_t>(area.numShapes, static_cast<int32_t>(area.shapes.size()));
    for (int32_t s = 0; s < shapes; ++s)
        visit(area.shapes[s]);
}

Corners heldCorners(const Shape& shape) {
    const size_t n =
        std::min(shape.vertices.size(), static_cast<size_t>(std::max(shape.numVertices, 0)));
    return Corners(shape.vertices.begin(), shape.vertices.begin() + static_cast<std::ptrdiff_t>(n));
}

void gatherLevel(Level& level) {
    const MapData& map = level.map;
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    int32_t rooms = 0;
    for (int32_t a = 0; a < count; ++a)
        rooms = std::max(rooms, map.areas[a].sector + 1);
    level.rooms.assign(static_cast<size_t>(rooms), Room{});
    for (int32_t r = 0; r < rooms && r < static_cast<int32_t>(map.sectors.size()); ++r)
        level.rooms[static_cast<size_t>(r)].sky = map.sectors[static_cast<size_t>(r)].traits.sky;
    for (int32_t r : map.play.raisedSkies) {
        if (r >= 0 && r < rooms)
            level.rooms[static_cast<size_t>(r)].skyWalls = true;
    }
    for (int32_t a = 0; a < count; ++a) {
        const Area& area = map.areas[a];
        if (area.sector < 0 || (area.kind != AREA_FLOOR && area.kind != AREA_CEILING))
            continue;
        Room& room = level.rooms[static_cast<size_t>(area.sector)];
        const bool floor = area.kind == AREA_FLOOR;
        const BrushFace& seen = floor ? area.top : area.bottom;
        (floor ? room.floorZ : room.ceilingZ) = horizontal(seen) ? seen.points[0].z : NAN;
        std::vector<Piece>& pieces = floor ? level.floors : level.ceilings;
        Grid& grid = floor ? level.floorGrid : level.ceilingGrid;
        forEachShape(map.areas[a], [&](const Shape& shape) {
            Piece piece = pieceOf(heldCorners(shape), area.sector);
            if (piece.corners.size() < 3 || !finite(piece.corners))
                return;
            grid.add(piece.box, static_cast<int32_t>(pieces.size()));
            pieces.push_back(std::move(piece));
        });
    }
    for (int32_t a = 0; a < count; ++a) {
        forEachShape(map.areas[a], [&](const Shape& shape) {
            const Corners corners = heldCorners(shape);
            const size_t n = corners.size();
            for (size_t i = 0; n >= 3 && i < n; ++i) {
                const ShapeVertex& p = corners[i];
                const ShapeVertex& q = corners[(i + 1) % n];
                const double length = std::hypot(q.x - p.x, q.y - p.y);
                if (isHiddenSurface(map, p.edge) || !(length > 0))
                    continue;
                // Outside a piece wound as ours is lies to the right of a side.
                const double x = (p.x + q.x) / 2 + (q.y - p.y) / length * kProbe;
                const double y = (p.y + q.y) / 2 - (q.x - p.x) / length * kProbe;
                const Area& area = map.areas[a];
                const Room* room =
                    area.sector >= 0 ? &level.rooms[static_cast<size_t>(area.sector)] : nullptr;
                const bool sky = room && ((area.kind == AREA_CEILING && room->sky) ||
                                          (area.kind == AREA_WALL && room->skyWalls));
                SeenFace face{p, q, p.edge, roomAt(level, x, y), area.kind, sky};
                if (face.room < 0)
                    continue;
                Box box;
                box.add(p.x, p.y);
                box.add(q.x, q.y);
                level.faceGrid.add(box, static_cast<int32_t>(level.faces.size()));
                level.faces.push_back(face);
            }
        });
    }
}

// What pieces may be joined, and where their hulls may go.
struct Group {
    int32_t kind = AREA_WALL;
    int32_t id = -1;
    double z = 0;      // the level visible face (heights grow downward)
    bool sky = false;  // a sky ceiling, or sky walls
    bool quake1 = false;
    SurfaceTexture unseen;  // the sides no room sees
};

// A room whose ceiling comes down to its floor holds no air: brushes of
// any kind may fill it, and it sees nothing.
bool closed(const Room& room) {
    return room.ceilingZ >= room.floorZ;  // heights grow downward
}

// A room the group's brushes may fill below its floor or above its ceiling.
bool mayCover(const Level& level, const Group& group, int32_t sector) {
    if (sector < 0 || static_cast<size_t>(sector) >= level.rooms.size())
        return false;
    const Room& room = level.rooms[static_cast<size_t>(sector)];
    if (closed(room))
        return true;
    if (group.kind == AREA_WALL)
        return false;
    if (group.kind == AREA_FLOOR)
        return room.floorGroup == group.id || room.floorZ < group.z;
    return room.ceilingGroup == group.id || room.ceilingZ > group.z;
}

// Whether a room sees the group's brushes on a side: a wall always, a floor
// from a room lower down, a ceiling from a room reaching higher.
bool seesSide(const Level& level, const Group& group, int32_t sector) {
    const Room& room = level.rooms[static_cast<size_t>(sector)];
    if (closed(room))
        return false;
    if (group.kind == AREA_WALL)
        return true;
    if (group.kind == AREA_FLOOR)
        return !(room.floorZ <= group.z);
    return !(room.ceilingZ >= group.z);
}

bool liesOnSide(const ShapeVertex& p, const ShapeVertex& q, const SeenFace& face) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double ex = face.b.x - face.a.x, ey = face.b.y - face.a.y;
    const double length = std::hypot(dx, dy), faceLength = std::hypot(ex, ey);
    if (!(length > 0) || !(faceLength > 0) || dx * ex + dy * ey <= 0 ||
        std::fabs(dx * ey - dy * ex) > CLIP_STRAIGHT_TOLERANCE * length * faceLength)
        return false;
    const double offA = std::fabs(dx * (face.a.y - p.y) - dy * (face.a.x - p.x)) / length;
    const double offB = std::fabs(dx * (face.b.y - p.y) - dy * (face.b.x - p.x)) / length;
    if (offA > kLineTolerance || offB > kLineTolerance)
        return false;
    const double ta = (dx * (face.a.x - p.x) + dy * (face.a.y - p.y)) / length;
    const double tb = (dx * (face.b.x - p.x) + dy * (face.b.y - p.y)) / length;
    return std::min(length, std::max(ta, tb)) - std::max(0.0, std::min(ta, tb)) > kLineTolerance;
}

// Gives each side of the hull the surface the rooms saw there, or the unseen
// one; false when two rooms saw different surfaces on one side.
bool dressSides(Level& level, const Group& group, Corners& hull) {
    const size_t n = hull.size();
    for (size_t i = 0; i < n; ++i) {
        const ShapeVertex& p = hull[i];
        const ShapeVertex& q = hull[(i + 1) % n];
        bool dressed = false, clash = false;
        SurfaceTexture surface = group.unseen;
        Box box;
        box.add(p.x, p.y);
        box.add(q.x, q.y);
        level.faceGrid.visit(box.grown(kLineTolerance), [&](int32_t id) {
            const SeenFace& face = level.faces[static_cast<size_t>(id)];
            // A floor's side stands below the floor, a ceiling's above the
            // ceiling: each meets only walls and its own kind there.
            if (clash ||
                (face.kind != group.kind && face.kind != AREA_WALL && group.kind != AREA_WALL) ||
                !seesSide(level, group, face.room) || !liesOnSide(p, q, face))
                return;
            // Quake I makes a brush sky or solid as a whole.
            if (group.quake1 && face.sky != group.sky) {
                clash = true;
                return;
            }
            if (!dressed) {
                surface = face.surface;
                dressed = true;
            } else if (!sameLook(level.map, surface, face.surface)) {
                clash = true;
            }
        });
        if (clash)
            return false;
        hull[i].edge = surface;
    }
    return true;
}

// How much of the piece lies over rooms it may not cover; stops counting
// once that passes limit.
void measure(Level& level, const Group& group, Piece& piece, double limit) {
    const bool ceiling = group.kind == AREA_CEILING;
    const std::vector<Piece>& rooms = ceiling ? level.ceilings : level.floors;
    Grid& grid = ceiling ? level.ceilingGrid : level.floorGrid;
    piece.blocked = 0;
    grid.visit(piece.box, [&](int32_t id) {
        const Piece& room = rooms[static_cast<size_t>(id)];
        if (piece.blocked > limit || !room.box.meets(piece.box) ||
            mayCover(level, group, room.sector))
            return;
        piece.blocked += overlapArea(piece.corners, room.corners);
    });
}

// Joins the group's pieces while hulls of two of them stay where the group
// may go; a hull takes in whole the other pieces it covers. Returns the
// pieces saved.
int32_t joinGroup(Level& level, const Group& group, std::vector<Piece>& pieces) {
    for (Piece& piece : pieces)
        measure(level, group, piece, HUGE_VAL);
    std::vector<bool> alive(pieces.size(), true);
    Grid near;
    for (size_t i = 0; i < pieces.size(); ++i)
        near.add(pieces[i].box, static_cast<int32_t>(i));
    int32_t saved = 0;
    struct Candidate {
        double waste;
        int32_t other;
        Corners hull;
    };
    std::vector<Candidate> candidates;
    for (int pass = 0; pass < kPasses; ++pass) {
        bool joinedAny = false;
        for (size_t i = 0; i < pieces.size(); ++i) {
            while (alive[i]) {
                candidates.clear();
                near.visit(pieces[i].box.grown(kReach), [&](int32_t j) {
                    if (static_cast<size_t>(j) == i || !alive[static_cast<size_t>(j)])
                        return;
                    Corners all = pieces[i].corners;
                    const Corners& other = pieces[static_cast<size_t>(j)].corners;
                    all.insert(all.end(), other.begin(), other.end());
                    Corners hull = convexHull(std::move(all));
                    if (hull.empty() || hull.size() > kMaxCorners)
                        return;
                    const double waste =
                        areaOf(hull) - pieces[i].area - pieces[static_cast<size_t>(j)].area;
                    candidates.push_back({waste, j, std::move(hull)});
                });
                std::sort(candidates.begin(), candidates.end(),
                          [](const Candidate& a, const Candidate& b) { return a.waste < b.waste; });
                bool joined = false;
                for (size_t c = 0; c < candidates.size() && c < kTries && !joined; ++c) {
                    const Piece& other = pieces[static_cast<size_t>(candidates[c].other)];
                    Piece hull = pieceOf(std::move(candidates[c].hull), pieces[i].sector);
                    if (!verticesConvexClockwise(hull.corners, AREA_MIN_EDGE) ||
                        !dressSides(level, group, hull.corners))
                        continue;
                    const double limit = pieces[i].blocked + other.blocked + kAreaTolerance;
                    measure(level, group, hull, limit);
                    if (hull.blocked > limit)
                        continue;
                    alive[static_cast<size_t>(candidates[c].other)] = false;
                    pieces[i] = std::move(hull);
                    near.add(pieces[i].box, static_cast<int32_t>(i));
                    ++saved;
                    joined = true;
                }
                if (!joined)
                    break;
                joinedAny = true;
                // Pieces the hull now holds whole go with it.
                near.visit(pieces[i].box, [&](int32_t j) {
                    if (static_cast<size_t>(j) == i || !alive[static_cast<size_t>(j)])
                        return;
                    const Piece& other = pieces[static_cast<size_t>(j)];
                    if (overlapArea(other.corners, pieces[i].corners) >=
                        other.area - kAreaTolerance) {
                        alive[static_cast<size_t>(j)] = false;
                        ++saved;
                    }
                });
            }
        }
        if (!joinedAny)
            break;
    }
    // A piece left alone keeps the corners in the middle of its straight
    // sides; where the rooms see one surface (or none) along such a side,
    // it goes, and the writer need not cut the piece there.
    std::vector<Piece> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!alive[i])
            continue;
        Corners hull = convexHull(pieces[i].corners);
        if (hull.size() >= 3 && hull.size() < pieces[i].corners.size() &&
            dressSides(level, group, hull))
            pieces[i].corners = std::move(hull);
        kept.push_back(std::move(pieces[i]));
    }
    pieces = std::move(kept);
    return saved;
}

// The mean of the corners.
std::pair<double, double> middleOf(const Corners& corners) {
    double x = 0, y = 0;
    for (const ShapeVertex& v : corners) {
        x += v.x / static_cast<double>(corners.size());
        y += v.y / static_cast<double>(corners.size());
    }
    return {x, y};
}

// The room of the group under the point, or -1.
int32_t ownRoomAt(Level& level, const Group& group, double x, double y) {
    const bool ceiling = group.kind == AREA_CEILING;
    const std::vector<Piece>& rooms = ceiling ? level.ceilings : level.floors;
    int32_t found = -1;
    Box box;
    box.add(x, y);
    (ceiling ? level.ceilingGrid : level.floorGrid).visit(box, [&](int32_t id) {
        const Piece& room = rooms[static_cast<size_t>(id)];
        const Room& own = level.rooms[static_cast<size_t>(room.sector)];
        if (found < 0 && (ceiling ? own.ceilingGroup : own.floorGroup) == group.id &&
            inside(room.corners, x, y, true))
            found = room.sector;
    });
    return found;
}

// The room of the group under the middle of the piece (its corners' mean),
// or -1; settled when the group's rooms also lie a little way round it.
int32_t ownRoomUnder(Level& level, const Group& group, const Piece& piece, bool& settled) {
    constexpr double kAround = 32;  // map units: two written units
    const auto [x, y] = middleOf(piece.corners);
    const int32_t room = ownRoomAt(level, group, x, y);
    settled = room >= 0;
    for (const auto& [dx, dy] :
         {std::pair{kAround, 0.0}, {-kAround, 0.0}, {0.0, kAround}, {0.0, -kAround}})
        settled = settled && ownRoomAt(level, group, x + dx, y + dy) >= 0;
    return room;
}

// The pieces back into the group's areas. Each goes to the area of the room
// under its middle, so that whoever looks for a room by the middle of its
// first brush finds it there; an area starts with a piece whose middle lies
// well inside the group's own rooms, or gives its pieces to one that does. Where no
// piece does (the rooms joined across the void), the piece with the fewest
// corners among those the group had that do goes back as well, overlapping
// the joined one. Returns the pieces added so.
int32_t storeGroup(MapData& map, const std::vector<int32_t>& areas, std::vector<Piece>& pieces,
                   Level& level, const Group& group, const std::vector<Piece>& before) {
    struct Stored {
        bool settled;
        size_t area;
        Shape shape;
    };
    std::vector<Stored> stored;
    std::vector<bool> good(areas.size(), false);
    for (Piece& piece : pieces) {
        bool settled = false;
        const int32_t room =
            group.kind == AREA_WALL ? -1 : ownRoomUnder(level, group, piece, settled);
        Stored entry{settled, 0, {}};
        while (entry.area < areas.size() &&
               (room < 0 || map.areas[areas[entry.area]].sector != room))
            ++entry.area;
        if (entry.area < areas.size() && settled)
            good[entry.area] = true;
        entry.shape.vertices = std::move(piece.corners);
        entry.shape.numVertices = static_cast<int32_t>(entry.shape.vertices.size());
        stored.push_back(std::move(entry));
    }
    int32_t added = 0;
    const Piece* fewest = nullptr;
    if (group.kind != AREA_WALL && std::find(good.begin(), good.end(), true) == good.end()) {
        for (const Piece& piece : before) {
            bool settled = false;
            ownRoomUnder(level, group, piece, settled);
            if (settled && (!fewest || piece.corners.size() < fewest->corners.size()))
                fewest = &piece;
        }
    }
    if (fewest) {
        Stored entry{true, 0, {}};
        while (entry.area + 1 < areas.size() &&
               map.areas[areas[entry.area]].sector != fewest->sector)
            ++entry.area;
        good[entry.area] = true;
        entry.shape.vertices = fewest->corners;
        entry.shape.numVertices = static_cast<int32_t>(entry.shape.vertices.size());
        stored.push_back(std::move(entry));
        added = 1;
    }
    size_t home = 0;
    while (home + 1 < areas.size() && !good[home])
        ++home;
    if (!good[home])
        home = 0;
    for (Stored& entry : stored) {
        if (entry.area >= areas.size() || !good[entry.area])
            entry.area = home;
    }
    std::stable_sort(stored.begin(), stored.end(),
                     [](const Stored& a, const Stored& b) { return a.settled && !b.settled; });
    for (int32_t a : areas) {
        map.areas[a].shapes.clear();
        map.areas[a].numShapes = 0;
    }
    for (Stored& entry : stored) {
        Area& area = map.areas[areas[entry.area]];
        area.shapes.push_back(std::move(entry.shape));
        area.numShapes = static_cast<int32_t>(area.shapes.size());
    }
    return added;
}

// Every floor slab reaches down to the deepest bottom of them all, every
// ceiling slab up to the highest top, wall brushes both ways: a floor joined
// under a higher one then meets that one's slab, and leaves no pocket
// between them that would open to the void.
void reachCommonDepth(MapData& map) {
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    // Heights grow downward.
    double floorBottom = -HUGE_VAL, ceilingTop = HUGE_VAL;
    for (int32_t a = 0; a < count; ++a) {
        const Area& area = map.areas[a];
        if (area.numShapes <= 0)
            continue;
        if (area.kind == AREA_FLOOR || area.kind == AREA_WALL)
            floorBottom = std::max(floorBottom, area.bottom.points[0].z);
        if (area.kind == AREA_CEILING || area.kind == AREA_WALL)
            ceilingTop = std::min(ceilingTop, area.top.points[0].z);
    }
    for (int32_t a = 0; a < count; ++a) {
        Area& area = map.areas[a];
        if (area.numShapes <= 0)
            continue;
        if ((area.kind == AREA_FLOOR || area.kind == AREA_WALL) && horizontal(area.bottom)) {
            for (Point3& p : area.bottom.points)
                p.z = floorBottom;
        }
        if ((area.kind == AREA_CEILING || area.kind == AREA_WALL) && horizontal(area.top)) {
            for (Point3& p : area.top.points)
                p.z = ceilingTop;
        }
    }
}

// The same level face: one height and one look.
bool sameSeenFace(const MapData& map, const BrushFace& a, const BrushFace& b) {
    return horizontal(a) && horizontal(b) && a.points[0].z == b.points[0].z &&
           sameLook(map, a.surface, b.surface);
}

// Whether the point lies over the room's floor as converted and clear of
// every other room's, edges included.
bool standsOver(Level& level, int32_t room, double x, double y) {
    bool own = false, other = false;
    Box box;
    box.add(x, y);
    level.floorGrid.visit(box, [&](int32_t id) {
        const Piece& piece = level.floors[static_cast<size_t>(id)];
        if (inside(piece.corners, x, y, true))
            (piece.sector == room ? own : other) = true;
    });
    return own && !other;
}

// A Quake I sky ceiling is sky on every face, its top too, and so are the
// sky walls of a raised sky sector. A sky room whose floor went into a brush
// standing over another room would show its sky as the first of its brushes
// facing up, where whoever looks for a room by that brush expects its floor. Such a room gets one
// of its own floor pieces back, first in its floor area and inside the joined brush, so it adds no
// solid. Returns the pieces added.
int32_t keepSkyFloors(MapData& map, Level& level) {
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    const size_t rooms = level.rooms.size();
    std::vector<int32_t> floorArea(rooms, -1);
    std::vector<bool> skyShown(rooms, false);
    for (int32_t a = 0; a < count; ++a) {
        const Area& area = map.areas[a];
        if (area.sector < 0 || static_cast<size_t>(area.sector) >= rooms)
            continue;
        const Room& room = level.rooms[static_cast<size_t>(area.sector)];
        if (area.kind == AREA_FLOOR)
            floorArea[static_cast<size_t>(area.sector)] = a;
        else if (area.numShapes > 0 && ((area.kind == AREA_CEILING && room.sky) ||
                                        (area.kind == AREA_WALL && room.skyWalls)))
            skyShown[static_cast<size_t>(area.sector)] = true;
    }
    // The room's own floor pieces as converted, the one to bring back with
    // the fewest corners.
    std::vector<std::vector<const Piece*>> own(rooms);
    for (const Piece& piece : level.floors)
        own[static_cast<size_t>(piece.sector)].push_back(&piece);
    int32_t added = 0;
    for (size_t r = 0; r < rooms; ++r) {
        if (!skyShown[r] || floorArea[r] < 0 || own[r].empty())
            continue;
        Area& area = map.areas[floorArea[r]];
        if (area.numShapes > 0 && !area.shapes.empty()) {
            const auto [x, y] = middleOf(heldCorners(area.shapes[0]));
            if (standsOver(level, static_cast<int32_t>(r), x, y))
                continue;
        }
        const Piece* best = own[r][0];
        for (const Piece* piece : own[r]) {
            if (piece->corners.size() < best->corners.size() ||
                (piece->corners.size() == best->corners.size() && piece->area > best->area))
                best = piece;
        }
        Shape shape;
        shape.vertices = best->corners;
        shape.numVertices = static_cast<int32_t>(shape.vertices.size());
        area.shapes.insert(area.shapes.begin(), std::move(shape));
        area.numShapes = static_cast<int32_t>(area.shapes.size());
        ++added;
    }
    return added;
}

}  // namespace

int32_t joinPieces(MapData& map, bool quake1) {
    reachCommonDepth(map);
    Level level{map, {}, {}, {}, {}, {}, {}, {}};
    gatherLevel(level);
    const int32_t count = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));

    // Floors and ceilings by their visible face; sloped ones stay alone.
    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> walls;
    // Quake I sky walls join only with sky walls of the same look.
    std::vector<std::vector<int32_t>> skyWalls;
    for (int32_t a = 0; a < count; ++a) {
        const Area& area = map.areas[a];
        if (area.numShapes <= 0)
            continue;
        if (area.kind == AREA_WALL) {
            if (!quake1 || area.sector < 0 ||
                !level.rooms[static_cast<size_t>(area.sector)].skyWalls) {
                walls.push_back(a);
                continue;
            }
            auto same = std::find_if(skyWalls.begin(), skyWalls.end(), [&](const auto& group) {
                return sameLook(map, map.areas[group[0]].top.surface, area.top.surface);
            });
            if (same == skyWalls.end())
                skyWalls.push_back({a});
            else
                same->push_back(a);
            continue;
        }
        // A closed room keeps its pieces: whoever looks for a room by its
        // first brushes finds its floor and ceiling there.
        if ((area.kind != AREA_FLOOR && area.kind != AREA_CEILING) || area.sector < 0 ||
            closed(level.rooms[static_cast<size_t>(area.sector)]))
            continue;
        const bool floor = area.kind == AREA_FLOOR;
        const BrushFace& seen = floor ? area.top : area.bottom;
        int32_t found = -1;
        if (horizontal(seen)) {
            for (size_t g = 0; g < groups.size() && found < 0; ++g) {
                const Area& head = map.areas[groups[g][0]];
                if (head.kind == area.kind &&
                    sameSeenFace(map, floor ? head.top : head.bottom, seen))
                    found = static_cast<int32_t>(g);
            }
        }
        if (found < 0) {
            found = static_cast<int32_t>(groups.size());
            groups.push_back({});
        }
        groups[static_cast<size_t>(found)].push_back(a);
        if (horizontal(seen) && area.sector >= 0) {
            Room& room = level.rooms[static_cast<size_t>(area.sector)];
            (floor ? room.floorGroup : room.ceilingGroup) = found;
        }
    }

    int32_t saved = 0;
    auto join = [&](const std::vector<int32_t>& areas, Group group) {
        std::vector<Piece> pieces;
        std::vector<std::pair<int32_t, Shape>> unjoined;
        for (int32_t a : areas) {
            forEachShape(map.areas[a], [&](const Shape& shape) {
                Piece piece = pieceOf(heldCorners(shape), map.areas[a].sector);
                if (piece.corners.size() < 3)
                    return;
                if (finite(piece.corners))
                    pieces.push_back(std::move(piece));
                else
                    unjoined.push_back({a, shape});
            });
        }
        const std::vector<Piece> before = group.kind == AREA_WALL ? std::vector<Piece>{} : pieces;
        saved += joinGroup(level, group, pieces);
        saved -= storeGroup(map, areas, pieces, level, group, before);
        for (auto& [a, shape] : unjoined) {
            map.areas[a].shapes.push_back(std::move(shape));
            map.areas[a].numShapes = static_cast<int32_t>(map.areas[a].shapes.size());
        }
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        const Area& head = map.areas[groups[g][0]];
        const bool floor = head.kind == AREA_FLOOR;
        const BrushFace& seen = floor ? head.top : head.bottom;
        if (!horizontal(seen))
            continue;
        Group group;
        group.kind = head.kind;
        group.id = static_cast<int32_t>(g);
        group.z = seen.points[0].z;
        group.quake1 = quake1;
        group.sky = !floor && head.sector >= 0 &&
                    static_cast<size_t>(head.sector) < level.rooms.size() &&
                    level.rooms[static_cast<size_t>(head.sector)].sky;
        // The sides nobody sees are written as the slab's far face: hidden,
        // or all sky on a Quake I sky brush.
        group.unseen = floor ? head.bottom.surface : head.top.surface;
        join(groups[g], group);
    }
    if (!walls.empty()) {
        Group group;
        group.quake1 = quake1;
        group.unseen = hiddenSurface();
        join(walls, group);
    }
    for (const std::vector<int32_t>& sky : skyWalls) {
        Group group;
        group.quake1 = quake1;
        group.sky = true;
        group.unseen = map.areas[sky[0]].top.surface;
        join(sky, group);
    }
    if (quake1)
        saved -= keepSkyFloors(map, level);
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
