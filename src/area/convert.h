#pragma once
#include <functional>

#include "map/map_data.h"

// Where convertMap hands each finished area when the run writes areas as they
// are made: the area is then not kept in map.areas.
using AreaSink = std::function<void(Area&)>;

// Makes floor areas, ceiling areas, then wall areas, in that order, into
// map.areas (or to sink, when one is given), and prints the run's warning and
// error counts.
void convertMap(MapData& map, bool skipWalls, bool skipFloors, bool skipCeilings,
                const AreaSink& sink = {});
