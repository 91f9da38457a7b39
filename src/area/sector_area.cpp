#include "area/sector_area.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "area/sector_heights.h"
#include "base/place_list.h"
#include "base/print.h"
#include "base/run_state.h"
#include "geometry/plane.h"
#include "loops/loop.h"

namespace {

void setVertexCount(Shape& shape) {
    shape.numVertices = static_cast<int32_t>(shape.vertices.size());
}

SurfaceTexture planeSurface(const Plane& plane) {
    SurfaceTexture s;
    s.placement = plane.placement;
    s.texture = plane.texture;
    s.mapping = plane.mapping;
    return s;
}

// Equal slopes of the point from the edge start, as quotients: a division by
// zero gives an infinite or undefined quotient, and undefined on either side
// counts as equal.
bool quotientsEqual(double qx, double qy) {
    return std::isnan(qx) || std::isnan(qy) || qx == qy;
}

// The corner visiblePoint finds on an outline of n corners, from the edge e
// from a to b, for pt: next() gives the outline's corners from a on, in
// order, each as its point, or nothing for a corner passed over.
template <typename Next, typename Blocked>
int32_t visibleCorner(int32_t n, int32_t e, const Point2& a, const Point2& b, const Point2& pt,
                      Next&& next, Blocked&& blocked) {
    for (int32_t i = 0; i < n; ++i) {
        const std::optional<Point2> v = next();
        if (v && pointInTriangle(*v, a, b, pt) && !blocked(pt, *v))
            return (e + i) % n;
    }
    return -1;
}

// visiblePoint, with the test whether any edge of any loop blocks the sight
// line from pt to v given.
template <typename Blocked>
int32_t visiblePointWith(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e,
                         Blocked&& blocked) {
    printMessage(2, "[[visiblePoint]]");
    int32_t result = -1;
    const int32_t n = loops.empty() ? 0 : loops[0].numVertices;
    if (e >= 0 && e < n && p >= 0 && p < static_cast<int32_t>(loops.size()) && q >= 0 &&
        q < loops[p].numVertices) {
        const Shape& outline = loops[0];
        int32_t c = e;
        auto next = [&]() -> std::optional<Point2> {
            const int32_t k = c;
            c = c + 1 == n ? 0 : c + 1;
            if (p == 0 && (k == q || k == (q + 1) % n || k == (q + n - 1) % n))
                return std::nullopt;
            return pointOf(outline.vertices[k]);
        };
        result = visibleCorner(n, e, pointOf(outline.vertices[e]),
                               pointOf(outline.vertices[(e + 1) % n]),
                               pointOf(loops[p].vertices[q]), next, blocked);
    }
    printMessage(2, "//");
    return result;
}

// Whether an edge of any loop crosses the sight line from pt to v. When all
// four points are whole (see pointIsWhole), an edge cannot cross it if it
// lies wholly to one side of the sight line's box, or has both ends strictly
// on one side of the sight line: the cross products that tell are exact.
// loopsWhole tells that every point of the loops is whole, sparing checking
// each.
bool sightBlockedByScan(std::span<const Shape> loops, const Point2& pt, const Point2& v,
                        bool loopsWhole = false) {
    const Segment s = makeSegmentEnds(pt, v);
    const bool sightWhole = pointIsWhole(pt) && pointIsWhole(v);
    const Bounds sight{std::min(pt.x, v.x), std::min(pt.y, v.y), std::max(pt.x, v.x),
                       std::max(pt.y, v.y)};
    auto side = [&](const ShapeVertex& p) {
        return s.delta.x * (p.y - pt.y) - s.delta.y * (p.x - pt.x);
    };
    for (const Shape& loop : loops) {
        const int32_t count = loop.numVertices;
        bool fromWhole = loopsWhole || (count > 0 && pointIsWhole(loop.vertices[0]));
        for (int32_t k = 0; k < count; ++k) {
            const ShapeVertex& from = loop.vertices[k];
            const ShapeVertex& to = loop.vertices[k + 1 == count ? 0 : k + 1];
            const bool toWhole = loopsWhole || pointIsWhole(to);
            bool apart = sightWhole && fromWhole && toWhole &&
                         ((from.x < sight.minX && to.x < sight.minX) ||
                          (from.x > sight.maxX && to.x > sight.maxX) ||
                          (from.y < sight.minY && to.y < sight.minY) ||
                          (from.y > sight.maxY && to.y > sight.maxY));
            if (!apart && sightWhole && fromWhole && toWhole) {
                const double a = side(from), b = side(to);
                apart = (a > 0 && b > 0) || (a < 0 && b < 0);
            }
            fromWhole = toWhole;
            if (!apart && segmentsIntersect(s, makeSegmentEnds(pointOf(from), pointOf(to))))
                return true;
        }
    }
    return false;
}

// The edges of a sector's loops in a grid of square cells, each edge listed
// in every cell its box touches, so that the sight test of hole merging visits
// only the edges near the sight line. Only for loops whose every point is
// whole: then an edge whose box misses the sight line's box cannot cross it,
// and the answer is the scan's. Merging a hole adds just its bridge, twice
// (both ways); every other edge stays what it was.
//
// While the grid is usable it also holds the outline: each outline edge by
// id with the corner it starts at, in order. mergeHole then splices a hole in
// without moving the outline's tail; takeOutline writes it back as corners.
class SightGrid {
  public:
    explicit SightGrid(std::span<const Shape> loops) {
        size_t edges = 0;
        bool any = false;
        for (const Shape& loop : loops) {
            for (int32_t k = 0; k < loop.numVertices; ++k) {
                const ShapeVertex& v = loop.vertices[k];
                if (!pointIsWhole(v))
                    return;
                if (!any) {
                    bounds_ = {v.x, v.y, v.x, v.y};
                    any = true;
                }
                bounds_.minX = std::min(bounds_.minX, v.x);
                bounds_.minY = std::min(bounds_.minY, v.y);
                bounds_.maxX = std::max(bounds_.maxX, v.x);
                bounds_.maxY = std::max(bounds_.maxY, v.y);
            }
            edges += static_cast<size_t>(std::max(loop.numVertices, 0));
        }
        if (!any)
            return;
        outlineBounds_ = shapeBounds(loops[0].vertices.data(), loops[0].numVertices);
        // About one edge per cell.
        const double width = bounds_.maxX - bounds_.minX + 1;
        const double height = bounds_.maxY - bounds_.minY + 1;
        cell_ = std::max(1.0, std::ceil(std::sqrt(width * height / double(edges + 1))));
        columns_ = static_cast<int32_t>(std::min(4096.0, std::ceil(width / cell_)));
        rows_ = static_cast<int32_t>(std::min(4096.0, std::ceil(height / cell_)));
        cells_.resize(static_cast<size_t>(columns_) * rows_);
        corners_.reserve(edges + 2 * loops.size());
        for (const Shape& loop : loops) {
            loopStart_.push_back(static_cast<uint32_t>(edges_.size()));
            const int32_t count = loop.numVertices;
            for (int32_t k = 0; k < count; ++k) {
                if (!add(pointOf(loop.vertices[k]),
                         pointOf(loop.vertices[k + 1 == count ? 0 : k + 1]))) {
                    return;
                }
                corners_.back() = loop.vertices[k];
            }
        }
        std::vector<uint32_t> outline(static_cast<size_t>(loops[0].numVertices));
        for (int32_t k = 0; k < loops[0].numVertices; ++k) {
            outline[k] = static_cast<uint32_t>(k);
            onOutline_[k] = true;
        }
        outline_.insert(0, outline);
        usable_ = true;
        holdsOutline_ = true;
    }

    bool usable() const { return usable_; }

    // An edge from a to b; false when it leaves the grid's bounds.
    bool add(const Point2& a, const Point2& b) {
        if (!pointIsWhole(a) || !pointIsWhole(b) || !inside(a) || !inside(b)) {
            usable_ = false;
            return false;
        }
        const uint32_t id = static_cast<uint32_t>(edges_.size());
        edges_.push_back({a, b});
        corners_.emplace_back();
        stamps_.push_back(0);
        onOutline_.push_back(false);
        forCells(a, b, [&](std::vector<uint32_t>& cell) { cell.push_back(id); });
        return true;
    }

    bool blocked(const Point2& pt, const Point2& v) {
        const Segment s = makeSegmentEnds(pt, v);
        ++stamp_;
        bool found = false;
        forCells(pt, v, [&](std::vector<uint32_t>& cell) {
            for (size_t k = 0; k < cell.size() && !found; ++k) {
                const uint32_t id = cell[k];
                if (stamps_[id] == stamp_)
                    continue;
                stamps_[id] = stamp_;
                found = segmentsIntersect(s, makeSegmentEnds(edges_[id].a, edges_[id].b));
            }
            return found;
        });
        return found;
    }

    // Hole i (h vertices) joined to the outline after outline vertex m,
    // through the bridges just added (the last two edges): the outline's
    // edges from m on are then the first bridge, the hole's own edges, the
    // bridge back and the edge that started at m, as mergeHole lays them out.
    // The first bridge starts at m's corner, the bridge back at the hole's
    // first corner, and the edge that started at m now starts at a copy of
    // that corner.
    void joinHole(int32_t i, int32_t m, int32_t h, const Bounds& hole) {
        const uint32_t there = static_cast<uint32_t>(edges_.size() - 2);
        const uint32_t back = there + 1;
        const uint32_t first = loopStart_[static_cast<size_t>(i)];
        std::vector<uint32_t> inserted;
        inserted.reserve(static_cast<size_t>(h) + 2);
        inserted.push_back(there);
        for (uint32_t k = 0; k < static_cast<uint32_t>(h); ++k)
            inserted.push_back(first + k);
        inserted.push_back(back);
        corners_[there] = corners_[outline_.at(m)];
        corners_[back] = corners_[first];
        outline_.insert(m, inserted);
        for (uint32_t id : inserted)
            onOutline_[id] = true;
        outlineBounds_.minX = std::min(outlineBounds_.minX, hole.minX);
        outlineBounds_.minY = std::min(outlineBounds_.minY, hole.minY);
        outlineBounds_.maxX = std::max(outlineBounds_.maxX, hole.maxX);
        outlineBounds_.maxY = std::max(outlineBounds_.maxY, hole.maxY);
    }

    // Whether the grid holds the outline (then loop 0's corners are stale).
    bool holdsOutline() const { return holdsOutline_; }
    int32_t outlineSize() const { return outline_.size(); }
    // The outline edge that starts at place k, the edge after it, and the
    // corner an edge starts at.
    uint32_t outlineEdgeAt(int32_t k) const { return outline_.at(k); }
    uint32_t nextOutlineEdge(uint32_t id) const { return outline_.next(id); }
    const ShapeVertex& corner(uint32_t id) const { return corners_[id]; }

    // Writes the outline the grid holds into shape, which it then no longer
    // holds.
    void takeOutline(Shape& shape) {
        if (!holdsOutline_)
            return;
        holdsOutline_ = false;
        const int32_t n = outline_.size();
        shape.vertices.clear();
        shape.vertices.reserve(static_cast<size_t>(n));
        uint32_t id = n > 0 ? outline_.first() : 0;
        for (int32_t k = 0; k < n; ++k, id = outline_.next(id))
            shape.vertices.push_back(corners_[id]);
        setVertexCount(shape);
    }

    // The bounds of the outline as it is now.
    const Bounds& outlineBounds() const { return outlineBounds_; }

    // Calls visit(id, from, to) for every outline edge whose box meets the
    // level line through p somewhere from p.x on, column by column from
    // left to right, until stop(left) is true for the left side of the next
    // column; an edge met in an earlier column is not visited again.
    template <typename Visit, typename Stop>
    void forOutlineEdgesRightOf(const Point2& p, Visit&& visit, Stop&& stop) {
        ++stamp_;
        const size_t r = static_cast<size_t>(row(p.y));
        for (int32_t c = column(p.x); c < columns_; ++c) {
            if (c > column(p.x) && stop(bounds_.minX + c * cell_))
                return;
            for (uint32_t id : cells_[r * columns_ + c]) {
                if (stamps_[id] == stamp_ || !onOutline_[id])
                    continue;
                stamps_[id] = stamp_;
                visit(id, edges_[id].a, edges_[id].b);
            }
        }
    }

    // Calls visit(id, from, to) for every outline edge listed in the cell of p,
    // which holds every edge whose box holds p.
    template <typename Visit>
    void forOutlineEdgesAt(const Point2& p, Visit&& visit) const {
        for (uint32_t id : cells_[static_cast<size_t>(row(p.y)) * columns_ + column(p.x)]) {
            if (onOutline_[id])
                visit(id, edges_[id].a, edges_[id].b);
        }
    }

    // Where the outline edge id starts, as a vertex index of the outline.
    int32_t outlinePlace(uint32_t id) const { return outline_.place(id); }

  private:
    struct Edge {
        Point2 a, b;
    };

    bool inside(const Point2& p) const {
        return p.x >= bounds_.minX && p.x <= bounds_.maxX && p.y >= bounds_.minY &&
               p.y <= bounds_.maxY;
    }
    int32_t column(double x) const {
        return std::min(columns_ - 1, static_cast<int32_t>((x - bounds_.minX) / cell_));
    }
    int32_t row(double y) const {
        return std::min(rows_ - 1, static_cast<int32_t>((y - bounds_.minY) / cell_));
    }
    // Calls visit for every cell the box of a and b touches, until it
    // returns true (a visit returning nothing never stops).
    template <typename Visit>
    void forCells(const Point2& a, const Point2& b, Visit&& visit) {
        const int32_t c0 = column(std::min(a.x, b.x)), c1 = column(std::max(a.x, b.x));
        const int32_t r0 = row(std::min(a.y, b.y)), r1 = row(std::max(a.y, b.y));
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t c = c0; c <= c1; ++c) {
                std::vector<uint32_t>& cell = cells_[static_cast<size_t>(r) * columns_ + c];
                if constexpr (std::is_same_v<decltype(visit(cell)), bool>) {
                    if (visit(cell))
                        return;
                } else {
                    visit(cell);
                }
            }
        }
    }

    bool usable_ = false;
    Bounds bounds_;
    double cell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<Edge> edges_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    std::vector<uint32_t> loopStart_;   // the id of each loop's first edge
    std::vector<bool> onOutline_;       // by edge id
    std::vector<ShapeVertex> corners_;  // by edge id: the corner it starts at
    PlaceList outline_;                 // the outline's edges in order
    bool holdsOutline_ = false;
    Bounds outlineBounds_;
};

}  // namespace

Segment visibleWallRay(const Point2& pt, Point2 direction, const Bounds& b, double& l) {
    l = std::sqrt((b.minX - b.maxX) * (b.minX - b.maxX) + (b.minY - b.maxY) * (b.minY - b.maxY));
    return makeSegment(pt, {pt.x + direction.x * l, pt.y + direction.y * l});
}

double visibleWallHit(const Segment& ray, Point2 direction, const Point2& a, const Point2& c,
                      bool level) {
    const Point2& pt = ray.p1;
    if (level && ((a.y < pt.y && c.y < pt.y) || (a.y > pt.y && c.y > pt.y)))
        return -1;
    if ((c.x - a.x) * (pt.y - a.y) - (c.y - a.y) * (pt.x - a.x) <= 0)
        return -1;
    // The edge's direction (a square root) is found only for the edges the
    // ray meets.
    Point2 x;
    if (!segmentsIntersect(ray, makeSegmentEnds(a, c), &x) ||
        pointsEqual(makeSegment(a, c).unit, direction)) {
        return -1;
    }
    return std::sqrt((x.x - pt.x) * (x.x - pt.x) + (x.y - pt.y) * (x.y - pt.y));
}

bool pointIsSmallWhole(const Point2& p) {
    constexpr double kSmall = 1048576.0;
    return pointIsWhole(p) && std::fabs(p.x) <= kSmall && std::fabs(p.y) <= kSmall;
}

namespace {

// visibleWall; outlineWhole tells that every outline point is whole, which
// spares checking each. across, when given, is the ray's direction as a whole
// vector (direction is its unit): see visibleWallAcross.
int32_t visibleWallOf(std::span<const Shape> loops, int32_t p, int32_t q, Point2 direction,
                      bool outlineWhole, const Point2* across = nullptr,
                      const Bounds* outlineBounds = nullptr) {
    printMessage(2, "[[visibleWall]]");
    int32_t result = -1;
    if (!loops.empty() && p >= 0 && p < static_cast<int32_t>(loops.size()) && q >= 0 &&
        q < loops[p].numVertices) {
        const Shape& outline = loops[0];
        const int32_t n = outline.numVertices;
        const Point2 pt = pointOf(loops[p].vertices[q]);
        const Bounds bounds =
            outlineBounds ? *outlineBounds : shapeBounds(outline.vertices.data(), n);
        double best = 0;
        const Segment ray = visibleWallRay(pt, direction, bounds, best);
        const bool level = direction.y == 0 && pointIsWhole(pt);
        // Sides of the ray's line, exact for whole points this small.
        const bool sided = across && pointIsSmallWhole(*across) && pointIsSmallWhole(pt) &&
                           pointIsSmallWhole({bounds.minX, bounds.minY}) &&
                           pointIsSmallWhole({bounds.maxX, bounds.maxY});
        auto side = [&](const ShapeVertex& v) {
            return across->x * (v.y - pt.y) - across->y * (v.x - pt.x);
        };
        bool fromWhole = outlineWhole || (n > 0 && pointIsWhole(outline.vertices[0]));
        for (int32_t k = 0; k < n; ++k) {
            const ShapeVertex& from = outline.vertices[k];
            const ShapeVertex& to = outline.vertices[k + 1 == n ? 0 : k + 1];
            const bool toWhole = outlineWhole || pointIsWhole(to);
            const bool bothWhole = fromWhole && toWhole;
            fromWhole = toWhole;
            if (sided && bothWhole) {
                const double a = side(from), c = side(to);
                if ((a > 0 && c > 0) || (a < 0 && c < 0))
                    continue;
            }
            const double d =
                visibleWallHit(ray, direction, pointOf(from), pointOf(to), level && bothWhole);
            if (d >= 0 && d <= best) {
                best = d;
                result = k;
            }
        }
    }
    printMessage(2, "//");
    return result;
}

// visibleWallOf for a hole's vertex looking along +x, with the outline's
// edges taken from the grid: only those whose box meets the ray can count
// (every point is whole), and they are visited from the left, so that the
// search ends a unit beyond the nearest one met. The scan keeps the last edge
// in outline order of those met nearest, and so does this.
int32_t visibleWallInGrid(std::span<const Shape> loops, int32_t p, SightGrid& grid) {
    printMessage(2, "[[visibleWall]]");
    constexpr Point2 kRight{1, 0};
    const Point2 pt = pointOf(loops[p].vertices[0]);
    double best = 0;
    const Segment ray = visibleWallRay(pt, kRight, grid.outlineBounds(), best);
    std::vector<uint32_t> nearest;
    grid.forOutlineEdgesRightOf(
        pt,
        [&](uint32_t id, const Point2& a, const Point2& c) {
            const double d = visibleWallHit(ray, kRight, a, c, true);
            if (d < 0 || d > best)
                return;
            if (d < best)
                nearest.clear();
            best = d;
            nearest.push_back(id);
        },
        [&](double left) { return !nearest.empty() && left - pt.x > best + 1; });
    int32_t result = -1;
    for (uint32_t id : nearest)
        result = std::max(result, grid.outlinePlace(id));
    printMessage(2, "//");
    return result;
}

// Whether p lies on the edge from a to c, as overlappingEdge finds it.
bool edgeHoldsPoint(const Point2& a, const Point2& c, const Point2& p) {
    if (!(a.x <= p.x && p.x <= c.x && a.y <= p.y && p.y <= c.y))
        return false;
    const double qx = (p.x - a.x) / (c.x - a.x);
    const double qy = (p.y - a.y) / (c.y - a.y);
    return quotientsEqual(qx, qy);
}

// Finds the outline edge that the hole's vertex 0 lies on. Only edges
// that run towards larger or equal x and y are found this way.
int32_t overlappingEdge(const Shape& outline, const ShapeVertex& p) {
    const int32_t n = outline.numVertices;
    for (int32_t k = 0; k < n; ++k) {
        if (edgeHoldsPoint(pointOf(outline.vertices[k]), pointOf(outline.vertices[(k + 1) % n]),
                           pointOf(p))) {
            return k;
        }
    }
    return -1;
}

// overlappingEdge with the outline's edges taken from the grid: an edge that
// holds the point has it in its box, so it is listed in the point's cell. The
// first such edge in outline order is the scan's.
int32_t overlappingEdgeInGrid(const SightGrid& grid, const ShapeVertex& p) {
    int32_t result = -1;
    grid.forOutlineEdgesAt(pointOf(p), [&](uint32_t id, const Point2& a, const Point2& c) {
        if (!edgeHoldsPoint(a, c, pointOf(p)))
            return;
        const int32_t place = grid.outlinePlace(id);
        if (result < 0 || place < result)
            result = place;
    });
    return result;
}

// visiblePoint for a hole's vertex pt and the outline the grid holds.
int32_t visiblePointInGrid(const Point2& pt, int32_t e, SightGrid& grid) {
    printMessage(2, "[[visiblePoint]]");
    int32_t result = -1;
    const int32_t n = grid.outlineSize();
    if (e >= 0 && e < n) {
        uint32_t id = grid.outlineEdgeAt(e);
        const Point2 a = pointOf(grid.corner(id));
        const Point2 b = pointOf(grid.corner(grid.nextOutlineEdge(id)));
        auto next = [&]() -> std::optional<Point2> {
            const Point2 v = pointOf(grid.corner(id));
            id = grid.nextOutlineEdge(id);
            return v;
        };
        result = visibleCorner(n, e, a, b, pt, next, [&](const Point2& from, const Point2& v) {
            return grid.blocked(from, v);
        });
    }
    printMessage(2, "//");
    return result;
}

// Merges hole i into the outline (loop 0, or the grid while it holds the
// outline). Returns false when no outline vertex can see the hole.
bool mergeHole(std::vector<Shape>& loops, int32_t i, int32_t sector, SightGrid& grid) {
    printMessage(3, "Merging loop[%i] to outer loop", i);
    Shape& outline = loops[0];
    const Shape& hole = loops[i];
    if (hole.numVertices == 0)
        return true;

    int32_t m = grid.usable() ? overlappingEdgeInGrid(grid, hole.vertices[0])
                              : overlappingEdge(outline, hole.vertices[0]);
    if (m >= 0) {
        printMessage(1, "Loop[%i] in sector[%i] overlaps with outerLoop", i, sector);
    } else {
        if (grid.usable()) {
            const int32_t e = visibleWallInGrid(loops, i, grid);
            m = visiblePointInGrid(pointOf(hole.vertices[0]), e, grid);
        } else {
            const int32_t e = visibleWallOf(loops, i, 0, Point2{1, 0}, false);
            m = visiblePoint(loops, i, 0, e);
        }
        if (m < 0) {
            printMessage(0, "Failed to merge innerLoop[%i] in sector[%i]", i, sector);
            runState().errorCount++;
            return false;
        }
    }
    const bool held = grid.holdsOutline();
    const int32_t count = held ? grid.outlineSize() : outline.numVertices;
    const int32_t h = hole.numVertices;
    printMessage(3, "Connecting innerloop[%i] to outerloop starting at %i", i, m);
    printMessage(3, "     outloop: %i vertices", count);
    printMessage(3, " First split: %i vertices", m + 1);
    printMessage(3, "Second split: %i vertices", count - m - 1);
    printMessage(3, "Insert      : %i vertices", h);

    // The bridge, both ways, is the only new edge.
    const ShapeVertex start = held ? grid.corner(grid.outlineEdgeAt(m)) : outline.vertices[m];
    const Point2 from = pointOf(start), to = pointOf(hole.vertices[0]);
    if (grid.usable() && grid.add(from, to) && grid.add(to, from)) {
        grid.joinHole(i, m, h, shapeBounds(hole.vertices.data(), h));
        return true;
    }
    // A grid that can no longer be used hands the outline back.
    grid.takeOutline(outline);
    std::vector<ShapeVertex> insert(hole.vertices.begin(), hole.vertices.end());
    insert.push_back(hole.vertices[0]);
    insert.push_back(start);
    outline.vertices.insert(outline.vertices.begin() + m + 1, insert.begin(), insert.end());
    setVertexCount(outline);
    return true;
}

}  // namespace

void emptyShape(Shape& shape) {
    std::vector<ShapeVertex>().swap(shape.vertices);
    shape.numVertices = 0;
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

int32_t sector2Area(const MapData& map, int32_t sector, Area& area, int32_t kind, bool* mergeFailed,
                    bool* tagsAlike) {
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
        loops[l].vertices.reserve(set.loops[l].walls.size());
        for (uint32_t wall : set.loops[l].walls) {
            if (!mapHasWall(map, wall))
                continue;
            ShapeVertex v;
            v.x = map.walls[wall].x;
            v.y = map.walls[wall].y;
            v.edge = slabEdge(map, static_cast<int32_t>(wall), kind, tagsAlike);
            loops[l].vertices.push_back(v);
        }
        setVertexCount(loops[l]);
    }
    releaseLoopSet(set);
    if (loops.empty())
        loops.resize(1);

    int32_t result = 0;
    // A few holes are merged as fast by scanning as by making the grid.
    constexpr size_t kHolesForGrid = 8;
    SightGrid grid(loops.size() > kHolesForGrid ? std::span<const Shape>(loops)
                                                : std::span<const Shape>());
    for (int32_t i = 1; i < static_cast<int32_t>(loops.size()); ++i) {
        if (!mergeHole(loops, i, sector, grid)) {
            if (mergeFailed)
                *mergeFailed = true;
            result = 1;
            break;
        }
    }
    grid.takeOutline(loops[0]);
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
    return visibleWallOf(loops, p, q, direction, false);
}

int32_t visibleWallAcross(std::span<const Shape> loops, int32_t p, int32_t q, Point2 direction,
                          Point2 across, const WholeOutline& outline) {
    return visibleWallOf(loops, p, q, direction, outline.whole, &across, &outline.bounds);
}

int32_t visiblePoint(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e) {
    return visiblePointWith(loops, p, q, e, [&](const Point2& pt, const Point2& v) {
        return sightBlockedByScan(loops, pt, v);
    });
}

int32_t visiblePointOfWhole(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e,
                            bool loopsWhole) {
    return visiblePointWith(loops, p, q, e, [&](const Point2& pt, const Point2& v) {
        return sightBlockedByScan(loops, pt, v, loopsWhole);
    });
}

namespace {

// How far the outline moves where the corner at cur is taken out: the
// height of the triangle prev, cur, next over its longest side.
double cornerDepth(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next) {
    const double ax = cur.x - prev.x, ay = cur.y - prev.y;
    const double bx = next.x - cur.x, by = next.y - cur.y;
    const double longest =
        std::max({std::hypot(ax, ay), std::hypot(bx, by), std::hypot(ax + bx, ay + by)});
    return longest > 0 ? std::fabs(ax * by - ay * bx) / longest : 0;
}

// A vertex adds nothing when its edge is too short or its corner nearly
// straight either way round. The angle alone is not enough on long sides: a
// needle a tenth of a degree wide and a thousand units long (a floor cut as a
// fan from one corner to points along a far wall) is still almost two units
// wide at its end, and a corner bent that little on a long wall sits as far
// off the straight line. Taking such a corner out would leave a sliver of the
// floor uncovered, which the compilers' fill leaks through, so it stays when
// it lies more than two units (an eighth of a map unit) off the outline
// without it. A sliver one unit high still goes: it holds nothing.
bool addsNothing(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next) {
    // The square root only for edges anywhere near the shortest.
    constexpr double kSurelyLonger = 4 * AREA_MIN_EDGE * AREA_MIN_EDGE;
    constexpr double kDeepest = 2;
    const double squared =
        (next.x - cur.x) * (next.x - cur.x) + (next.y - cur.y) * (next.y - cur.y);
    const bool tooShort = !(squared > kSurelyLonger) && std::sqrt(squared) < AREA_MIN_EDGE;
    return tooShort || (cornerNearlyStraight(pointOf(prev), pointOf(cur), pointOf(next)) &&
                        cornerDepth(prev, cur, next) < kDeepest);
}

// With textures aligned, a corner in the middle of a straight side stays when
// the two halves show different textures or lay theirs differently: merged,
// the whole side would show the first half's. A hidden half may take the
// other's texture, nothing of it being seen, as long as the merge keeps the
// visible one (removing the last corner passes its side on to no one).
bool keepsStraightCorner(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next,
                         bool last) {
    if (!(runState().settings.runFlags & FLAG_ALIGN_TEXTURES))
        return false;
    const double length = std::hypot(next.x - cur.x, next.y - cur.y);
    const bool straightOn =
        (cur.x - prev.x) * (next.x - cur.x) + (cur.y - prev.y) * (next.y - cur.y) > 0;
    const SurfaceTexture& before = prev.edge;
    const SurfaceTexture& after = cur.edge;
    if (length < AREA_MIN_EDGE || !straightOn || after.texture < 0 ||
        (before.texture < 0 && !last)) {
        return false;
    }
    return before.texture != after.texture || before.mapping != after.mapping;
}

inline bool needless(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next,
                     bool last) {
    return addsNothing(prev, cur, next) && !keepsStraightCorner(prev, cur, next, last);
}

// Removes, one at a time, the first vertex of the list that adds nothing,
// until none is left. A removal changes the corners of its two neighbours
// only, so instead of starting over the search goes on from the vertex before
// the removed one (from the first vertex when the last one went, since the
// first vertex's corner changed). The vertices are linked in a ring, so a
// removal costs nothing however long the list.
void removeNeedlessVertices(std::vector<ShapeVertex>& v, size_t firstNeedless) {
    constexpr uint32_t kEnd = std::numeric_limits<uint32_t>::max();
    const uint32_t n = static_cast<uint32_t>(v.size());
    std::vector<uint32_t> next(n), prev(n);
    for (uint32_t k = 0; k < n; ++k) {
        next[k] = k + 1 == n ? 0 : k + 1;
        prev[k] = k == 0 ? n - 1 : k - 1;
    }
    uint32_t head = 0, tail = n - 1, count = n;
    uint32_t cur = static_cast<uint32_t>(firstNeedless);
    while (count >= 3 && cur != kEnd) {
        if (!needless(v[prev[cur]], v[cur], v[next[cur]], cur == tail)) {
            cur = cur == tail ? kEnd : next[cur];
            continue;
        }
        const uint32_t before = prev[cur], after = next[cur];
        next[before] = after;
        prev[after] = before;
        --count;
        if (cur == tail) {
            // The last vertex goes alone: its edge is not handed on.
            tail = before;
            cur = head;
            continue;
        }
        // The merged edge starts at the vertex before the gap; it keeps its
        // own surface unless it has none.
        if (v[before].edge.texture == -1)
            v[before].edge = v[cur].edge;
        if (cur == head) {
            head = after;
            cur = head;
        } else {
            cur = before;
        }
    }
    std::vector<ShapeVertex> kept;
    kept.reserve(count);
    for (uint32_t k = head, left = count; left > 0; k = next[k], --left)
        kept.push_back(v[k]);
    v = std::move(kept);
}

}  // namespace

namespace {

// cleanArea; with changed, only the vertices at those places may add nothing
// (all others are known to add something), so only they are tested before
// the first removal.
bool cleanShape(Shape& shape, std::span<const int32_t> changed) {
    std::vector<ShapeVertex>& v = shape.vertices;
    if (shape.numVertices < 3 || static_cast<int32_t>(v.size()) < 3) {
        emptyShape(shape);
        return false;
    }
    v.resize(static_cast<size_t>(shape.numVertices));
    const size_t n = v.size();
    auto isNeedless = [&](size_t i) {
        return needless(v[(i + n - 1) % n], v[i], v[(i + 1) % n], i + 1 == n);
    };
    if (changed.empty()) {
        for (size_t i = 0; i < n; ++i) {
            if (isNeedless(i)) {
                removeNeedlessVertices(v, i);
                break;
            }
        }
    } else {
        size_t first = n;
        for (int32_t c : changed) {
            const size_t i = static_cast<size_t>(c);
            if (c >= 0 && i < first && isNeedless(i))
                first = i;
        }
        if (first < n)
            removeNeedlessVertices(v, first);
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

}  // namespace

bool cleanArea(Shape& shape) {
    return cleanShape(shape, {});
}

bool cleanAreaRemoves(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next,
                      bool last) {
    return needless(prev, cur, next, last);
}

bool cleanCutPiece(Shape& piece, int32_t corner0, int32_t corner1) {
    // With aligned textures whether a corner adds nothing also depends on its
    // place in the list (the last one hands its side on differently), and the
    // places move with the cut.
    if (runState().settings.runFlags & FLAG_ALIGN_TEXTURES)
        return cleanArea(piece);
    const int32_t changed[2] = {corner0, corner1};
    return cleanShape(piece, changed);
}

namespace {

bool sectorWallsValid(const MapData& map, const Sector& s) {
    const int64_t firstWall = s.wallPtr;
    const int64_t endWall = static_cast<int64_t>(s.wallPtr) + s.wallNum;
    return s.wallNum > 0 && firstWall >= 0 && endWall <= map.numWalls &&
           endWall <= static_cast<int64_t>(map.walls.size());
}

}  // namespace

bool sectorUpsideDown(const Sector& s) {
    return s.floor.slope == 0 && s.ceiling.slope == 0 && s.ceiling.z > s.floor.z;
}

int32_t slabExtreme(const MapData& map, int32_t sector, int32_t kind) {
    const bool floor = kind == AREA_FLOOR;
    auto extremeOf = [&](int32_t index) {
        int32_t ceilingMin = 0, floorMax = 0;
        sectorHeightRange(map, index, &ceilingMin, nullptr, nullptr, &floorMax);
        return floor ? floorMax : ceilingMin;
    };
    int32_t extreme = extremeOf(sector);
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return extreme;
    }
    const Sector& s = map.sectors[sector];
    if (sectorWallsValid(map, s)) {
        const int64_t endWall = static_cast<int64_t>(s.wallPtr) + s.wallNum;
        for (int64_t w = s.wallPtr; w < endWall; ++w) {
            const int32_t next = map.walls[w].nextSector;
            if (next < 0 || next >= map.numSectors)
                continue;
            const int32_t h = extremeOf(next);
            extreme = floor ? std::max(extreme, h) : std::min(extreme, h);
        }
    }
    if (floor && sectorUpsideDown(s))
        extreme = std::max(extreme, s.ceiling.z);  // where its floor is written
    return extreme;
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
    const double thickness = floor ? AREA_SLAB_THICKNESS : -AREA_SLAB_THICKNESS;
    const Plane& plane = floor ? s.floor : s.ceiling;

    const int64_t firstWall = s.wallPtr;
    const int64_t endWall = static_cast<int64_t>(s.wallPtr) + s.wallNum;
    const bool wallsValid = sectorWallsValid(map, s);
    // A flat floor above a flat ceiling leaves no room: the floor is written
    // at the ceiling, instead of standing out of the level into the void.
    const int32_t nearZ = floor && sectorUpsideDown(s) ? s.ceiling.z : plane.z;
    const int32_t extreme = slabExtreme(map, sector, kind);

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
    nearFace.points[0] = Point3{pivot.p1.x, pivot.p1.y, static_cast<double>(nearZ)};
    nearFace.points[1] = Point3{pivot.p2.x, pivot.p2.y, static_cast<double>(nearZ)};
    nearFace.points[2] = Point3{
        third.x, third.y, static_cast<double>(planeHeightAt(pivot, nearZ, plane.slope, third))};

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
