#pragma once
#include <cstdint>
#include <string>

#include "map/map_data.h"
#include "resources/resource_set.h"

// One family's way from its source level to the map: read the raw records and
// bridge them. Failures are reported by the loaders and leave the map without
// a version.
using SourceLoader = void (*)(const ResourceSet& set, const std::string& sourceName, MapData& map);

void loadBuildSource(const ResourceSet& set, const std::string& sourceName, MapData& map);
void loadJediSource(const ResourceSet& set, const std::string& sourceName, MapData& map);
// The four lumps the converter needs, named after the map as the resource set
// names a WAD's map lumps. Loading stops at the first lump that fails, and the
// ones loaded before it are emptied too: loadDoom then reports the first
// empty lump.
void loadDoomSource(const ResourceSet& set, const std::string& sourceName, MapData& map);

// Loads the source level with its family's loader, has it cleaned, and
// reports the counts. 0 when the map is loaded; -1 otherwise, with the map
// empty.
int32_t loadMap(const ResourceSet& set, const std::string& sourceName, SourceLoader loadSource,
                MapData& map);
