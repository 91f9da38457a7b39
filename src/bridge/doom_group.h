#pragma once
// Sectors and walls of a Doom or Hexen map, rebuilt one Doom sector at a time
// from the linedefs whose sides face it.

#include <cstdint>

#include "bridge/bridge_wall.h"
#include "map/doom_map.h"
#include "map/map_data.h"

// Appends the segments bounding Doom sector s to the list.
void bridgeGroupWalls(const DoomMap& doom, int32_t s, BridgeList& list);
// Fills map (released first) with every sector that closes.
void bridgeStuff(DoomMap& doom, MapData& map);
