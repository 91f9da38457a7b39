#pragma once
// Heights of sloped sector planes: a Build slope tilts the plane about the
// line through the sector's pivot points.

#include <cstdint>

#include "geometry/plane.h"
#include "map/map_data.h"

int32_t planeHeightAt(const Segment& pivot, int32_t baseHeight, int32_t slope, const Point2& p);
// Smallest and largest ceiling and floor heights over the sector's wall points
// (heights grow downward: ceilingLow is the ceiling's highest point). Outputs
// may be null; nothing is written for a sector index outside the map.
void sectorHeightRange(const MapData& map, int32_t sector, int32_t* ceilingLow,
                       int32_t* ceilingHigh, int32_t* floorLow, int32_t* floorHigh);
