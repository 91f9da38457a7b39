#pragma once
// When joining the holes or cutting into convex shapes fails on a sector,
// its floor or ceiling is rebuilt from the walls themselves. Real levels give
// such sectors: outlines that touch themselves at a vertex, holes touching the
// outline, bridges that fold onto a hole's first edge. Sectors that convert
// the ordinary way are never touched by this.

#include <cstdint>
#include <span>
#include <vector>

#include "map/map_data.h"

// The sector's region (inside its outline and outside its holes, counted by
// how its walls wind round each point) as convex shapes, clockwise on screen:
// vertical slabs cut at every wall point, split into trapezoids, and
// neighbours merged while their union stays convex. An edge on a wall carries
// the surface sector2Area would give it, an edge inside the region the hidden
// surface. A sector that would cost far more than its walls warrant gives no
// shapes and sets gaveUp. With tagsAlike given the edges are wall tags (slabEdge).
std::vector<Shape> decomposeSector(const MapData& map, int32_t sector, int32_t kind,
                                   bool* gaveUp = nullptr, bool* tagsAlike = nullptr);

// Replaces the area's shapes by decomposeSector's and sets its faces, with a
// level-1 line; returns the number of shapes. When the rebuild gives no
// shapes the area is left as it was and the result is 0.
int32_t rebuildArea(const MapData& map, int32_t sector, Area& area, int32_t kind,
                    bool* tagsAlike = nullptr);

// True when two pieces of the area cover one place. An outline that runs
// round part of the sector twice, or a hole of the sector inside another of
// its holes (the floor of a different sector, with a hole of this one's
// within it), passes through the joining and cutting and comes out so.
bool piecesOverlap(const Area& area);

// True when a piece has a corner so sharp that it stays thinner than a fifth
// of an output unit for more than a few units: the compilers lose such a tip
// when they cut through it, and leak there. Cutting from one reflex corner to
// the far end of a long side gives such needles where a sector narrows to a
// strip a unit wide.
bool shapesHaveNeedles(std::span<const Shape> shapes);

// Merges neighbouring shapes of the area that share a whole edge while their
// union stays convex. The cutting into convex shapes goes from one reflex
// corner to one visible point at a time, so a corner that looks across a
// side with many points on it (where the walls of neighbours meet it) cuts a
// fan of needles, a fraction of a degree each. The compilers lose such
// needles near their common tip and leak between them; merged, they are one
// piece.
void mergeAreaShapes(Area& area);
