#include "area/convert.h"

#include <algorithm>
#include <span>
#include <vector>

#include "area/sector_area.h"
#include "area/slab.h"
#include "area/wall_brushes.h"
#include "base/dyn_array.h"
#include "base/print.h"
#include "base/run_state.h"

namespace {

// What the floors leave for the ceilings: for each sector whose ceiling is
// made from its floor's shapes, where its floor's walls start in walls.
struct SharedSlabs {
    int32_t firstArea = 0;       // the floor of sector 0
    std::vector<int64_t> start;  // -1 where the ceiling is converted itself
    std::vector<int32_t> walls;  // the walls under the floors' edges
};

void reportSlab(int32_t result, int32_t sector) {
    if (result == 1)
        printMessage(0, "Something went wrong with sector[%i]", sector);
}

// One slab per sector, floors or ceilings, in sector order after the areas
// already there; a sector that cannot become an area leaves its slot empty.
// With shared given, the floors keep what the ceilings may be made from, and
// the ceilings take it where they can.
void convertSlabs(MapData& map, int32_t sectorCount, int32_t kind, SharedSlabs* shared) {
    const int32_t first = map.numAreas;
    resizeArray(map.areas, static_cast<int64_t>(first) + sectorCount);
    const bool keep = shared && kind == AREA_FLOOR;
    if (keep) {
        shared->firstArea = first;
        shared->start.assign(static_cast<size_t>(sectorCount), -1);
    }
    std::vector<int32_t> walls;
    for (int32_t i = 0; i < sectorCount; ++i) {
        Area& area = map.areas[first + i];
        // sector2Area and areaClip, with the area rebuilt by a robust
        // decomposition where either of them fails.
        if (keep) {
            int32_t result = 0;
            if (convertSlabSharing(map, i, area, kind, &result, walls)) {
                shared->start[i] = static_cast<int64_t>(shared->walls.size());
                shared->walls.insert(shared->walls.end(), walls.begin(), walls.end());
            }
            reportSlab(result, i);
        } else if (shared && shared->start[i] >= 0) {
            const auto begin = shared->walls.begin() + shared->start[i];
            slabFromOther(map, map.areas[shared->firstArea + i],
                          std::span<const int32_t>(begin, shared->walls.end()), kind, area);
        } else {
            reportSlab(convertSlab(map, i, area, kind), i);
        }
        area.kind = kind;
    }
    map.numAreas += sectorCount;
}

}  // namespace

void convertMap(MapData& map, bool skipWalls, bool skipFloors, bool skipCeilings) {
    printMessage(0, "[[convertMap]]");
    const int32_t sectorCount = heldCount(map.numSectors, map.sectors);
    // Areas are appended after numAreas; keep the array in step with it.
    resizeArray(map.areas, map.numAreas);
    // A ceiling is its floor's shapes with other edge surfaces wherever the
    // same steps would make it so: each sector's slabs are decomposed once.
    SharedSlabs shared;
    SharedSlabs* sharing = skipFloors || skipCeilings ? nullptr : &shared;
    if (!skipFloors)
        convertSlabs(map, sectorCount, AREA_FLOOR, sharing);
    if (!skipCeilings)
        convertSlabs(map, sectorCount, AREA_CEILING, sharing);
    shared = SharedSlabs();
    if (!skipWalls) {
        const std::vector<int32_t> predecessors = wallPredecessors(map);
        for (int32_t i = 0; i < sectorCount; ++i) {
            Area area;
            if (wallBrushes(map, predecessors, i, area)) {
                area.kind = AREA_WALL;
                map.areas.push_back(std::move(area));
                ++map.numAreas;
            }
        }
    }
    straightenSolidCorners(map, (runState().settings.runFlags & FLAG_PLAYABLE) != 0);
    printMessage(0, "%i warning(s), %i error(s)", runState().warningCount, runState().errorCount);
    printMessage(0, "//");
}
