#pragma once
#include <cstdint>

#include "loops/loop.h"
#include "map/map_data.h"

LoopSet setSectorLoops(const MapData& map, int32_t sector);
// Rebuilds the map with one outer loop per sector, links walls, sets bounds.
void bridgeClean(MapData& map);
void linkWalls(MapData& map, bool heightTest);
void computeBounds(MapData& map);
