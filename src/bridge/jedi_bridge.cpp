#include "bridge/jedi_bridge.h"

#include <algorithm>

#include "base/dyn_array.h"
#include "base/print.h"
#include "bridge/bridge_sector.h"

namespace {

// Dark Forces units to map units (x, and z negated so that y grows downward).
constexpr double kUnitScale = 128.0;
// Altitudes grow downward already; height units are 2048 to a Dark Forces unit.
constexpr double kHeightScale = 2048.0;

std::string textureName(const JediLevel& level, int32_t position) {
    const char* name = poolGet(level.textures, position);
    return name ? name : "";
}

BridgeTexture jediTexture(const JediLevel& level, const JediSurface& surface) {
    BridgeTexture texture;
    texture.name = textureName(level, surface.texture);
    texture.offset[0] = surface.offsetX;
    texture.offset[1] = surface.offsetY;
    texture.scale[0] = 1.0;
    texture.scale[1] = 1.0;
    texture.rotation = surface.lastValue;
    return texture;
}

Plane jediPlane(MapData& map, const JediLevel& level, float altitude, const JediSurface& surface) {
    return bridgePlane(map, jediTexture(level, surface), jediRound(altitude * kHeightScale));
}

// One segment per wall, from its right vertex to its left one. A wall naming a
// vertex the sector does not have is left out.
void jediGroupWalls(const JediLevel& level, int32_t s, BridgeList& list) {
    const JediSector& sector = level.sectors[static_cast<size_t>(s)];
    const int32_t numVertices = heldCount(sector.numVertices, sector.vertices);
    const int32_t numWalls = heldCount(sector.numWalls, sector.walls);
    for (int32_t w = 0; w < numWalls; ++w) {
        const JediWall& wall = sector.walls[static_cast<size_t>(w)];
        auto outside = [&](int32_t v) { return v < 0 || v >= numVertices; };
        if (outside(wall.right) || outside(wall.left)) {
            printMessage(0,
                         "bridgeStuff:: skipping wall[%i] of sector[%i] (vertex %i out of range)",
                         w, s, outside(wall.right) ? wall.right : wall.left);
            continue;
        }
        const JediVertex& right = sector.vertices[static_cast<size_t>(wall.right)];
        const JediVertex& left = sector.vertices[static_cast<size_t>(wall.left)];
        BridgeWall segment;
        segment.x1 = jediRound(right.x * kUnitScale);
        segment.y1 = jediRound(right.z * -kUnitScale);
        segment.x2 = jediRound(left.x * kUnitScale);
        segment.y2 = jediRound(left.z * -kUnitScale);
        segment.next = 0;
        segment.textureA = jediTexture(level, wall.top);
        segment.textureB = jediTexture(level, wall.middle);
        segment.textureC = jediTexture(level, wall.bottom);
        list.push_back(std::move(segment));
    }
}

}  // namespace

SectorTraits jediSectorTraits(const JediSector& sector) {
    constexpr int32_t kExterior = 1;  // the ceiling is the sky
    constexpr int32_t kDoor = 2;
    constexpr int32_t kFullAmbient = 31;
    SectorTraits traits;
    traits.light = std::clamp(sector.ambient, 0, kFullAmbient) * 255 / kFullAmbient;
    traits.sky = (sector.flags & kExterior) != 0;
    traits.door = (sector.flags & kDoor) != 0;
    return traits;
}

void bridgeStuff(JediLevel& level, MapData& map) {
    map = MapData{};
    const int32_t numSectors = heldCount(level.numSectors, level.sectors);
    if (numSectors <= 0)
        return;
    BridgeSource source;
    source.numSectors = numSectors;
    source.group = [&](int32_t s, BridgeList& list) { jediGroupWalls(level, s, list); };
    source.planes = [&](int32_t s, MapData& target, Sector& sector) {
        const JediSector& from = level.sectors[static_cast<size_t>(s)];
        sector.ceiling = jediPlane(target, level, from.ceilingAltitude, from.ceilingTexture);
        sector.floor = jediPlane(target, level, from.floorAltitude, from.floorTexture);
        sector.traits = jediSectorTraits(from);
    };
    // The model takes a wall's top entry as its upper surface, its bottom entry
    // as the middle one and its middle entry as the lower one.
    source.order = {&BridgeWall::textureA, &BridgeWall::textureC, &BridgeWall::textureB};
    bridgeSectors(map, source);
    // The level text has no player start: one is chosen later.
    map.play.startsRead = true;

    map.startX = 0;
    map.startY = 0;
    if (level.hasVersion && level.version == "2.1") {
        map.hasVersion = true;
        map.version = "Jedi v2.1";
    }
    if (level.hasPalette && !level.palette.empty()) {
        map.hasPalette = true;
        map.palette = foldCase(level.palette);
    }
}
