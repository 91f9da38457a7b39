#include "area/slab.h"

#include "area/clip.h"
#include "area/fallback.h"
#include "area/sector_area.h"
#include "base/run_state.h"

namespace {

// convertSlab; with tagsAlike given every edge is a wall tag, and tagsAlike
// tells whether the tags stand for the other slab too (see slabEdge).
int32_t convertSlabOf(const MapData& map, int32_t sector, Area& area, int32_t kind,
                      bool* tagsAlike) {
    bool mergeFailed = false;
    if (sector2Area(map, sector, area, kind, &mergeFailed, tagsAlike) != 0) {
        if (!mergeFailed)
            return 1;
        return rebuildArea(map, sector, area, kind, tagsAlike) > 0 ? 0 : 1;
    }
    // The area is there, with the pieces clipped before the failure; a
    // rebuild replaces them only when it gives shapes of its own. Pieces
    // that overlap are rebuilt too.
    if (!areaClip(area) || piecesOverlap(area)) {
        rebuildArea(map, sector, area, kind, tagsAlike);
        return 0;
    }
    mergeAreaShapes(area);
    // Needles are no sound pieces: the rebuild's trapezoids replace them
    // when they have none of their own.
    if (shapesHaveNeedles(area.shapes)) {
        Area rebuilt = area;
        if (rebuildArea(map, sector, rebuilt, kind, tagsAlike) > 0 &&
            !shapesHaveNeedles(rebuilt.shapes)) {
            area = std::move(rebuilt);
        }
    }
    return 0;
}

}  // namespace

int32_t convertSlab(const MapData& map, int32_t sector, Area& area, int32_t kind) {
    return convertSlabOf(map, sector, area, kind, nullptr);
}

bool convertSlabSharing(const MapData& map, int32_t sector, Area& area, int32_t kind,
                        int32_t* result, std::vector<int32_t>& walls) {
    walls.clear();
    RunState& state = runState();
    // With aligned textures, whether a corner stays depends on what its
    // sides show. A sector that is not there leaves both slabs as they are.
    if ((state.settings.runFlags & FLAG_ALIGN_TEXTURES) || sector < 0 || sector >= map.numSectors ||
        sector >= static_cast<int32_t>(map.sectors.size())) {
        *result = convertSlab(map, sector, area, kind);
        return false;
    }
    const int64_t shown = state.messagesShown;
    const int32_t warnings = state.warningCount, errors = state.errorCount;
    bool alike = true;
    *result = convertSlabOf(map, sector, area, kind, &alike);
    for (Shape& shape : area.shapes) {
        for (ShapeVertex& v : shape.vertices) {
            const int32_t wall = taggedWall(v.edge);
            walls.push_back(wall);
            v.edge = wallEdgeSurface(map, wall, kind);
        }
    }
    // What the steps said, they would say again for the other slab, and a
    // failure is reported there again.
    const bool shared = alike && *result == 0 && state.messagesShown == shown &&
                        state.warningCount == warnings && state.errorCount == errors;
    if (!shared)
        std::vector<int32_t>().swap(walls);
    return shared;
}

SlabShapes slabShapes(const Area& area, std::span<const int32_t> walls) {
    SlabShapes shapes;
    shapes.numShapes = area.numShapes;
    shapes.sizes.reserve(2 * area.shapes.size());
    size_t corners = 0;
    for (const Shape& shape : area.shapes)
        corners += shape.vertices.size();
    shapes.corners.reserve(corners);
    size_t k = 0;
    for (const Shape& shape : area.shapes) {
        shapes.sizes.push_back(static_cast<int32_t>(shape.vertices.size()));
        shapes.sizes.push_back(shape.numVertices);
        for (const ShapeVertex& v : shape.vertices)
            shapes.corners.push_back({v.x, v.y, k < walls.size() ? walls[k++] : -1});
    }
    return shapes;
}

void slabFromOther(const MapData& map, int32_t sector, const SlabShapes& shapes, int32_t kind,
                   Area& area) {
    area.shapes.resize(shapes.sizes.size() / 2);
    size_t k = 0;
    for (size_t s = 0; s < area.shapes.size(); ++s) {
        Shape& shape = area.shapes[s];
        const size_t count = static_cast<size_t>(shapes.sizes[2 * s]);
        shape.vertices.resize(count);
        for (ShapeVertex& v : shape.vertices) {
            const SlabCorner& c = shapes.corners[k++];
            v.x = c.x;
            v.y = c.y;
            v.edge = wallEdgeSurface(map, c.wall, kind);
        }
        shape.numVertices = shapes.sizes[2 * s + 1];
    }
    area.numShapes = shapes.numShapes;
    area.sector = sector;
    setAreaFaces(map, sector, area, kind);
}
