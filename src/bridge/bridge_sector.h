#pragma once
// The steps that both line-based families share once a sector's segments are
// listed: closing them into loops, and copying the loops into the map.

#include <cstdint>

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

// Appends one wall per sorted segment after the map's walls. Each wall starts at its segment's
// start point and takes the textures of the segment's predecessor, the wall it really is.
void appendBridgeWalls(MapData& map, const BridgeList& list, const BridgeTextureOrder& order);

// A texture's placement copied into the map, its name added to the pool.
SurfaceTexture bridgeSurface(MapData& map, const BridgeTexture& texture);
