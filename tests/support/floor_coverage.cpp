/*
 * Samples a map on a regular grid and counts whether each point lies in a sector and how many
 * floor brushes stand over it, next to two plain sums of area. Sectors are in map units and
 * brushes in output units with y reversed, so each point is converted before it meets a footprint.
 * Bounding boxes built beforehand let the grid loops skip the costlier outline tests.
 */
#include "support/floor_coverage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One output unit is 16 map units, so 64 map units become 4.
constexpr double kOutputPerMapUnit = 0.0625;

// Indices are compared as 64-bit values, so a negative or overlarge one is rejected before it
// reaches the vector.
bool validWall(const MapData& map, int64_t w) {
    return w >= 0 && w < static_cast<int64_t>(map.walls.size());
}

// Even-odd over every wall of the sector: inside the outline and outside its holes.
bool insideSector(const MapData& map, const Sector& s, double x, double y) {
    // Counts the walls crossed on the way from the point towards smaller x. In a square from 0 to
    // 64, the point (32, 32) passes the wall at x = 0 but not the one at 64: one crossing, so
    // inside.
    bool inside = false;
    for (int64_t w = s.wallPtr; w < static_cast<int64_t>(s.wallPtr) + s.wallNum; ++w) {
        if (!validWall(map, w) || !validWall(map, map.walls[w].pt2))
            continue;
        const Wall& a = map.walls[w];
        const Wall& b = map.walls[a.pt2];
        // A wall counts only when its ends lie on different sides of y, with an end exactly at y
        // taken as above. A corner is thus not counted twice, and horizontal walls drop out, which
        // keeps the division below from dividing by zero.
        if ((a.y < y) != (b.y < y)) {
            const double cx = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (cx < x)
                inside = !inside;
        }
    }
    return inside;
}

// The shoelace sum: a square of side 64 gives 8192, halved to 4096. Holes are subtracted because
// they run the opposite way to the outline; the absolute value makes the overall direction
// irrelevant.
double sectorArea(const MapData& map, const Sector& s) {
    double twice = 0;
    for (int64_t w = s.wallPtr; w < static_cast<int64_t>(s.wallPtr) + s.wallNum; ++w) {
        if (!validWall(map, w) || !validWall(map, map.walls[w].pt2))
            continue;
        const Wall& a = map.walls[w];
        const Wall& b = map.walls[a.pt2];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

struct Box {
    double minX, minY, maxX, maxY;
};

}  // namespace

FloorCoverage measureFloorCoverage(const MapData& map, const MapCheck& floors, double step) {
    FloorCoverage c;
    const double unitArea = kOutputPerMapUnit * kOutputPerMapUnit;
    const int32_t sectorCount =
        std::min<int32_t>(map.numSectors, static_cast<int32_t>(map.sectors.size()));
    for (int32_t s = 0; s < sectorCount; ++s)
        c.sectorArea += sectorArea(map, map.sectors[s]) * unitArea;
    c.footprintArea = floors.footprintArea();

    std::vector<Box> boxes;
    for (const CheckedBrush& b : floors.brushes) {
        // Starts inside out, so a brush without points keeps a box that rejects every grid point.
        Box box{1e300, 1e300, -1e300, -1e300};
        for (const auto& p : b.footprint) {
            box.minX = std::min(box.minX, p[0]);
            box.minY = std::min(box.minY, p[1]);
            box.maxX = std::max(box.maxX, p[0]);
            box.maxY = std::max(box.maxY, p[1]);
        }
        // boxes[b] must belong to floors.brushes[b], so each brush gets a box, even an empty one.
        boxes.push_back(box);
    }
    // The areas are already filled in here. A step of zero would never end the loops, and the
    // negated test catches NaN as well.
    if (map.walls.empty() || !(step > 0))
        return c;
    std::vector<Box> sectorBoxes;
    for (int32_t s = 0; s < sectorCount; ++s) {
        const Sector& sector = map.sectors[s];
        Box box{1e300, 1e300, -1e300, -1e300};
        for (int64_t w = sector.wallPtr; w < static_cast<int64_t>(sector.wallPtr) + sector.wallNum;
             ++w) {
            if (!validWall(map, w))
                continue;
            box.minX = std::min<double>(box.minX, map.walls[w].x);
            box.minY = std::min<double>(box.minY, map.walls[w].y);
            box.maxX = std::max<double>(box.maxX, map.walls[w].x);
            box.maxY = std::max<double>(box.maxY, map.walls[w].y);
        }
        sectorBoxes.push_back(box);
    }
    double minX = map.walls[0].x, maxX = minX, minY = map.walls[0].y, maxY = minY;
    for (const Wall& w : map.walls) {
        minX = std::min<double>(minX, w.x);
        maxX = std::max<double>(maxX, w.x);
        minY = std::min<double>(minY, w.y);
        maxY = std::max<double>(maxY, w.y);
    }
    // With a step of 64 and the smallest corner at (0, 0), the first point is about (37.2, 23.8).
    for (double y = minY + step * 0.3719; y < maxY; y += step) {
        for (double x = minX + step * 0.5813; x < maxX; x += step) {
            bool inSector = false;
            // Stops at the first sector found, so a point in overlapping sectors still counts
            // once.
            for (int32_t s = 0; s < sectorCount && !inSector; ++s) {
                const Box& box = sectorBoxes[s];
                if (x < box.minX || x > box.maxX || y < box.minY || y > box.maxY)
                    continue;
                inSector = insideSector(map, map.sectors[s], x, y);
            }
            const double ox = x * kOutputPerMapUnit, oy = -y * kOutputPerMapUnit;
            int covered = 0;
            // Two brushes settle the matter, since coveredTwice stands for two or more.
            for (size_t b = 0; b < boxes.size() && covered < 2; ++b) {
                if (ox < boxes[b].minX || ox > boxes[b].maxX || oy < boxes[b].minY ||
                    oy > boxes[b].maxY) {
                    continue;
                }
                if (footprintContains(floors.brushes[b], ox, oy))
                    ++covered;
            }
            if (inSector) {
                ++c.inside;
                if (covered == 1)
                    ++c.coveredOnce;
                if (covered >= 2)
                    ++c.coveredTwice;
            } else {
                ++c.outside;
                if (covered > 0)
                    ++c.coveredOutside;
            }
        }
    }
    return c;
}
