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

// The other slab (kind) of the sector of the area that convertSlabSharing
// made, from its shapes and walls: the same vertices, each edge with its
// wall's surface on this slab, and this slab's faces.
void slabFromOther(const MapData& map, const Area& other, std::span<const int32_t> walls,
                   int32_t kind, Area& area);
