/*
 * Builds the table of level families on the first call and keeps it unchanged for the rest of the
 * run, so the row pointers that a search by mode hands out stay valid.
 */
#include "driver/families.h"

const std::vector<LevelFamily>& levelFamilies() {
    static const std::vector<LevelFamily> kFamilies = {
        {MODE_DOOM, "Doom/Hexen", {"wad"}, "", loadDoomSource, gatherDoomTextures},
        {MODE_BUILD,
         "Build/Blood",
         {"rff", "grp", "dat"},
         "map",
         loadBuildSource,
         gatherBuildTiles},
        {MODE_JEDI, "Dark Forces", {"gob"}, "lev", loadJediSource, gatherJediImages},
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
