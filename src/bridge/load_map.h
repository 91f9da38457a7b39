#pragma once
#include <cstdint>
#include <string>

#include "map/map_data.h"
#include "resources/resource_set.h"

// Loads the source level in the working mode, has it cleaned, and reports
// the counts. 0 when the map is loaded; -1 otherwise, with the map empty.
int32_t loadMap(const ResourceSet& set, const std::string& sourceName, int32_t mode, MapData& map);
