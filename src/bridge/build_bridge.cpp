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

Plane buildPlane(MapData& map, int32_t z, int16_t stat, int16_t slope, int32_t texture) {
    Plane plane;
    plane.z = z;
    plane.slope = (stat & buildLayout::planeSloped) ? slope : 0;
    plane.texture = texture;
    TexturePlacement placement;
    const double scale = (stat & buildLayout::planeHalfScale) ? 0.5 : 1.0;
    placement.scale[0] = placement.scale[1] = scale;
    plane.placement = keepPlacement(map, placement);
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

// The power of two at which Build wraps a picture's side: 2 to the side's
// binary logarithm (at least 2). Walls round it up to the power above and
// scroll their rows through all of it; floors round down.
int32_t wrapSize(uint16_t side, bool roundUp) {
    int32_t power = 15;
    while (power > 1 && (1 << power) > side)
        --power;
    if (roundUp && (1 << power) != side)
        ++power;
    return 1 << power;
}

// Panning counts in 256ths of the wrapped side; unknown without the picture.
double panningTexels(uint8_t panning, uint16_t side, bool roundUp) {
    return side == 0 ? 0.0 : panning * wrapSize(side, roundUp) / 256.0;
}

// How Build lays one part of a wall. Columns: xrepeat times eight across the
// whole wall from its first point (x-flipped, counted back from its second
// point), then xpanning. Rows: yrepeat / 2048 to a height unit, row 0 at the
// anchor height, then ypanning; y-flipped, both count the other way.
// `looks` is the wall whose panning, picture and y-flip the part shows: the
// wall itself, or the next wall for a bottom taken from it. The repeats and
// the x-flip stay the wall's own.
TextureMapping buildWallMapping(const BuildWall& wall, const BuildWall& second,
                                const BuildWall& looks, int32_t anchor, TileSize picture) {
    TextureMapping mapping;
    // In doubles: the difference of two 32-bit coordinates can overflow.
    const double dx = static_cast<double>(second.x) - wall.x;
    const double dy = static_cast<double>(second.y) - wall.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared > 0) {
        const double columns = 8.0 * wall.repeatX;
        const double flip = (wall.stat & buildLayout::wallFlipX) ? -1.0 : 1.0;
        mapping.u[0] = flip * columns * dx / lengthSquared;
        mapping.u[1] = flip * columns * dy / lengthSquared;
        mapping.u[3] = (flip < 0 ? columns : 0.0) -
                       flip * columns * (wall.x * dx + wall.y * dy) / lengthSquared + looks.panX;
    }
    const double sign = (looks.stat & buildLayout::wallFlipY) ? -1.0 : 1.0;
    const double rows = wall.repeatY / 2048.0;
    mapping.v[2] = sign * rows;
    mapping.v[3] = sign * (panningTexels(looks.panY, picture.height, true) - rows * anchor);
    return mapping;
}

struct PlaneLook {
    int16_t stat = 0;
    uint8_t panX = 0, panY = 0;
    int16_t tile = 0;
};

// How Build lays a flat floor or ceiling: sixteen map units to a texel (eight
// at half scale), columns along x and rows along -y; laid relative to the
// sector's first wall, columns run along that wall from its first point and
// rows across it into the sector. Then the two may change places and each be
// flipped, and the panning moves them by 256ths of the picture's sides. None
// for a sloped plane (left as the map tools lay it), for the sky, and for a
// relative plane whose first wall has no length.
bool buildPlaneMapping(const PlaneLook& look, const BuildWall* first, const BuildWall* second,
                       const BuildTileSizes& tiles, TextureMapping& mapping) {
    if (look.stat & (buildLayout::planeSloped | buildLayout::planeParallax))
        return false;
    const double step = (look.stat & buildLayout::planeHalfScale) ? 1.0 / 8 : 1.0 / 16;
    double column[3] = {step, 0, 0}, row[3] = {0, -step, 0};  // x, y, constant
    if (look.stat & buildLayout::planeRelative) {
        if (!first || !second)
            return false;
        const double dx = static_cast<double>(second->x) - first->x;
        const double dy = static_cast<double>(second->y) - first->y;
        const double length = std::hypot(dx, dy);
        if (!(length > 0))
            return false;
        const double fx = dx / length * step, fy = dy / length * step;
        column[0] = fx, column[1] = fy, column[2] = -(fx * first->x + fy * first->y);
        row[0] = -fy, row[1] = fx, row[2] = fy * first->x - fx * first->y;
    }
    if (look.stat & buildLayout::planeSwapAxes)
        std::swap(column, row);
    for (double& c : column)
        c *= (look.stat & buildLayout::planeFlipX) ? -1 : 1;
    for (double& c : row)
        c *= (look.stat & buildLayout::planeFlipY) ? -1 : 1;
    const TileSize picture = tileSize(tiles, look.tile);
    mapping = TextureMapping{};
    mapping.u[0] = column[0], mapping.u[1] = column[1];
    mapping.u[3] = column[2] + panningTexels(look.panX, picture.width, false);
    mapping.v[0] = row[0], mapping.v[1] = row[1];
    mapping.v[3] = row[2] + panningTexels(look.panY, picture.height, false);
    return true;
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

SurfaceTexture buildSurface(MapData& map, int32_t texture) {
    SurfaceTexture surface;
    TexturePlacement placement;
    placement.scale[0] = placement.scale[1] = 1.0;
    placement.offset[0] = placement.offset[1] = 1.0;
    surface.placement = keepPlacement(map, placement);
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

MapData bridgeBuild(const BuildMap& build, const BuildTileSizes& tiles) {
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
        to.ceiling =
            buildPlane(map, from.ceilingZ, from.ceilingStat, from.ceilingSlope, ceilingTexture);
        const int32_t floorTexture = tileTexture(map, from.floorTile);
        to.floor = buildPlane(map, from.floorZ, from.floorStat, from.floorSlope, floorTexture);
        to.traits = buildSectorTraits(from);

        const BuildWall* first = nullptr;
        const BuildWall* second = nullptr;
        if (from.wallPtr >= 0 && from.wallPtr < map.numWalls) {
            first = &build.walls[static_cast<size_t>(from.wallPtr)];
            if (first->pt2 >= 0 && first->pt2 < map.numWalls)
                second = &build.walls[static_cast<size_t>(first->pt2)];
        }
        TextureMapping mapping;
        if (buildPlaneMapping(
                {from.ceilingStat, from.ceilingPanX, from.ceilingPanY, from.ceilingTile}, first,
                second, tiles, mapping))
            to.ceiling.mapping = keepTextureMapping(map, mapping);
        if (buildPlaneMapping({from.floorStat, from.floorPanX, from.floorPanY, from.floorTile},
                              first, second, tiles, mapping))
            to.floor.mapping = keepTextureMapping(map, mapping);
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
        to.upper = buildSurface(map, tileTexture(map, from.tile));
        to.middle = buildSurface(
            map, (from.stat & buildLayout::wallMasked) ? tileTexture(map, from.overTile) : -1);
        // A damaged map may name a neighbour outside the wall array; such a
        // wall keeps its own tile, as one without a neighbour does.
        const BuildWall* lowerLooks = &from;
        if ((from.stat & buildLayout::wallLowerFromNext) && from.nextWall >= 0 &&
            from.nextWall < map.numWalls) {
            lowerLooks = &build.walls[static_cast<size_t>(from.nextWall)];
        }
        to.lower = buildSurface(map, tileTexture(map, lowerLooks->tile));

        const int32_t own = owner[static_cast<size_t>(i)];
        // A repeat of 0 shows one column or row over the whole wall: no mapping.
        if (own >= 0 && inside(from.pt2, map.numWalls) && from.repeatX > 0 && from.repeatY > 0) {
            const BuildSector& sector = build.sectors[static_cast<size_t>(own)];
            const BuildWall& second = build.walls[static_cast<size_t>(from.pt2)];
            auto alignedBottom = [](const BuildWall& w) {
                return (w.stat & buildLayout::wallAlignBottom) != 0;
            };
            // A solid wall hangs from the ceiling, or stands on the floor.
            int32_t upperAnchor = alignedBottom(from) ? sector.floorZ : sector.ceilingZ;
            int32_t lowerAnchor = upperAnchor;
            if (inside(from.nextSector, build.numSectors)) {
                // Above an opening from the neighbour's ceiling, below it from
                // the neighbour's floor; aligned to the bottom, both from this
                // sector's ceiling. A bottom taken from the next wall follows
                // that wall's bit.
                const BuildSector& other = build.sectors[static_cast<size_t>(from.nextSector)];
                upperAnchor = alignedBottom(from) ? sector.ceilingZ : other.ceilingZ;
                lowerAnchor = alignedBottom(*lowerLooks) ? sector.ceilingZ : other.floorZ;
            }
            to.upper.mapping = keepTextureMapping(
                map, buildWallMapping(from, second, from, upperAnchor, tileSize(tiles, from.tile)));
            to.lower.mapping =
                keepTextureMapping(map, buildWallMapping(from, second, *lowerLooks, lowerAnchor,
                                                         tileSize(tiles, lowerLooks->tile)));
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
