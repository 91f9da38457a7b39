#include "area/slab.h"

#include "area/clip.h"
#include "area/fallback.h"
#include "area/sector_area.h"
#include "base/run_state.h"

namespace {

// What became of a slab on its way through convertSlabOf.
struct SlabRun {
    bool tagging = false;  // the edges are made wall tags
    bool alike = true;     // each wall is hidden on both slabs or on neither
    bool ordinary = true;  // no rebuild was tried
    bool tagged = false;   // the area's shapes still carry tags
};

int32_t convertSlabOf(const MapData& map, int32_t sector, Area& area, int32_t kind, SlabRun& run) {
    bool mergeFailed = false;
    if (sector2Area(map, sector, area, kind, &mergeFailed, run.tagging ? &run.alike : nullptr) !=
        0) {
        run.ordinary = false;
        if (!mergeFailed)
            return 1;
        return rebuildArea(map, sector, area, kind) > 0 ? 0 : 1;
    }
    run.tagged = run.tagging;
    // The area is there, with the pieces clipped before the failure; a
    // rebuild replaces them only when it gives shapes of its own. Pieces
    // that overlap are rebuilt too.
    if (!areaClip(area) || piecesOverlap(area)) {
        run.ordinary = false;
        if (rebuildArea(map, sector, area, kind) > 0)
            run.tagged = false;
        return 0;
    }
    mergeAreaShapes(area);
    // Needles are no sound pieces: the rebuild's trapezoids replace them
    // when they have none of their own.
    if (shapesHaveNeedles(area.shapes)) {
        run.ordinary = false;
        Area rebuilt = area;
        if (rebuildArea(map, sector, rebuilt, kind) > 0 && !shapesHaveNeedles(rebuilt.shapes)) {
            area = std::move(rebuilt);
            run.tagged = false;
        }
    }
    return 0;
}

}  // namespace

int32_t convertSlab(const MapData& map, int32_t sector, Area& area, int32_t kind) {
    SlabRun run;
    return convertSlabOf(map, sector, area, kind, run);
}

bool convertSlabSharing(const MapData& map, int32_t sector, Area& area, int32_t kind,
                        int32_t* result, std::vector<int32_t>& walls) {
    walls.clear();
    if (sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        *result = convertSlab(map, sector, area, kind);
        return false;
    }
    RunState& state = runState();
    SlabRun run;
    // With aligned textures, whether a corner stays depends on what its
    // sides show.
    run.tagging = (state.settings.runFlags & FLAG_ALIGN_TEXTURES) == 0;
    const int64_t shown = state.messagesShown;
    const int32_t warnings = state.warningCount, errors = state.errorCount;
    *result = convertSlabOf(map, sector, area, kind, run);
    if (!run.tagged)
        return false;
    for (Shape& shape : area.shapes) {
        for (ShapeVertex& v : shape.vertices) {
            const int32_t wall = taggedWall(v.edge);
            walls.push_back(wall);
            v.edge = wallEdgeSurface(map, wall, kind);
        }
    }
    const bool shared = run.alike && run.ordinary && *result == 0 && state.messagesShown == shown &&
                        state.warningCount == warnings && state.errorCount == errors;
    if (!shared)
        std::vector<int32_t>().swap(walls);
    return shared;
}

void slabFromOther(const MapData& map, const Area& other, std::span<const int32_t> walls,
                   int32_t kind, Area& area) {
    area.shapes = other.shapes;
    size_t k = 0;
    for (Shape& shape : area.shapes) {
        for (ShapeVertex& v : shape.vertices)
            v.edge = k < walls.size() ? wallEdgeSurface(map, walls[k++], kind) : hiddenSurface();
    }
    area.numShapes = other.numShapes;
    area.sector = other.sector;
    setAreaFaces(map, other.sector, area, kind);
}
