#pragma once
#include "map/map_data.h"

// Fills map.areas: floor areas, ceiling areas, then wall areas, and prints the
// run's warning and error counts.
void convertMap(MapData& map, bool skipWalls, bool skipFloors, bool skipCeilings);
