#pragma once

#include <cstdint>

#include "map/map_data.h"

// The floor (kind 0) or ceiling (kind 1) slab of one sector as convex shapes:
// sector2Area, then areaClip; where a hole cannot be joined or a shape cannot
// be clipped, the area is rebuilt. Returns 1 when the sector cannot be made
// into an area (the area is then empty), 0 otherwise.
int32_t convertSlab(const MapData& map, int32_t sector, Area& area, int32_t kind);
