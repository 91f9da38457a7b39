#pragma once
// The steps that both line-based families share once a sector's segments are
// listed: closing them into loops, and copying the loops into the map.

#include <cstdint>
#include <functional>

#include "bridge/bridge_wall.h"
#include "map/map_data.h"

// Link, Solver and the sort. False, with its "bridgeStuff::" message, for a
// sector that cannot be closed; s is the source sector's number.
bool bridgeCloseSector(BridgeList& list, int32_t s);

// Which texture of a segment becomes which surface of the wall.
struct BridgeTextureOrder {
    BridgeTexture BridgeWall::*upper;
    BridgeTexture BridgeWall::*middle;
    BridgeTexture BridgeWall::*lower;
};

// How one family describes its source sectors: the segments bounding source
// sector s, and the ceiling and floor planes of s (ceiling first, since the
// texture pool takes the names in the order they come).
struct BridgeSource {
    int32_t numSectors = 0;
    // At least as many walls as all sectors give together, or 0 when the
    // family cannot tell: the walls and their mappings are reserved at once
    // instead of growing by copies (untouched room costs no memory).
    int64_t wallsAtMost = 0;
    std::function<void(int32_t s, BridgeList& list)> group;
    std::function<void(int32_t s, MapData& map, Sector& sector)> planes;
    BridgeTextureOrder order;
};

// Appends to the map, in source order, one sector for every source sector
// whose segments close into loops, with one wall per sorted segment. Each
// wall starts at its segment's start point and takes the textures of the
// segment's predecessor, the wall it really is.
void bridgeSectors(MapData& map, const BridgeSource& source);

// A texture's placement copied into the map, its name added to the pool.
SurfaceTexture bridgeSurface(MapData& map, const BridgeTexture& texture);
// A flat plane at height z, textured as given.
Plane bridgePlane(MapData& map, const BridgeTexture& texture, int32_t z);
