#include "map/map_data.h"

#include "base/dyn_array.h"
#include "base/run_state.h"

bool mappingsKept() {
    return (runState().settings.runFlags & FLAG_ALIGN_TEXTURES) != 0;
}

int32_t keepTextureMapping(MapData& map, const TextureMapping& mapping) {
    if (!mappingsKept())
        return -1;
    map.textureMappings.push_back(mapping);
    return static_cast<int32_t>(map.textureMappings.size()) - 1;
}

void releaseSectorsAndWalls(MapData& map) {
    releaseArray(map.sectors);
    releaseArray(map.walls);
    map.numSectors = 0;
    map.numWalls = 0;
}

void releaseMap(MapData& map) {
    releaseSectorsAndWalls(map);
    map.hasVersion = false;
    std::string().swap(map.version);
    poolRelease(map.textureNames);
    releaseArray(map.textureMappings);
    map.hasPalette = false;
    std::string().swap(map.palette);
    releaseArray(map.areas);
    map.startX = map.startY = 0.0;
    for (int axis = 0; axis < 2; ++axis) {
        map.boundsMin[axis] = map.boundsMax[axis] = map.boundsSize[axis] = 0.0;
    }
    map.numAreas = 0;
    map.play = PlayableData();
}
