#include "bridge/build_bridge.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/print.h"

namespace {

int32_t tileTexture(MapData& map, int16_t tile) {
    return poolAdd(map.textureNames, std::to_string(tile));
}

Plane buildPlane(int32_t z, int16_t stat, int16_t slope, int32_t texture) {
    Plane plane;
    plane.z = z;
    plane.slope = (stat & buildLayout::planeSloped) ? slope : 0;
    plane.texture = texture;
    const double scale = (stat & buildLayout::planeHalfScale) ? 0.5 : 1.0;
    plane.scale[0] = plane.scale[1] = scale;
    return plane;
}

const char kHexDigits[] = "0123456789ABCDEF";

// A wall belongs to the loops of one sector. A damaged map may have every
// sector claim the same thousands of walls, and each would convert them all
// again: a sector that claims walls an earlier sector owns is left without
// walls, and said so.
void claimWalls(MapData& map) {
    std::vector<int32_t> owner(static_cast<size_t>(map.numWalls), -1);
    for (int32_t i = 0; i < map.numSectors; ++i) {
        Sector& s = map.sectors[i];
        const int64_t end = int64_t(s.wallPtr) + s.wallNum;
        if (s.wallNum <= 0 || s.wallPtr < 0 || end > map.numWalls)
            continue;
        const auto first = owner.begin() + s.wallPtr, last = owner.begin() + end;
        const auto taken = std::find_if(first, last, [](int32_t o) { return o >= 0; });
        if (taken != last) {
            printMessage(0, "bridgeBuild:: Sector[%i] claims walls of Sector[%i], skipped", i,
                         *taken);
            s.wallNum = 0;
            continue;
        }
        std::fill(first, last, i);
    }
}

// How Build lays a wall's texture: xrepeat times eight columns across the
// whole wall from its first point, moved by xpanning (mirrored with x-flip);
// yrepeat / 2048 rows to a height unit, row 0 at the anchor height. (ypanning
// moves by a share of the image's height, which is not known here, and is
// left out.)
TextureMapping buildWallMapping(const BuildWall& wall, const BuildWall& next, int32_t anchor) {
    TextureMapping mapping;
    const double dx = next.x - wall.x, dy = next.y - wall.y;
    const double length = std::hypot(dx, dy);
    if (length > 0) {
        const double perUnit = 8.0 * wall.repeatX / length;
        const double flip = (wall.stat & buildLayout::wallFlipX) ? -1.0 : 1.0;
        mapping.u[0] = flip * perUnit * dx / length;
        mapping.u[1] = flip * perUnit * dy / length;
        mapping.u[3] = flip * (wall.panX - perUnit * (wall.x * dx + wall.y * dy) / length) -
                       (flip < 0 ? 1 : 0);
    }
    mapping.v[2] = wall.repeatY / 2048.0;
    mapping.v[3] = -mapping.v[2] * anchor;
    return mapping;
}

// The sector owning each wall, -1 for a wall no sector lists.
std::vector<int32_t> wallSectors(const BuildMap& build) {
    std::vector<int32_t> owner(static_cast<size_t>(build.numWalls), -1);
    for (int32_t s = 0; s < build.numSectors; ++s) {
        const BuildSector& sector = build.sectors[static_cast<size_t>(s)];
        for (int32_t w = sector.wallPtr; w < sector.wallPtr + sector.wallNum; ++w) {
            if (w >= 0 && w < build.numWalls)
                owner[static_cast<size_t>(w)] = s;
        }
    }
    return owner;
}

}  // namespace

SurfaceTexture buildSurface(int32_t texture) {
    SurfaceTexture surface;
    surface.scale[0] = surface.scale[1] = 1.0;
    surface.offset[0] = surface.offset[1] = 1.0;
    surface.texture = texture;
    return surface;
}

SectorTraits buildSectorTraits(const BuildSector& sector) {
    SectorTraits traits;
    // Shade 0 is full bright and the palette's 64 shades run to black at 63;
    // the ceiling's shade lights the room.
    traits.light = std::clamp(255 - 4 * static_cast<int32_t>(sector.ceilingShade), 0, 255);
    traits.sky = (sector.ceilingStat & buildLayout::planeParallax) != 0;
    // Duke's ceiling door (lotag 20) and split door (22) are closed with the
    // ceiling down on the floor.
    traits.door = sector.lowTag == buildLayout::lotagCeilingDoor ||
                  sector.lowTag == buildLayout::lotagSplitDoor;
    return traits;
}

int32_t buildAngleDegrees(int32_t angle) {
    // 2048 steps to the turn, clockwise from +x with y down; the written map
    // has y up, so its angles turn the other way.
    const int32_t steps = (2048 - ((angle % 2048) + 2048) % 2048) % 2048;
    return static_cast<int32_t>(std::lround(steps * 360.0 / 2048.0)) % 360;
}

MapData bridgeBuild(const BuildMap& build) {
    MapData map;
    if (build.numSectors <= 0 || build.numWalls <= 0 ||
        build.sectors.size() < static_cast<size_t>(build.numSectors) ||
        build.walls.size() < static_cast<size_t>(build.numWalls)) {
        return map;
    }
    map.numSectors = build.numSectors;
    map.numWalls = build.numWalls;
    map.sectors.resize(static_cast<size_t>(map.numSectors));
    map.walls.resize(static_cast<size_t>(map.numWalls));

    for (int32_t i = 0; i < map.numSectors; ++i) {
        const BuildSector& from = build.sectors[i];
        Sector& to = map.sectors[i];
        to.wallPtr = from.wallPtr;
        to.wallNum = from.wallNum;
        const int32_t ceilingTexture = tileTexture(map, from.ceilingTile);
        to.ceiling = buildPlane(from.ceilingZ, from.ceilingStat, from.ceilingSlope, ceilingTexture);
        const int32_t floorTexture = tileTexture(map, from.floorTile);
        to.floor = buildPlane(from.floorZ, from.floorStat, from.floorSlope, floorTexture);
        to.traits = buildSectorTraits(from);
    }

    const std::vector<int32_t> owner = wallSectors(build);
    auto inside = [](int32_t index, int32_t count) { return index >= 0 && index < count; };
    for (int32_t i = 0; i < map.numWalls; ++i) {
        const BuildWall& from = build.walls[i];
        Wall& to = map.walls[i];
        to.x = from.x;
        to.y = from.y;
        to.pt2 = from.pt2;
        to.nextWall = -1;
        to.nextSector = -1;
        to.upper = buildSurface(tileTexture(map, from.tile));
        to.middle = buildSurface(
            (from.stat & buildLayout::wallMasked) ? tileTexture(map, from.overTile) : -1);
        // A damaged map may name a neighbour outside the wall array; such a
        // wall keeps its own tile, as one without a neighbour does.
        int16_t lowerTile = from.tile;
        if ((from.stat & buildLayout::wallLowerFromNext) && from.nextWall >= 0 &&
            from.nextWall < map.numWalls) {
            lowerTile = build.walls[from.nextWall].tile;
        }
        to.lower = buildSurface(tileTexture(map, lowerTile));

        const int32_t own = owner[static_cast<size_t>(i)];
        // A repeat of 0 shows one column or row over the whole wall: no mapping.
        if (own >= 0 && inside(from.pt2, map.numWalls) && from.repeatX > 0 && from.repeatY > 0) {
            const BuildSector& sector = build.sectors[static_cast<size_t>(own)];
            const BuildWall& next = build.walls[static_cast<size_t>(from.pt2)];
            const bool bottom = (from.stat & buildLayout::wallAlignBottom) != 0;
            int32_t upperAnchor = bottom ? sector.floorZ : sector.ceilingZ;
            int32_t lowerAnchor = sector.ceilingZ;
            if (inside(from.nextSector, build.numSectors)) {
                // Above an opening from the neighbour's ceiling, below it from
                // the neighbour's floor; aligned to the bottom, both from this
                // sector's ceiling.
                const BuildSector& other = build.sectors[static_cast<size_t>(from.nextSector)];
                upperAnchor = bottom ? sector.ceilingZ : other.ceilingZ;
                lowerAnchor = bottom ? sector.ceilingZ : other.floorZ;
            }
            to.upper.mapping = keepTextureMapping(map, buildWallMapping(from, next, upperAnchor));
            to.lower.mapping = keepTextureMapping(map, buildWallMapping(from, next, lowerAnchor));
        }
    }

    claimWalls(map);
    map.startX = build.startX;
    map.startY = build.startY;
    map.play.startsRead = true;
    MapStart start;
    start.x = build.startX;
    start.y = build.startY;
    start.angle = buildAngleDegrees(build.startAngle);
    map.play.starts.push_back(start);

    const int32_t version = build.version;
    if (version >= buildLayout::minVersion && version <= buildLayout::maxVersion) {
        map.hasVersion = true;
        map.version = "Build v" + std::to_string(version);
        map.hasPalette = true;
        map.palette = "palette.dat";
    } else if (version == bloodLayout::version600 || version == bloodLayout::version603 ||
               version == bloodLayout::version700) {
        const int32_t minor = version & 0xFF;
        map.hasVersion = true;
        map.version = "Build v" + std::to_string(version >> 8) + "." + kHexDigits[minor >> 4] +
                      kHexDigits[minor & 0xF];
        map.hasPalette = true;
        map.palette = "blood.pal";
    }
    return map;
}
