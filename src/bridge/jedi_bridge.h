#pragma once
// Sectors and walls of a Dark Forces level: each sector's free wall segments
// ordered into closed loops.

#include "map/jedi_level.h"
#include "map/map_data.h"

// Fills map (released first) with every sector that closes.
void bridgeStuff(JediLevel& level, MapData& map);
// Light, sky (the exterior flag) and door of a sector.
SectorTraits jediSectorTraits(const JediSector& sector);
