/*
 * Manages the tables that a map's surfaces refer to by index, and empties the map again.
 * keepPlacement turns a placement into an index and placementOf turns it back, with two negative
 * indexes standing for constants that take no table entry. placements and placementIndex describe
 * the same entries, so they must grow and be emptied together.
 */
#include "map/map_data.h"

#include <cstring>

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

namespace {

constexpr TexturePlacement kNoPlacement{};
constexpr TexturePlacement kPlainPlacement{{1, 1}, {0, 0}, 0};

// Bits make a usable map key where doubles would not: they have a strict order even for NaN. They
// also keep 0.0 and -0.0 apart, as two entries.
std::array<uint64_t, 5> placementBits(const TexturePlacement& p) {
    const double values[5] = {p.scale[0], p.scale[1], p.offset[0], p.offset[1], p.rotation};
    std::array<uint64_t, 5> bits;
    std::memcpy(bits.data(), values, sizeof values);
    return bits;
}

}  // namespace

int32_t keepPlacement(MapData& map, const TexturePlacement& placement) {
    const std::array<uint64_t, 5> bits = placementBits(placement);
    if (bits == placementBits(kNoPlacement))
        return PLACEMENT_NONE;
    if (bits == placementBits(kPlainPlacement))
        return PLACEMENT_PLAIN;
    // The table's size is the index a new entry will get. With three placements stored, a new one
    // is mapped to 3 and pushed to position 3; a repeat inserts nothing and returns its first
    // index.
    const auto [at, added] =
        map.placementIndex.emplace(bits, static_cast<int32_t>(map.placements.size()));
    if (added)
        map.placements.push_back(placement);
    return at->second;
}

// For a table entry the reference points into map.placements, so a later keepPlacement that grows
// the vector can invalidate it.
const TexturePlacement& placementOf(const MapData& map, int32_t index) {
    if (index == PLACEMENT_PLAIN)
        return kPlainPlacement;
    if (index >= 0 && index < static_cast<int32_t>(map.placements.size()))
        return map.placements[static_cast<size_t>(index)];
    return kNoPlacement;
}

// Compares values, not indexes, because two entries with different bits can still be equal, as
// with 0.0 and -0.0.
bool samePlacement(const MapData& map, const SurfaceTexture& a, const SurfaceTexture& b) {
    const TexturePlacement& p = placementOf(map, a.placement);
    const TexturePlacement& q = placementOf(map, b.placement);
    return p.offset[0] == q.offset[0] && p.offset[1] == q.offset[1] && p.scale[0] == q.scale[0] &&
           p.scale[1] == q.scale[1] && p.rotation == q.rotation;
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
    releaseArray(map.placements);
    // Left filled, it would make keepPlacement return positions in a table that is now empty.
    map.placementIndex.clear();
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
