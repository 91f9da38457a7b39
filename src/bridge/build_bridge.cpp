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
