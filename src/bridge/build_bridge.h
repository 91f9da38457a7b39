#pragma once
// Turns a loaded Build or Blood map into the converter's model.

#include "map/build_art.h"
#include "map/build_map.h"
#include "map/map_data.h"

// The surface every Build wall gets: scale (1, 1), offset (1, 1), rotation 0.
SurfaceTexture buildSurface(MapData& map, int32_t texture);
// A fresh MapData from a loaded BuildMap; all zero when it has no sectors or
// no walls. Links are left at -1, texture names are tile numbers. The tile
// sizes place the panning of the surfaces' mappings; without them it is left
// out.
MapData bridgeBuild(const BuildMap& build, const BuildTileSizes& tiles = {});
// Light, sky and door of a sector.
SectorTraits buildSectorTraits(const BuildSector& sector);
// A Build angle (2048 to the turn) in the degrees of the written map.
int32_t buildAngleDegrees(int32_t angle);
