#include "area/fallback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>

#include "area/clip.h"
#include "area/sector_area.h"
#include "base/place_list.h"
#include "base/print.h"
#include "geometry/plane.h"

namespace {

// Heights of walls at one slab boundary that lie closer than this (map units)
// are one point: a vertex lying on another wall, or walls crossing there.
constexpr double kSnapDistance = 1e-6;
// What a rebuild may spend on one sector. Real sectors need a few wall
// heights per wall (under 8 on every Freedoom level); a sector built to need
// far more, thousands of walls across thousands of slabs, is left alone
// rather than allowed to exhaust memory and time.
constexpr size_t kHeightsPerWall = 64;
constexpr size_t kHeightsBase = 4096;
constexpr size_t kMaxCrossingTests = size_t(1) << 26;
// Pieces of one sector overlapping by more than this (map units squared, a
// sixteenth of an output unit on a side) cover a place twice; less is rounding.
constexpr double kOverlapArea = 1.0;
// The compilers do not split a brush where their cut through it is narrower
// than a fifth of an output unit (16 map units to one): the whole brush goes
// to one side, and the thin part on the other is lost. A corner of a piece
// that stays that thin for more than a few units is a needle whose tip is
// lost that way.
constexpr double kThinWidth = 3.2;
constexpr double kLongestThinPart = 256.0;

struct SlabSegment {
    double xa = 0, ya = 0, xb = 0, yb = 0;  // left end first
    int32_t wall = 0;
    bool rightward = false;      // the wall runs towards larger x
    size_t first = 0, last = 0;  // boundary indexes of xa and xb
    std::vector<double> y;       // height at the boundaries first ... last
    double yAt(size_t k) const { return y[k - first]; }
};

struct UprightWall {
    double x = 0, y0 = 0, y1 = 0;  // y0 < y1
    int32_t wall = 0;
    bool downward = false;  // the wall runs towards larger y
};

using Piece = std::vector<ShapeVertex>;

struct Outline {
    std::vector<SlabSegment> segments;
    std::vector<UprightWall> uprights;        // by increasing x
    std::vector<double> xs;                   // slab boundaries, increasing
    std::vector<std::vector<double>> events;  // wall heights at each boundary, increasing
};

__int128 orient(const SlabSegment& s, double px, double py) {
    const auto ax = static_cast<int64_t>(s.xa), ay = static_cast<int64_t>(s.ya);
    const auto bx = static_cast<int64_t>(s.xb), by = static_cast<int64_t>(s.yb);
    const auto x = static_cast<int64_t>(px), y = static_cast<int64_t>(py);
    return static_cast<__int128>(bx - ax) * (y - ay) - static_cast<__int128>(by - ay) * (x - ax);
}

int sign(__int128 v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The walls of the sector that are not points, as slab segments and upright
// walls; returns the x of their points, increasing, each once.
std::vector<double> gatherWalls(const MapData& map, const Sector& s, Outline& out) {
    std::vector<double> pointXs;
    for (int64_t w = s.wallPtr; w < int64_t(s.wallPtr) + s.wallNum; ++w) {
        if (!mapHasWall(map, w) || !mapHasWall(map, map.walls[w].pt2))
            continue;
        const Wall& a = map.walls[w];
        const Wall& b = map.walls[a.pt2];
        if (a.x == b.x && a.y == b.y)
            continue;
        pointXs.push_back(a.x);
        pointXs.push_back(b.x);
        if (a.x == b.x) {
            out.uprights.push_back(
                {static_cast<double>(a.x), static_cast<double>(std::min(a.y, b.y)),
                 static_cast<double>(std::max(a.y, b.y)), static_cast<int32_t>(w), b.y > a.y});
            continue;
        }
        SlabSegment seg;
        const bool rightward = b.x > a.x;
        seg.xa = rightward ? a.x : b.x;
        seg.ya = rightward ? a.y : b.y;
        seg.xb = rightward ? b.x : a.x;
        seg.yb = rightward ? b.y : a.y;
        seg.wall = static_cast<int32_t>(w);
        seg.rightward = rightward;
        out.segments.push_back(seg);
    }
    std::sort(pointXs.begin(), pointXs.end());
    pointXs.erase(std::unique(pointXs.begin(), pointXs.end()), pointXs.end());
    return pointXs;
}

// The slab boundaries: every wall point, and every crossing of two walls.
// False when the sector needs more crossing tests than the budget allows.
bool findBoundaries(const std::vector<double>& pointXs, Outline& out) {
    // Crossing walls: the crossing becomes a boundary of its own, so that no
    // two walls cross inside a slab.
    std::stable_sort(out.segments.begin(), out.segments.end(),
                     [](const SlabSegment& a, const SlabSegment& b) { return a.xa < b.xa; });
    // Each wall is tested against the walls that start after it and before
    // its right end: with the walls in order of their left ends those are a
    // run, so the tests are counted before any is made, and a sector over the
    // budget costs no more than the sort.
    auto startsBefore = [](const SlabSegment& s, double x) { return s.xa < x; };
    size_t tests = 0;
    for (size_t i = 0; i < out.segments.size(); ++i) {
        const auto from = out.segments.begin() + static_cast<ptrdiff_t>(i) + 1;
        tests += static_cast<size_t>(
            std::lower_bound(from, out.segments.end(), out.segments[i].xb, startsBefore) - from);
        if (tests > kMaxCrossingTests)
            return false;
    }
    std::vector<double> crossXs;
    for (size_t i = 0; i < out.segments.size(); ++i) {
        const SlabSegment& p = out.segments[i];
        for (size_t j = i + 1; j < out.segments.size() && out.segments[j].xa < p.xb; ++j) {
            const SlabSegment& q = out.segments[j];
            const __int128 o1 = orient(p, q.xa, q.ya), o2 = orient(p, q.xb, q.yb);
            const __int128 o3 = orient(q, p.xa, p.ya), o4 = orient(q, p.xb, p.yb);
            if (sign(o1) * sign(o2) >= 0 || sign(o3) * sign(o4) >= 0)
                continue;
            const double t = static_cast<double>(o3) / static_cast<double>(o3 - o4);
            const double x = p.xa + (p.xb - p.xa) * t;
            auto near = std::lower_bound(pointXs.begin(), pointXs.end(), x - kSnapDistance);
            if (near != pointXs.end() && *near <= x + kSnapDistance)
                continue;
            crossXs.push_back(x);
        }
    }
    out.xs = pointXs;
    out.xs.insert(out.xs.end(), crossXs.begin(), crossXs.end());
    std::sort(out.xs.begin(), out.xs.end());
    out.xs.erase(std::unique(out.xs.begin(), out.xs.end(),
                             [](double a, double b) { return b - a <= kSnapDistance; }),
                 out.xs.end());

    return true;
}

// How many wall heights a sector may need.
size_t heightBudget(const Outline& out) {
    return kHeightsPerWall * (out.segments.size() + out.uprights.size()) + kHeightsBase;
}

// Whether the heights at the wall points alone are more than the budget
// allows. Crossings only add boundaries (none lies at a wall point's place),
// so such a sector is over the budget whatever crossings it has.
bool pointHeightsOverBudget(const std::vector<double>& pointXs, const Outline& out) {
    size_t heightCount = 2 * out.uprights.size();
    for (const SlabSegment& seg : out.segments) {
        heightCount +=
            static_cast<size_t>(std::upper_bound(pointXs.begin(), pointXs.end(), seg.xb) -
                                std::lower_bound(pointXs.begin(), pointXs.end(), seg.xa));
    }
    return heightCount > heightBudget(out);
}

// Each segment's boundary range and its heights there. False when the
// sector needs more heights than the budget allows.
bool placeHeights(Outline& out) {
    // Heights of every wall at every boundary it spans, snapped together where
    // they meet, preferring the exact height of a wall point.
    size_t heightCount = 2 * out.uprights.size();
    for (SlabSegment& seg : out.segments) {
        seg.first = std::lower_bound(out.xs.begin(), out.xs.end(), seg.xa) - out.xs.begin();
        seg.last = std::lower_bound(out.xs.begin(), out.xs.end(), seg.xb) - out.xs.begin();
        heightCount += seg.last - seg.first + 1;
    }
    if (heightCount > heightBudget(out))
        return false;
    for (SlabSegment& seg : out.segments) {
        for (size_t k = seg.first; k <= seg.last; ++k) {
            const double x = out.xs[k];
            seg.y.push_back(k == seg.first ? seg.ya
                            : k == seg.last
                                ? seg.yb
                                : seg.ya + (x - seg.xa) * (seg.yb - seg.ya) / (seg.xb - seg.xa));
        }
    }
    return true;
}

// Heights at one boundary that lie within the snap distance become one, the
// exact height of a wall point where there is one; the events of each
// boundary are what is left. The uprights end sorted by x.
void snapHeights(Outline& out) {
    struct Height {
        double y;
        bool exact;
        double* slot;
    };
    std::vector<std::vector<Height>> heights(out.xs.size());
    for (SlabSegment& seg : out.segments) {
        for (size_t k = seg.first; k <= seg.last; ++k) {
            heights[k].push_back(
                {seg.y[k - seg.first], k == seg.first || k == seg.last, &seg.y[k - seg.first]});
        }
    }
    for (UprightWall& u : out.uprights) {
        const size_t k = std::lower_bound(out.xs.begin(), out.xs.end(), u.x) - out.xs.begin();
        heights[k].push_back({u.y0, true, &u.y0});
        heights[k].push_back({u.y1, true, &u.y1});
    }
    out.events.resize(out.xs.size());
    for (size_t k = 0; k < heights.size(); ++k) {
        std::vector<Height>& h = heights[k];
        std::sort(h.begin(), h.end(), [](const Height& a, const Height& b) { return a.y < b.y; });
        for (size_t start = 0; start < h.size();) {
            size_t end = start + 1;
            while (end < h.size() && h[end].y - h[start].y <= kSnapDistance)
                ++end;
            double value = h[start].y;
            for (size_t i = start; i < end; ++i) {
                if (h[i].exact) {
                    value = h[i].y;
                    break;
                }
            }
            for (size_t i = start; i < end; ++i)
                *h[i].slot = value;
            out.events[k].push_back(value);
            start = end;
        }
    }
    std::sort(out.uprights.begin(), out.uprights.end(),
              [](const UprightWall& a, const UprightWall& b) { return a.x < b.x; });
}

// Walls cut at every point of the sector, and where two of them cross. False
// when the sector needs more than the budget allows.
bool collectOutline(const MapData& map, int32_t sector, Outline& out) {
    const std::vector<double> pointXs = gatherWalls(map, map.sectors[sector], out);
    if (pointHeightsOverBudget(pointXs, out) || !findBoundaries(pointXs, out) ||
        !placeHeights(out)) {
        return false;
    }
    snapHeights(out);
    return true;
}

// The surface of a piece edge on the upright line x from height y0 to y1: the
// wall under it running the same way, else any wall under it, else hidden
// (with tagsAlike given, the tags: see slabEdge).
SurfaceTexture uprightSurface(const MapData& map, const Outline& outline, double x, double y0,
                              double y1, int32_t kind, bool* tagsAlike) {
    const double lo = std::min(y0, y1), hi = std::max(y0, y1);
    const bool downward = y1 > y0;
    int32_t any = -1;
    const auto first =
        std::lower_bound(outline.uprights.begin(), outline.uprights.end(), x,
                         [](const UprightWall& u, double value) { return u.x < value; });
    for (auto it = first; it != outline.uprights.end() && it->x == x; ++it) {
        const UprightWall& u = *it;
        if (u.y0 > lo || u.y1 < hi)
            continue;
        if (u.downward == downward)
            return slabEdge(map, u.wall, kind, tagsAlike);
        if (any < 0)
            any = u.wall;
    }
    return slabEdge(map, any, kind, tagsAlike);
}

// The surface of a piece edge along the wall at position m of slab k's
// sorted walls: a wall lying on the same line there that runs the way of the
// edge (the one facing the piece), else that wall's own. Walls lying on one
// another sit next to each other in the sorted order.
SurfaceTexture slopedSurface(const MapData& map, const Outline& outline,
                             const std::vector<size_t>& sorted, size_t m, size_t k, bool rightward,
                             int32_t kind, bool* tagsAlike) {
    const SlabSegment& seg = outline.segments[sorted[m]];
    auto coincident = [&](size_t other) {
        const SlabSegment& o = outline.segments[sorted[other]];
        return o.yAt(k) == seg.yAt(k) && o.yAt(k + 1) == seg.yAt(k + 1);
    };
    size_t from = m, to = m + 1;
    while (from > 0 && coincident(from - 1))
        --from;
    while (to < sorted.size() && coincident(to))
        ++to;
    for (size_t i = from; i < to; ++i) {
        const SlabSegment& o = outline.segments[sorted[i]];
        if (o.rightward == rightward)
            return slabEdge(map, o.wall, kind, tagsAlike);
    }
    return slabEdge(map, seg.wall, kind, tagsAlike);
}

ShapeVertex vertexAt(double x, double y, const SurfaceTexture& edge) {
    ShapeVertex v;
    v.x = x;
    v.y = y;
    v.edge = edge;
    return v;
}

bool samePoint(const ShapeVertex& a, const ShapeVertex& b) {
    return a.x == b.x && a.y == b.y;
}

// Drops repeated points and points on the straight line through their
// neighbours; the edge that remains keeps its surface unless it had none.
void simplify(Piece& v) {
    bool removed = true;
    while (removed && v.size() >= 3) {
        removed = false;
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            const ShapeVertex& p = v[(i + n - 1) % n];
            const ShapeVertex& c = v[i];
            const ShapeVertex& q = v[(i + 1) % n];
            const double ax = c.x - p.x, ay = c.y - p.y, bx = q.x - c.x, by = q.y - c.y;
            const double cross = ax * by - ay * bx;
            const double dot = ax * bx + ay * by;
            const bool repeated = samePoint(c, q);
            // Only a corner that goes on forward can be straight.
            const bool straight =
                dot > 0 && std::fabs(cross) <=
                               CLIP_STRAIGHT_TOLERANCE * (std::hypot(ax, ay) * std::hypot(bx, by));
            if (!repeated && !straight)
                continue;
            const SurfaceTexture edge = c.edge;
            v.erase(v.begin() + static_cast<ptrdiff_t>(i));
            ShapeVertex& before = v[(i + v.size() - 1) % v.size()];
            if (straight && before.edge.texture == -1)
                before.edge = edge;
            removed = true;
            break;
        }
    }
    if (v.size() < 3)
        v.clear();
}

double signedArea(const Piece& v) {
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const ShapeVertex& a = v[i];
        const ShapeVertex& b = v[(i + 1) % v.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;  // positive for clockwise on screen
}

// Heights strictly between from and to on boundary k, in the order walked.
void appendEvents(const Outline& outline, size_t k, double from, double to,
                  std::vector<double>& ys) {
    const std::vector<double>& e = outline.events[k];
    const auto lo = std::upper_bound(e.begin(), e.end(), std::min(from, to));
    const auto hi = std::lower_bound(e.begin(), e.end(), std::max(from, to));
    if (lo >= hi)
        return;
    if (from < to) {
        ys.insert(ys.end(), lo, hi);
    } else {
        ys.insert(ys.end(), std::make_reverse_iterator(hi), std::make_reverse_iterator(lo));
    }
}

// The trapezoids of slab k: between neighbouring walls, from the top down,
// wherever the walls above have wound into the sector more often than out
// of it. The outline runs clockwise on screen, so its walls along the top of
// a slab run towards larger x and count +1; holes run the other way and count
// -1. A hole lying inside another hole (the floor of a different sector
// there) thus stays outside, where an even-odd count would take it back in.
// The upright sides are cut at every wall height on the boundary, so that
// neighbours across it share whole edges.
void slabPieces(const MapData& map, const Outline& outline, size_t k, int32_t kind, bool* tagsAlike,
                std::vector<size_t> active, std::vector<Piece>& pieces) {
    std::sort(active.begin(), active.end(), [&](size_t a, size_t b) {
        const SlabSegment& p = outline.segments[a];
        const SlabSegment& q = outline.segments[b];
        const double mp = p.yAt(k) + p.yAt(k + 1), mq = q.yAt(k) + q.yAt(k + 1);
        if (mp != mq)
            return mp < mq;
        if (p.yAt(k) != q.yAt(k))
            return p.yAt(k) < q.yAt(k);
        return a < b;
    });
    const double xl = outline.xs[k], xr = outline.xs[k + 1];
    int32_t winding = 0;
    for (size_t m = 0; m + 1 < active.size(); ++m) {
        winding += outline.segments[active[m]].rightward ? 1 : -1;
        if (winding <= 0)
            continue;
        const SlabSegment& t = outline.segments[active[m]];
        const SlabSegment& b = outline.segments[active[m + 1]];
        const double tl = t.yAt(k), tr = t.yAt(k + 1), bl = b.yAt(k), br = b.yAt(k + 1);
        if (tl >= bl && tr >= br)
            continue;  // no room between them
        Piece piece;
        piece.push_back(
            vertexAt(xl, tl, slopedSurface(map, outline, active, m, k, true, kind, tagsAlike)));
        std::vector<double> right{tr};
        appendEvents(outline, k + 1, tr, br, right);
        right.push_back(br);
        for (size_t i = 0; i + 1 < right.size(); ++i) {
            piece.push_back(vertexAt(
                xr, right[i],
                uprightSurface(map, outline, xr, right[i], right[i + 1], kind, tagsAlike)));
        }
        piece.push_back(vertexAt(
            xr, br, slopedSurface(map, outline, active, m + 1, k, false, kind, tagsAlike)));
        std::vector<double> left{bl};
        appendEvents(outline, k, bl, tl, left);
        left.push_back(tl);
        for (size_t i = 0; i + 1 < left.size(); ++i) {
            piece.push_back(
                vertexAt(xl, left[i],
                         uprightSurface(map, outline, xl, left[i], left[i + 1], kind, tagsAlike)));
        }
        simplify(piece);
        if (piece.size() >= 3 && signedArea(piece) > 0)
            pieces.push_back(std::move(piece));
    }
}

// The union of p and q across p's edge i (u to v), which is q's edge j (v to u).
void unite(const Piece& p, size_t i, const Piece& q, size_t j, Piece& out) {
    const size_t np = p.size(), nq = q.size();
    out.clear();
    for (size_t h = 0; h < np; ++h)
        out.push_back(p[(i + 1 + h) % np]);
    out.back().edge = q[(j + 1) % nq].edge;  // u now leads into q
    for (size_t h = 2; h < nq; ++h)
        out.push_back(q[(j + h) % nq]);
}

using EdgeKey = std::array<double, 4>;
EdgeKey edgeKey(const ShapeVertex& a, const ShapeVertex& b) {
    return {a.x, a.y, b.x, b.y};
}

// The edges of the living pieces, each key with the last piece and edge that
// has it, as a map filled piece by piece, edge by edge, would hold it. Kept in
// a hash table with open addressing, which is much cheaper to fill; keys are
// equal as the map finds them equal, so -0 and 0 are one key. An undefined
// coordinate is equal to nothing, yet the map would take it as equivalent to
// keys it is compared with, so with one the map itself is used.
class EdgeIndex {
  public:
    void fill(const std::vector<Piece>& pieces, const std::vector<bool>& alive) {
        map_.clear();
        ordered_ = true;
        size_t count = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (alive[p])
                count += pieces[p].size();
        }
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        slots_.assign(size, kFree);
        entries_.clear();
        for (size_t p = 0; p < pieces.size() && ordered_; ++p) {
            if (!alive[p])
                continue;
            const Piece& v = pieces[p];
            for (size_t i = 0; i < v.size(); ++i) {
                const EdgeKey key = edgeKey(v[i], v[(i + 1) % v.size()]);
                if (std::isnan(key[0]) || std::isnan(key[1]) || std::isnan(key[2]) ||
                    std::isnan(key[3])) {
                    ordered_ = false;
                    break;
                }
                uint32_t& slot = slots_[probe(key)];
                if (slot == kFree) {
                    slot = static_cast<uint32_t>(entries_.size());
                    entries_.push_back({key, static_cast<uint32_t>(p), static_cast<uint32_t>(i)});
                } else {
                    entries_[slot] = {key, static_cast<uint32_t>(p), static_cast<uint32_t>(i)};
                }
            }
        }
        if (ordered_)
            return;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (!alive[p])
                continue;
            const Piece& v = pieces[p];
            for (size_t i = 0; i < v.size(); ++i)
                map_[edgeKey(v[i], v[(i + 1) % v.size()])] = {p, i};
        }
    }

    // The piece and edge of the key; false when no piece has it.
    bool find(const EdgeKey& key, size_t& piece, size_t& edge) const {
        if (!ordered_) {
            const auto found = map_.find(key);
            if (found == map_.end())
                return false;
            piece = found->second.first;
            edge = found->second.second;
            return true;
        }
        const uint32_t slot = slots_[probe(key)];
        if (slot == kFree)
            return false;
        piece = entries_[slot].piece;
        edge = entries_[slot].edge;
        return true;
    }

  private:
    struct Entry {
        EdgeKey key;
        uint32_t piece, edge;
    };
    static constexpr uint32_t kFree = UINT32_MAX;

    // The slot that holds the key, or the free one where it would go.
    size_t probe(const EdgeKey& key) const {
        uint64_t hash = 0x9e3779b97f4a7c15ull;
        for (double d : key) {
            const double value = d == 0 ? 0.0 : d;  // -0 and 0 alike
            uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ull;
            hash ^= hash >> 29;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t k = hash & mask;; k = (k + 1) & mask) {
            const uint32_t slot = slots_[k];
            if (slot == kFree || entries_[slot].key == key)
                return k;
        }
    }

    std::vector<uint32_t> slots_;  // an entry's place, or kFree
    std::vector<Entry> entries_;
    std::map<EdgeKey, std::pair<size_t, size_t>> map_;
    bool ordered_ = true;
};

// Merges neighbours that share a whole edge while their union stays convex,
// a round at a time (each piece merges at most once per round). With
// keepStraight the corners where the shared edge met the outline stay even
// when they come out straight: the sides on either side may show different
// walls. A union found not convex stays so while neither piece changes, so
// each edge remembers the neighbour it failed with, and the pieces' versions
// then.
void mergePieces(std::vector<Piece>& pieces, bool keepStraight = false) {
    if (pieces.size() < 2)
        return;
    // An edge's last failure: the neighbour and its edge, and both pieces'
    // versions then. Only pieces that fail get the list, and a merged piece
    // starts without one.
    struct Failure {
        uint32_t q = 0, j = 0, versionP = 0, versionQ = 0;
        bool known = false;
    };
    const size_t count = pieces.size();
    std::vector<bool> alive(count, true), touched(count);
    std::vector<uint32_t> version(count, 0);
    std::vector<std::vector<Failure>> failures(count);
    EdgeIndex edges;
    Piece merged;
    for (bool changed = true; changed;) {
        changed = false;
        edges.fill(pieces, alive);
        std::fill(touched.begin(), touched.end(), false);
        for (size_t p = 0; p < count; ++p) {
            if (!alive[p] || touched[p])
                continue;
            const Piece& v = pieces[p];
            for (size_t i = 0; i < v.size(); ++i) {
                size_t q = 0, j = 0;
                if (!edges.find(edgeKey(v[(i + 1) % v.size()], v[i]), q, j))
                    continue;
                if (q == p || !alive[q] || touched[q])
                    continue;
                std::vector<Failure>& known = failures[p];
                if (!known.empty() && known[i].known && known[i].q == q && known[i].j == j &&
                    known[i].versionP == version[p] && known[i].versionQ == version[q]) {
                    continue;
                }
                unite(v, i, pieces[q], j, merged);
                if (!keepStraight)
                    simplify(merged);
                if (!verticesConvexClockwise(merged, 0.0)) {
                    if (known.empty())
                        known.resize(v.size());
                    known[i] = {static_cast<uint32_t>(q), static_cast<uint32_t>(j), version[p],
                                version[q], true};
                    continue;
                }
                pieces[p].swap(merged);
                std::vector<Failure>().swap(failures[p]);
                ++version[p];
                // The neighbour is gone; the index keeps its keys by value.
                Piece().swap(pieces[q]);
                std::vector<Failure>().swap(failures[q]);
                alive[q] = false;
                touched[p] = touched[q] = true;
                changed = true;
                break;
            }
        }
    }
    size_t kept = 0;
    for (size_t p = 0; p < count; ++p) {
        if (alive[p]) {
            if (kept != p)
                pieces[kept] = std::move(pieces[p]);
            ++kept;
        }
    }
    pieces.resize(kept);
}

// The part of convex piece p (clockwise on screen) that lies inside convex
// piece q, by cutting p with the inner side of each of q's edges. The two
// point lists are the caller's, so that testing many pairs allocates nothing.
double overlapArea(const Shape& p, const Shape& q, std::vector<Point2>& poly,
                   std::vector<Point2>& out) {
    poly.clear();
    for (int32_t i = 0; i < p.numVertices; ++i)
        poly.push_back({p.vertices[i].x, p.vertices[i].y});
    for (int32_t e = 0; e < q.numVertices && poly.size() >= 3; ++e) {
        const ShapeVertex& a = q.vertices[e];
        const ShapeVertex& b = q.vertices[(e + 1) % q.numVertices];
        // Inside a clockwise (y down) piece: (b - a) x (point - a) >= 0.
        auto side = [&](const Point2& v) {
            return (b.x - a.x) * (v.y - a.y) - (b.y - a.y) * (v.x - a.x);
        };
        out.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point2& u = poly[i];
            const Point2& v = poly[(i + 1) % poly.size()];
            const double su = side(u), sv = side(v);
            if (su >= 0)
                out.push_back(u);
            if ((su >= 0) != (sv >= 0)) {
                const double t = su / (su - sv);
                out.push_back({u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t});
            }
        }
        poly.swap(out);
    }
    double twice = 0;
    for (size_t i = 0; poly.size() >= 3 && i < poly.size(); ++i) {
        const Point2& u = poly[i];
        const Point2& v = poly[(i + 1) % poly.size()];
        twice += u.x * v.y - v.x * u.y;
    }
    return std::fabs(twice) / 2;
}

// Proves that no two pieces of an area share any place, when they allow
// it: every corner a whole number of moderate size, every piece convex and
// clockwise (or a straight line, which covers nothing). Then each piece holds
// one span of every vertical line it crosses, and the pieces are apart
// exactly when, between any two neighbouring corner abscissas, the spans of
// the pieces there are in order without overlapping: it is enough that each
// piece stays below the one above it in a sweep from left to right, checked
// again only where a piece starts, turns a corner, or gets a new neighbour.
// False when they might overlap, or when the pieces do not allow the proof;
// then suspects() names the two pieces found out of order, if that was why.
//
// Pieces that are apart give the clipping of piecesOverlap no more than
// rounding: the line of an edge of one piece has the other wholly on one
// side, and with corners this small that side is decided exactly, so the
// clipped part is a run of points along that line, whose area is a small
// fraction of a square unit however many corners the two pieces have.
// How many pairs of pieces per piece are compared one by one before the
// pieces are first proved apart in a sweep.
constexpr size_t kDirectPairsPerPiece = 4;

class ApartSweep {
  public:
    bool prove(const Area& area) {
        for (size_t i = 0; i < area.shapes.size(); ++i) {
            const Shape& s = area.shapes[i];
            if (s.numVertices < 3)
                continue;
            if (!addPiece(s, i))
                return false;
        }
        return sweep();
    }

    // The shapes of the first two pieces found overlapping, if any.
    const std::optional<std::pair<size_t, size_t>>& suspects() const { return suspects_; }

  private:
    // Whole corners up to 2^20 (Doom's coordinates in map units, Build's
    // whole world) keep every product here and in the clipping's side test
    // exact.
    static constexpr double kLargestCoordinate = 1048576.0;

    struct Point {
        int64_t x = 0, y = 0;
    };
    // A side of a piece from left to right: x never decreases.
    struct Chain {
        std::vector<Point> points;
        size_t at = 0;  // the segment over the current slab
    };
    struct Swept {
        size_t shape = 0;
        int64_t minX = 0, maxX = 0;
        Chain low, high;  // the smaller and the larger y
    };

    // The height of segment k of a chain at x2 / 2, as num / den (den > 0).
    struct Height {
        __int128 num, den;
    };
    static Height heightAt(const Chain& c, size_t k, int64_t x2) {
        const Point& a = c.points[k];
        const Point& b = c.points[k + 1];
        const int64_t dx = b.x - a.x;
        return {
            static_cast<__int128>(a.y) * 2 * dx + static_cast<__int128>(x2 - 2 * a.x) * (b.y - a.y),
            static_cast<__int128>(2 * dx)};
    }
    static bool below(const Height& a, const Height& b, bool orEqual) {
        const __int128 l = a.num * b.den, r = b.num * a.den;
        return orEqual ? l <= r : l < r;
    }

    bool addPiece(const Shape& s, size_t shape) {
        std::vector<Point> v;
        v.reserve(static_cast<size_t>(s.numVertices));
        for (int32_t i = 0; i < s.numVertices; ++i) {
            const ShapeVertex& p = s.vertices[i];
            if (!(std::fabs(p.x) <= kLargestCoordinate && std::fabs(p.y) <= kLargestCoordinate) ||
                std::trunc(p.x) != p.x || std::trunc(p.y) != p.y) {
                return false;
            }
            const Point q{static_cast<int64_t>(p.x), static_cast<int64_t>(p.y)};
            if (v.empty() || q.x != v.back().x || q.y != v.back().y)
                v.push_back(q);
        }
        while (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y)
            v.pop_back();
        // A piece of one point keeps all of any piece it lies in when clipped
        // by it: only the full comparison knows that answer.
        if (v.size() < 2)
            return false;
        const size_t n = v.size();
        bool bent = false;
        int32_t turnsInX = 0;
        int64_t lastDx = 0;
        for (size_t i = 0; i < n; ++i) {
            const Point& a = v[(i + n - 1) % n];
            const Point& b = v[i];
            const Point& c = v[(i + 1) % n];
            const int64_t cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            if (cross < 0)
                return false;  // counter-clockwise, or not convex
            bent = bent || cross > 0;
            const int64_t dx = c.x - b.x;
            if (dx != 0) {
                if (lastDx != 0 && (dx > 0) != (lastDx > 0))
                    ++turnsInX;
                lastDx = dx;
            }
        }
        if (!bent)
            return true;  // a straight line covers nothing
        // Count the change between the last and the first run in x too.
        int64_t firstDx = 0;
        for (size_t i = 0; i < n && firstDx == 0; ++i)
            firstDx = v[(i + 1) % n].x - v[i].x;
        if ((firstDx > 0) != (lastDx > 0))
            ++turnsInX;
        if (turnsInX != 2)
            return false;  // round more than once
        Swept piece;
        piece.shape = shape;
        size_t left = 0;
        piece.minX = piece.maxX = v[0].x;
        for (size_t i = 0; i < n; ++i) {
            piece.maxX = std::max(piece.maxX, v[i].x);
            if (v[i].x < piece.minX) {
                piece.minX = v[i].x;
                left = i;
            }
        }
        Chain forward, back;
        for (size_t k = 0;; ++k) {
            forward.points.push_back(v[(left + k) % n]);
            if (forward.points.back().x == piece.maxX)
                break;
        }
        for (size_t k = 0;; ++k) {
            back.points.push_back(v[(left + n - k) % n]);
            if (back.points.back().x == piece.maxX)
                break;
        }
        // Which side is which, halfway across.
        const int64_t middle = piece.minX + piece.maxX;
        auto segmentAt = [&](const Chain& c) {
            size_t k = 0;
            while (2 * c.points[k + 1].x <= middle)
                ++k;
            return heightAt(c, k, middle);
        };
        const bool forwardLow = below(segmentAt(forward), segmentAt(back), false);
        piece.low = std::move(forwardLow ? forward : back);
        piece.high = std::move(forwardLow ? back : forward);
        pieces_.push_back(std::move(piece));
        return true;
    }

    Height low(uint32_t p, int64_t x2) const {
        return heightAt(pieces_[p].low, pieces_[p].low.at, x2);
    }

    // Whether piece a stays on or below piece b wherever the current
    // segments of a's top and b's bottom both reach.
    bool staysBelow(uint32_t a, uint32_t b) {
        const Chain& top = pieces_[a].high;
        const Chain& bottom = pieces_[b].low;
        const Point& t0 = top.points[top.at];
        const Point& t1 = top.points[top.at + 1];
        const Point& b0 = bottom.points[bottom.at];
        const Point& b1 = bottom.points[bottom.at + 1];
        for (int64_t x : {std::max(t0.x, b0.x), std::min(t1.x, b1.x)}) {
            if (!below(heightAt(top, top.at, 2 * x), heightAt(bottom, bottom.at, 2 * x), true)) {
                suspects_ = std::make_pair(pieces_[a].shape, pieces_[b].shape);
                return false;
            }
        }
        return true;
    }

    // The place of piece p in the order, which is by the pieces' bottoms at
    // x2 / 2; the order's size when p is not where the order puts it.
    size_t placeOf(uint32_t p, int64_t x2) const {
        const Height h = low(p, x2);
        const int32_t at =
            order_.partitionPoint([&](uint32_t q) { return below(low(q, x2), h, false); });
        return at < order_.size() && order_.at(at) == p ? static_cast<size_t>(at) : orderSize();
    }
    size_t orderSize() const { return static_cast<size_t>(order_.size()); }

    static void advance(Chain& c, int64_t x) {
        while (c.points[c.at + 1].x <= x)
            ++c.at;
    }

    bool sweep() {
        std::vector<int64_t> xs;
        for (const Swept& p : pieces_) {
            for (const Chain* c : {&p.low, &p.high}) {
                for (const Point& q : c->points)
                    xs.push_back(q.x);
            }
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        auto eventOf = [&](int64_t x) {
            return static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
        };
        // At each abscissa: the pieces that start, end, or turn a corner
        // inside their span.
        std::vector<std::vector<uint32_t>> starts(xs.size()), ends(xs.size()), turns(xs.size());
        for (uint32_t p = 0; p < pieces_.size(); ++p) {
            const Swept& piece = pieces_[p];
            starts[eventOf(piece.minX)].push_back(p);
            ends[eventOf(piece.maxX)].push_back(p);
            for (const Chain* c : {&piece.low, &piece.high}) {
                for (const Point& q : c->points) {
                    if (q.x > piece.minX && q.x < piece.maxX)
                        turns[eventOf(q.x)].push_back(p);
                }
            }
        }
        std::vector<bool> active(pieces_.size(), false);
        std::vector<uint32_t> stamp(pieces_.size(), 0), dirty;
        uint32_t round = 0;
        auto markDirty = [&](uint32_t p) {
            if (stamp[p] != round) {
                stamp[p] = round;
                dirty.push_back(p);
            }
        };
        for (size_t e = 0; e + 1 < xs.size(); ++e) {
            ++round;
            dirty.clear();
            const int64_t x = xs[e];
            if (e > 0) {
                const int64_t before = xs[e - 1] + x;
                for (uint32_t p : ends[e]) {
                    const size_t at = placeOf(p, before);
                    if (at == orderSize())
                        return false;
                    // The pieces on either side are neighbours now.
                    if (at > 0)
                        markDirty(order_.previous(p));
                    order_.remove(p);
                    active[p] = false;
                }
            }
            for (uint32_t p : turns[e]) {
                advance(pieces_[p].low, x);
                advance(pieces_[p].high, x);
                markDirty(p);
            }
            const int64_t middle = x + xs[e + 1];
            for (uint32_t p : starts[e]) {
                advance(pieces_[p].low, x);
                advance(pieces_[p].high, x);
                const Height h = low(p, middle);
                const int32_t at = order_.partitionPoint(
                    [&](uint32_t q) { return below(low(q, middle), h, false); });
                order_.insert(at, p);
                active[p] = true;
                markDirty(p);
            }
            for (uint32_t p : dirty) {
                if (!active[p])
                    continue;
                const size_t at = placeOf(p, middle);
                if (at == orderSize())
                    return false;
                if (at > 0 && !staysBelow(order_.previous(p), p))
                    return false;
                if (at + 1 < orderSize() && !staysBelow(p, order_.next(p)))
                    return false;
            }
        }
        return true;
    }

    std::vector<Swept> pieces_;
    PlaceList order_;  // the pieces over the current slab, bottom first
    std::optional<std::pair<size_t, size_t>> suspects_;
};

}  // namespace

void mergeAreaShapes(Area& area) {
    std::vector<Piece> pieces;
    const int32_t count = std::min(area.numShapes, static_cast<int32_t>(area.shapes.size()));
    pieces.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        Shape& s = area.shapes[i];
        const int32_t n = std::min(s.numVertices, static_cast<int32_t>(s.vertices.size()));
        if (n >= 3) {
            s.vertices.resize(static_cast<size_t>(n));
            pieces.push_back(std::move(s.vertices));
        }
    }
    mergePieces(pieces, true);
    area.shapes.resize(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) {
        area.shapes[k].vertices = std::move(pieces[k]);
        area.shapes[k].numVertices = static_cast<int32_t>(area.shapes[k].vertices.size());
    }
    area.numShapes = static_cast<int32_t>(area.shapes.size());
}

bool piecesOverlap(const Area& area) {
    const size_t count = area.shapes.size();
    std::vector<Bounds> bounds;
    bounds.reserve(count);
    for (const Shape& s : area.shapes)
        bounds.push_back(shapeBounds(s.vertices.data(), s.numVertices));
    std::vector<Point2> poly, out;
    auto overlap = [&](size_t i, size_t j) {
        const Bounds& a = bounds[i];
        const Bounds& b = bounds[j];
        if (area.shapes[i].numVertices < 3 || area.shapes[j].numVertices < 3 || a.maxX <= b.minX ||
            b.maxX <= a.minX || a.maxY <= b.minY || b.maxY <= a.minY) {
            return false;
        }
        return overlapArea(area.shapes[std::min(i, j)], area.shapes[std::max(i, j)], poly, out) >
               kOverlapArea;
    };
    // Only pairs whose boxes overlap can overlap, so the boxes are swept from
    // left to right. A box with an undefined side is compared with every other
    // shape, as no order holds it.
    std::vector<size_t> order, undefined;
    order.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Bounds& b = bounds[i];
        const bool defined = !std::isnan(b.minX) && !std::isnan(b.maxX) && !std::isnan(b.minY) &&
                             !std::isnan(b.maxY);
        (defined ? order : undefined).push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return bounds[a].minX < bounds[b].minX; });
    // Where the boxes meet in many pairs (a fan, whose boxes all meet), the
    // pieces are first proved apart in one sweep; a few pairs are cheaper
    // to compare one by one.
    const size_t budget = kDirectPairsPerPiece * count;
    size_t pairs = undefined.size() * count;
    for (size_t k = 0; k < order.size() && pairs <= budget; ++k) {
        const double right = bounds[order[k]].maxX;
        for (size_t l = k + 1; l < order.size() && bounds[order[l]].minX < right && pairs <= budget;
             ++l) {
            ++pairs;
        }
    }
    if (pairs > budget) {
        ApartSweep sweep;
        if (sweep.prove(area))
            return false;
        // The pair the sweep found out of order is the likeliest to overlap.
        if (sweep.suspects() && overlap(sweep.suspects()->first, sweep.suspects()->second))
            return true;
    }
    for (size_t i : undefined) {
        for (size_t j = 0; j < count; ++j) {
            if (j != i && overlap(i, j))
                return true;
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        const double right = bounds[order[k]].maxX;
        for (size_t l = k + 1; l < order.size() && bounds[order[l]].minX < right; ++l) {
            if (overlap(order[k], order[l]))
                return true;
        }
    }
    return false;
}

bool shapesHaveNeedles(std::span<const Shape> shapes) {
    for (const Shape& s : shapes) {
        const int32_t n = std::min(s.numVertices, static_cast<int32_t>(s.vertices.size()));
        for (int32_t i = 0; i < n; ++i) {
            const ShapeVertex& a = s.vertices[(i + n - 1) % n];
            const ShapeVertex& v = s.vertices[i];
            const ShapeVertex& b = s.vertices[(i + 1) % n];
            const double ax = a.x - v.x, ay = a.y - v.y, bx = b.x - v.x, by = b.y - v.y;
            // A corner of 90 degrees or more is no needle, whatever its sides.
            const double dot = ax * bx + ay * by;
            if (dot <= 0)
                continue;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (la == 0 || lb == 0)
                continue;
            const double sine = std::fabs(ax * by - ay * bx) / (la * lb);
            const double cosine = dot / (la * lb);
            if (cosine <= 0)
                continue;
            // How far from the corner the piece is still thinner than that.
            const double halfTangent = sine / (1 + cosine);
            const double thin = halfTangent > 0 ? kThinWidth / (2 * halfTangent) : la + lb;
            if (std::min({thin, la, lb}) > kLongestThinPart)
                return true;
        }
    }
    return false;
}

std::vector<Shape> decomposeSector(const MapData& map, int32_t sector, int32_t kind, bool* gaveUp,
                                   bool* tagsAlike) {
    std::vector<Shape> shapes;
    if (gaveUp)
        *gaveUp = false;
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return shapes;
    }
    Outline outline;
    if (!collectOutline(map, sector, outline)) {
        if (gaveUp)
            *gaveUp = true;
        return shapes;
    }
    // Sweep the slabs from left to right with the walls that span each.
    std::vector<size_t> byStart(outline.segments.size());
    for (size_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) {
        return outline.segments[a].first < outline.segments[b].first;
    });
    std::vector<Piece> pieces;
    std::vector<size_t> active;
    size_t next = 0;
    for (size_t k = 0; k + 1 < outline.xs.size(); ++k) {
        std::erase_if(active, [&](size_t s) { return outline.segments[s].last <= k; });
        while (next < byStart.size() && outline.segments[byStart[next]].first == k)
            active.push_back(byStart[next++]);
        slabPieces(map, outline, k, kind, tagsAlike, active, pieces);
    }
    mergePieces(pieces);
    for (Piece& piece : pieces) {
        Shape shape;
        shape.vertices = std::move(piece);
        shape.numVertices = static_cast<int32_t>(shape.vertices.size());
        if (cleanArea(shape) && shapeIsConvexClockwise(shape))
            shapes.push_back(std::move(shape));
    }
    return shapes;
}

int32_t rebuildArea(const MapData& map, int32_t sector, Area& area, int32_t kind, bool* tagsAlike) {
    bool gaveUp = false;
    std::vector<Shape> shapes = decomposeSector(map, sector, kind, &gaveUp, tagsAlike);
    const char* slab = kind == AREA_FLOOR ? "floor" : "ceiling";
    if (gaveUp) {
        printMessage(1, "rebuildArea:: Sector[%i], %s too complex to rebuild (%i walls)", sector,
                     slab, map.sectors[sector].wallNum);
    } else {
        printMessage(1, "rebuildArea:: Sector[%i], %s rebuilt as %i convex shape(s)", sector, slab,
                     static_cast<int32_t>(shapes.size()));
    }
    // Nothing rebuilt: what the ordinary steps kept is still better than nothing.
    if (shapes.empty())
        return 0;
    area.shapes = std::move(shapes);
    area.numShapes = static_cast<int32_t>(area.shapes.size());
    area.sector = sector;
    setAreaFaces(map, sector, area, kind);
    return area.numShapes;
}
