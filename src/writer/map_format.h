#pragma once
#include <cstdint>
#include <string>

#include "map/map_data.h"

// Writes the converted map. 0 when the file was written or the user chose to
// keep the existing one; -1 when there was no area to write or the target
// could not be written (the line has been printed), so the run can end with a
// failure status.
int32_t mapFormat(const std::string& targetName, const std::string& texturePath, MapData& map,
                  bool quake1);
// Scales every area in place: (value - origin) * factor per axis.
void mapScale(MapData& map, const Point3& origin, double horizontal, double vertical);
// Multiplies the texture scale every face carries of its own (the one it is
// written with when no mapping lays it) by the factor: the map tools draw a
// texel every scale units, so on a level scaled by the factor the texture
// covers each face as before.
void scaleOwnTextures(MapData& map, double factor);
