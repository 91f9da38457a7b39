#include "area/slab.h"

#include "area/clip.h"
#include "area/fallback.h"
#include "area/sector_area.h"

int32_t convertSlab(const MapData& map, int32_t sector, Area& area, int32_t kind) {
    bool mergeFailed = false;
    if (sector2Area(map, sector, area, kind, &mergeFailed) != 0) {
        if (!mergeFailed)
            return 1;
        return rebuildArea(map, sector, area, kind) > 0 ? 0 : 1;
    }
    // The area is there, with the pieces clipped before the failure; a
    // rebuild replaces them only when it gives shapes of its own. Pieces
    // that overlap are rebuilt too.
    if (!areaClip(area) || piecesOverlap(area)) {
        rebuildArea(map, sector, area, kind);
        return 0;
    }
    mergeAreaShapes(area);
    // Needles are no sound pieces: the rebuild's trapezoids replace them
    // when they have none of their own.
    if (shapesHaveNeedles(area.shapes)) {
        Area rebuilt = area;
        if (rebuildArea(map, sector, rebuilt, kind) > 0 && !shapesHaveNeedles(rebuilt.shapes))
            area = std::move(rebuilt);
    }
    return 0;
}
