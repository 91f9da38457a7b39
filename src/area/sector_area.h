#pragma once
// The floor or ceiling of one sector as a single simple polygon: every hole is
// joined to the outline through a pair of coincident bridge edges, needless
// vertices are removed, and the polygon becomes the one shape of an Area with
// the two faces that close the slab above and below it.

#include <cstdint>
#include <span>

#include "geometry/plane.h"
#include "map/map_data.h"

constexpr int32_t AREA_FLOOR = 0;
constexpr int32_t AREA_CEILING = 1;
constexpr int32_t AREA_WALL = 2;  // the wall brushes of a sector
// A shorter edge adds nothing to a shape.
constexpr double AREA_MIN_EDGE = 0.0001;
// How far a slab reaches beyond the extreme height around it, in height units.
constexpr double AREA_SLAB_THICKNESS = 2048.0;

// The brush side nobody sees: the writer gives texture -1 its hidden-face name.
inline SurfaceTexture hiddenSurface() {
    SurfaceTexture s;
    s.placement = PLACEMENT_PLAIN;
    s.texture = -1;
    return s;
}

// Helpers every step of the decomposition shares.
inline Point2 pointOf(const ShapeVertex& v) {
    return {v.x, v.y};
}
// Frees the shape's vertices: an empty shape, which every later step skips.
void emptyShape(Shape& shape);
// True when the index names one of the map's walls.
inline bool mapHasWall(const MapData& map, int64_t wall) {
    return wall >= 0 && wall < map.numWalls && wall < static_cast<int64_t>(map.walls.size());
}

// The side of a floor (kind 0) or ceiling (kind 1) slab that stands on a wall:
// hidden behind a solid wall, else the neighbour's lower (floor) or upper
// (ceiling) step as seen from this sector.
SurfaceTexture wallEdgeSurface(const MapData& map, int32_t wall, int32_t kind);

// An edge that names the wall it stands on in place of a surface: hidden
// (texture -1) when the wall's surface on the slab is, with the wall's index
// in mapping. Joining the holes, cleaning, cutting and merging copy edges
// whole and ask of an edge only whether it is hidden (with aligned textures
// also what it shows), so a slab decomposed with tags is, once each edge
// takes its wall's surface, the slab decomposed with surfaces.
inline SurfaceTexture wallTag(int32_t wall, bool hidden) {
    SurfaceTexture t;
    t.texture = hidden ? -1 : 0;
    t.mapping = wall;
    return t;
}
inline int32_t taggedWall(const SurfaceTexture& tag) {
    return tag.mapping;
}
// The edge a decomposition gives the side on the wall (-1 for none, a side
// inside the region): the wall's surface on the slab, or, with tagsAlike
// given, its tag, clearing tagsAlike when the wall is hidden on one slab
// only (the tag then does not stand for the other slab).
inline SurfaceTexture slabEdge(const MapData& map, int32_t wall, int32_t kind, bool* tagsAlike) {
    const SurfaceTexture surface = wallEdgeSurface(map, wall, kind);
    if (!tagsAlike)
        return surface;
    const bool hidden = surface.texture == -1;
    const int32_t other = kind == AREA_FLOOR ? AREA_CEILING : AREA_FLOOR;
    if ((wallEdgeSurface(map, wall, other).texture == -1) != hidden)
        *tagsAlike = false;
    return wallTag(wall, hidden);
}

// Fills the area with the sector's floor (kind 0) or ceiling (kind 1) and
// returns 0; returns 1 when the sector cannot be made into an area, leaving the
// area as it was. A sector index out of range does nothing and returns 0.
// mergeFailed, when given, tells whether the failure was a hole that could not
// be joined to the outline (the case the robust rebuild takes over).
// With tagsAlike given the edges are wall tags (slabEdge); the faces stay
// the slab's.
int32_t sector2Area(const MapData& map, int32_t sector, Area& area, int32_t kind,
                    bool* mergeFailed = nullptr, bool* tagsAlike = nullptr);

// Loop 0 of a loop list is the outline (clockwise); the others are holes.
// The outline edge that a ray from vertex q of loop p meets first, or -1.
int32_t visibleWall(std::span<const Shape> loops, int32_t p, int32_t q, Point2 direction);
// What is known of the outline (loop 0) ahead: its bounds, and whether every
// point of the loops is whole (see pointIsWhole).
struct WholeOutline {
    Bounds bounds;
    bool whole = false;
};
// visibleWall for a direction that is the unit of the whole vector across.
// With every point whole and within 2^20, an edge with both ends strictly on
// one side of the ray's line is passed over: the ray, rounded to its unit and
// length, strays from that line by far less than the 1 / |across| that any
// whole point off it lies away, so the full test would refuse the edge too.
int32_t visibleWallAcross(std::span<const Shape> loops, int32_t p, int32_t q, Point2 direction,
                          Point2 across, const WholeOutline& outline);
// The ray of visibleWall from pt, as long as the diagonal of the outline's
// bounds (its length l), so that it leaves them.
Segment visibleWallRay(const Point2& pt, Point2 direction, const Bounds& b, double& l);
// How far along the ray from pt the outline edge from a to c is met, or a
// negative number when it does not count: only edges that have the point on
// their inner side, and not an edge that runs along the ray. level tells
// that the ray is level and every point whole: then it meets no edge that
// lies wholly above or below it, as the quotient that places the crossing on
// the edge is clearly negative or clearly beyond 1, whatever the rounding.
double visibleWallHit(const Segment& ray, Point2 direction, const Point2& a, const Point2& c,
                      bool level);
// Whether a whole point lies within 2^20 of the origin on both axes.
bool pointIsSmallWhole(const Point2& p);
// visiblePoint; loopsWhole tells that every point of the loops is whole.
int32_t visiblePointOfWhole(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e,
                            bool loopsWhole);
// An outline vertex that vertex q of loop p sees without crossing any edge of
// any loop, searched from the start of outline edge e; -1 when none.
int32_t visiblePoint(std::span<const Shape> loops, int32_t p, int32_t q, int32_t e);

// Removes zero-length edges and vertices on the line through their neighbours,
// then starts the shape at its vertex of smallest y. False when fewer than 3
// vertices were left (the shape is then emptied).
bool cleanArea(Shape& shape);
// Whether cleanArea takes out the vertex cur between prev and next; last
// tells that cur is the last vertex of the list.
bool cleanAreaRemoves(const ShapeVertex& prev, const ShapeVertex& cur, const ShapeVertex& next,
                      bool last);
// cleanArea for a piece cut from a shape as cleanArea leaves it: a removal can
// only start at the two corners the cut changed (the piece's vertices
// corner0 and corner1), every other corner keeps its neighbours. The
// result is cleanArea's.
bool cleanCutPiece(Shape& piece, int32_t corner0, int32_t corner1);

// True when the sector's flat ceiling lies below its flat floor (heights grow
// downward): a sector with no room, whose floor slab is written at its
// ceiling.
bool sectorUpsideDown(const Sector& s);
// The extreme height of the sector and every neighbour it touches: the
// lowest floor point (kind 0) or the highest ceiling point (kind 1), where the
// slab's far face lies a slab thickness beyond.
int32_t slabExtreme(const MapData& map, int32_t sector, int32_t kind);
// The three points of the slab's two faces: the (possibly sloped) floor or
// ceiling plane, and a flat plane 2048 height units beyond the extreme height
// of the sector and its neighbours.
void slabFaces(const MapData& map, int32_t sector, BrushFace& top, BrushFace& bottom, int32_t kind);
// slabFaces, then the surfaces: the floor's or ceiling's texture mapping on the
// side seen from the sector, the hidden surface on the other.
void setAreaFaces(const MapData& map, int32_t sector, Area& area, int32_t kind);
