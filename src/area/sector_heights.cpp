/*
 * Works out how high a sloped floor or ceiling lies at a point, and from that the height range a
 * sector spans. The range starts at each plane's base height and is widened by evaluating the
 * sloped planes at the sector's wall points. Both planes tilt about one shared pivot line, each by
 * its own slope.
 */
#include "area/sector_heights.h"

#include <algorithm>
#include <cmath>

#include "base/dyn_array.h"
#include "base/rounding.h"

int32_t planeHeightAt(const Segment& pivot, int32_t baseHeight, int32_t slope, const Point2& p) {
    if (slope == 0)
        return baseHeight;
    const double norm = std::sqrt(pivot.a * pivot.a + pivot.b * pivot.b);
    // A pivot of two equal points gives no direction to tilt about: the plane
    // stays flat instead of producing a height out of a division by zero.
    if (norm == 0)
        return baseHeight;
    // Signed distance from the pivot line: points on opposite sides move in opposite directions,
    // so reversing the line's orientation would reverse the tilt.
    const double d = (pivot.a * p.x + pivot.b * p.y + pivot.c) / norm;
    // Slope counts in 1/256 height per unit of distance: base 1000, slope 512 and d 10 give 1000 -
    // 10 * 2 = 980.
    return roundToInt32(baseHeight - d * (slope / 256.0));
}

void sectorHeightRange(const MapData& map, int32_t sector, int32_t* ceilingLow,
                       int32_t* ceilingHigh, int32_t* floorLow, int32_t* floorHigh) {
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        return;
    }
    const Sector& s = map.sectors[sector];
    // The base height always stays within the range, even when no wall point lies at it.
    int32_t ceilingMin = s.ceiling.z, ceilingMax = s.ceiling.z;
    int32_t floorMin = s.floor.z, floorMax = s.floor.z;
    if (s.floor.slope != 0 || s.ceiling.slope != 0) {
        const Segment pivot = makeSegment({double(s.pivot[2]), double(s.pivot[3])},
                                          {double(s.pivot[0]), double(s.pivot[1])});
        // Only walls that exist are visited, whatever a damaged sector claims.
        const int64_t wallCount = heldCount(map.numWalls, map.walls);
        const int64_t first = std::max<int64_t>(s.wallPtr, 0);
        // The end comes from the unclamped wallPtr, so a negative start doesn't shift the range:
        // wallPtr -2 with wallNum 5 visits walls 0 to 2. The sum is 64-bit so it cannot overflow.
        const int64_t end = std::min<int64_t>(int64_t(s.wallPtr) + s.wallNum, wallCount);
        for (int64_t j = first; j < end; ++j) {
            const Point2 point{static_cast<double>(map.walls[j].x),
                               static_cast<double>(map.walls[j].y)};
            if (s.floor.slope != 0) {
                const int32_t h = planeHeightAt(pivot, s.floor.z, s.floor.slope, point);
                // Both bounds start equal, so one height can never pass both.
                if (h > floorMax) {
                    floorMax = h;
                } else if (h < floorMin) {
                    floorMin = h;
                }
            }
            if (s.ceiling.slope != 0) {
                const int32_t h = planeHeightAt(pivot, s.ceiling.z, s.ceiling.slope, point);
                if (h > ceilingMax) {
                    ceilingMax = h;
                } else if (h < ceilingMin) {
                    ceilingMin = h;
                }
            }
        }
    }
    if (ceilingLow)
        *ceilingLow = ceilingMin;
    if (ceilingHigh)
        *ceilingHigh = ceilingMax;
    if (floorLow)
        *floorLow = floorMin;
    if (floorHigh)
        *floorHigh = floorMax;
}
