#pragma once
// What a Doom or Hexen map says about its sectors and players beyond the
// shapes: doors, sky, light and the player starts among its things.

#include <cstdint>
#include <vector>

#include "map/doom_map.h"
#include "map/map_data.h"

// For every sector of the map: a door, by the door actions of the lines
// around it (on the back side of a line with a manual door action) or that
// name its tag.
std::vector<bool> doomDoorSectors(const DoomMap& doom);
// Light, sky and door of source sector s.
SectorTraits doomSectorTraits(const DoomMap& doom, const std::vector<bool>& doors, int32_t s);
// The player starts among the things, in map units; every other thing is
// counted as left out.
void doomStarts(const DoomMap& doom, PlayableData& play);
