#pragma once
// Fewer, larger brushes: the engines and the strict compiler stop at 8,192
// brushes and 40,000 sides, and a converted level is cut into many more
// pieces than it needs.

#include <algorithm>
#include <cstdint>

#include "map/map_data.h"

// Joins pieces into fewer, larger convex brushes. Floors (and ceilings)
// showing the same plane with the same surface become one area; a set of its
// pieces becomes the convex hull of their corners wherever that hull stays in
// solid: a floor slab may reach under higher floors and into the void, a
// ceiling slab over lower ceilings and into the void, a wall brush anywhere
// in the void. A side of a joined brush that a room sees (along a lower
// floor, a higher ceiling, a wall) takes the surface that room saw there;
// sides where two rooms saw different surfaces keep the pieces apart. With
// quake1, a sky brush takes no side that a room saw on a solid one, nor the
// other way round, and sky walls (of a raised sky sector) join only with
// sky walls: a Quake I brush is sky or solid as a whole, its top too, so a
// sky room whose floor went into a brush over another room keeps one of its
// own floor pieces as well, first among its brushes. Every slab
// reaches down (or up) as far as the farthest one, so that one joined under
// another meets it. Run after the faces are named; returns the number of
// brushes saved.
int32_t joinPieces(MapData& map, bool quake1);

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
