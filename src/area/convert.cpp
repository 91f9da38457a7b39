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

// What the floors leave for the ceilings: each floor whose ceiling is the
// same shapes, as it came out before its corners were straightened.
struct SharedSlabs {
    std::vector<SlabShapes> slabs;  // by sector; with no shapes where not shared
    std::vector<bool> shared;
};

// A finished area, its corners straightened: to the sink, or into its slot
// (after the areas there, for slot -1).
void keepArea(MapData& map, int32_t slot, Area& area, const CornerMoves& moves,
              const AreaSink& sink) {
    moveSolidCorners(moves, area);
    if (sink) {
        sink(area);
    } else if (slot < 0) {
        map.areas.push_back(std::move(area));
        ++map.numAreas;
    } else {
        map.areas[slot] = std::move(area);
    }
}

void reportSlab(int32_t result, int32_t sector) {
    if (result == 1)
        printMessage(0, "Something went wrong with sector[%i]", sector);
}

// One slab per sector, floors or ceilings, in sector order after the areas
// already there; a sector that cannot become an area leaves its slot empty.
// With shared given, the floors keep what the ceilings may be made from, and
// the ceilings take it where they can.
void convertSlabs(MapData& map, int32_t sectorCount, int32_t kind, const CornerMoves& moves,
                  const AreaSink& sink, SharedSlabs* shared) {
    const int32_t first = map.numAreas;
    if (!sink)
        resizeArray(map.areas, static_cast<int64_t>(first) + sectorCount);
    const bool keep = shared && kind == AREA_FLOOR;
    if (keep) {
        shared->slabs.assign(static_cast<size_t>(sectorCount), SlabShapes());
        shared->shared.assign(static_cast<size_t>(sectorCount), false);
    }
    std::vector<int32_t> walls;
    for (int32_t i = 0; i < sectorCount; ++i) {
        Area area;
        // sector2Area and areaClip, with the area rebuilt by a robust
        // decomposition where either of them fails.
        if (keep) {
            int32_t result = 0;
            if (convertSlabSharing(map, i, area, kind, &result, walls)) {
                shared->slabs[i] = slabShapes(area, walls);
                shared->shared[i] = true;
            }
            reportSlab(result, i);
        } else if (shared && shared->shared[i]) {
            slabFromOther(map, i, shared->slabs[i], kind, area);
            shared->slabs[i] = SlabShapes();
        } else {
            reportSlab(convertSlab(map, i, area, kind), i);
        }
        area.kind = kind;
        keepArea(map, first + i, area, moves, sink);
    }
    if (!sink)
        map.numAreas += sectorCount;
}

}  // namespace

void convertMap(MapData& map, bool skipWalls, bool skipFloors, bool skipCeilings,
                const AreaSink& sink) {
    printMessage(0, "[[convertMap]]");
    const int32_t sectorCount = heldCount(map.numSectors, map.sectors);
    // Areas are appended after numAreas; keep the array in step with it.
    resizeArray(map.areas, map.numAreas);
    // The walls tell which corners move, so each area is straightened as it
    // is finished.
    const CornerMoves moves =
        solidCornerMoves(map, (runState().settings.runFlags & FLAG_PLAYABLE) != 0);
    // A ceiling is its floor's shapes with other edge surfaces wherever the
    // same steps would make it so: each sector's slabs are decomposed once.
    SharedSlabs shared;
    SharedSlabs* sharing = skipFloors || skipCeilings ? nullptr : &shared;
    if (!skipFloors)
        convertSlabs(map, sectorCount, AREA_FLOOR, moves, sink, sharing);
    if (!skipCeilings)
        convertSlabs(map, sectorCount, AREA_CEILING, moves, sink, sharing);
    shared = SharedSlabs();
    if (!skipWalls) {
        const std::vector<int32_t> predecessors = wallPredecessors(map);
        for (int32_t i = 0; i < sectorCount; ++i) {
            Area area;
            if (wallBrushes(map, predecessors, i, area)) {
                area.kind = AREA_WALL;
                keepArea(map, -1, area, moves, sink);
            }
        }
    }
    printMessage(0, "%i warning(s), %i error(s)", runState().warningCount, runState().errorCount);
    printMessage(0, "//");
}
