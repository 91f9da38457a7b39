#include "area/clip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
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

// What the turn from the side's direction d to the next one, e, adds to the
// shape's turning number: +1 or -1 where it passes the positive x axis.
int32_t turnCrossing(const Point2& d, const Point2& e);

// Shapes of this many vertices or more are clipped in a ClipRing.
constexpr int32_t kRingVertices = 256;
// A ring whose shape is made of more runs than this is laid out afresh.
constexpr size_t kRingRuns = 16;

// A run of a ClipRing's buffer: the positions low to high, in order.
struct Run {
    int32_t low = 0, high = 0;
};
using Runs = std::vector<Run>;

// The box of some of a ClipRing's vertices, and the first of them with the
// smallest y (-1 for none).
struct LowBox {
    Bounds box;
    int32_t lowest = -1;
};

// A large shape being clipped, cut in place. Its vertices stay where they were
// first put, in one buffer, and the shape is a list of runs of it, read in
// order from the first run's low end, each run joined to the next by a cut. A
// split copies out the smaller piece and keeps the larger one as runs, so that
// it costs what the smaller piece costs. A corner inside a run has the
// neighbours it had in the buffer; what clipping asks of such corners (reflex?
// does the sides' direction pass the x axis there?) and of stretches of edges
// (their box, their first lowest vertex) is found once for the whole buffer,
// in a tree of boxes over its edges. Only the corners at the runs' ends, where
// the cuts are, are looked at anew. For shapes whose every vertex is whole
// (see pointIsWhole), cleaned, and without aligned textures (cleaning a piece
// then looks only at its cut corners).
class ClipRing {
  public:
    // Takes the vertices of a cleaned shape.
    explicit ClipRing(Shape& shape) { reset(std::move(shape.vertices), shape.numVertices); }

    void reset(std::vector<ShapeVertex> vertices, int32_t count);
    int32_t size() const { return size_; }
    const Runs& runs() const { return runs_; }
    void setRuns(Runs runs, int32_t size) {
        runs_ = std::move(runs);
        size_ = size;
    }
    const ShapeVertex& at(int32_t p) const { return buffer_[static_cast<size_t>(p)]; }
    void setEdge(int32_t p, const SurfaceTexture& edge) {
        buffer_[static_cast<size_t>(p)].edge = edge;
    }

    // The first position from p to last, both inside one run, whose corner is
    // reflex; last + 1 when there is none. A corner is tested when a search
    // first comes to it, and stretches known not to be reflex are passed over.
    int32_t nextReflex(int32_t p, int32_t last);
    // turnCrossing summed over the corners inside the run.
    int32_t turnsInside(const Run& r) const {
        return r.high - r.low < 2
                   ? 0
                   : turns_[static_cast<size_t>(r.high)] - turns_[static_cast<size_t>(r.low) + 1];
    }
    LowBox box(const Run& r) const;
    // Adds to part the vertices of later, which come after them.
    void join(LowBox& part, const LowBox& later) const {
        if (part.lowest < 0) {
            part = later;
            return;
        }
        if (later.lowest < 0)
            return;
        const Bounds& b = later.box;
        part.box = {std::min(part.box.minX, b.minX), std::min(part.box.minY, b.minY),
                    std::max(part.box.maxX, b.maxX), std::max(part.box.maxY, b.maxY)};
        // The earlier one keeps a tie.
        if (at(later.lowest).y < at(part.lowest).y)
            part.lowest = later.lowest;
    }

    // The shape as a list; the ring is left empty.
    void moveTo(Shape& shape);
    void clear() {
        std::vector<ShapeVertex>().swap(buffer_);
        runs_.clear();
        size_ = 0;
    }

    // Calls edge(from, to) for every edge inside a run, by positions, passing
    // over stretches of edges whose box apart(box) refuses; stops when edge
    // does and tells so.
    template <typename Apart, typename Edge>
    bool visitEdges(const Run& r, const Apart& apart, const Edge& edge) const {
        return r.high > r.low && visitNode(1, 0, leaves_ - 1, r, apart, edge);
    }

  private:
    template <typename Apart, typename Edge>
    bool visitNode(size_t node, int32_t low, int32_t high, const Run& r, const Apart& apart,
                   const Edge& edge) const {
        // The tree's edge p runs from position p to p + 1.
        const LowBox& n = nodes_[node];
        if (high < r.low || low > r.high - 1 || n.lowest < 0 || apart(n.box))
            return false;
        if (node >= static_cast<size_t>(leaves_))
            return edge(low, low + 1);
        const int32_t middle = low + (high - low) / 2;
        return visitNode(2 * node, low, middle, r, apart, edge) ||
               visitNode(2 * node + 1, middle + 1, high, r, apart, edge);
    }

    std::vector<ShapeVertex> buffer_;
    Runs runs_;
    int32_t size_ = 0;
    int32_t leaves_ = 1;          // a power of two, at least the buffer's edges
    std::vector<LowBox> nodes_;   // the leaves from leaves_ on
    std::vector<int8_t> reflex_;  // by position: the corner reflex (1), not (0), or untested
    std::vector<int32_t> skip_;   // by position: no reflex corner from it up to this one
    std::vector<int32_t> turns_;  // turnCrossing summed over the corners 1 to p - 1
};

// clipShapeOf for a shape held in a ring. After a split the pieces are in
// pieces, but for the one the ring holds (held: 0 or 1; -1 when the ring was
// emptied and both are in pieces).
int32_t clipRing(ClipRing& ring, Shape pieces[2], int32_t& held);

// clipShapeOf for the area's shape i, cleaned and large, in its ring in
// rings (made from the shape when it has none yet). A piece still large
// enough stays in a ring, at its shape's place in rings; the shape is then
// empty but for its count of vertices, the ring's. When the ring's shape is
// done, or small, it is written back.
int32_t clipLarge(Area& area, int32_t i, Shape& newShape,
                  std::vector<std::unique_ptr<ClipRing>>& rings);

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
    // Large shapes are clipped in rings, held in rings at their place (see
    // clipLarge).
    std::vector<std::unique_ptr<ClipRing>> rings;
    for (int32_t i = 0; i < area.numShapes && i < static_cast<int32_t>(area.shapes.size()); ++i) {
        printMessage(4, "Clipping shape %i", i);
        const bool split = static_cast<size_t>(i) >= firstSplit;
        for (bool clean = split && piecesClean;; clean = true) {
            Shape newShape;
            const int32_t result =
                area.shapes[i].numVertices >= kRingVertices && clean && piecesClean && whole[i] == 1
                    ? clipLarge(area, i, newShape, rings)
                    : clipShapeOf(area.shapes[i], newShape, clean, whole[i]);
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
            // The shapes after this one are left as they are.
            for (size_t j = static_cast<size_t>(i) + 1; j < rings.size(); ++j) {
                if (rings[j])
                    rings[j]->moveTo(area.shapes[j]);
            }
            printMessage(4, "//");
            return false;
        }
    }
    printMessage(4, "//");
    return true;
}

namespace {

int32_t clipLarge(Area& area, int32_t i, Shape& newShape,
                  std::vector<std::unique_ptr<ClipRing>>& rings) {
    Shape& shape = area.shapes[i];
    const size_t place = static_cast<size_t>(i);
    if (rings.size() <= place)
        rings.resize(place + 1);
    std::unique_ptr<ClipRing> ring = std::move(rings[place]);
    if (!ring)
        ring = std::make_unique<ClipRing>(shape);
    Shape pieces[2];
    int32_t held = -1;
    const int32_t result = clipRing(*ring, pieces, held);
    if (result != CLIP_SPLIT) {
        ring->moveTo(shape);
        return result;
    }
    std::unique_ptr<ClipRing> newRing;
    if (held != 0)
        shape = std::move(pieces[0]);
    if (held != 1)
        newShape = std::move(pieces[1]);
    if (held == 1)
        newRing = std::move(ring);
    if (held == -1)
        ring.reset();
    // A ring's shape keeps its count, so that areaClip comes back here.
    auto keep = [](std::unique_ptr<ClipRing>& r, Shape& s) {
        if (r && r->size() < kRingVertices) {
            r->moveTo(s);
            r.reset();
        } else if (r) {
            s.numVertices = r->size();
        }
    };
    keep(ring, shape);
    keep(newRing, newShape);
    rings[place] = std::move(ring);
    if (newRing) {
        rings.resize(area.shapes.size() + 1);
        rings.back() = std::move(newRing);
    }
    return CLIP_SPLIT;
}

}  // namespace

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

// What the turn from the side's direction d to the next one, e, adds to the
// turning number below: +1 or -1 where it passes the positive x axis.
int32_t turnCrossing(const Point2& d, const Point2& e) {
    const double cross = d.x * e.y - d.y * e.x;
    if (d.y <= 0 && e.y > 0 && cross > 0)
        return 1;
    if (e.y <= 0 && d.y > 0 && cross < 0)
        return -1;
    return 0;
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
        winding += turnCrossing(d, e);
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

int32_t runSize(const Run& r) {
    return r.high - r.low + 1;
}

// Appends a run to a list, joining it to the last one when it goes on from it.
void appendRun(Runs& out, const Run& r) {
    if (!out.empty() && out.back().high + 1 == r.low) {
        out.back().high = r.high;
    } else {
        out.push_back(r);
    }
}

// Where vertex k of a list of runs lies: its run and its position.
struct Place {
    size_t run = 0;
    int32_t position = 0;
};

Place placeOf(const Runs& runs, int32_t k) {
    for (size_t j = 0; j + 1 < runs.size(); ++j) {
        const int32_t s = runSize(runs[j]);
        if (k < s)
            return {j, runs[j].low + k};
        k -= s;
    }
    return {runs.size() - 1, runs.back().low + k};
}

int32_t indexOf(const Runs& runs, int32_t p) {
    int32_t base = 0;
    for (const Run& r : runs) {
        if (p >= r.low && p <= r.high)
            return base + p - r.low;
        base += runSize(r);
    }
    return -1;
}

// The positions of the vertices before and after the one at place, round.
int32_t beforeOf(const Runs& runs, const Place& place) {
    if (place.position > runs[place.run].low)
        return place.position - 1;
    return runs[place.run == 0 ? runs.size() - 1 : place.run - 1].high;
}

int32_t afterOf(const Runs& runs, const Place& place) {
    if (place.position < runs[place.run].high)
        return place.position + 1;
    return runs[place.run + 1 == runs.size() ? 0 : place.run + 1].low;
}

void stepOn(const Runs& runs, Place& place) {
    if (place.position < runs[place.run].high) {
        ++place.position;
    } else {
        place.run = place.run + 1 == runs.size() ? 0 : place.run + 1;
        place.position = runs[place.run].low;
    }
}

// count vertices of a list of runs from vertex k on, round, as runs.
Runs takeRuns(const Runs& runs, int32_t k, int32_t count, Runs out = {}) {
    Place place = placeOf(runs, k);
    while (count > 0) {
        const Run& r = runs[place.run];
        const int32_t take = std::min(count, r.high - place.position + 1);
        appendRun(out, {place.position, place.position + take - 1});
        count -= take;
        place.run = place.run + 1 == runs.size() ? 0 : place.run + 1;
        place.position = runs[place.run].low;
    }
    return out;
}

std::vector<ShapeVertex> listOf(const ClipRing& ring, const Runs& runs, int32_t size) {
    std::vector<ShapeVertex> out;
    out.reserve(static_cast<size_t>(size));
    for (const Run& r : runs) {
        for (int32_t p = r.low; p <= r.high; ++p)
            out.push_back(ring.at(p));
    }
    return out;
}

void ClipRing::reset(std::vector<ShapeVertex> vertices, int32_t count) {
    buffer_ = std::move(vertices);
    buffer_.resize(static_cast<size_t>(count));
    runs_ = {Run{0, count - 1}};
    size_ = count;
    const int32_t edges = std::max(count - 1, 1);
    leaves_ = 1;
    while (leaves_ < edges)
        leaves_ *= 2;
    nodes_.assign(2 * static_cast<size_t>(leaves_), LowBox{});
    for (int32_t p = 0; p + 1 < count; ++p) {
        const ShapeVertex& a = at(p);
        const ShapeVertex& b = at(p + 1);
        nodes_[static_cast<size_t>(leaves_ + p)] = {
            {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
            b.y < a.y ? p + 1 : p};
    }
    for (size_t node = static_cast<size_t>(leaves_) - 1; node >= 1; --node) {
        nodes_[node] = nodes_[2 * node];
        join(nodes_[node], nodes_[2 * node + 1]);
    }
    reflex_.assign(static_cast<size_t>(count), -1);
    skip_.assign(static_cast<size_t>(count), 0);
    turns_.assign(static_cast<size_t>(count) + 1, 0);
    for (int32_t p = 1; p + 1 < count; ++p) {
        const ShapeVertex& a = at(p - 1);
        const ShapeVertex& b = at(p);
        const ShapeVertex& c = at(p + 1);
        turns_[static_cast<size_t>(p) + 1] =
            turns_[static_cast<size_t>(p)] +
            turnCrossing({b.x - a.x, b.y - a.y}, {c.x - b.x, c.y - b.y});
    }
}

int32_t ClipRing::nextReflex(int32_t p, int32_t last) {
    int32_t q = p;
    while (q <= last) {
        int8_t& known = reflex_[static_cast<size_t>(q)];
        if (known < 0)
            known = cornerIsReflex(pointOf(at(q - 1)), pointOf(at(q)), pointOf(at(q + 1)));
        if (known == 1)
            break;
        q = std::max(q + 1, skip_[static_cast<size_t>(q)]);
    }
    // Every corner passed on the way is not reflex: the next search skips them.
    for (int32_t s = p; s < q;) {
        const int32_t next = std::max(s + 1, skip_[static_cast<size_t>(s)]);
        skip_[static_cast<size_t>(s)] = q;
        s = next;
    }
    return std::min(q, last + 1);
}

LowBox ClipRing::box(const Run& run) const {
    if (run.low == run.high) {
        const ShapeVertex& v = at(run.low);
        return {{v.x, v.y, v.x, v.y}, run.low};
    }
    // The tree's edges from run.low to run.high - 1, gathered from both ends
    // in order.
    LowBox left, right;
    size_t l = static_cast<size_t>(leaves_ + run.low);
    size_t r = static_cast<size_t>(leaves_ + run.high);
    for (; l < r; l /= 2, r /= 2) {
        if (l & 1)
            join(left, nodes_[l++]);
        if (r & 1) {
            LowBox before = nodes_[--r];
            join(before, right);
            right = before;
        }
    }
    join(left, right);
    return left;
}

void ClipRing::moveTo(Shape& shape) {
    if (runs_.size() == 1 && runs_[0].low == 0 && size_ == static_cast<int32_t>(buffer_.size())) {
        shape.vertices = std::move(buffer_);
    } else {
        shape.vertices = listOf(*this, runs_, size_);
    }
    shape.numVertices = static_cast<int32_t>(shape.vertices.size());
    clear();
}

// The box of the shape of a list of runs, and its first lowest vertex.
LowBox runsBox(const ClipRing& ring, const Runs& runs) {
    LowBox b;
    for (const Run& r : runs)
        ring.join(b, ring.box(r));
    return b;
}

// The turning number (see turningNumber) of the shape of a list of runs.
int32_t runsTurning(const ClipRing& ring, const Runs& runs) {
    auto crossing = [&](const Place& place) {
        const ShapeVertex& a = ring.at(beforeOf(runs, place));
        const ShapeVertex& b = ring.at(place.position);
        const ShapeVertex& c = ring.at(afterOf(runs, place));
        return turnCrossing({b.x - a.x, b.y - a.y}, {c.x - b.x, c.y - b.y});
    };
    int32_t turns = 0;
    for (size_t j = 0; j < runs.size(); ++j) {
        turns += ring.turnsInside(runs[j]) + crossing({j, runs[j].low});
        if (runs[j].high != runs[j].low)
            turns += crossing({j, runs[j].high});
    }
    return turns;
}

// Calls edge(from, to) for every edge of the shape of a list of runs, by
// positions, passing over stretches inside runs that apart refuses; stops
// when edge does and tells so.
template <typename Apart, typename Edge>
bool visitRunEdges(const ClipRing& ring, const Runs& runs, const Apart& apart, const Edge& edge) {
    for (size_t j = 0; j < runs.size(); ++j) {
        if (ring.visitEdges(runs[j], apart, edge) ||
            edge(runs[j].high, runs[j + 1 == runs.size() ? 0 : j + 1].low)) {
            return true;
        }
    }
    return false;
}

// Whether every corner of the box lies strictly on one side of a line, its
// side given as a function of a point.
template <typename Side>
bool boxOnOneSide(const Bounds& b, const Side& side) {
    const double s[4] = {side(b.minX, b.minY), side(b.minX, b.maxY), side(b.maxX, b.minY),
                         side(b.maxX, b.maxY)};
    return (s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0) ||
           (s[0] < 0 && s[1] < 0 && s[2] < 0 && s[3] < 0);
}

// visibleWall from the vertex at position p of the ring's shape, across the
// bounds given (the shape's). With the ray's line exact (see
// visibleWallAcross), a stretch of edges whose box lies wholly on one side of
// it is passed over: each of its edges has both ends on that side.
int32_t ringVisibleWall(const ClipRing& ring, int32_t p, Point2 direction, Point2 across,
                        const Bounds& bounds) {
    printMessage(2, "[[visibleWall]]");
    const Point2 pt = pointOf(ring.at(p));
    double best = 0;
    const Segment ray = visibleWallRay(pt, direction, bounds, best);
    const bool level = direction.y == 0;
    const bool sided = pointIsSmallWhole(across) && pointIsSmallWhole(pt) &&
                       pointIsSmallWhole({bounds.minX, bounds.minY}) &&
                       pointIsSmallWhole({bounds.maxX, bounds.maxY});
    auto side = [&](double x, double y) { return across.x * (y - pt.y) - across.y * (x - pt.x); };
    // The nearest edge met, and of those met as near the last in the shape's
    // order, as the scan in order finds.
    int32_t result = -1;
    auto edge = [&](int32_t from, int32_t to) {
        const ShapeVertex& a = ring.at(from);
        const ShapeVertex& c = ring.at(to);
        if (sided) {
            const double sa = side(a.x, a.y), sc = side(c.x, c.y);
            if ((sa > 0 && sc > 0) || (sa < 0 && sc < 0))
                return false;
        }
        const double d = visibleWallHit(ray, direction, pointOf(a), pointOf(c), level);
        if (d >= 0 && d <= best) {
            const int32_t k = indexOf(ring.runs(), from);
            if (d < best || k > result) {
                best = d;
                result = k;
            }
        }
        return false;
    };
    auto apart = [&](const Bounds& b) { return sided && boxOnOneSide(b, side); };
    visitRunEdges(ring, ring.runs(), apart, edge);
    printMessage(2, "//");
    return result;
}

// sightBlockedByScan over the ring's shape, whose every point is whole: a
// stretch of edges whose box lies wholly beyond the sight line's box, or
// wholly on one side of its line, is passed over, as the scan passes over
// each of its edges.
bool ringSightBlocked(const ClipRing& ring, const Point2& pt, const Point2& v) {
    const Segment s = makeSegmentEnds(pt, v);
    const Bounds sight{std::min(pt.x, v.x), std::min(pt.y, v.y), std::max(pt.x, v.x),
                       std::max(pt.y, v.y)};
    auto side = [&](double x, double y) { return s.delta.x * (y - pt.y) - s.delta.y * (x - pt.x); };
    auto edge = [&](int32_t fromPosition, int32_t toPosition) {
        const ShapeVertex& from = ring.at(fromPosition);
        const ShapeVertex& to = ring.at(toPosition);
        if ((from.x < sight.minX && to.x < sight.minX) ||
            (from.x > sight.maxX && to.x > sight.maxX) ||
            (from.y < sight.minY && to.y < sight.minY) ||
            (from.y > sight.maxY && to.y > sight.maxY)) {
            return false;
        }
        const double a = side(from.x, from.y), b = side(to.x, to.y);
        if ((a > 0 && b > 0) || (a < 0 && b < 0))
            return false;
        return segmentsIntersect(s, makeSegmentEnds(pointOf(from), pointOf(to)));
    };
    auto apart = [&](const Bounds& b) {
        return b.maxX < sight.minX || b.minX > sight.maxX || b.maxY < sight.minY ||
               b.minY > sight.maxY || boxOnOneSide(b, side);
    };
    return visitRunEdges(ring, ring.runs(), apart, edge);
}

// visiblePoint from vertex q of the ring's shape, searched from edge e.
int32_t ringVisiblePoint(const ClipRing& ring, int32_t q, int32_t e) {
    printMessage(2, "[[visiblePoint]]");
    const Runs& runs = ring.runs();
    const int32_t n = ring.size();
    int32_t result = -1;
    Place place = placeOf(runs, e);
    const Point2 a = pointOf(ring.at(place.position));
    const Point2 b = pointOf(ring.at(afterOf(runs, place)));
    const Point2 pt = pointOf(ring.at(placeOf(runs, q).position));
    for (int32_t i = 0; i < n && result < 0; ++i, stepOn(runs, place)) {
        const int32_t c = (e + i) % n;
        if (c == q || c == (q + 1) % n || c == (q + n - 1) % n)
            continue;
        const Point2 v = pointOf(ring.at(place.position));
        if (pointInTriangle(v, a, b, pt) && !ringSightBlocked(ring, pt, v))
            result = c;
    }
    printMessage(2, "//");
    return result;
}

// cleanCutPiece for a piece of the ring's shape, as runs, whose cut corners
// (the list's vertices cut) are not all kept: removeNeedlessVertices
// followed step by step from the list's vertex first. A vertex whose
// neighbours are still those it had in the shape keeps its corner, as the
// shape is clean, so the search passes over such vertices to the next one
// whose neighbours changed. Gives the runs and size that are left and the
// sides handed on (by position, not yet written); false when fewer than 3
// vertices would be left.
bool cleanKeptRuns(const ClipRing& ring, const Runs& runs, int32_t size,
                   std::initializer_list<int32_t> cut, int32_t first, Runs& left, int32_t& leftSize,
                   std::vector<std::pair<int32_t, SurfaceTexture>>& handed) {
    // The list's links that changed, and the vertices taken out, by index.
    std::vector<std::pair<int32_t, int32_t>> nextOf, prevOf;
    std::vector<int32_t> changed(cut), gone;
    auto linked = [](const std::vector<std::pair<int32_t, int32_t>>& links, int32_t k,
                     int32_t plain) {
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            if (it->first == k)
                return it->second;
        }
        return plain;
    };
    auto next = [&](int32_t k) { return linked(nextOf, k, k + 1 == size ? 0 : k + 1); };
    auto prev = [&](int32_t k) { return linked(prevOf, k, k == 0 ? size - 1 : k - 1); };
    auto position = [&](int32_t k) { return placeOf(runs, k).position; };
    auto edgeOf = [&](int32_t k) {
        for (auto it = handed.rbegin(); it != handed.rend(); ++it) {
            if (it->first == position(k))
                return it->second;
        }
        return ring.at(position(k)).edge;
    };
    auto isChanged = [&](int32_t k) {
        return std::find(changed.begin(), changed.end(), k) != changed.end();
    };
    constexpr int32_t kEnd = -1;
    int32_t head = 0, tail = size - 1, count = size, cur = first;
    while (count >= 3 && cur != kEnd) {
        if (!isChanged(cur)) {
            // Its corner stays; so do those up to the next changed vertex.
            int32_t to = tail;
            for (int32_t c : changed) {
                if (c > cur && c < to && std::find(gone.begin(), gone.end(), c) == gone.end())
                    to = c;
            }
            cur = cur == tail ? kEnd : to;
            continue;
        }
        const int32_t before = prev(cur), after = next(cur);
        if (!cleanAreaRemoves(ring.at(position(before)), ring.at(position(cur)),
                              ring.at(position(after)), cur == tail)) {
            cur = cur == tail ? kEnd : after;
            continue;
        }
        nextOf.emplace_back(before, after);
        prevOf.emplace_back(after, before);
        changed.push_back(before);
        changed.push_back(after);
        gone.push_back(cur);
        --count;
        if (cur == tail) {
            tail = before;
            cur = head;
            continue;
        }
        if (edgeOf(before).texture == -1)
            handed.emplace_back(position(before), edgeOf(cur));
        if (cur == head) {
            head = after;
            cur = head;
        } else {
            cur = before;
        }
    }
    if (count < 3)
        return false;
    // What is left runs from head to tail, in order, but for the vertices
    // taken out.
    std::sort(gone.begin(), gone.end());
    left.clear();
    int32_t from = head;
    for (int32_t g : gone) {
        if (g < from || g > tail)
            continue;
        if (g > from)
            left = takeRuns(runs, from, g - from, std::move(left));
        from = g + 1;
    }
    left = takeRuns(runs, from, tail - from + 1, std::move(left));
    leftSize = count;
    return true;
}

// splitShapeOf for the ring's shape. The larger piece stays in the ring
// unless a cut corner of it is taken out in cleaning, or its turning number
// leaves its winding to the sum of its angles; then it is copied out too.
bool splitRing(ClipRing& ring, int32_t a, int32_t b, Shape pieces[2], int32_t& held) {
    const int32_t n = ring.size();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return false;
    const Runs& runs = ring.runs();
    // The forward piece is a round to b, the other a followed by b round to
    // a - 1; piece0 is the forward one when b comes after a.
    const int32_t chain = (b - a + n) % n + 1;
    const int32_t backSize = n - chain + 2;
    const bool keepForward = chain >= backSize;
    const int32_t keptIndex = keepForward == (b > a) ? 0 : 1;
    const int32_t keptSize = keepForward ? chain : backSize;
    auto forwardRuns = [&]() { return takeRuns(runs, a, chain); };
    const int32_t pa = placeOf(runs, a).position;
    auto backRuns = [&]() { return takeRuns(runs, b, n - chain + 1, Runs{Run{pa, pa}}); };
    // The cut corners of the forward piece are its first and last vertex, the
    // other piece's its first two.
    auto counterClockwise = [](Shape& piece, bool forward) {
        piece.numVertices = static_cast<int32_t>(piece.vertices.size());
        const int32_t last = forward ? piece.numVertices - 1 : 1;
        return cleanCutPiece(piece, 0, last) && windsCounterClockwise(piece);
    };
    Shape& copied = pieces[1 - keptIndex];
    Shape& kept = pieces[keptIndex];
    {
        const Runs other = keepForward ? backRuns() : forwardRuns();
        copied.vertices = listOf(ring, other, keepForward ? backSize : chain);
    }
    const bool copiedCcw = counterClockwise(copied, !keepForward);
    const Runs keptRuns = keepForward ? forwardRuns() : backRuns();
    auto removed = [&](int32_t k) {
        const Place place = placeOf(keptRuns, k);
        return cleanAreaRemoves(ring.at(beforeOf(keptRuns, place)), ring.at(place.position),
                                ring.at(afterOf(keptRuns, place)), k + 1 == keptSize);
    };
    // The kept piece cleaned: its runs, its size and the sides handed on.
    Runs cleanRuns = keptRuns;
    int32_t cleanSize = keptSize;
    std::vector<std::pair<int32_t, SurfaceTexture>> handed;
    bool inRing = keptSize >= 3;
    if (inRing) {
        const int32_t other = keepForward ? keptSize - 1 : 1;
        const int32_t first = removed(0) ? 0 : removed(other) ? other : -1;
        if (first >= 0)
            inRing = cleanKeptRuns(ring, keptRuns, keptSize, {0, other}, first, cleanRuns,
                                   cleanSize, handed);
    }
    bool keptCcw = false;
    Runs rotated;
    if (inRing) {
        const int32_t turns = runsTurning(ring, cleanRuns);
        inRing = turns != 0;
        keptCcw = turns < 0;
    }
    if (inRing) {
        const int32_t lowest = runsBox(ring, cleanRuns).lowest;
        rotated = takeRuns(cleanRuns, indexOf(cleanRuns, lowest), cleanSize);
    } else {
        kept.vertices = listOf(ring, keptRuns, keptSize);
        keptCcw = counterClockwise(kept, keepForward);
    }
    const bool ccw0 = keptIndex == 0 ? keptCcw : copiedCcw;
    const bool ccw1 = keptIndex == 0 ? copiedCcw : keptCcw;
    if (ccw0)
        printMessage(3, "aShape[0] is counter-clockwise");
    if (ccw1)
        printMessage(3, "aShape[1] is counter-clockwise");
    if (ccw0 || ccw1) {
        emptyShape(pieces[0]);
        emptyShape(pieces[1]);
        return false;
    }
    if (!inRing) {
        ring.clear();
        held = -1;
        return true;
    }
    for (const auto& [position, edge] : handed)
        ring.setEdge(position, edge);
    if (rotated.size() > kRingRuns) {
        ring.reset(listOf(ring, rotated, cleanSize), cleanSize);
    } else {
        ring.setRuns(std::move(rotated), cleanSize);
    }
    held = keptIndex;
    return true;
}

int32_t clipRing(ClipRing& ring, Shape pieces[2], int32_t& held) {
    const Runs& runs = ring.runs();
    const Bounds b = runsBox(ring, runs).box;
    if (b.minX == b.maxX || b.minY == b.maxY) {
        ring.clear();
        return CLIP_NOTHING;
    }
    bool reflexFound = false;
    int32_t base = 0;  // the index of the run's first vertex
    for (size_t j = 0; j < runs.size(); base += runSize(runs[j]), ++j) {
        const Run r = runs[j];
        for (int32_t p = r.low; p <= r.high; ++p) {
            const Place place{j, p};
            if (p != r.low && p != r.high) {
                // Inside the run the corners are the buffer's.
                const int32_t next = ring.nextReflex(p, r.high - 1);
                if (next > r.high - 1) {
                    p = r.high - 1;
                    continue;
                }
                p = next;
            } else if (!cornerIsReflex(pointOf(ring.at(beforeOf(runs, place))), pointOf(ring.at(p)),
                                       pointOf(ring.at(afterOf(runs, place))))) {
                continue;
            }
            const int32_t i = base + (p - r.low);
            const Segment previous =
                makeSegment(pointOf(ring.at(beforeOf(runs, {j, p}))), pointOf(ring.at(p)));
            reflexFound = true;
            printMessage(3, " observer: %i", i);
            // The incoming edge turned a quarter towards the inside.
            const Point2 direction{-previous.unit.y, previous.unit.x};
            const Point2 across{-previous.delta.y, previous.delta.x};
            const int32_t e = ringVisibleWall(ring, p, direction, across, b);
            printMessage(3, "  visWall: %i", e);
            if (e == -1)
                continue;
            const int32_t m = ringVisiblePoint(ring, i, e);
            printMessage(3, "visVertex: %i", m);
            if (m == -1)
                continue;
            if (splitRing(ring, i, m, pieces, held))
                return CLIP_SPLIT;
        }
    }
    if (!reflexFound)
        return CLIP_NOTHING;
    ring.clear();
    emptyShape(pieces[0]);
    emptyShape(pieces[1]);
    return CLIP_FAILED;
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
