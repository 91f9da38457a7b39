#pragma once
// Fewer, larger brushes: the engines and the strict compiler stop at 8,192
// brushes, and a converted level is cut into many more pieces than it needs.

#include <algorithm>
#include <cstdint>

#include "map/map_data.h"

// Joins floor (and ceiling) slabs whose visible face is the same plane with
// the same surface into one area, the hidden face taken as far out as the
// farthest of theirs, then joins neighbouring convex pieces of each area
// that share a whole edge wherever the joined piece stays convex. Returns
// the number of pieces saved.
int32_t mergeSlabPieces(MapData& map);
// Joins wall brushes of one sector that continue each other along a straight
// wall with the same visible surface. Returns the number of brushes saved.
int32_t mergeWallBrushes(MapData& map);

// Visits every piece (shape) of every area, with its area.
template <typename MapT, typename Visit>
void forEachPiece(MapT& map, Visit visit) {
    const int32_t areas = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    for (int32_t a = 0; a < areas; ++a) {
        auto& area = map.areas[a];
        const int32_t shapes =
            std::min<int32_t>(area.numShapes, static_cast<int32_t>(area.shapes.size()));
        for (int32_t s = 0; s < shapes; ++s)
            visit(area, area.shapes[s]);
    }
}

// Pieces and brush sides as the writer would write them (shapes of at least
// three corners).
struct BrushCount {
    int64_t brushes = 0;
    int64_t sides = 0;
};
BrushCount countBrushes(const MapData& map);
