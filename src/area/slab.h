#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/map_data.h"

// The floor (kind 0) or ceiling (kind 1) slab of one sector as convex shapes:
// sector2Area, then areaClip; where a hole cannot be joined or a shape cannot
// be clipped, the area is rebuilt. Returns 1 when the sector cannot be made
// into an area (the area is then empty), 0 otherwise.
int32_t convertSlab(const MapData& map, int32_t sector, Area& area, int32_t kind);

// A sector's floor and ceiling differ only in the surfaces of their edges.
// convertSlab, keeping what it takes to make the sector's other slab from the
// same shapes: true when that slab comes out so exactly as convertSlab would
// make it, with walls then holding the wall under each edge, shape by shape
// and vertex by vertex. False (walls empty) when the other slab must be
// converted itself: with aligned textures, when a wall is hidden on one slab
// only, or when the ordinary steps did not make this one alone (a rebuild was
// tried) or showed a message or counted a problem.
bool convertSlabSharing(const MapData& map, int32_t sector, Area& area, int32_t kind,
                        int32_t* result, std::vector<int32_t>& walls);

// The shapes of a slab as the other slab of its sector takes them: each
// corner's place and the wall under its edge, and each shape's corner count
// and numVertices.
struct SlabCorner {
    double x = 0, y = 0;
    int32_t wall = -1;
};
struct SlabShapes {
    std::vector<SlabCorner> corners;
    std::vector<int32_t> sizes;  // two per shape
    int32_t numShapes = 0;
};
// The shapes of the area that convertSlabSharing made, with the walls it gave.
SlabShapes slabShapes(const Area& area, std::span<const int32_t> walls);

// The sector's other slab (kind) from those shapes: the same corners, each
// edge with its wall's surface on this slab, and this slab's faces.
void slabFromOther(const MapData& map, int32_t sector, const SlabShapes& shapes, int32_t kind,
                   Area& area);
