#include "bridge/jedi_bridge.h"

#include <algorithm>
#include <cmath>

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

// Dark Forces draws eight texels to a level unit, and its offsets count in
// level units.
constexpr double kTexelsPerUnit = 8.0;

// Floors and ceilings: the image's corner at the level's origin, moved by the
// offsets, columns growing east and rows south (as the map tools lay a flat
// texture).
TextureMapping jediPlaneMapping(const JediSurface& surface) {
    TextureMapping mapping;
    // A map point (x, y) is the level point (x / 128, -y / 128).
    mapping.u[0] = kTexelsPerUnit / kUnitScale;
    mapping.u[3] = kTexelsPerUnit * surface.offsetX;
    mapping.v[1] = kTexelsPerUnit / kUnitScale;
    mapping.v[3] = -kTexelsPerUnit * surface.offsetY;
    return mapping;
}

// Walls: columns from the left vertex towards the right one, plus the x
// offset; the image stands on the anchor altitude, raised by the y offset.
TextureMapping jediWallMapping(const JediVertex& left, const JediVertex& right,
                               const JediSurface& surface, float anchor) {
    TextureMapping mapping;
    const double dx = right.x - left.x, dz = right.z - left.z;
    const double length = std::hypot(dx, dz);
    if (length > 0) {
        const double ux = dx / length, uz = dz / length;
        mapping.u[0] = kTexelsPerUnit * ux / kUnitScale;
        mapping.u[1] = -kTexelsPerUnit * uz / kUnitScale;
        mapping.u[3] = kTexelsPerUnit * (surface.offsetX - (left.x * ux + left.z * uz));
    }
    // Altitudes grow downward, as heights do: a row is eight times the
    // distance above the anchor, counted down from the top.
    mapping.v[2] = kTexelsPerUnit / kHeightScale;
    mapping.v[3] = -kTexelsPerUnit * (anchor + surface.offsetY);
    return mapping;
}

BridgeTexture mapped(BridgeTexture texture, const TextureMapping& mapping) {
    texture.hasMapping = true;
    texture.mapping = mapping;
    return texture;
}

Plane jediPlane(MapData& map, const JediLevel& level, float altitude, const JediSurface& surface) {
    return bridgePlane(map, mapped(jediTexture(level, surface), jediPlaneMapping(surface)),
                       jediRound(altitude * kHeightScale));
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
        // MID is a solid wall's texture; through an adjoined wall TOP shows
        // above the opening (down to a lower neighbouring ceiling) and BOT below
        // it (up to a higher neighbouring floor).
        // MID and BOT stand on the sector's floor, TOP hangs down to the
        // neighbour's ceiling.
        const float floor = sector.floorAltitude;
        float neighbourCeiling = sector.ceilingAltitude;
        if (wall.adjoin >= 0 && wall.adjoin < static_cast<int32_t>(level.sectors.size()))
            neighbourCeiling = level.sectors[static_cast<size_t>(wall.adjoin)].ceilingAltitude;
        const JediSurface& upper = wall.adjoin < 0 ? wall.middle : wall.top;
        segment.textureA =
            mapped(jediTexture(level, upper),
                   jediWallMapping(left, right, upper, wall.adjoin < 0 ? floor : neighbourCeiling));
        segment.textureB = mapped(jediTexture(level, wall.middle),
                                  jediWallMapping(left, right, wall.middle, floor));
        segment.textureC = mapped(jediTexture(level, wall.bottom),
                                  jediWallMapping(left, right, wall.bottom, floor));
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
    source.order = {&BridgeWall::textureA, &BridgeWall::textureB, &BridgeWall::textureC};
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
