#include "driver/families.h"

const std::vector<LevelFamily>& levelFamilies() {
    static const std::vector<LevelFamily> kFamilies = {
        {MODE_DOOM, {"wad"}, "", loadDoomSource, gatherDoomTextures},
        {MODE_BUILD, {"rff", "grp", "dat"}, "map", loadBuildSource, gatherBuildTiles},
        {MODE_JEDI, {"gob"}, "lev", loadJediSource, gatherJediImages},
    };
    return kFamilies;
}

const LevelFamily* familyOf(WorkingMode mode) {
    for (const LevelFamily& family : levelFamilies()) {
        if (family.mode == mode)
            return &family;
    }
    return nullptr;
}
