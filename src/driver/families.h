#pragma once
// The families of levels the program converts, one row each: the extensions
// that choose it, how its source level becomes the map, and how its textures
// are found. A new family is one row here plus its own loader and gatherer.

#include <string_view>
#include <vector>

#include "base/run_settings.h"
#include "bridge/load_map.h"
#include "textures/load_art.h"

struct LevelFamily {
    WorkingMode mode;
    std::string_view label;  // the games, as messages name the family: "Doom/Hexen"
    // Lower-case extensions of the resource files that call for the family.
    std::vector<std::string_view> containerExtensions;
    // Lower-case extension of a source level that calls for it; empty when
    // the source name never decides (a Doom map is named by its lump).
    std::string_view sourceExtension;
    SourceLoader loadSource;
    TextureGatherer gatherTextures;
};

const std::vector<LevelFamily>& levelFamilies();
// The row of a mode; null for MODE_UNDEFINED and MODE_MIXED.
const LevelFamily* familyOf(WorkingMode mode);
