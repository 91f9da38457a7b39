#pragma once
#include <cstdint>
#include <string>

#include "base/run_settings.h"
#include "map/map_data.h"
#include "resources/resource_set.h"

// Exports every texture the map uses in the chosen TextureKind. 0, -1 when a
// palette failed to load, or the code of the Doom texture directory.
int32_t loadArt(const ResourceSet& set, const std::string& texturePath,
                const std::string& paletteName, WorkingMode mode, MapData& map, TextureKind kind);
