#pragma once
#include <cstdint>
#include <string>

#include "map/map_data.h"
#include "resources/resource_set.h"

// Exports every texture the map uses in the chosen TextureKind. 0, -1 when a
// palette failed to load or a texture could not be written, or the code of the
// Doom texture directory; on failure the line "loadArt:: ... not written" says so.
int32_t loadArt(const ResourceSet& set, const std::string& texturePath,
                const std::string& paletteName, int32_t mode, MapData& map, int32_t kind);
