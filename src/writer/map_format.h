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
