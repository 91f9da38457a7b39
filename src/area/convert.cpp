#include "area/convert.h"

#include <algorithm>
#include <vector>

#include "area/sector_area.h"
#include "area/slab.h"
#include "area/wall_brushes.h"
#include "base/dyn_array.h"
#include "base/print.h"
#include "base/run_state.h"

namespace {

// One slab per sector, floors or ceilings, in sector order after the areas
// already there; a sector that cannot become an area leaves its slot empty.
void convertSlabs(MapData& map, int32_t sectorCount, int32_t kind) {
    const int32_t first = map.numAreas;
    resizeArray(map.areas, static_cast<int64_t>(first) + sectorCount);
    for (int32_t i = 0; i < sectorCount; ++i) {
        Area& area = map.areas[first + i];
        // sector2Area and areaClip, with the area rebuilt by a robust
        // decomposition where either of them fails.
        if (convertSlab(map, i, area, kind) == 1) {
            printMessage(0, "Something went wrong with sector[%i]", i);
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
    if (!skipFloors)
        convertSlabs(map, sectorCount, AREA_FLOOR);
    if (!skipCeilings)
        convertSlabs(map, sectorCount, AREA_CEILING);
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
    straightenSolidCorners(map);
    printMessage(0, "%i warning(s), %i error(s)", runState().warningCount, runState().errorCount);
    printMessage(0, "//");
}
